#pragma once
// The display-format dialog of text objects: category, type, decimals and separator of numbers, and the custom
// format text, read from and written back to a format word.
#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class TfrFmtForm : public QDialog {
    Q_OBJECT
public:
    explicit TfrFmtForm(QWidget* parent = nullptr);

    QListWidget *CatLB, *TypeLB;
    QLineEdit *DecEdit, *SplEdit, *FormatEdit;
    QLabel *Label1, *Label2, *Label3;
    QPushButton *Button1, *Button2;

    // Set by the caller before showing, read back after OK.
    int Format = 0;
    QString FormatText;

    // Fills the lists from the format word, runs the dialog and, on OK, writes the word and text back.
    int ShowModal();

private:
    void Activate();
    void FillTypes(int category);
    void UpdateControls();
    void Accept();
};
