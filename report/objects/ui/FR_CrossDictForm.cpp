/*
 * Builds a plain text editor with OK and Cancel for a list of lines. It neither loads nor checks
 * the text: the caller fills Memo1 before the run and reads it back after OK.
 */
#include "report/objects/ui/FR_CrossDictForm.h"

#include "platform/MessageBox.h"
#include "platform/ModalRun.h"
#include "report/engine/core/FR_ClassGlobals.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TDictionaryForm::TDictionaryForm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Dictionary editor"));
    setObjectName(QStringLiteral("DictionaryForm"));
    auto* layout = new QVBoxLayout(this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    // Without wrapping, one entry stays one visible line however long its caption is.
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(Memo1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    bOk = new QPushButton(frLoadEngineString(55000), this);
    bOk->setDefault(true);
    bCancel = new QPushButton(frLoadEngineString(55001), this);
    buttons->addWidget(bOk);
    buttons->addWidget(bCancel);
    layout->addLayout(buttons);
    // The result property is set before accept closes the dialog, since the caller compares the
    // run's result with mrOk.
    connect(bOk, &QPushButton::clicked, this, [this] {
        setProperty(ModalRuns::ResultProperty, int(MessageBoxes::mrOk));
        accept();
    });
    connect(bCancel, &QPushButton::clicked, this, [this] {
        setProperty(ModalRuns::ResultProperty, int(MessageBoxes::mrCancel));
        reject();
    });
    resize(360, 300);
}
