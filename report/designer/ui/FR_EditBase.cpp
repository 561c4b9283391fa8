/*
 * Edits the memo text and the script of one view in a modal dialog with two panes in a splitter. A
 * derived constructor creates the script pane and then calls AttachScriptPane; ShowEditor loads
 * the view, runs the dialog and calls WriteBack on OK, while CanClose refuses a script with
 * compile errors. m_active is the pane that the clipboard and insert buttons work on, and it
 * follows the focus through eventFilter. m_view is set only while ShowEditor runs.
 */
#include "report/designer/ui/FR_EditBase.h"

#include "platform/MessageBox.h"
#include "report/engine/core/FR_ClassBand.h"
#include "report/engine/core/FR_ClassDesigner.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "report/engine/core/FR_ClassView.h"
#include "report/engine/core/FR_ClassInterpreter.h"
#include "report/engine/ui/FR_Dock.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

TfrMemoEditorBase::TfrMemoEditorBase(QWidget* parent) : TfrDsgDialog(parent)
{
    setWindowTitle(frDsgText(53060));
    setSizeGripEnabled(true);
    m_toolBar = new QWidget(this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar"));
    auto* bar = new QHBoxLayout(m_toolBar);
    bar->setContentsMargins(2, 2, 2, 2);
    InsExprBtn = ToolButton("InsExprBtn", 53061, QStringLiteral("Σ"));
    InsDBBtn = ToolButton("InsDBBtn", 53062, QStringLiteral("DB"));
    CutBtn = ToolButton("CutBtn", 53091, QStringLiteral("Taglia"));
    CopyBtn = ToolButton("CopyBtn", 53092, QStringLiteral("Copia"));
    PasteBtn = ToolButton("PasteBtn", 53093, QStringLiteral("Incolla"));
    WordWrapBtn = ToolButton("WordWrapBtn", 53063, QStringLiteral("↵"));
    ScriptBtn = ToolButton("ScriptBtn", 53064, QStringLiteral("S"));
    WordWrapBtn->setCheckable(true);
    ScriptBtn->setCheckable(true);
    // Set before the toggled signal is connected at the end of the constructor, so ToggleScript
    // does not run on a half-built dialog.
    ScriptBtn->setChecked(true);
    for (QToolButton* b : {InsExprBtn, InsDBBtn, CutBtn, CopyBtn, PasteBtn, WordWrapBtn, ScriptBtn})
        bar->addWidget(b);
    bar->addStretch(1);
    bar->addWidget(OkBtn);
    bar->addWidget(CancelBtn);
    // OK is not the default button; Ctrl+Enter in eventFilter accepts from the keyboard instead.
    OkBtn->setDefault(false);
    OkBtn->setAutoDefault(false);

    Splitter = new QSplitter(Qt::Vertical, this);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    // Neither pane can be dragged shut; the script is hidden through ScriptBtn.
    Splitter->setChildrenCollapsible(false);
    Splitter->setHandleWidth(3);
    MemoPanel = new QWidget(Splitter);
    MemoPanel->setObjectName(QStringLiteral("MemoPanel"));
    M1 = new QPlainTextEdit(MemoPanel);
    M1->setObjectName(QStringLiteral("M1"));
    auto* memoLayout = new QVBoxLayout(MemoPanel);
    memoLayout->setContentsMargins(0, 0, 0, 0);
    memoLayout->addWidget(M1);
    ScriptPanel = new QWidget(Splitter);
    ScriptPanel->setObjectName(QStringLiteral("ScriptPanel"));
    auto* scriptLayout = new QVBoxLayout(ScriptPanel);
    scriptLayout->setContentsMargins(0, 0, 0, 0);
    scriptLayout->setSpacing(0);
    Splitter->addWidget(MemoPanel);
    Splitter->addWidget(ScriptPanel);
    M1->installEventFilter(this);

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    main->addWidget(m_toolBar);
    main->addWidget(Splitter, 1);
    resize(500, 400);

    connect(InsExprBtn, &QToolButton::clicked, this, [this] {
        if (frDesigner)
            InsertIntoActive(frDesigner->InsertExpression());
    });
    connect(InsDBBtn, &QToolButton::clicked, this, [this] {
        if (frDesigner)
            InsertIntoActive(frDesigner->InsertDBField());
    });
    // Whatever is not M1 is the script pane, whose clipboard work is left to the derived class.
    connect(CutBtn, &QToolButton::clicked, this, [this] { m_active == M1 ? M1->cut() : CutScript(); });
    connect(CopyBtn, &QToolButton::clicked, this, [this] { m_active == M1 ? M1->copy() : CopyScript(); });
    connect(PasteBtn, &QToolButton::clicked, this, [this] { m_active == M1 ? M1->paste() : PasteScript(); });
    connect(WordWrapBtn, &QToolButton::toggled, this, [this](bool on) {
        M1->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    });
    connect(ScriptBtn, &QToolButton::toggled, this, [this](bool on) { ToggleScript(on); });
}

QToolButton* TfrMemoEditorBase::ToolButton(const char* name, int hint, const QString& text)
{
    auto* b = new QToolButton(m_toolBar);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(frDsgText(hint));
    b->setText(text);
    b->setAutoRaise(true);
    // Without focus of its own, a clicked button leaves the caret and focus in the pane being
    // edited.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

void TfrMemoEditorBase::AttachScriptPane()
{
    // The pane is built by the derived constructor, so the base constructor could not do this
    // step: virtual calls there do not reach the derived class.
    m_scriptPane = ScriptPane();
    ScriptPanel->layout()->addWidget(m_scriptPane);
    m_scriptPane->installEventFilter(this);
}

bool TfrMemoEditorBase::ScriptShown() const
{
    // Asks for the pane's own hidden flag. isVisible() would be false whenever the dialog itself
    // is not on screen, as when ShowEditor reads this after the run.
    return !ScriptPanel->isHidden();
}

void TfrMemoEditorBase::ToggleScript(bool shown)
{
    // Controls and bands have no text pane: their script cannot be hidden.
    if (!m_textPane && !shown) {
        // The button is already up when this runs; it is pressed again with signals blocked so
        // that ToggleScript is not entered a second time.
        const QSignalBlocker block(ScriptBtn);
        ScriptBtn->setChecked(true);
        return;
    }
    ScriptPanel->setVisible(shown);
    // Handle 1 is the one between the two panes; its cursor offers resizing only when both are
    // there.
    Splitter->handle(1)->setCursor(shown ? Qt::SplitVCursor : Qt::ArrowCursor);
    // Otherwise inserted text would go into a pane that can't be seen.
    if (!shown && m_active == ScriptPane())
        m_active = M1;
}

void TfrMemoEditorBase::InsertIntoActive(const QString& text)
{
    if (text.isEmpty())
        return;
    if (m_active == M1)
        M1->insertPlainText(text);
    else
        InsertIntoScript(text);
}

int TfrMemoEditorBase::ShowEditor(TfrView* view)
{
    // From here eventFilter handles the panes' keys and focus. The view is used without a check
    // and must not be null.
    m_view = view;
    frRestoreFormBounds(this);
    Settings.Load(frRegistryRoot);
    // A negative position stands for none; in a dialog 400 high the split then falls at 200.
    if (Settings.SplitterPos < 0)
        Settings.SplitterPos = height() / 2;
    m_textPane = !dynamic_cast<TfrControl*>(view) && !dynamic_cast<TfrBandView*>(view);
    HideErrors();

    M1->setLineWrapMode(WordWrapBtn->isChecked() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    M1->setPlainText(view->Memo.join(u'\n'));
    // An empty script is shown as the default text, and WriteBack turns an unchanged default back
    // into an empty one.
    SetScriptLines(view->Script.isEmpty() ? frDefaultScript() : view->Script);
    QFont textFont(Settings.TextFontName, Settings.TextFontSize);
    // With UseDefaultFont a memo is edited in its own typeface, but at a fixed 10 points.
    if (auto* memo = dynamic_cast<TfrMemoView*>(view); memo && Settings.UseDefaultFont)
        textFont = QFont(memo->Font.Name, 10);
    M1->setFont(textFont);
    ScriptPane()->setFont(QFont(Settings.ScriptFontName, Settings.ScriptFontSize));
    M1->setReadOnly(view->Restrictions & frrfDontEditMemo);
    SetScriptReadOnly(view->Restrictions & frrfDontEditScript);

    MemoPanel->setVisible(m_textPane);
    // Views with a text pane keep the last choice of showing the script; the others show it
    // regardless and do not alter that choice.
    const bool scriptShown = !m_textPane || m_scriptWasShown;
    {
        // Blocked because the pane's visibility is set directly below, without ToggleScript.
        const QSignalBlocker block(ScriptBtn);
        ScriptBtn->setChecked(scriptShown);
    }
    ScriptPanel->setVisible(scriptShown);
    Splitter->handle(1)->setCursor(scriptShown ? Qt::SplitVCursor : Qt::ArrowCursor);
    if (m_textPane) {
        // The splitter's own height is only known once the layout has placed it.
        layout()->activate();
        // With a splitter 370 high and a position of 200 the script gets 370 - 200 - 2 = 168. A
        // position of 360 would leave 8, so the script gets the minimum of 20.
        Splitter->setSizes({Settings.SplitterPos, std::max(20, Splitter->height() - Settings.SplitterPos - 2)});
    }
    m_active = m_textPane ? static_cast<QWidget*>(M1) : ScriptPane();
    M1->moveCursor(QTextCursor::Start);
    m_active->setFocus();

    const int result = Run();
    // Any other result leaves the view as it was.
    if (result == MessageBoxes::mrOk)
        WriteBack();
    if (m_textPane)
        m_scriptWasShown = ScriptShown();
    // Measured only with both panes shown: with the script hidden the text pane fills the
    // splitter, and its height says nothing about the split.
    if (m_textPane && ScriptShown() && MemoPanel->height() > 0)
        Settings.SplitterPos = MemoPanel->height();
    Settings.SaveSplitterPos(frRegistryRoot);
    frSaveFormBounds(this);
    // Switches the key and focus handling in eventFilter off again.
    m_view = nullptr;
    return result;
}

bool TfrMemoEditorBase::CanClose()
{
    // With no interpreter the script can't be checked and is accepted as it stands.
    if (!frInterpreter)
        return true;
    TfrScriptCode code;
    QStringList errors;
    // Compiled only for its errors; the resulting code is dropped.
    frInterpreter->CompileScript(ScriptLines(), code, errors);
    if (errors.isEmpty())
        return true;
    int line = 1, column = 1;
    frParseScriptError(errors.first(), line, column);
    // A hidden script pane is brought back first, or the message and caret would be out of sight.
    if (!ScriptShown())
        ToggleScript(true), ScriptBtn->setChecked(true);
    ScriptPane()->setFocus();
    m_active = ScriptPane();
    ShowErrors(errors, line, column);
    return false;
}

void TfrMemoEditorBase::WriteBack()
{
    // The designer is told before the view's first change, while the old memo and script are still
    // in place.
    if (frDesigner)
        frDesigner->BeforeChange();
    M1->setLineWrapMode(QPlainTextEdit::NoWrap);
    const QString text = M1->toPlainText();
    // Splitting an empty text would give one empty line; an empty memo is stored as no lines at
    // all.
    m_view->Memo = text.isEmpty() ? QStringList() : text.split(u'\n');
    // The default script is stored as empty, so a view whose script was only looked at does not
    // gain one.
    if (IsDefaultScript()) {
        if (!m_view->Script.isEmpty())
            m_view->Script.clear();
    } else {
        m_view->Script = ScriptLines();
    }
}

bool TfrMemoEditorBase::eventFilter(QObject* watched, QEvent* event)
{
    // Only while an object is edited: the panes' events during construction and destruction pass.
    if (m_view && (watched == M1 || watched == m_scriptPane)) {
        // The tool buttons take no focus, so this stays the pane last worked in.
        if (event->type() == QEvent::FocusIn)
            m_active = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // An error shown by CanClose goes away at the next key press in either pane.
            HideErrors();
            const bool ctrl = key->modifiers() & Qt::ControlModifier;
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && ctrl) {
                accept();
                // Consumed, so the pane does not also insert a line break.
                return true;
            }
            if (key->key() == Qt::Key_Escape) {
                reject();
                return true;
            }
            // The keypad flag is masked out so that Insert on the number pad counts too. With
            // Shift or Ctrl the key passes on to the pane, where those combinations mean paste and
            // copy.
            if (key->key() == Qt::Key_Insert && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                m_active = static_cast<QWidget*>(watched);
                if (frDesigner)
                    InsertIntoActive(frDesigner->InsertDBField());
                // Consumed even when there is no designer to ask for a field.
                return true;
            }
        }
    }
    return TfrDsgDialog::eventFilter(watched, event);
}

void TfrMemoEditorBase::resizeEvent(QResizeEvent* event)
{
    TfrDsgDialog::resizeEvent(event);
    HideErrors();
    if (m_textPane && ScriptShown()) {
        const QList<int> sizes = Splitter->sizes();
        const int client = Splitter->height();
        // Keeps the text pane from being squeezed out when the dialog shrinks. In a splitter 300
        // high, a script pane above 260 makes both panes 150; at 260 or less the split is left
        // alone.
        if (sizes.size() == 2 && sizes[1] > client - 40)
            Splitter->setSizes({client - client / 2, client / 2});
    }
}
