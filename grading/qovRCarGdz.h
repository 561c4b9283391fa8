#pragma once
// The judgement frame (data kind 8): a free text per pupil for the class session's term. The class window shows
// one row per pupil with the whole text in one column, written through the item picker; the single-pupil window
// shows the text in a memo.
#include "grading/qovRCarBs.h"

#include <memory>

class QPlainTextEdit;
struct TRecGdz;

class TfrqovCarGdz : public TfrqovCarBs {
    Q_OBJECT
public:
    explicit TfrqovCarGdz(QWidget* parent = nullptr);
    ~TfrqovCarGdz() override;

    // ---- components
    QPlainTextEdit* meGiudizio;  // the single pupil's judgement

    void Prepare(int kind) override;
    void LoadData() override;
    // "Segreteria": each record's insert, update or delete in its own transaction.
    void SaveToDatabase() override;
    void LoadFromClassWindow() override;
    void CopyToClassWindow() override;
    void SaveToFiles() override;
    void SetReadOnly(bool readOnly) override;

    // A judgement is empty when its text, trimmed, is blank.
    static bool IsJudgementEmpty(const TRecGdz& rec);
    // The record of a pupil row (class) or of cell (0, 0) (single pupil).
    std::shared_ptr<TRecGdz> RecordAt(int row) const;

    // ---- statements of "Segreteria"
    static QString LoadSql();

    // ---- handlers
    void aFormSelExecute() override;
    void grGridKeyPress(QChar& key);
    void meGiudizioChange();

private:
    void BindDataSets();
    void LayOut();
    void ShowMemo(const TRecGdz& rec);

    bool m_showing = false;  // the memo is being filled, not typed into
};
