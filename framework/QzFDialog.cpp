/*
 * Provides the common dialog frame: a client area above a row of buttons, a help action on F1 and
 * one path for ending with a result. Buttons, Escape and the title bar's close lead to done(),
 * which first closes the window and only then finishes the dialog run. Row buttons are stored by
 * their distance from the right edge, and an event filter on the row moves them whenever it is
 * resized.
 */
#include "framework/QzFDialog.h"

#include "platform/ui/DialogFlags.h"

#include <QAction>
#include <QCloseEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Gives the top-level window around the owner, or null when the owner is null or no widget.
QWidget* ParentWindowOf(QObject* owner)
{
    auto* widget = qobject_cast<QWidget*>(owner);
    return widget ? widget->window() : nullptr;
}

}  // namespace

TfmQzDialog::TfmQzDialog(QObject* owner) : QDialog(ParentWindowOf(owner)), TfmQzVuota(this, owner)
{
    // A dialog border with the system menu only: the window is never rescaled.
    BorderStyle = TFormBorderStyle::bsDialog;
    Scaled = false;
    setWindowFlags(CloseOnlyDialogFlags());
    setSizeGripEnabled(false);

    m_clientArea = new QWidget(this);
    m_clientArea->setObjectName(QStringLiteral("paClient"));
    m_client = new QVBoxLayout(m_clientArea);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(33);
    Panel1->installEventFilter(this);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(m_clientArea, 1);
    root->addWidget(Panel1);

    buOk = AddRowButton("buOk", QStringLiteral("Chiudi"), 360);
    buOk->setDefault(true);
    SetModalResult(buOk, mrOk);

    alDlg = new QObject(this);
    alDlg->setObjectName(QStringLiteral("alDlg"));
    acAid = new QAction(QStringLiteral("Guida in Linea"), alDlg);
    acAid->setObjectName(QStringLiteral("acAid"));
    acAid->setProperty("Category", QStringLiteral("Help"));
    acAid->setShortcut(QKeySequence(Qt::Key_F1));
    acAid->setShortcutContext(Qt::WindowShortcut);
    // The action sits in no menu, so it must be added to the window for its shortcut to work.
    addAction(acAid);
    connect(acAid, &QAction::triggered, this, [this] { QzRunGuarded([this] { ShowHelp(); }); });

    resize(440, 321);
}

TfmQzDialog::~TfmQzDialog()
{
    Panel1->removeEventFilter(this);
}

QPushButton* TfmQzDialog::AddRowButton(const char* name, const QString& caption, int left)
{
    auto* button = new QPushButton(caption, Panel1);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    button->setGeometry(left, 4, 75, 25);
    // `left` is measured in the design width. With a width of 440, left 360 is stored as 80, and a
    // row 500 wide puts the button at 420.
    m_rowButtons.push_back({button, m_designWidth - left});
    PlaceRowButtons();
    return button;
}

void TfmQzDialog::MoveRowButton(QPushButton* button, int left)
{
    for (RowButton& b : m_rowButtons)
        if (b.button == button)
            b.rightOffset = m_designWidth - left;
    PlaceRowButtons();
}

void TfmQzDialog::SetDesignWidth(int width)
{
    // Positions given so far stay where they were designed, measured from the left.
    for (RowButton& b : m_rowButtons)
        b.rightOffset += width - m_designWidth;
    m_designWidth = width;
    resize(width, height());
    PlaceRowButtons();
}

void TfmQzDialog::PlaceRowButtons()
{
    // Before the first layout the row is as wide as the designed client.
    const int width = Panel1->testAttribute(Qt::WA_Resized) ? Panel1->width() : m_designWidth;
    for (const RowButton& b : m_rowButtons)
        b.button->move(width - b.rightOffset, 4);
}

void TfmQzDialog::SetModalResult(QPushButton* button, int result)
{
    // Drops the button's earlier click connections to this dialog, so a second call replaces the
    // result instead of adding one.
    disconnect(button, &QPushButton::clicked, this, nullptr);
    connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
}

void TfmQzDialog::FormCreate()
{
    TfmQzVuota::FormCreate();
    m_freeOnClose = true;
}

void TfmQzDialog::FormClose(TCloseAction& action)
{
    // The inherited handler runs first; its action stands unless m_freeOnClose is set, which
    // FormCreate does.
    TfmQzVuota::FormClose(action);
    if (m_freeOnClose)
        action = caFree;
}

void TfmQzDialog::reject()
{
    done(mrCancel);
}

void TfmQzDialog::done(int result)
{
    // A call made while closing, or for a hidden window, goes straight to QDialog, as there is
    // nothing left to close.
    if (m_closingForResult || !isVisible()) {
        QDialog::done(result);
        return;
    }
    // Stored before close(), so code that runs during closing can already read the result.
    setResult(result);
    m_closingForResult = true;
    const bool closed = close();
    m_closingForResult = false;
    // If the close is refused, the dialog stays open and its run goes on.
    if (closed)
        QDialog::done(result);
}

void TfmQzDialog::closeEvent(QCloseEvent* event)
{
    // A close that a result started ends the run with that result, not with Cancel.
    if (m_closingForResult) {
        event->accept();
        return;
    }
    // For a visible dialog QDialog calls reject() here, which ends in done(mrCancel).
    QDialog::closeEvent(event);
}

void TfmQzDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Escape acts only through a usable cancel button. Without one the dialog stays open,
        // because QDialog's own Escape handling is never reached.
        if (m_cancelButton && m_cancelButton->isEnabled() && m_cancelButton->isVisible())
            m_cancelButton->click();
        else
            event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TfmQzDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Panel1 && event->type() == QEvent::Resize)
        PlaceRowButtons();
    return QDialog::eventFilter(watched, event);
}
