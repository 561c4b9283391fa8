#pragma once
// The class library's masked single-line edit, built on QLineEdit, and its edit masks. The combo, file, folder and
// date edits of the control library and the framework's data-aware edits derive from it.
//
// Edit masks use the class library's notation (Qt's inputMask differs): "mask;save;blank".
//   mask   L letter, l optional letter, A letter or digit, a optional one, C any character, c optional one,
//          0 digit, 9 optional digit, # optional digit or sign; ">" upper case from here, "<" lower case, "<>" no
//          change; "\" takes the next character as a literal; ":" and "/" are the time and date separators of the
//          format settings; "_" is a literal blank; "!" anywhere lays a shorter text out right-aligned (its
//          optional places show as leading blanks); any other character is a literal.
//   save   "0": Text leaves the literals out; anything else (and no section) keeps them.
//   blank  the character shown in empty places ("_" without the section).
//
// Keys arrive as in the class library: a key first goes to KeyDown (a virtual-key code and the Shift, Ctrl and Alt
// modifiers), then, when it makes a character, to KeyPress. Either may consume it by setting it to 0; what is left
// is handled by the edit: with a mask, characters overwrite the places the mask allows (others beep and are
// dropped); without one, QLineEdit's editing. Changes of the text call Change (OnChange). Every change a user makes
// (typing, deleting, cutting, pasting, the context menu) asks EditCanModify first and is refused while the edit is
// read-only.
#include "platform/Exceptions.h"

#include <QLineEdit>
#include <QList>

#include <functional>

TV_DECLARE_EXCEPTION(EDBEditError, Exception)

enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

class TEditMask {
public:
    enum class Kind : quint8 { Literal, Letter, AlphaNum, AnyChar, Digit, DigitOrSign };
    enum class Case : quint8 { None, Upper, Lower };
    struct Place {
        Kind kind = Kind::Literal;
        bool required = false;
        Case charCase = Case::None;
        QChar literal;  // for a literal place
    };

    TEditMask() = default;
    explicit TEditMask(const QString& mask);

    const QString& Text() const { return m_text; }
    bool IsEmpty() const { return m_places.isEmpty(); }
    int Length() const { return static_cast<int>(m_places.size()); }
    const Place& At(int index) const { return m_places.at(index); }
    bool IsInput(int index) const { return index >= 0 && index < Length() && At(index).kind != Kind::Literal; }
    bool SaveLiterals() const { return m_saveLiterals; }
    QChar Blank() const { return m_blank; }
    bool RightAligned() const { return m_rightAligned; }

    // The character as the place stores it (its case applied); a null character when the place refuses it.
    QChar Accept(int index, QChar c) const;
    // True when the edit text leaves the input place empty.
    bool IsBlankAt(const QString& editText, int index) const;
    // The edit text of a text: literals in their places, the text's characters in the input places (refused ones
    // and spaces left blank).
    QString EditTextOf(const QString& text) const;
    // The text of an edit text: blanks as spaces, literals only when the mask saves them.
    QString TextOf(const QString& editText) const;
    // The first required place left empty; -1 when every required place is filled.
    int FirstMissing(const QString& editText) const;
    // The first input place at or after `from`, the last one before `before`; -1 when there is none.
    int NextInput(int from) const;
    int PreviousInput(int before) const;

private:
    QString m_text;
    QList<Place> m_places;
    bool m_saveLiterals = true;
    bool m_rightAligned = false;
    QChar m_blank{u'_'};
};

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
    void PasteText(const QString& text);
    void DeleteMasked(bool backward);
    // Blanks the selected places; returns the first of them (the cursor when nothing is selected).
    QString BlankSelection(int* start) const;
    void ApplyEditText(const QString& editText, int cursor, bool byUser);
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
