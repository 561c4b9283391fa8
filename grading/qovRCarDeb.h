#pragma once
// The debts frame (data kind 7): each pupil's debt in a subject, with its type, the dates and teachers of its
// assignment and of its check, the outcome, a note and, for reference, the pupil's averages in the subject. Three
// layouts: the class window (pupils by subjects, one debt item shown at a time), the single-pupil window (the
// pupil's subjects of a chosen school year, ten columns) and the subject window of the school office (pupils, ten
// columns). Everything is filled through the item picker, "Assegna debito" and "Cancella".
#include "grading/qovRCarBs.h"

#include <QPointer>

#include <memory>

class QComboBox;
class QMenu;
class TQzINIFile;
class TQzParString;
struct TRecDeb;

class TfrqovCarDeb : public TfrqovCarBs {
    Q_OBJECT
public:
    explicit TfrqovCarDeb(QWidget* parent = nullptr);
    ~TfrqovCarDeb() override;

    // ---- components
    QAction* tbSelCar;  // the item shown (class window), drop-down of pmDebiti
    QMenu* pmDebiti;
    QAction* aDebNota;
    QAction* aDataAttr;
    QAction* aDataVer;
    QAction* aDebEsito;
    QAction* aDocAttr;
    QAction* aDebTipo;
    QAction* aDocVer;
    QAction* aDebDef;  // "Assegna debito"
    QAction* aDel;     // "Cancella"
    QWidget* paAnno;
    QLabel* laAnno;
    QComboBox* cbAns;  // the single pupil's school years, item data iAnsId
    TSQLClientDataSet* scdDefTip;
    TSQLClientDataSet* scdDefEsi;
    TSQLClientDataSet* scdDefDoc;
    TSQLClientDataSet* scdMedVot;
    TSQLClientDataSet* scdMedVtp;
    TSQLClientDataSet* scdAns;
    TQzINIFile* xIniFile;
    TQzParString* xpsStr;

    // ---- state
    int DebtItem = 5;
    // The grades and proposed-grades frames' grids of the same window, set before Prepare when enabled.
    QPointer<TqurStringGrid> LinkedGradesGrid;
    QPointer<TqurStringGrid> LinkedProposalsGrid;
    THeaderList PupilTakes;  // the subjects (iMatId texts) the row's pupil takes in the shown year

    void Prepare(int kind) override;
    void LoadData() override;
    // "Segreteria": each debt's insert, update or delete in its own transaction.
    void SaveToDatabase() override;
    void LoadFromClassWindow() override;
    void CopyToClassWindow() override;
    // Touches only the debts the grid covers: its pupils, its subjects, the year shown.
    void SaveToFiles() override;
    void SetReadOnly(bool readOnly) override;

    static bool IsDebtEmpty(const TRecDeb& rec);
    void FillYearList();
    void ShowDebtItem(int item);
    // The text a class-window cell shows of a record for an item.
    static QString ItemText(const TRecDeb& rec, int item);

    // The record of a data cell: column 1 of the row (single pupil, subject) or the cell (class); none elsewhere.
    std::shared_ptr<TRecDeb> RecordAt(int col, int row) const;
    std::shared_ptr<TRecDeb> CurrentRecord() const;
    // The subject of a data cell's debt.
    std::shared_ptr<TRecMat> SubjectAt(int col, int row) const;

    // ---- averages and defaults
    QString GridAverage(TqurStringGrid* grid, const TRecMat& subject, int pupil) const;
    void RecomputeAverages();
    // Every default is found before the record is touched: a failure leaves it as it was.
    void ApplyDebtDefaults(TRecDeb& rec, const TRecMat& subject);

    // ---- statements of "Segreteria"
    static QString LoadSql();
    static QString GradeAverageSql();
    static QString ProposalAverageSql();
    static QString YearsSql();
    static QString DefaultTypesSql();
    static QString DefaultOutcomesSql();
    static QString DefaultTeachersSql();

    // ---- handlers
    void aFormSelExecute() override;
    void aDataAttrExecute(QAction* sender);
    void grGridKeyPress(QChar& key);
    void grGridSelectCell(int col, int row, bool& canSelect) override;
    void cbAnsChange();
    void FrameEnter(QObject* sender) override;
    void aDelExecute();
    void aDebDefExecute();

private:
    bool ClassLayout() const { return WindowKind == 0; }
    bool IsFileMode() const;
    void BindDataSets();
    void LayOut();
    int AnaIdOf(int row) const;
    // The single and subject layouts' columns 1-9 of a row from its record.
    void ShowRow(int row, const TRecDeb& rec);
    void RedrawRecord(int col, int row);
    bool AveragesFromGrids() const;
    void SetViewYear(int year);
};
