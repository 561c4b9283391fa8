/*
 * A line edit that works as a plain QLineEdit or, under a mask, lays the whole text out anew on
 * each change. A key press goes through KeyDown, then CharsOf and KeyPress, and ends in HandleChar
 * or HandleKey. Typing, pasting and deleting in a mask build a new text and hand it to
 * ApplyEditText. These paths share the modified flag and the reset text, which is remembered on
 * focus entry and when the program sets a text, and which Escape brings back in a mask. Leaving
 * the field validates the mask, and an unfilled one takes the focus back.
 */
#include "platform/ui/MaskEdit.h"

#include "platform/MessageBox.h"
#include "platform/ShortCut.h"
#include "platform/ui/Beep.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>

// ---- the edit --------------------------------------------------------------------------------------------------

namespace {

// Picks out the keys with which QLineEdit would change the text by itself, so that a masked or
// unchangeable edit can stop them before the base class sees them.
bool IsModifyingKey(const QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace)
        return true;
    for (QKeySequence::StandardKey key :
         {QKeySequence::Undo, QKeySequence::Redo, QKeySequence::DeleteStartOfWord, QKeySequence::DeleteEndOfWord,
          QKeySequence::DeleteEndOfLine, QKeySequence::DeleteCompleteLine, QKeySequence::Cut, QKeySequence::Paste})
        if (event->matches(key))
            return true;
    return false;
}

// A single line: what a paste takes of the clipboard.
QString FirstLine(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text.at(i) == u'\r' || text.at(i) == u'\n')
            return text.left(i);
    return text;
}

}  // namespace

TCustomMaskEdit::TCustomMaskEdit(QWidget* parent) : QLineEdit(parent)
{
    // Edits take no dropped text; file edits switch drops on for files.
    setAcceptDrops(false);
    connect(this, &QLineEdit::textChanged, this, [this] { Change(); });
    // textEdited is not emitted for setText, so ApplyEditText sets the flag itself when a masked
    // change comes from the user.
    connect(this, &QLineEdit::textEdited, this, [this] { m_modified = true; });
}

TCustomMaskEdit::~TCustomMaskEdit() = default;

QString TCustomMaskEdit::Text() const
{
    return IsMasked() ? m_mask.TextOf(EditText()) : EditText();
}

void TCustomMaskEdit::SetText(const QString& text)
{
    if (IsMasked()) {
        ApplyEditText(m_mask.EditTextOf(text), 0, false);
    } else {
        QLineEdit::setText(CaseOf(text));
        setCursorPosition(0);  // the text shows from its start, as after any text set by the program
    }
    m_modified = false;
    // Taken after the text is set, so it holds the form shown, with the mask or the letter case
    // applied, and Reset can compare it with EditText directly.
    m_resetText = EditText();
}

void TCustomMaskEdit::SetEditText(const QString& text)
{
    if (!IsMasked()) {
        SetText(text);
        return;
    }
    // The edit text is laid out place by place, whatever the mask saves.
    QString laid(m_mask.Length(), m_mask.Blank());
    for (int i = 0; i < m_mask.Length(); ++i) {
        if (!m_mask.IsInput(i)) {
            laid[i] = m_mask.At(i).literal;
            continue;
        }
        // A text shorter than the mask reads as if filled up with spaces: with 5 places and 3
        // characters, places 3 and 4 read a space and stay blank, as does a place whose character
        // the mask refuses.
        const QChar c = i < text.size() ? text.at(i) : QChar(u' ');
        const QChar accepted = c == u' ' || c == m_mask.Blank() ? QChar() : m_mask.Accept(i, c);
        if (!accepted.isNull())
            laid[i] = accepted;
    }
    ApplyEditText(laid, 0, false);
    m_modified = false;
    m_resetText = EditText();
}

void TCustomMaskEdit::SetEditMask(const QString& mask)
{
    if (mask == m_mask.Text())
        return;
    // The value must be read while the old mask is still in place; the new mask then lays out that
    // value, not the old literals and blanks.
    const QString text = Text();
    m_mask = TEditMask(mask);
    // A change of mask leaves the modified flag as it was, even when the OnChange handler run by
    // the new text alters it.
    const bool modified = m_modified;
    if (IsMasked())
        ApplyEditText(m_mask.EditTextOf(text), 0, false);
    else
        QLineEdit::setText(text);
    m_modified = modified;
    m_resetText = EditText();
}

void TCustomMaskEdit::SetCharCase(TEditCharCase value)
{
    if (value == m_charCase)
        return;
    m_charCase = value;
    // Letter case applies to unmasked text alone. Going back to ecNormal converts nothing, so text
    // already turned to capitals stays in capitals.
    if (!IsMasked() && !EditText().isEmpty())
        QLineEdit::setText(CaseOf(EditText()));
}

void TCustomMaskEdit::SetMaxLength(int value)
{
    // Zero and negative values mean no limit of the edit's own: -5 is stored as 0, and QLineEdit
    // gets its default of 32767.
    m_maxLength = qMax(0, value);
    setMaxLength(m_maxLength > 0 ? m_maxLength : 32767);
}

void TCustomMaskEdit::SetPasswordChar(QChar value)
{
    m_passwordChar = value;
    // The echo mode also decides about the clipboard: with a password character set,
    // CutToClipboard does nothing and the context menu greys Cut and Copy.
    setEchoMode(value.isNull() ? QLineEdit::Normal : QLineEdit::Password);
}

QString TCustomMaskEdit::CaseOf(const QString& text) const
{
    switch (m_charCase) {
    case ecUpperCase: return text.toUpper();
    case ecLowerCase: return text.toLower();
    case ecNormal: break;
    }
    return text;
}

void TCustomMaskEdit::ApplyEditText(const QString& editText, int cursor, bool byUser)
{
    if (editText != EditText())
        QLineEdit::setText(editText);
    // Comes after setText, which moves the cursor to the end. The position is clamped because
    // callers pass the mask's length when no input place is left. Setting it also drops a
    // selection that still stands when the text did not change.
    setCursorPosition(qBound(0, cursor, static_cast<int>(editText.size())));
    if (byUser)
        m_modified = true;
}

// Returns a copy of the text with the selected input places blanked and the mask's literals kept.
// The widget itself is untouched, so a caller can still ask hasSelectedText afterwards. `start`
// receives the selection's start, or the cursor when nothing is selected.
QString TCustomMaskEdit::BlankSelection(int* start) const
{
    QString text = EditText();
    if (!hasSelectedText()) {
        *start = cursorPosition();
        return text;
    }
    *start = selectionStart();
    // The end is exclusive: a selection of 3 characters from 2 covers places 2, 3 and 4.
    const int end = *start + static_cast<int>(selectedText().size());
    for (int i = *start; i < end && i < text.size(); ++i)
        if (m_mask.IsInput(i))
            text[i] = m_mask.Blank();
    return text;
}

void TCustomMaskEdit::TypeMasked(QChar c)
{
    if (!CanChange())
        return;
    const int from = hasSelectedText() ? selectionStart() : cursorPosition();
    const int place = m_mask.NextInput(from);
    if (place < 0) {
        Beeps::MessageBeep();
        return;
    }
    // A space at a place that is not required clears it; at a required place it is put to the mask
    // like other characters. The check runs before the selection is blanked, so a refused
    // character beeps and leaves text and selection alone.
    const QChar accepted =
        c == u' ' && !m_mask.At(place).required ? m_mask.Blank() : m_mask.Accept(place, c);
    if (accepted.isNull()) {
        Beeps::MessageBeep();
        return;
    }
    int start;
    QString text = BlankSelection(&start);
    text[place] = accepted;
    // The cursor skips literals. In a mask of length 5 with a literal at 2, typing at place 1
    // moves it to 3, and typing at place 4 moves it to 5, the end.
    const int next = m_mask.NextInput(place + 1);
    ApplyEditText(text, next < 0 ? m_mask.Length() : next, true);
}

void TCustomMaskEdit::DeleteMasked(bool backward)
{
    if (!CanChange())
        return;
    int start;
    QString text = BlankSelection(&start);
    if (hasSelectedText()) {
        ApplyEditText(text, start, true);
        return;
    }
    // Without a selection one place turns blank and nothing shifts to fill it. Backspace moves the
    // cursor to the place it blanked, while Delete leaves it standing: with a literal at 2 and the
    // cursor there, Delete blanks place 3 and the cursor stays at 2.
    const int place = backward ? m_mask.PreviousInput(start) : m_mask.NextInput(start);
    if (place < 0)
        return;
    text[place] = m_mask.Blank();
    ApplyEditText(text, backward ? place : start, true);
}

void TCustomMaskEdit::PasteText(const QString& pasted)
{
    if (!CanChange())
        return;
    const QString line = FirstLine(pasted);
    if (!IsMasked()) {
        // An empty line over a selection goes on, because insert then removes the selected text;
        // with no selection nothing would change, and the edit must not count as modified.
        if (line.isEmpty() && !hasSelectedText())
            return;
        insert(CaseOf(line));
        m_modified = true;
        return;
    }
    int pos;
    // The loop fills this copy, starting at the selection's start or the cursor, and the widget
    // receives the result once at the end, so OnChange does not run for each character.
    QString text = BlankSelection(&pos);
    for (QChar c : line) {
        if (pos >= m_mask.Length())
            break;
        // The text's own literals pass over the mask's.
        if (!m_mask.IsInput(pos) && c == m_mask.At(pos).literal) {
            // With a slash as the literal at 2 and digits accepted elsewhere, "12/34" pasted at 0
            // fills 0 and 1, passes the slash and fills 3 and 4. "1234" gives the same, since
            // NextInput skips the literal.
            ++pos;
            continue;
        }
        const int place = m_mask.NextInput(pos);
        if (place < 0)
            break;
        const QChar accepted =
            c == u' ' && !m_mask.At(place).required ? m_mask.Blank() : m_mask.Accept(place, c);
        if (accepted.isNull()) {
            // A refused character ends the paste, but the characters placed before it stay.
            Beeps::MessageBeep();
            break;
        }
        text[place] = accepted;
        pos = place + 1;
    }
    const int next = m_mask.NextInput(pos);
    ApplyEditText(text, next < 0 ? m_mask.Length() : next, true);
}

void TCustomMaskEdit::ClearSelection()
{
    if (!hasSelectedText() || !CanChange())
        return;
    if (IsMasked()) {
        int start;
        // Selected places turn blank instead of vanishing, since a masked text keeps the mask's
        // length and its literals.
        const QString text = BlankSelection(&start);
        ApplyEditText(text, start, true);
    } else {
        del();
        m_modified = true;
    }
}

void TCustomMaskEdit::CopyToClipboard()
{
    copy();
}

void TCustomMaskEdit::CutToClipboard()
{
    // QLineEdit's copy takes nothing unless the echo mode is Normal, so going on with a password
    // would delete the text without it reaching the clipboard.
    if (!hasSelectedText() || !CanChange() || echoMode() != QLineEdit::Normal)
        return;
    copy();
    ClearSelection();
}

void TCustomMaskEdit::PasteFromClipboard()
{
    PasteText(QGuiApplication::clipboard()->text());
}

void TCustomMaskEdit::ValidateEdit()
{
    if (!IsMasked())
        return;
    const int missing = m_mask.FirstMissing(EditText());
    if (missing < 0)
        return;
    // Set before the throw, so that the cursor already stands at the first missing place when
    // focusOutEvent brings the focus back.
    setCursorPosition(missing);
    throw EDBEditError(QStringLiteral("Invalid input value.  Use escape key to abandon changes"));
}

void TCustomMaskEdit::Reset()
{
    if (EditText() != m_resetText)
        QLineEdit::setText(m_resetText);
    m_modified = false;
}

// Turns a key press into the characters that KeyPress and HandleChar work with, control codes
// included. An empty result sends the key to HandleKey instead.
QString TCustomMaskEdit::CharsOf(const QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    const bool alt = mods & Qt::AltModifier;
    switch (event->key()) {
    case Qt::Key_Backspace: return ctrl || alt ? QString() : QString(QChar(8));
    case Qt::Key_Return:
    case Qt::Key_Enter: return alt ? QString() : QString(QChar(13));
    case Qt::Key_Escape: return QString(QChar(27));
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return QString();
    default: break;
    }
    if (ctrl && !alt) {
        // Letters give the codes 1 to 26: Ctrl+C is 3, Ctrl+V 22 and Ctrl+X 24, which HandleChar
        // switches on. Ctrl+H gives 8 and so acts as Backspace.
        if (event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z)
            return QString(QChar(event->key() - Qt::Key_A + 1));
        return QString();
    }
    // Alt alone picks menus; Ctrl with Alt is AltGr on some keyboards and types.
    if (alt && !ctrl)
        return QString();
    const QString text = event->text();
    for (QChar c : text)
        if (c.unicode() < 32 || c.unicode() == 127)
            return QString();
    return text;
}

void TCustomMaskEdit::KeyDown(int& key, Qt::KeyboardModifiers shift)
{
    if (OnKeyDown)
        OnKeyDown(key, shift);
}

void TCustomMaskEdit::KeyPress(QChar& key)
{
    if (OnKeyPress)
        OnKeyPress(key);
}

void TCustomMaskEdit::Change()
{
    if (OnChange)
        OnChange();
}

void TCustomMaskEdit::DoEnter()
{
    if (OnEnter)
        OnEnter();
}

void TCustomMaskEdit::DoExit()
{
    // Validation comes first: its exception skips OnExit, so an edit with an unfilled mask reports
    // no exit.
    ValidateEdit();
    if (OnExit)
        OnExit();
}

void TCustomMaskEdit::SelectOnEnter(Qt::FocusReason reason)
{
    // A click places the cursor itself, so automatic selection is left out for it. A held left
    // button counts as a click even when the focus came for another reason.
    const bool mouse = reason == Qt::MouseFocusReason || (QGuiApplication::mouseButtons() & Qt::LeftButton);
    if (m_autoSelect && !mouse)
        selectAll();
    else if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason)
        deselect();  // QLineEdit selected it on its own
}

void TCustomMaskEdit::ShowError(const std::exception& error)
{
    MessageBoxes::Request request;
    request.caption = QGuiApplication::applicationDisplayName();
    const auto* own = dynamic_cast<const Exception*>(&error);
    request.text = own ? own->Message() : QString::fromUtf8(error.what());
    request.icon = MessageBoxes::Icon::Error;
    request.buttons = {MessageBoxes::mrOk};
    request.parent = this;
    MessageBoxes::Show(request);
}

// Carries out one character and returns false when the key should travel on to the parent widget.
// `event` is null for characters that come from an input method.
bool TCustomMaskEdit::HandleChar(QChar c, QKeyEvent* event)
{
    switch (c.unicode()) {
    case 3:
        CopyToClipboard();
        return true;
    case 8:
        if (IsMasked()) {
            DeleteMasked(true);
        } else if (CanChange()) {
            backspace();
            m_modified = true;
        }
        return true;
    case 9:
    case 13:
        // Tab and Enter put nothing in a single line; they are left to the window, for instance to
        // a dialog's default button.
        return false;
    case 22:
        PasteFromClipboard();
        return true;
    case 24:
        CutToClipboard();
        return true;
    case 27:
        // Escape is used up only while a masked edit has changes to take back. Reset clears the
        // flag, so a second Escape passes on to the window.
        if (IsMasked() && m_modified) {
            Reset();
            return true;
        }
        return false;
    default:
        break;
    }
    if (c.unicode() < 32) {
        // Ctrl with another letter: QLineEdit's own shortcuts (select all, undo).
        if (!event)
            return true;
        // QLineEdit's undo and word deletion know nothing of the mask's fixed places, so they are
        // swallowed here, while a key such as Ctrl+A still goes through.
        if (IsModifyingKey(event) && (IsMasked() || !CanChange()))
            return true;
        // Comparing the text before and after tells an undo from a select-all, which must not mark
        // the edit as modified.
        const QString before = EditText();
        QLineEdit::keyPressEvent(event);
        if (EditText() != before)
            m_modified = true;
        return event->isAccepted();
    }
    if (IsMasked()) {
        TypeMasked(c);
    } else if (CanChange()) {
        insert(CaseOf(QString(c)));
        m_modified = true;
    }
    return true;
}

void TCustomMaskEdit::HandleKey(QKeyEvent* event)
{
    event->accept();
    // Clipboard keys that give no character, such as Shift+Insert, arrive here instead of in
    // HandleChar and are sent through the same methods.
    if (event->matches(QKeySequence::Paste)) {
        PasteFromClipboard();
        return;
    }
    if (event->matches(QKeySequence::Cut)) {
        CutToClipboard();
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        CopyToClipboard();
        return;
    }
    if (IsModifyingKey(event)) {
        if (IsMasked()) {
            // Of the modifying keys a mask carries out Delete and Backspace; the others, such as
            // undo, end here without effect.
            if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace)
                DeleteMasked(event->key() == Qt::Key_Backspace);
            return;
        }
        if (!CanChange())
            return;
    }
    const QString before = EditText();
    QLineEdit::keyPressEvent(event);
    if (EditText() != before)
        m_modified = true;
}

// Exceptions must not pass through Qt's event loop, and both the event handlers set by the program
// and the edit's own methods may throw, so they are caught and shown here.
void TCustomMaskEdit::RunGuarded(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& error) {
        ShowError(error);
    }
}

void TCustomMaskEdit::keyPressEvent(QKeyEvent* event)
{
    RunGuarded([&] { HandleKeyPress(event); });
}

void TCustomMaskEdit::HandleKeyPress(QKeyEvent* event)
{
    const Qt::KeyboardModifiers shift =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    int key = VirtualKeyFromQtKey(event->key(), event->modifiers());
    if (key != 0) {
        KeyDown(key, shift);
        // A KeyDown handler stops the key by setting it to 0; neither KeyPress nor QLineEdit sees
        // it then.
        if (key == 0) {
            event->accept();
            return;
        }
    }
    const QString chars = CharsOf(event);
    if (chars.isEmpty()) {
        HandleKey(event);
        return;
    }
    bool passOn = false;
    for (QChar c : chars) {
        QChar ch = c;
        KeyPress(ch);
        // A KeyPress handler may replace the character or swallow it by making it null. A
        // swallowed one still leaves the event accepted, so it does not reach the parent.
        if (ch.isNull())
            continue;
        if (!HandleChar(ch, event))
            passOn = true;
    }
    // One character passed on is enough: an ignored key event goes on to the parent widget.
    event->setAccepted(!passOn);
}

void TCustomMaskEdit::inputMethodEvent(QInputMethodEvent* event)
{
    const QString commit = event->commitString();
    // A plain commit is split into characters that take the same way as typed ones. Text still
    // being composed, or replacing text around the cursor, is left to QLineEdit.
    if (commit.isEmpty() || !event->preeditString().isEmpty() || event->replacementLength() != 0) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    RunGuarded([&] {
        for (QChar c : commit) {
            QChar ch = c;
            KeyPress(ch);
            if (!ch.isNull())
                HandleChar(ch, nullptr);
        }
    });
    event->accept();
}

void TCustomMaskEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // Coming back from another window or a popup is no new entry: otherwise closing the context
    // menu would make a half-typed text the one Reset goes back to and run OnEnter again.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    if (m_reEnter) {
        // Back after a failed validation: the text to go back to stays the one from before.
        m_reEnter = false;
        return;
    }
    m_resetText = EditText();
    SelectOnEnter(event->reason());
    try {
        DoEnter();
    } catch (const std::exception& error) {
        ShowError(error);
    }
}

void TCustomMaskEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // The counterpart of the test in focusInEvent: opening the context menu or switching windows
    // neither validates the mask nor runs OnExit.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    try {
        DoExit();
    } catch (const EDBEditError& error) {
        // An unfilled mask keeps the focus.
        m_reEnter = true;
        // In an active window focusInEvent runs inside this call, so the flag need stand no
        // longer. The message box follows once the focus is back.
        setFocus();
        m_reEnter = false;
        Beeps::MessageBeep();
        ShowError(error);
    } catch (const std::exception& error) {
        // Other errors, such as one thrown by OnExit, are shown without taking the focus back.
        ShowError(error);
    }
}

void TCustomMaskEdit::contextMenuEvent(QContextMenuEvent* event)
{
    // QLineEdit's own menu, with its translated texts, but every change through the edit's checks.
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    auto add = [&](const char* name, const char* text, QKeySequence::StandardKey key, bool enabled,
                   std::function<void()> handler) {
        QString caption = QCoreApplication::translate("QLineEdit", text);
        const QString keys = QKeySequence(key).toString(QKeySequence::NativeText);
        // The keys are mere text after the tab, not a shortcut of the action, so a key press still
        // goes through keyPressEvent alone.
        if (!keys.isEmpty())
            caption += u'\t' + keys;
        QAction* action = menu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        action->setEnabled(enabled);
        // popup returns before a choice is made, so the handler is moved into the connection and
        // must not refer to this function's locals.
        connect(action, &QAction::triggered, this, [this, handler = std::move(handler)] { RunGuarded(handler); });
    };
    const bool canChange = CanChange();
    const bool selection = hasSelectedText();
    const bool plain = echoMode() == QLineEdit::Normal;
    // Undo and redo stay off in a mask, where changes are made with setText, which clears
    // QLineEdit's history.
    add("edit-undo", "&Undo", QKeySequence::Undo, !IsMasked() && canChange && isUndoAvailable(), [this] {
        undo();
        m_modified = true;
    });
    add("edit-redo", "&Redo", QKeySequence::Redo, !IsMasked() && canChange && isRedoAvailable(), [this] {
        redo();
        m_modified = true;
    });
    menu->addSeparator();
    add("edit-cut", "Cu&t", QKeySequence::Cut, selection && canChange && plain, [this] { CutToClipboard(); });
    add("edit-copy", "&Copy", QKeySequence::Copy, selection && plain, [this] { CopyToClipboard(); });
    add("edit-paste", "&Paste", QKeySequence::Paste,
        canChange && !QGuiApplication::clipboard()->text().isEmpty(), [this] { PasteFromClipboard(); });
    add("edit-delete", "Delete", QKeySequence::UnknownKey, selection && canChange, [this] { ClearSelection(); });
    menu->addSeparator();
    add("select-all", "Select All", QKeySequence::SelectAll,
        !EditText().isEmpty() && selectedText() != EditText(), [this] { selectAll(); });
    menu->popup(event->globalPos());
}

void TCustomMaskEdit::mouseReleaseEvent(QMouseEvent* event)
{
    // The selection clipboard's paste goes through the same checks as any other.
    if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
        // Dropping the selection and moving the cursor first makes the paste go in at the clicked
        // point and replace no selected text.
        deselect();
        setCursorPosition(cursorPositionAt(event->position().toPoint()));
        RunGuarded([this] { PasteText(QGuiApplication::clipboard()->text(QClipboard::Selection)); });
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}
