#pragma once
// "Seleziona materia": the classes at the top and, below a splitter, the subjects of the current class (MatCls.xml
// in file order); OK opens the class session with the chosen subject. OK stays disabled while the classes or the
// subjects could not be read.
#include "grading/qovFSelCarCls.h"

class QSplitter;

class TfmqovSelCarClsMat : public TfmQovSelCarCls {
    Q_OBJECT
public:
    explicit TfmqovSelCarClsMat(QObject* owner = nullptr);
    ~TfmqovSelCarClsMat() override;

    QSplitter* Splitter1;
    TfrqovSelRO* frqovSelClsMat;

    void FormCreate() override;
    void FormClose(TCloseAction& action) override;
    // Every move in the class grid (also when the classes open): the subjects of the current class.
    void frqovSelClsxdsMainDataChange(TDataSource* sender, TField* field);
    void buOkClick() override;

protected:
    void UpdateOk() override;
    void RestoreRows() override;

private:
    bool m_subjectsRead = true;
    int m_okSubject = 0;
};
