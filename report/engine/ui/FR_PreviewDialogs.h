#pragma once
// The preview's search dialog, and the file dialogs behind the preview's seams.
#include <QDialog>
#include <QString>
#include <QStringList>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TfrPreviewSearchForm : public QDialog {
    Q_OBJECT
public:
    explicit TfrPreviewSearchForm(QWidget* parent = nullptr);
    QLabel* Label1;
    QLineEdit* Edit1;
    QGroupBox* GroupBox1;
    QCheckBox* CB1;
    QGroupBox* GroupBox2;
    QRadioButton* RB1;
    QRadioButton* RB2;
    QPushButton* Button1;
    QPushButton* Button2;
    void Localize();

protected:
    void showEvent(QShowEvent* event) override;
};

// Shows the search dialog modally; true on OK with its values.
bool frRunPreviewSearchForm(QString& text, bool& caseSensitive, bool& fromFirstPage);

// A filter in the class library's form ("Desc (*.a)|*.a|Other|*.b") as Qt's file-dialog filters.
QStringList frQtFilters(const QString& filter);

// Fills the preview's file-dialog seams with Qt's file dialogs where nothing else answers them.
void frInstallPreviewDialogs();
