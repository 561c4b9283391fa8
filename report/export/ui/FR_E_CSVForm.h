#pragma once
// The CSV export's options dialog: empty lines, DOS code page, the two scales and the delimiter. Nothing is stored
// unless it closes with OK; an empty delimiter keeps the one set.
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TfrCSVExport;

class TfrCSVExportForm : public QDialog {
    Q_OBJECT
public:
    explicit TfrCSVExportForm(QWidget* parent = nullptr);

    QCheckBox* CB1 = nullptr;  // KillEmptyLines
    QCheckBox* CB2 = nullptr;  // ConvertToOEM
    QLabel* Label1 = nullptr;  // "Fattore di scala"
    QLineEdit* E1 = nullptr;   // ScaleX
    QLineEdit* E2 = nullptr;   // ScaleY
    QLabel* Label2 = nullptr;  // "Delimitatore CSV"
    QLineEdit* E3 = nullptr;   // Delimiter
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

    void Fill(const TfrCSVExport& filter);
    void Store(TfrCSVExport& filter) const;
};

int frShowCSVExportForm(TfrCSVExport& filter);
