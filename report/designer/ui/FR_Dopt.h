#pragma once
// The report options dialog: the printer, the two-pass and password options, the report's name, author,
// version and comment.
#include "report/designer/core/FR_DsgDocOpt.h"

#include <QDialog>

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QTabWidget;
class TfrDesignerForm;

class TfrDocOptForm : public QDialog {
    Q_OBJECT
public:
    explicit TfrDocOptForm(QWidget* parent = nullptr);
    void SetValues(const TfrDocOptValues& values);
    TfrDocOptValues Values() const;

    QTabWidget* TabControl;
    QListWidget* LB1;
    QCheckBox *CB1, *CB2, *CB3;
    QLineEdit *E1, *E2, *E3, *E4, *E5, *E6;
    QPlainTextEdit* M1;
    QLabel *LM1, *LM2;
    QDialogButtonBox* Buttons;
};

// The report options of the designer's report; true when confirmed.
bool frDsgReportOptions(TfrDesignerForm& designer);
