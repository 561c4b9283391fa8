#pragma once
// The password dialog: one masked edit. It answers the core's password prompt of protected templates; the
// designer shows it a second time as the confirmation.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TfrPasswForm : public QDialog {
    Q_OBJECT
public:
    explicit TfrPasswForm(QWidget* parent = nullptr);

    QLabel *L1, *L2;
    QLineEdit* E1;
    QPushButton *OK, *Cancel;

    int ShowModal();
    // Turns the dialog into the confirmation: the second label's text in the first, the edit emptied.
    void PrepareConfirmation();
};

// Installs the dialog as the answer to the core's password prompt.
void frInstallPasswForm();
