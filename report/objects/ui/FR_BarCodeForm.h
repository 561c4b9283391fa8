#pragma once
// The barcode object's editor: the code (or an expression), the symbology, check digit, readable text, zoom and
// angle. OK refuses a literal code the generator cannot encode.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class TfrBarCodeView;

class TfrBarCodeForm : public QDialog {
    Q_OBJECT
public:
    explicit TfrBarCodeForm(QWidget* parent = nullptr);

    QLineEdit* M1 = nullptr;
    QToolButton* M1Button = nullptr;  // the expression button of the code box
    QComboBox* cbType = nullptr;
    QCheckBox* ckCheckSum = nullptr;
    QCheckBox* ckViewText = nullptr;
    QLineEdit* eZoom = nullptr;
    QToolButton* frSpeedButton1 = nullptr;  // zoom + 1
    QToolButton* frSpeedButton2 = nullptr;  // zoom - 1
    QRadioButton* RB1 = nullptr;
    QRadioButton* RB2 = nullptr;
    QRadioButton* RB3 = nullptr;
    QRadioButton* RB4 = nullptr;
    QPushButton* bOk = nullptr;
    QPushButton* bCancel = nullptr;

    // The dialog's fields from the object, and back.
    void Fill(const TfrBarCodeView& view);
    void Store(TfrBarCodeView& view) const;
    double Zoom() const;

    void ExprBtnClick();
    void bOkClick();
    void frSpeedButton1Click();
    void frSpeedButton2Click();

protected:
    void showEvent(QShowEvent* event) override;  // FormActivate: the code box takes the focus
};

// The editor as the object's ShowEditor opens it: modal, and on OK a designer change that stores the fields.
bool frEditBarCode(TfrBarCodeView& view);
