#pragma once
// The description of a template being saved: a comment and a picture chosen from a bitmap file.
#include "report/engine/core/FR_ClassPicture.h"

#include <QDialog>

class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class TfrTemplNewForm : public QDialog {
    Q_OBJECT
public:
    explicit TfrTemplNewForm(QWidget* parent = nullptr);
    // Clears the comment and the picture; done when the dialog is shown.
    void FormActivate();
    // Asks for a bitmap file and shows it.
    void Button1Click();
    QStringList Description() const;
    const TfrPicture& Picture() const { return m_picture; }

    QLabel* Label1;
    QPlainTextEdit* Memo1;
    QGroupBox* GroupBox1;
    QLabel* Image1;
    QPushButton* Button1;
    QDialogButtonBox* Buttons;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TfrPicture m_picture;
};
