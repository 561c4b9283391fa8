#pragma once
// The credit frame (data kind 6) of the upper-secondary school: for every course year from the third on, per
// pupil, the average of the grades, its credit band and the credit items (credit for the average, formative and
// school credit, suspended, regained and attributed credit, encomium, note). The class window shows one item at a
// time with pupils in rows and years in columns; the single-pupil window shows a pupil's years in rows with every
// item in its own column, the school and formative items of the selected year and a legend of the debts colours.
// Two commands compute the credit for the average and the attributed credit.
#include "grading/qovRCarBs.h"

#include <QPointer>

#include <memory>
#include <utility>

class QMenu;
class QToolButton;
class TDataSet;
class TfrqovCreFrm;
class TfrqovCreSco;
struct TRecCre;

class TfrqovCarCre : public TfrqovCarBs {
    Q_OBJECT
public:
    explicit TfrqovCarCre(QWidget* parent = nullptr);
    ~TfrqovCarCre() override;

    // ---- components
    QAction* tbSelCar;  // the item shown (class window), drop-down of pmCrediti
    QMenu* pmCrediti;
    QAction* aCrePerMedia;
    QAction* aCreFrmSco;
    QAction* aCreSosp;
    QAction* aCreRecup;
    QAction* aCredito;
    QAction* aEncomio;
    QAction* aCreNota;
    QAction* aCalcCreMed;   // button tbCalc
    QAction* aCalcCreAttr;  // button ToolButton1
    QWidget* paInf;         // the debts legend (single pupil)
    QSplitter* spCre;       // grid beside or above the item lists
    QSplitter* spItems;     // the two lists
    TfrqovCreSco* frCreSco;
    TfrqovCreFrm* frCreFrm;
    TSQLClientDataSet* scdInfDeb;
    TSQLClientDataSet* scdMedVot;
    TSQLClientDataSet* scdBnd;

    // ---- state
    // Course years from the third to the session's: text "k Anno", the course-year id; entry 0 is empty.
    THeaderList YearRows;
    int CreditItem = 4;
    QPointer<TqurStringGrid> LinkedGradesGrid;  // the grades frame's grid of the same window, set before Prepare

    void Prepare(int kind) override;
    void LoadData() override;
    // "Segreteria": each record's insert, update or delete in its own transaction.
    void SaveToDatabase() override;
    void LoadFromClassWindow() override;
    void CopyToClassWindow() override;
    void SaveToFiles() override;
    void SetReadOnly(bool readOnly) override;

    static bool IsCreditEmpty(const TRecCre& rec);
    void ReadDebtsState(TRecCre& rec);
    void ShowCreditItem(int item);
    // The text a class-window cell shows of a record for an item.
    static QString ItemText(const TRecCre& rec, int item);

    // The record of a data cell: column 1 of the row (single pupil) or the cell (class); none elsewhere.
    std::shared_ptr<TRecCre> RecordAt(int col, int row) const;
    std::shared_ptr<TRecCre> CurrentRecord() const;

    // ---- calculations
    // The record's average (into fCreMediaVoti) and band; the band's credit bounds, 0 and 0 without a band.
    std::pair<int, int> ComputeAverageBand(TRecCre& rec, int year);
    double GradesGridAverage();

    // ---- statements of "Segreteria"
    static QString LoadSql();
    static QString DebtsSql();
    static QString GradesSql();
    static QString BandsSql();

    // ---- handlers
    void grGridSelectCell(int col, int row, bool& canSelect) override;
    void grGridDrawCell(int col, int row, const QRect& rect);
    void grGridKeyPress(QChar& key);
    void aCrePerMediaExecute(QAction* sender);
    void aFormSelExecute() override;
    void aCalcCreMedExecute();
    void aCalcCreAttrExecute();
    void FrameEnter(QObject* sender) override;
    void FrameResize();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void LayOut();
    void BindDataSets();
    void FillRecord(TRecCre& rec, const TDataSet& ds) const;
    // The 13 columns of a year row of the single layout.
    void ShowRow(int row, const TRecCre& rec);
    // The text of a cell being left into the record; false refuses the move.
    bool Commit(int col, int row);
    // Before the lists show another credit: each list with unsaved changes asked about; false on Cancel, with
    // both lists as they were.
    bool SettleLists(int newCreId);
    void LoadLists(const std::shared_ptr<TRecCre>& rec);
    void SetEditing(bool on);
    int YearAcsId(int index) const;
    int AnaIdOf(int row) const;
};
