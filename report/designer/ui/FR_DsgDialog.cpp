/*
 * Gives the designer's small dialogs a common start and end. OK and Cancel lead through accept and
 * reject to Finish, which records the result on the dialog before closing it, and Run hands the
 * result to the caller. Only OK asks CanClose; Cancel always ends the run.
 */
#include "report/designer/ui/FR_DsgDialog.h"

#include "platform/MessageBox.h"
#include "platform/ModalRun.h"
#include "platform/ui/CharRefusal.h"
#include "report/engine/core/FR_ClassGlobals.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

QString frDsgText(int id)
{
    return frLoadEngineString(id);
}

TfrDsgDialog::TfrDsgDialog(QWidget* parent) : QDialog(parent)
{
    OkBtn = new QPushButton(frDsgText(55000), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton(frDsgText(55001), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setAutoDefault(false);
    connect(OkBtn, &QPushButton::clicked, this, &TfrDsgDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &TfrDsgDialog::reject);
}

int TfrDsgDialog::Run()
{
    // Clears the result of an earlier run, so the same dialog can be run again.
    setProperty(ModalRuns::ResultProperty, QVariant());
    // What is typed here goes into the template, which holds Windows-1252 text only.
    CharRefusal::Guard(this);
    const int result = ModalRuns::Run(this);
    hide();
    return result;
}

void TfrDsgDialog::Finish(int result)
{
    // Set before done, so the result is already there when the dialog closes.
    setProperty(ModalRuns::ResultProperty, result);
    done(result);
}

void TfrDsgDialog::accept()
{
    if (CanClose())
        Finish(MessageBoxes::mrOk);
}

void TfrDsgDialog::reject()
{
    Finish(MessageBoxes::mrCancel);
}

QBoxLayout* TfrDsgDialog::ButtonRow()
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(OkBtn);
    row->addWidget(CancelBtn);
    return row;
}

QAction* frAddEditButton(QLineEdit* edit, const QString& hint, std::function<void()> onClick)
{
    QPixmap dots(16, 16);
    dots.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap becomes an icon.
        QPainter p(&dots);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        for (int x : {3, 7, 11})
            p.drawRect(x, 10, 2, 2);
    }
    QAction* button = edit->addAction(QIcon(dots), QLineEdit::TrailingPosition);
    // The name is read now, so the edit must have its object name before this call: "E1" gives
    // "E1Btn".
    button->setObjectName(edit->objectName() + QStringLiteral("Btn"));
    button->setToolTip(hint);
    QObject::connect(button, &QAction::triggered, edit, [onClick = std::move(onClick)] { onClick(); });
    return button;
}
