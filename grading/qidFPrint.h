#pragma once
// "Stampa...": the class, the subject, the sheet (grades, proposed grades, taxonomies, notes, debts: only those
// Info.ini's ExpDoc section enables), long or short descriptions and the document's date. "Stampa" hands the
// choice to the report data module; the dialog stays open when nothing is chosen, the date typed is no date, or the
// print failed.
#include "framework/QzFOkCancDlg.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class TDatePicker;
class TqovSQLClientDataSet;

class TfmqidPrint : public TfmQzOkCancDlg {
    Q_OBJECT
public:
    explicit TfmqidPrint(QObject* owner = nullptr);
    ~TfmqidPrint() override;

    QLabel* lbCls;
    QComboBox* cbCls;
    QLabel* lbMat;
    QComboBox* cbMat;
    QGroupBox* gbStampa;
    QRadioButton* rbVot;
    QRadioButton* rbVtp;
    QRadioButton* rbTas;
    QRadioButton* rbNot;
    QRadioButton* rbDeb;
    QGroupBox* gbOpzioni;
    QRadioButton* rbDL;
    QRadioButton* rbDS;
    QLabel* lbData;
    TDatePicker* dtData;
    TqovSQLClientDataSet* scdCls;
    TqovSQLClientDataSet* scdClsMat;

    void FormCreate() override;
    // The subjects of the chosen class, each once, in file order; the first selected.
    void cbClsChange();
    // The description options follow the grade kinds.
    void rbVotClick();
    // Hands the choice to the report data module and prints; false keeps the dialog open.
    bool buOkClick();

private:
    QString Folder() const;
};

// The window class enters the class registry (and leaves it), so that the "Stampa" command can open it by name.
void qidRegisterPrint();
void qidUnregisterPrint();
