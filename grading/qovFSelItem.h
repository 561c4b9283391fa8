#pragma once
// The item picker: a small tool window beside an entry grid offering the values its current cell may take (the
// levels of the column's scale, teachers, a date, a free text, debt types and outcomes, encomiums, outcomes).
// "Assegna" writes the choice into the cell and moves on; the picker then follows the new cell, so a whole column
// can be filled from it. One picker exists at a time.
#include "framework/QzFOkCancDlg.h"
#include "grading/qovRCarBs.h"
#include "platform/ui/CharRefusal.h"
#include "platform/ui/MonthCalendar.h"

#include <QDate>
#include <QPointer>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TSQLClientDataSet;
class TImageList;
class TqurStringGrid;

class TfmqovSelItem : public TfmQzOkCancDlg, public IqovItemPicker, public CharRefusal::Line {
    Q_OBJECT
public:
    // `owner` is the frame that creates it: the picker goes with it.
    explicit TfmqovSelItem(QObject* owner = nullptr);
    ~TfmqovSelItem() override;

    QPushButton* buDocIst;
    QToolBar* tbTools;
    QAction* tbPrior;
    QAction* tbNext;
    QCheckBox* cbAll;
    QAction* cbAllItem;  // its place in the tool bar, which shows or hides it
    QWidget* pSearch;
    QLabel* laFind;
    QLineEdit* eFind;
    QTreeWidget* lvItems = nullptr;  // the event filter may see events before the constructor makes it
    TMonthCalendar* mcData;
    QPlainTextEdit* meNota;
    TSQLClientDataSet* scdTab;
    TImageList* ilImages;

    QPointer<TqurStringGrid> Grid;  // a picker whose grid is gone does nothing and closes
    int ItemCode = -1;
    int LastScale = 0;
    int CurrentId = 0;
    QDate PickerDate;

    void PrepareList(int kind);
    void SelectItemByData(int value);
    void SetPickerDate(const QDate& date);
    void AssignAndMove(bool assign, bool forward);
    // The grid column whose record a kind writes: column 1 in window kinds 1 and 2, 2 in kind 3, else the
    // current column.
    int RecordColumn() const;

    // ---- handlers
    void FormCreate() override;
    void FormClose(TCloseAction& action) override;
    void buOkClick();
    void buCancelClick();
    void buDocIstClick();
    void tbPriorClick();
    void tbNextClick();
    void lvItemsClick();
    void lvItemsDblClick();
    void eFindChange();
    void meNotaChange();

    // IqovItemPicker
    void ShowPicker() override;
    void HidePicker() override;

    // The open picker, none when there is none.
    static TfmqovSelItem* Current();
    // The picker a frame's command fills: the open one while the picker is on, else a new one of `owner`; either
    // way on `grid`.
    static TfmqovSelItem* ForGrid(QWidget* owner, TqurStringGrid* grid);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The grid's window session (its frame's), for the class teachers.
    const TqovSession* GridSession() const;
    bool ListShown() const;
    bool GridGone();
    void SelectRow(QTreeWidgetItem* item);
    QTreeWidgetItem* SelectedItem() const;
    // "Assegna": the choice into the current cell and its record, by kind.
    void WriteChoice();
    // A character of the memo the school's files cannot hold: told in the help line of the grid served.
    void ShowCharRefusal(const QString& text) override;
    // Why "Assegna" gave nothing on the current cell: the pupil does not take its subject.
    QString ExemptText() const;
    // Does the choice land on a record of a pupil who does not take the subject?
    bool ChoiceTargetLocked() const;
    // After a move: the picker follows the new cell.
    void FollowCell();
    // Window kinds 1 to 3: the picker kind of the new cell's column, with the value of its record.
    void PrepareForColumn();
    // CurrentId, the date or the memo from the record the kind reads in the current row.
    void LoadKindValue(int kind);
};
