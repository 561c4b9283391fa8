#pragma once
// The page options dialog: paper and orientation, margins, the previous-page and column options, the paper source.
// The fields show millimetres; the designer fills them from the page and applies them on OK.
#include "report/designer/core/FR_DsgPageOpt.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QTabWidget;
class QToolButton;
class TfrDesignerForm;
class TfrPage;

class TfrPgoptForm : public QDialog {
    Q_OBJECT
public:
    explicit TfrPgoptForm(QWidget* parent = nullptr);
    // The controls from the values; the paper and bin lists are the current printer's.
    void SetValues(const TfrPageOptValues& values);
    TfrPageOptValues Values() const;
    // Enables the size fields for the custom paper (code 256) only.
    void ComB1Click();

    QTabWidget* TabControl;
    QRadioButton *RB1, *RB2;
    QLabel* ImgPortrait;
    QLabel* ImgLandscape;
    QComboBox* ComB1;
    QLabel *Label1, *Label2;
    QLineEdit *E1, *E2;
    QCheckBox* CB2;
    QLineEdit *E3, *E4, *E5, *E6, *E7;
    QCheckBox *CB5, *CB1;
    QLineEdit* Edit1;
    QToolButton *SB1, *SB2;
    QListWidget* BinList;
    QDialogButtonBox* Buttons;

private:
    void ShowOrientation();
};

// The page options of the designer's current page, or of a page being added: true when the page was changed.
bool frDsgPageOptions(TfrDesignerForm& designer);
bool frDsgPageOptions(TfrDesignerForm& designer, TfrPage& page);
