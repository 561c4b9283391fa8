#pragma once
// The text export's options dialog: empty lines, DOS code page, frames and their characters, page breaks and the
// two scales. Nothing is stored unless it closes with OK.
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TfrTextExport;

class TfrTXTExportForm : public QDialog {
    Q_OBJECT
public:
    explicit TfrTXTExportForm(QWidget* parent = nullptr);

    QCheckBox* CB1 = nullptr;  // KillEmptyLines
    QCheckBox* CB2 = nullptr;  // ConvertToOEM
    QCheckBox* CB3 = nullptr;  // ExportFrames
    QCheckBox* CB4 = nullptr;  // UsePseudographic
    QCheckBox* CB5 = nullptr;  // PageBreaks
    QLabel* Label1 = nullptr;  // "Fattore di scala"
    QLineEdit* E1 = nullptr;   // ScaleX
    QLineEdit* E2 = nullptr;   // ScaleY
    QPushButton* Button1 = nullptr;  // OK
    QPushButton* Button2 = nullptr;  // Cancel

    void Fill(const TfrTextExport& filter);
    // A scale that is no number becomes 1.
    void Store(TfrTextExport& filter) const;
    void CB3Click();
};

// The dialog for the filter, run modally; on OK the options are stored. Returns the modal result.
int frShowTXTExportForm(TfrTextExport& filter);
// The scale as typed, 1 when it is no number.
double frScaleOf(const QString& text);
