#pragma once
// The base of the picture exports' options dialogs: the two scales, OK and Annulla. OK checks every field first
// and stores all of them; a bad number keeps the dialog open and stores nothing, and so does Annulla.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class TZezaGraphicExport;

class TZezaGraphicExportDialog : public QDialog {
    Q_OBJECT
public:
    TZezaGraphicExportDialog(TZezaGraphicExport& filter, const QString& caption, QWidget* parent = nullptr);

    TZezaGraphicExport& Filter;

    QLabel* lblScaleX = nullptr;
    QLineEdit* edScaleX = nullptr;
    QLabel* lblScaleY = nullptr;
    QLineEdit* edScaleY = nullptr;
    QLabel* lblVuduzera = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    // Copies the filter's settings into the controls; runs each time the dialog shows.
    virtual void FormShow();

protected:
    // Every field checked before anything is stored: false after telling the user what is wrong.
    virtual bool CheckOptions();
    // Every setting stored into the filter; derived dialogs store theirs after calling this.
    virtual void StoreOptions();
    // Where derived dialogs put their controls (rows above the scales' rows are theirs).
    QGridLayout* Grid() const { return m_grid; }
    // A check box as wide as its caption plus the box.
    static void FitCheckBox(QCheckBox* box);
    // The nine pixel-format names in the combo, each with its value.
    static void FillPixelFormats(QComboBox* combo);
    // Reports the conversion error for the text ("floating point" or "integer") and puts the focus on the edit.
    void ConversionError(QLineEdit* edit, const char* kind);
    void showEvent(QShowEvent* event) override;

private:
    void btnOKClick();
    QGridLayout* m_grid = nullptr;
};
