#pragma once
// The script editor's text model: lines (never empty), the cursor and the cell window scrolled over the text,
// the selection, ten bookmarks, a 32-step undo, the syntax classes of every character, and every editing
// operation as a key with its modifiers. The editor widget paints it and feeds it keys and mouse cells.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

enum TSyntaxType : int { stPascal = 0, stCpp, stSQL, stText };

// Class codes of a character.
inline constexpr char frscText = 1;
inline constexpr char frscComment = 3;
inline constexpr char frscKeyword = 4;
inline constexpr char frscString = 5;

// The class code of every character of every line (one byte per character; the lists have the same shape).
QList<QByteArray> frHighlightSyntax(const QStringList& lines, TSyntaxType type);
// Whether the word (any case) is a keyword of the syntax.
bool frIsSyntaxKeyword(const QString& word, TSyntaxType type);

class TfrSyntaxText {
public:
    static constexpr int MaxColumn = 1024;  // also the line factor of a position's rank
    static constexpr int UndoSteps = 32;
    static constexpr int BookmarkCount = 10;

    TfrSyntaxText();

    // ---- text -----------------------------------------------------------------------------------------------
    // The lines without trailing blanks.
    QStringList Lines() const;
    // A change from outside: the editor starts over (cursor 1, 1, no scrolling, no selection, no undo).
    void SetLines(const QStringList& lines);
    const QStringList& RawLines() const { return m_lines; }
    int LineCount() const { return static_cast<int>(m_lines.size()); }
    const QByteArray& Classes(int lineIndex) const { return m_classes.at(lineIndex); }

    TSyntaxType SyntaxType() const { return m_syntax; }
    void SetSyntaxType(TSyntaxType type);
    bool ReadOnly = false;
    bool Modified = false;

    // ---- cursor and cell window -----------------------------------------------------------------------------
    int CursorColumn() const { return m_col; }
    int CursorLine() const { return m_line; }
    // Clears the footer message, clamps the position and scrolls it into the window.
    void SetPos(int column, int line);
    int XOffset() const { return m_xOffset; }
    int YOffset() const { return m_yOffset; }
    // The window's size in whole cells (0 = not known yet).
    void SetWindowCells(int columns, int rows);
    int WindowColumns() const { return m_cols; }
    int WindowRows() const { return m_rows; }
    // The scroll bar sets the first visible line (at most the line count).
    void SetYOffset(int offset);

    // ---- selection ------------------------------------------------------------------------------------------
    bool HasSelection() const { return m_selStartCol != 0; }
    int SelStartColumn() const { return m_selStartCol; }
    int SelStartLine() const { return m_selStartLine; }
    int SelEndColumn() const { return m_selEndCol; }
    int SelEndLine() const { return m_selEndLine; }
    void SetSelection(int startColumn, int startLine, int endColumn, int endLine);
    void DropSelection() { m_selStartCol = 0; }
    // Whether the character at the cell lies in the selection.
    bool IsSelected(int column, int line) const;
    QString SelectedText() const;
    void SelectAll();

    // ---- keys and mouse -------------------------------------------------------------------------------------
    // A key with its modifiers; true when the editor used it.
    bool KeyDown(int key, int modifiers);
    // A typed character (code 32 and above).
    void KeyPress(QChar ch);
    // A click on a cell (column and line of the text); drops the selection.
    void MouseDown(int column, int line);
    // Moving with the button down extends the selection to the cell.
    void MouseMove(int column, int line);
    void SelectWordAtCursor();

    // ---- editing --------------------------------------------------------------------------------------------
    // Replaces the selection (or nothing at the cursor) with the text; CR LF or LF break lines. A text holding
    // characters the template cannot keep (outside Windows-1252) is refused whole, and OnRefused told.
    void InsertText(const QString& text);
    void SplitLine();
    void Backspace();
    void DeleteChar();
    void SmartTab();
    void ShiftBlock(bool indent);
    void DeleteLine();
    void Undo();
    int UndoCount() const { return static_cast<int>(m_undo.size()); }
    void CopyToClipboard();
    void Cut();
    void Paste();

    // ---- bookmarks ------------------------------------------------------------------------------------------
    // 0-based line of the bookmark, -1 when unset.
    int Bookmark(int index) const { return m_bookmarks.at(static_cast<size_t>(index)); }
    // The bookmark on the line (0-based), -1 when none.
    int BookmarkOnLine(int lineIndex) const;
    void GotoBookmark(int index);
    void ToggleBookmark(int index);

    // ---- search and footer ----------------------------------------------------------------------------------
    // Searches from the line after the cursor's; true when found.
    bool FindText(const QString& text);
    void Find(const QString& text);
    QString LastSearchText;
    const QString& Message() const { return m_message; }
    void SetMessage(const QString& text) { m_message = text; }

    // Asks the user for a search text (the editor's search window); true on OK. Without a hook Ctrl+F does nothing.
    std::function<bool(QString& text)> OnSearchDialog;
    // Called after every change of text, cursor, selection or scrolling.
    std::function<void()> OnChange;
    // Told the characters of a refused insertion.
    std::function<void(const QString& refused)> OnRefused;

private:
    struct UndoStep {
        int column;
        int line;
        QStringList lines;
    };
    void AddUndo();
    void Changed();
    void Rehighlight();
    void Notify();
    // The selection ordered by rank: start before end.
    void OrderedSelection(int& sc, int& sl, int& ec, int& el) const;
    // Replaces the range (1-based columns, end exclusive) without an undo step; the cursor goes after the text.
    void ReplaceRange(int sc, int sl, int ec, int el, const QString& text);
    void ShiftBookmarks(int fromLine, int delta);
    void PageUp();
    void PageDown();
    void WordLeft();
    void WordRight();
    bool Navigate(int key, bool ctrl);

    QStringList m_lines;
    QList<QByteArray> m_classes;
    TSyntaxType m_syntax = stPascal;
    int m_col = 1, m_line = 1;
    int m_prevCol = 1, m_prevLine = 1;
    int m_xOffset = 0, m_yOffset = 0;
    int m_cols = 0, m_rows = 0;
    int m_selStartCol = 0, m_selStartLine = 0, m_selEndCol = 0, m_selEndLine = 0;
    std::array<int, 10> m_bookmarks;
    QList<UndoStep> m_undo;
    QString m_message;
};
