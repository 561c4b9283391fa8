/*
 * Builds the frame that a derived dialog fills: a client area above a fixed row of three buttons,
 * plus an F1 action. Clicks reach the virtual handlers, which end in the derived Apply; OK then
 * closes with mrOk, while "Applica" leaves the dialog open and greys itself until EnableApply.
 * Each way of closing shown here passes through done with one of the two modal results.
 */
#include "grading/qovFOkCancApplyDlg.h"

#include "platform/Help.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfmqovOkCancApplyDlg::TfmqovOkCancApplyDlg(QWidget* parent) : QDialog(parent)
{
    m_client = new QVBoxLayout;

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    // The 25-pixel buttons plus the row's margins of 4 above and 4 below fill exactly 33.
    Panel1->setFixedHeight(33);
    const auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, Panel1);
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedSize(75, 25);
        // Without this, QDialog would make whichever button has the focus the default one, and
        // Enter would no longer mean OK.
        b->setAutoDefault(false);
        return b;
    };
    buOk = button("buOk", QStringLiteral("OK"));
    buCancel = button("buCancel", QStringLiteral("Annulla"));
    buApply = button("buApply", QStringLiteral("Applica"));
    buOk->setDefault(true);
    // Right-aligned with the base's spacing: 5 pixels between the buttons and after the last one.
    auto* row = new QHBoxLayout(Panel1);
    row->setContentsMargins(0, 4, 5, 4);
    row->setSpacing(5);
    row->addStretch();
    row->addWidget(buOk);
    row->addWidget(buCancel);
    row->addWidget(buApply);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("paClient"));
    client->setLayout(m_client);
    root->addWidget(client, 1);
    root->addWidget(Panel1);

    acAid = new QAction(QStringLiteral("Guida in Linea"), this);
    acAid->setObjectName(QStringLiteral("acAid"));
    acAid->setShortcut(QKeySequence(Qt::Key_F1));
    acAid->setShortcutContext(Qt::WindowShortcut);
    addAction(acAid);
    connect(acAid, &QAction::triggered, this, &TfmqovOkCancApplyDlg::ShowHelp);

    connect(buOk, &QPushButton::clicked, this, [this] {
        // The handler runs before done, because closing may free the dialog; nothing may touch its
        // members after done.
        buOkClick();
        done(mrOk);
    });
    connect(buCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(buApply, &QPushButton::clicked, this, [this] { buApplyClick(); });

    SetFreeOnClose(true);
}

TfmqovOkCancApplyDlg::~TfmqovOkCancApplyDlg() = default;

bool TfmqovOkCancApplyDlg::FreeOnClose() const
{
    return testAttribute(Qt::WA_DeleteOnClose);
}

void TfmqovOkCancApplyDlg::SetFreeOnClose(bool value)
{
    setAttribute(Qt::WA_DeleteOnClose, value);
}

void TfmqovOkCancApplyDlg::reject()
{
    // QDialog's own reject would end with 0. With 2 the finished signal still comes, but rejected
    // does not, so callers must compare with mrCancel.
    done(mrCancel);
}

void TfmqovOkCancApplyDlg::buOkClick()
{
    Apply();
}

void TfmqovOkCancApplyDlg::buApplyClick()
{
    Apply();
    // Comes after Apply, so an exception thrown there leaves the button enabled.
    buApply->setEnabled(false);
}

void TfmqovOkCancApplyDlg::EnableApply()
{
    buApply->setEnabled(true);
}

void TfmqovOkCancApplyDlg::ShowHelp()
{
    // The topic of the focused control or of the nearest parent that has one; the contents without any.
    int context = 0;
    // The climb starts at the focused control and ends at the dialog itself, even when the dialog
    // has a parent window. Context 0 means no topic, so it keeps climbing.
    for (const QWidget* w = focusWidget() ? focusWidget() : this; w && !context; w = w->parentWidget()) {
        context = Help::HelpContextOf(w);
        if (w == this)
            break;
    }
    Help::Request request;
    request.file = Help::ApplicationHelpFile();
    request.command = context ? Help::HelpContext : Help::HelpContents;
    request.data = context;
    Help::Show(request);
}
