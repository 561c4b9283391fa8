#pragma once
// The final-outcome frame (data kind 9): each pupil's outcome, one of the school's final positions. The class
// window shows one row per pupil with the outcome in one column, filled through the item picker; the single-pupil
// window shows a drop-down list of the outcomes instead of the grid. The outcome is a column of the situation:
// saving updates situations and never adds or removes one.
#include "grading/qovRCarBs.h"

#include <memory>

class QComboBox;
struct TRecFin;

class TfrqovCarFin : public TfrqovCarBs {
    Q_OBJECT
public:
    explicit TfrqovCarFin(QWidget* parent = nullptr);
    ~TfrqovCarFin() override;

    // ---- components
    QWidget* paEsito;    // holds cbEsito (single pupil)
    QComboBox* cbEsito;  // the outcomes, item data iPosFinId
    TSQLClientDataSet* scdEsito;

    void Prepare(int kind) override;
    void LoadData() override;
    // "Segreteria": each situation's update in its own transaction.
    void SaveToDatabase() override;
    void LoadFromClassWindow() override;
    void CopyToClassWindow() override;
    void SaveToFiles() override;
    void SetReadOnly(bool readOnly) override;

    // The record of a pupil row (class) or of cell (0, 0) (single pupil).
    std::shared_ptr<TRecFin> RecordAt(int row) const;

    // ---- statements of "Segreteria"
    static QString LoadSql();
    static QString OutcomesSql();
    static QString UpdateSql();

    // ---- handlers
    void aFormSelExecute() override;
    void grGridKeyPress(QChar& key);
    void cbEsitoChange();

private:
    void BindDataSets();
    void LayOut();
    void FillOutcomeList();
    void SelectOutcome(int posFinId);
    // The chosen entry into the record; with no entry chosen the record stays as it was.
    void TakeChoice(TRecFin& rec) const;
};
