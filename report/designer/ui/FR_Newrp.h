#pragma once
// The template chooser of a new report: the ".frt" files of the template folder as large icons, the chosen one's
// description and picture beside them.
#include <QDialog>

class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;

// The folder the chooser last listed (with its separator at the end).
extern QString frTemplFolder;

class TfrTemplForm : public QDialog {
    Q_OBJECT
public:
    explicit TfrTemplForm(QWidget* parent = nullptr);
    // Lists the templates of the folder again; done when the dialog is shown.
    void FormActivate();
    // Folder + caption + ".frt" of the chosen item; empty without one.
    QString TemplateName() const;

    QGroupBox* GroupBox1;
    QLabel* Image1;
    QPlainTextEdit* Memo1;
    QListWidget* LB1;
    QDialogButtonBox* Buttons;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void LB1Click();
    void LB1DblClick(QListWidgetItem* item);
};
