#pragma once
// The class library's masked single-line edit, built on QLineEdit, and its edit masks. The combo, file, folder and
// date edits of the control library and the framework's data-aware edits derive from it.
//
// Edit masks use the class library's notation (Qt's inputMask differs), as platform/MaskText.h describes it;
// Text leaves the literals out when the mask's save section is "0".
//
// Keys arrive as in the class library: a key first goes to KeyDown (a virtual-key code and the Shift, Ctrl and Alt
// modifiers), then, when it makes a character, to KeyPress. Either may consume it by setting it to 0; what is left
// is handled by the edit: with a mask, characters overwrite the places the mask allows (others beep and are
// dropped); without one, QLineEdit's editing. Changes of the text call Change (OnChange). Every change a user makes
// (typing, deleting, cutting, pasting, the context menu) asks EditCanModify first and is refused while the edit is
// read-only.
#include "platform/Exceptions.h"
#include "platform/MaskText.h"

#include <QLineEdit>

#include <functional>

TV_DECLARE_EXCEPTION(EDBEditError, Exception)

enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

class TCustomMaskEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TCustomMaskEdit(QWidget* parent = nullptr);
    ~TCustomMaskEdit() override;

    // The text (QLineEdit::text() is the edit text): with a mask, blanks read as spaces and literals are left out
    // when the mask does not save them. Setting it lays the text out in the mask and clears Modified.
    QString Text() const;
    void SetText(const QString& text);
    // What the edit shows: with a mask, every literal and the blank character in each empty place.
    QString EditText() const { return QLineEdit::text(); }
    void SetEditText(const QString& text);

    // Setting a mask keeps the text, laid out in the new mask.
    QString EditMask() const { return m_mask.Text(); }
    void SetEditMask(const QString& mask);
    bool IsMasked() const { return !m_mask.IsEmpty(); }
    const TEditMask& Mask() const { return m_mask; }

    // Set by every change a user makes, cleared when the text is set.
    bool Modified() const { return m_modified; }
    void SetModified(bool value) { m_modified = value; }

    virtual bool ReadOnly() const { return isReadOnly(); }
    virtual void SetReadOnly(bool value) { setReadOnly(value); }

    // Select the whole text when the focus enters by the keyboard or by the program (default on).
    bool AutoSelect() const { return m_autoSelect; }
    void SetAutoSelect(bool value) { m_autoSelect = value; }
    TEditCharCase CharCase() const { return m_charCase; }
    void SetCharCase(TEditCharCase value);
    // 0 is no limit; a mask has its own length.
    int MaxLength() const { return m_maxLength; }
    void SetMaxLength(int value);
    // A non-null character hides the text.
    QChar PasswordChar() const { return m_passwordChar; }
    void SetPasswordChar(QChar value);

    void SelectAll() { selectAll(); }
    // Deletes the selected text (blanks it with a mask), when the edit may change.
    void ClearSelection();
    void CopyToClipboard();
    virtual void CutToClipboard();
    virtual void PasteFromClipboard();

    // EDBEditError, with the cursor on the first required place left empty, when the mask is not filled.
    virtual void ValidateEdit();
    // Back to the edit text the edit had when the focus entered or the text was last set.
    void Reset();

    std::function<void()> OnChange;
    std::function<void()> OnEnter;
    std::function<void()> OnExit;
    std::function<void(int& key, Qt::KeyboardModifiers shift)> OnKeyDown;
    std::function<void(QChar& key)> OnKeyPress;

    // Runs what an event started: an error it raises is shown (ShowError) instead of crossing Qt's event loop.
    void RunGuarded(const std::function<void()>& action);

    // The character a key press makes, as the class library sees it: printable text, Backspace 8, Enter 13,
    // Escape 27, Ctrl with a letter 1 to 26; none with Alt alone or for keys without text.
    static QString CharsOf(const QKeyEvent* event);

protected:
    // Raise OnKeyDown / OnKeyPress; the masked edit's own keys are handled after them.
    virtual void KeyDown(int& key, Qt::KeyboardModifiers shift);
    virtual void KeyPress(QChar& key);
    // Every change of the text; raises OnChange.
    virtual void Change();
    // Focus entering (AutoSelect, OnEnter) and leaving (a masked edit validates, OnExit); switching windows and
    // opening menus do neither.
    virtual void DoEnter();
    virtual void DoExit();
    virtual void SelectOnEnter(Qt::FocusReason reason);
    // May the user's change go ahead (the framework's data-aware edits ask their data link).
    virtual bool EditCanModify() const { return true; }
    // Shows an error raised while Qt called in (validation on leaving).
    virtual void ShowError(const std::exception& error);

    bool CanChange() const { return !isReadOnly() && EditCanModify(); }
    // A paste (the clipboard or the selection), its first line: with a mask, the text's characters fill the places
    // from the cursor, its literals passing over the mask's.
    virtual void PasteText(const QString& text);
    // Shows the edit text with the cursor at `cursor`; a change by the user marks the edit modified.
    void ApplyEditText(const QString& editText, int cursor, bool byUser);

    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // False when the character is not the edit's (Enter, Escape, Tab) and should go on to the window.
    bool HandleChar(QChar c, QKeyEvent* event);
    void HandleKeyPress(QKeyEvent* event);
    void HandleKey(QKeyEvent* event);
    void TypeMasked(QChar c);
    void DeleteMasked(bool backward);
    // Blanks the selected places; returns the first of them (the cursor when nothing is selected).
    QString BlankSelection(int* start) const;
    QString CaseOf(const QString& text) const;

    TEditMask m_mask;
    bool m_modified = false;
    bool m_autoSelect = true;
    TEditCharCase m_charCase = ecNormal;
    int m_maxLength = 0;
    QChar m_passwordChar;
    QString m_resetText;
    bool m_reEnter = false;  // the focus came back after a failed validation
};
