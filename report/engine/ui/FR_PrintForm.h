#pragma once
// The print dialog: printer (made current at once, the old one back unless the dialog ends with OK), copies,
// collation, the pages to print and odd or even pages. It does not print: its callers read it after OK.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;
class TfrReport;
class TfrSpeedButton;
struct TfrPrintOptions;

class TfrPrintForm : public QDialog {
    Q_OBJECT
public:
    explicit TfrPrintForm(QWidget* parent = nullptr);
    ~TfrPrintForm() override;

    QGroupBox *GroupBox1, *GroupBox2, *GroupBox3;
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5;
    QComboBox *CB1, *CB2;
    QPushButton *PropButton, *Button1, *Button2;
    QRadioButton *RB1, *RB2, *RB3;
    QLineEdit *E1, *E2;
    QWidget *Panel1, *PB1;
    TfrSpeedButton *frSpeedButton1, *frSpeedButton2;
    QCheckBox* CollateCB;

    // The report's page count (the page list must select one of them) and the preview's current page.
    int PageCount = 0;
    int CurrentPage = 1;
    // The printer index the dialog was opened with.
    int OldIndex() const { return m_oldIndex; }

    // Shows the dialog modally; any result but OK puts the printer current at the start back.
    int ShowModal();

    // What the callers read after OK.
    QString PageNumbers() const;
    int Copies() const;
    quint8 PagesSelector() const;
    bool Collate() const;

    // The pictures of the printer and of collated and uncollated copies.
    static QImage PrinterIcon();
    static QImage CollateImage();
    static QImage NonCollateImage();

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OkClicked();
    int m_oldIndex = -1;
};

// Installs the dialog as the report's print dialog (the core's print-dialog hook).
void frInstallPrintForm();
