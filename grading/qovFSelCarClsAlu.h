#pragma once
// "Seleziona alunno": the pupils of a class; OK opens the class session and the chosen pupil. The class grid and
// the year and session strip show only in the database mode, where a class move reloads the pupils; in
// "Scrutinio" the pupils come from ClsAlu.xml, and in "Docente" (no command opens it there) they stay closed.
#include "grading/qovFSelCarCls.h"

class QSplitter;

class TfmQovSelCarClsAlu : public TfmQovSelCarCls {
    Q_OBJECT
public:
    explicit TfmQovSelCarClsAlu(QObject* owner = nullptr);
    ~TfmQovSelCarClsAlu() override;

    QSplitter* Splitter1;
    TfrqovSelRO* frqovSelClsAlu;

    void FormCreate() override;
    void FormShow() override;
    void FormClose(TCloseAction& action) override;
    void frqovSelClsxdsMainDataChange(TDataSource* sender, TField* field);
    void buOkClick() override;
};
