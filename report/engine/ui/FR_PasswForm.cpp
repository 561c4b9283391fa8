/*
 * Asks for a password in a modal dialog and plugs that dialog into the engine's password hook.
 * ShowModal runs it and returns the button's result, while the typed text stays in E1 for the
 * caller to read. The same object can be shown again as a confirmation after PrepareConfirmation.
 */
#include "report/engine/ui/FR_PasswForm.h"

#include "platform/MessageBox.h"
#include "platform/ModalRun.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassMessages.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVariant>

TfrPasswForm::TfrPasswForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frPasswForm"));
    setWindowTitle(frLoadEngineString(55653));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(249, 96);
    L1 = new QLabel(frLoadEngineString(55654), this);
    L1->setObjectName(QStringLiteral("L1"));
    L1->setGeometry(8, 8, 233, 16);
    L2 = new QLabel(frLoadEngineString(55655), this);
    L2->setObjectName(QStringLiteral("L2"));
    L2->setGeometry(8, 8, 233, 16);
    // L2 stays hidden in L1's place and only keeps the confirmation text until PrepareConfirmation
    // copies it.
    L2->hide();
    E1 = new QLineEdit(this);
    E1->setObjectName(QStringLiteral("E1"));
    E1->setGeometry(8, 28, 233, 21);
    E1->setEchoMode(QLineEdit::Password);
    OK = new QPushButton(frLoadEngineString(55000), this);
    OK->setObjectName(QStringLiteral("OK"));
    OK->setGeometry(86, 62, 75, 25);
    OK->setDefault(true);
    Cancel = new QPushButton(frLoadEngineString(55001), this);
    Cancel->setObjectName(QStringLiteral("Cancel"));
    Cancel->setGeometry(166, 62, 75, 25);
    Cancel->setAutoDefault(false);
    connect(OK, &QPushButton::clicked, this, [this] {
        setProperty(ModalRuns::ResultProperty, int(MessageBoxes::mrOk));
        done(MessageBoxes::mrOk);
    });
    connect(Cancel, &QPushButton::clicked, this, [this] {
        setProperty(ModalRuns::ResultProperty, int(MessageBoxes::mrCancel));
        done(MessageBoxes::mrCancel);
    });
    setFocusProxy(E1);
}

int TfrPasswForm::ShowModal()
{
    // Drops the result of an earlier showing, since one dialog may run twice.
    setProperty(ModalRuns::ResultProperty, QVariant());
    E1->setFocus();
    return ModalRuns::Run(this);
}

void TfrPasswForm::PrepareConfirmation()
{
    L1->setText(L2->text());
    // The first entry is lost here, so a caller that compares the two must read E1 beforehand.
    E1->clear();
}

void frInstallPasswForm()
{
    frUserHook.Password = [](QString& text) {
        // The form lives for one prompt. On any result but OK, the hook returns false and leaves
        // text untouched.
        TfrPasswForm form;
        if (form.ShowModal() != MessageBoxes::mrOk)
            return false;
        text = form.E1->text();
        return true;
    };
}
