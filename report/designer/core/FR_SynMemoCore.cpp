/*
 * Keeps the text, cursor, selection, bookmarks and undo steps of a syntax-colouring editor and
 * turns keys and mouse positions into changes of them. KeyDown takes commands and KeyPress
 * characters; most edits record an undo step, change m_lines, pass the cursor through SetPos,
 * which limits it and scrolls, and end in Changed, which recolours the text and calls OnChange.
 * Cursor and selection count columns and lines from 1, while m_lines and the bookmarks count from
 * 0, so conversions by one run through the code. AddUndo has to come before the first change, as
 * it copies the text as it stands.
 */
#include "report/designer/core/FR_SynMemoCore.h"

#include "platform/Win1252.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSet>

#include <algorithm>

namespace {

const char* const kSynPascalWords =
    "and,array,begin,case,const,div,do,downto,else,end,except,finally,for,function,if,in,is,mod,nil,not,of,or,"
    "procedure,program,repeat,shl,shr,string,then,to,try,until,uses,var,while,with,xor";
const char* const kSynCppWords =
    "bool,break,case,char,continue,define,default,delete,do,double,else,except,finally,float,for,if,include,int,"
    "is,new,return,string,switch,try,variant,void,while";
const char* const kSynSqlWords =
    "active,after,all,alter,and,any,as,asc,ascending,at,auto,base_name,before,begin,between,by,cache,cast,check,"
    "column,commit,committed,computed,conditional,constraint,containing,count,create,current,cursor,database,"
    "debug,declare,default,delete,desc,descending,distinct,do,domain,drop,else,end,entry_point,escape,exception,"
    "execute,exists,exit,external,extract,filter,for,foreign,from,full,function,generator,grant,group,having,if,"
    "in,inactive,index,inner,insert,into,is,isolation,join,key,left,level,like,merge,names,no,not,null,of,on,"
    "only,or,order,outer,parameter,password,plan,position,primary,privileges,procedure,protected,read,retain,"
    "returns,revoke,right,rollback,schema,select,set,shadow,shared,snapshot,some,suspend,table,then,to,"
    "transaction,trigger,uncommitted,union,unique,update,user,using,view,wait,when,where,while,with,work";

// The keyword sets, built once.
const QSet<QString>& SynKeywordSet(TSyntaxType type)
{
    // The array is indexed by the enumeration's value, so its order has to follow TSyntaxType; a
    // type outside the range gets the empty set. The words must be in lower case, because lookups
    // lower the word before searching.
    static const QSet<QString> sets[3] = {
        [] {
            const QStringList w = QString::fromLatin1(kSynPascalWords).split(QLatin1Char(','));
            return QSet<QString>(w.begin(), w.end());
        }(),
        [] {
            const QStringList w = QString::fromLatin1(kSynCppWords).split(QLatin1Char(','));
            return QSet<QString>(w.begin(), w.end());
        }(),
        [] {
            const QStringList w = QString::fromLatin1(kSynSqlWords).split(QLatin1Char(','));
            return QSet<QString>(w.begin(), w.end());
        }(),
    };
    static const QSet<QString> none;
    return type >= stPascal && type <= stSQL ? sets[type] : none;
}

// Only ASCII letters and "_" count here, unlike in SynIsWordChar, so for the colouring a word ends
// at an accented letter.
bool SynIsLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_';
}

bool SynIsIdentChar(QChar c)
{
    const char16_t u = c.unicode();
    return SynIsLetter(c) || (u >= '0' && u <= '9');
}

// Holds the token starts of all the languages together; whether such a character really opens
// something in the current one is decided in frHighlightSyntax.
bool SynIsTokenStart(QChar c)
{
    const char16_t u = c.unicode();
    return SynIsLetter(c) || u == '"' || u == '\'' || u == '(' || u == '-' || u == '/' || u == '{';
}

// A word for the word moves and the double click: letters, digits and "_" of any script.
bool SynIsWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Only the space counts as blank, so a line with a tab is not blank; an empty line is.
bool SynIsBlankLine(const QString& s)
{
    for (QChar c : s)
        if (c != QLatin1Char(' '))
            return false;
    return true;
}

// 1-based column of the first non-blank character; 0 for a blank line.
int SynFirstNonBlank(const QString& s)
{
    for (qsizetype i = 0; i < s.size(); ++i)
        if (s.at(i) != QLatin1Char(' '))
            return static_cast<int>(i) + 1;
    return 0;
}

QString SynRightTrimmed(QString s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    s.truncate(n);
    return s;
}

}  // namespace

bool frIsSyntaxKeyword(const QString& word, TSyntaxType type)
{
    return SynKeywordSet(type).contains(word.toLower());
}

QList<QByteArray> frHighlightSyntax(const QStringList& lines, TSyntaxType type)
{
    // The lines are joined into one text so that a block comment can run over several of them. The
    // length is taken before the padding is added, and everything that is coloured stays below it.
    QString text = lines.join(QStringLiteral("\r\n"));
    const qsizetype n = text.size();
    // Look-ahead never leaves the text.
    text.append(QString(11, QChar(0)));
    QByteArray cls(n, frscText);
    const QChar* s = text.constData();
    const bool syntax = type != stText;
    // The same character twice starts a line comment: "--" in SQL, "//" in the other languages.
    const QChar lineComment = type == stSQL ? QLatin1Char('-') : QLatin1Char('/');
    const QChar opener = type == stPascal ? QLatin1Char('(') : QLatin1Char('/');
    const QString closer = type == stPascal ? QStringLiteral("*)") : QStringLiteral("*/");
    const QChar quote = type == stPascal ? QLatin1Char('\'') : QLatin1Char('"');
    const QSet<QString>& keywords = SynKeywordSet(type);
    auto fill = [&](qsizetype from, qsizetype to, char c) {
        std::fill(cls.begin() + from, cls.begin() + std::min(to, n), c);
    };
    auto isBreak = [](QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n'); };

    qsizetype i = 0;
    while (i < n) {
        const QChar c = s[i];
        if (!SynIsTokenStart(c)) {
            ++i;
            continue;
        }
        // A word is read to its end before the keyword lookup, so "ending" is not coloured for the
        // "end" in it.
        if (SynIsLetter(c)) {
            qsizetype j = i + 1;
            while (j < n && SynIsIdentChar(s[j]))
                ++j;
            const bool key = syntax && keywords.contains(text.mid(i, j - i).toLower());
            fill(i, j, key ? frscKeyword : frscText);
            i = j;
            continue;
        }
        qsizetype end = -1;
        char klass = frscComment;
        // The colouring stops before the line break, so the next line starts afresh. Where "/"
        // opens both kinds of comment, the second character tells them apart.
        if (syntax && c == lineComment && s[i + 1] == lineComment) {
            end = i;
            while (end < n && !isBreak(s[end]))
                ++end;
        } else if (type == stPascal && c == QLatin1Char('{')) {
            const qsizetype close = text.indexOf(QLatin1Char('}'), i + 1);
            end = close < 0 || close >= n ? n : close + 1;
        } else if (syntax && c == opener && s[i + 1] == QLatin1Char('*')) {
            const qsizetype close = text.indexOf(closer, i + 2);
            end = close < 0 || close >= n ? n : close + 2;
        } else if (syntax && c == quote) {
            // A string ends at its closing quote or at the end of the line, so a missing quote
            // colours one line at most. A doubled quote, as in 'it''s', gives two adjoining
            // strings, which look like one.
            end = i + 1;
            while (end < n && s[end] != quote && !isBreak(s[end]))
                ++end;
            if (end < n && s[end] == quote)
                ++end;
            klass = frscString;
        }
        // The end is still -1 when the character opened nothing, such as a single "-" in SQL.
        if (end < 0) {
            ++i;  // any other token start: plain text alone
            continue;
        }
        fill(i, end, klass);
        i = end;
    }

    QList<QByteArray> result;
    result.reserve(lines.size());
    qsizetype pos = 0;
    for (const QString& line : lines) {
        // Cuts the classes back into lines, stepping over the two characters of each line break:
        // for "ab" and "c" the second line starts at 4. Each result is thus as long as its line.
        result.append(cls.mid(pos, line.size()));
        pos += line.size() + 2;
    }
    return result;
}

// ---- TfrSyntaxText ---------------------------------------------------------------------------------------------

TfrSyntaxText::TfrSyntaxText()
{
    // The text has at least one line even when empty, so the cursor's line can be read without a
    // test; SetLines and DeleteLine keep to this. A bookmark of -1 is not set.
    m_lines.append(QString());
    m_bookmarks.fill(-1);
    Rehighlight();
}

// Blanks at line ends, which editing beyond the end of a line can leave behind, are dropped in the
// copy handed out, not in the text itself.
QStringList TfrSyntaxText::Lines() const
{
    QStringList out;
    out.reserve(m_lines.size());
    for (const QString& s : m_lines)
        out.append(SynRightTrimmed(s));
    return out;
}

void TfrSyntaxText::SetLines(const QStringList& lines)
{
    m_lines = lines;
    if (m_lines.isEmpty())
        m_lines.append(QString());
    Rehighlight();
    // Older steps belong to the previous text, so undoing must not reach back to them. Modified is
    // left as it is.
    m_undo.clear();
    m_col = m_line = 1;
    m_prevCol = m_prevLine = 1;
    m_xOffset = m_yOffset = 0;
    m_selStartCol = 0;
    m_message.clear();
    Notify();
}

void TfrSyntaxText::SetSyntaxType(TSyntaxType type)
{
    m_syntax = type;
    Rehighlight();
    Notify();
}

void TfrSyntaxText::Rehighlight()
{
    m_classes = frHighlightSyntax(m_lines, m_syntax);
}

void TfrSyntaxText::Notify()
{
    if (OnChange)
        OnChange();
}

// The whole text is recoloured, since a comment mark typed on one line can change all lines after
// it. This comes before Notify, so that this notification finds classes that fit the lines.
void TfrSyntaxText::Changed()
{
    Modified = true;
    Rehighlight();
    Notify();
}

// ---- cursor ----------------------------------------------------------------------------------------------------

void TfrSyntaxText::SetWindowCells(int columns, int rows)
{
    m_cols = std::max(0, columns);
    m_rows = std::max(0, rows);
}

void TfrSyntaxText::SetYOffset(int offset)
{
    m_yOffset = std::clamp(offset, 0, LineCount());
    Notify();
}

// Only the line is limited by the text; the column may lie beyond the end of its line, up to
// MaxColumn, and edits there fill the gap with blanks. Any move also clears the search message.
void TfrSyntaxText::SetPos(int column, int line)
{
    m_message.clear();
    m_col = std::clamp(column, 1, MaxColumn);
    m_line = std::clamp(line, 1, LineCount());
    // Without a known window size nothing is scrolled. Otherwise the visible columns are m_xOffset
    // + 1 to m_xOffset + m_cols: with 80 cells and offset 0, column 81 moves the offset to 1, and
    // column 1 then moves it back to 0. Lines work the same way.
    if (m_cols > 0 && m_rows > 0) {
        m_yOffset = std::min(m_yOffset, std::max(0, LineCount() - 1));
        if (m_col > m_xOffset + m_cols)
            m_xOffset = m_col - m_cols;
        else if (m_col <= m_xOffset)
            m_xOffset = m_col - 1;
        // Both directions, so that a move to the end of a far line still shows the cursor.
        if (m_line > m_yOffset + m_rows)
            m_yOffset = m_line - m_rows;
        else if (m_line <= m_yOffset)
            m_yOffset = m_line - 1;
    }
    Notify();
}

// ---- selection -------------------------------------------------------------------------------------------------

void TfrSyntaxText::SetSelection(int startColumn, int startLine, int endColumn, int endLine)
{
    // The start column is kept at 1 or more, which sets it apart from the 0 that SetLines stores
    // to clear the selection. The end may lie before the start; OrderedSelection sorts the two.
    m_selStartCol = std::max(1, startColumn);
    m_selStartLine = startLine;
    m_selEndCol = endColumn;
    m_selEndLine = endLine;
}

void TfrSyntaxText::OrderedSelection(int& sc, int& sl, int& ec, int& el) const
{
    sc = m_selStartCol;
    sl = m_selStartLine;
    ec = m_selEndCol;
    el = m_selEndLine;
    // Line and column are combined into one rank, in which the line weighs more for columns up to
    // MaxColumn. The sum is made in 64 bits so that it cannot overflow. Only the copies are
    // swapped; the stored start stays the fixed end of a growing selection.
    if (static_cast<qint64>(sl) * MaxColumn + sc > static_cast<qint64>(el) * MaxColumn + ec) {
        std::swap(sc, ec);
        std::swap(sl, el);
    }
}

bool TfrSyntaxText::IsSelected(int column, int line) const
{
    if (!HasSelection())
        return false;
    int sc, sl, ec, el;
    OrderedSelection(sc, sl, ec, el);
    const qint64 rank = static_cast<qint64>(line) * MaxColumn + column;
    // The end column is not part of the selection: from 2 to 4 covers columns 2 and 3.
    return rank >= static_cast<qint64>(sl) * MaxColumn + sc && rank < static_cast<qint64>(el) * MaxColumn + ec;
}

QString TfrSyntaxText::SelectedText() const
{
    if (!HasSelection())
        return QString();
    int sc, sl, ec, el;
    OrderedSelection(sc, sl, ec, el);
    // The lines are limited to the text before they serve as indexes; columns past the end of a
    // line just give less text.
    sl = std::clamp(sl, 1, LineCount());
    el = std::clamp(el, 1, LineCount());
    if (sl == el)
        return m_lines.at(sl - 1).mid(sc - 1, std::max(0, ec - sc));
    QStringList parts;
    parts.append(m_lines.at(sl - 1).mid(sc - 1));
    for (int l = sl + 1; l < el; ++l)
        parts.append(m_lines.at(l - 1));
    parts.append(m_lines.at(el - 1).left(ec - 1));
    return parts.join(QLatin1Char('\n'));
}

void TfrSyntaxText::SelectAll()
{
    const int last = LineCount();
    const int endCol = static_cast<int>(m_lines.last().size()) + 1;
    SetSelection(1, 1, endCol, last);
    SetPos(endCol, last);
}

// ---- keys ------------------------------------------------------------------------------------------------------

void TfrSyntaxText::WordLeft()
{
    if (m_col == 1) {
        if (m_line > 1) {
            --m_line;
            m_col = static_cast<int>(m_lines.at(m_line - 1).size()) + 1;
        }
        return;
    }
    const QString& s = m_lines.at(m_line - 1);
    // A cursor beyond the line's end counts as at its end. Going left, the gap is skipped first
    // and then the word: in "ab cd" column 4 leads to column 1.
    qsizetype i = std::min<qsizetype>(m_col - 1, s.size());
    while (i > 0 && !SynIsWordChar(s.at(i - 1)))
        --i;
    while (i > 0 && SynIsWordChar(s.at(i - 1)))
        --i;
    m_col = static_cast<int>(i) + 1;
}

void TfrSyntaxText::WordRight()
{
    const QString& s = m_lines.at(m_line - 1);
    qsizetype i = m_col - 1;
    if (i >= s.size()) {
        if (m_line < LineCount()) {
            ++m_line;
            m_col = 1;
        }
        return;
    }
    // Going right, the rest of the word is skipped first and then the gap, so the cursor lands on
    // the start of the next word: in "ab  cd" column 1 leads to column 5.
    while (i < s.size() && SynIsWordChar(s.at(i)))
        ++i;
    while (i < s.size() && !SynIsWordChar(s.at(i)))
        ++i;
    m_col = static_cast<int>(i) + 1;
}

void TfrSyntaxText::PageUp()
{
    const int step = std::max(1, m_rows) - 1;
    if (m_yOffset > m_rows) {
        m_yOffset -= step;
        m_line -= step;
    } else if (m_yOffset == 0) {
        m_line = 1;
    } else {
        m_line -= m_yOffset;
        m_yOffset = 0;
    }
}

void TfrSyntaxText::PageDown()
{
    const int step = std::max(1, m_rows) - 1;
    if (m_yOffset + m_rows < LineCount()) {
        m_yOffset += step;
        m_line += step;
    } else {
        // At the end of the text SetPos, called by KeyDown afterwards, lowers this offset to
        // LineCount() - 1, which leaves the last line at the top of the window.
        m_yOffset = LineCount();
        m_line = LineCount();
    }
}

// Changes only m_col and m_line and reports whether the key was a cursor key. The result may lie
// outside the text after a page step, so the caller has to pass it through SetPos.
bool TfrSyntaxText::Navigate(int key, bool ctrl)
{
    switch (key) {
    case Qt::Key_Left:
        if (ctrl)
            WordLeft();
        else
            m_col = std::max(1, m_col - 1);
        break;
    case Qt::Key_Right:
        if (ctrl)
            WordRight();
        else
            m_col = std::min(MaxColumn, m_col + 1);
        break;
    case Qt::Key_Up:
        m_line = std::max(1, m_line - 1);
        break;
    case Qt::Key_Down:
        m_line = std::min(LineCount(), m_line + 1);
        break;
    case Qt::Key_Home:
        m_col = 1;
        if (ctrl)
            m_line = 1;
        break;
    case Qt::Key_End:
        // The line is set first, because the column is taken from the length of the line the
        // cursor ends on.
        if (ctrl)
            m_line = LineCount();
        m_col = static_cast<int>(m_lines.at(m_line - 1).size()) + 1;
        break;
    case Qt::Key_PageUp:
        PageUp();
        break;
    case Qt::Key_PageDown:
        PageDown();
        break;
    default:
        return false;
    }
    return true;
}

bool TfrSyntaxText::KeyDown(int key, int modifiers)
{
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool alt = modifiers & Qt::AltModifier;

    // The position before the move is saved because a first move with Shift starts its selection
    // there. Later moves change only the end of the selection.
    m_prevCol = m_col;
    m_prevLine = m_line;
    if (Navigate(key, ctrl)) {
        SetPos(m_col, m_line);
        if (shift) {
            if (!HasSelection())
                SetSelection(m_prevCol, m_prevLine, m_col, m_line);
            else {
                m_selEndCol = m_col;
                m_selEndLine = m_line;
            }
        } else {
            DropSelection();
        }
        Notify();
        return true;
    }

    if (ctrl && !alt && key >= Qt::Key_0 && key <= Qt::Key_9) {
        if (shift)
            ToggleBookmark(key - Qt::Key_0);
        else
            GotoBookmark(key - Qt::Key_0);
        Notify();
        return true;
    }

    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter on the number pad carries the keypad modifier, so that one is let through; with
        // any other modifier the key is left unhandled.
        if (modifiers & ~Qt::KeypadModifier)
            return false;
        SplitLine();
        return true;
    case Qt::Key_Backspace:
        Backspace();
        return true;
    case Qt::Key_Delete:
        if (shift)
            Cut();
        else
            DeleteChar();
        return true;
    case Qt::Key_Insert:
        if (ctrl)
            CopyToClipboard();
        else if (shift)
            Paste();
        else
            return false;
        return true;
    case Qt::Key_Tab:
        if (ctrl || alt)
            return false;
        SmartTab();
        return true;
    case Qt::Key_F3:
        Find(LastSearchText);
        return true;
    default:
        break;
    }

    // Ctrl together with Alt is not taken as a command, since on Windows AltGr arrives as this
    // pair and is needed to type characters.
    if (!ctrl || alt)
        return false;
    switch (key) {
    case Qt::Key_C:
        CopyToClipboard();
        return true;
    case Qt::Key_X:
        Cut();
        return true;
    case Qt::Key_V:
        Paste();
        return true;
    case Qt::Key_Z:
        Undo();
        return true;
    case Qt::Key_I:
        ShiftBlock(true);
        return true;
    case Qt::Key_U:
        ShiftBlock(false);
        return true;
    case Qt::Key_A:
        SelectAll();
        Notify();
        return true;
    case Qt::Key_Y:
        DeleteLine();
        return true;
    case Qt::Key_F:
        if (OnSearchDialog) {
            QString text = LastSearchText;
            const bool ok = OnSearchDialog(text);
            // The text is remembered even if the dialog was cancelled, so it is offered again and
            // F3 searches for it.
            LastSearchText = text;
            if (ok)
                Find(text);
        }
        return true;
    default:
        return false;
    }
}

void TfrSyntaxText::KeyPress(QChar ch)
{
    // Control characters are dropped here; Enter, Tab, Backspace and Delete act through KeyDown.
    if (ch.unicode() < 32 || ch.unicode() == 127)
        return;
    InsertText(QString(ch));
}

void TfrSyntaxText::MouseDown(int column, int line)
{
    SetPos(column, line);
    DropSelection();
    // The anchor for dragging is taken after SetPos, so it is a limited position; MouseMove
    // selects from it to the mouse.
    m_prevCol = m_col;
    m_prevLine = m_line;
    Notify();
}

void TfrSyntaxText::MouseMove(int column, int line)
{
    SetPos(column, line);
    SetSelection(m_prevCol, m_prevLine, m_col, m_line);
    Notify();
}

void TfrSyntaxText::SelectWordAtCursor()
{
    const QString& s = m_lines.at(m_line - 1);
    qsizetype i = m_col - 1;
    // If the cursor is not on a word, the character to its left is tried, so a click just behind a
    // word still selects it.
    if (i >= s.size() || !SynIsWordChar(s.at(i))) {
        if (i > 0 && i - 1 < s.size() && SynIsWordChar(s.at(i - 1)))
            --i;
        else
            return;
    }
    qsizetype start = i;
    while (start > 0 && SynIsWordChar(s.at(start - 1)))
        --start;
    qsizetype end = i;
    while (end < s.size() && SynIsWordChar(s.at(end)))
        ++end;
    // The indexes from start up to, but not including, end become columns by adding one: a word at
    // indexes 3 and 4 is selected from column 4 to 6.
    SetPos(static_cast<int>(end) + 1, m_line);
    SetSelection(static_cast<int>(start) + 1, m_line, static_cast<int>(end) + 1, m_line);
    Notify();
}

// ---- editing ---------------------------------------------------------------------------------------------------

void TfrSyntaxText::AddUndo()
{
    // A step holds the whole text and the cursor, so any edit can be undone the same way. Beyond
    // UndoSteps the oldest step is dropped.
    m_undo.append(UndoStep{m_col, m_line, m_lines});
    if (m_undo.size() > UndoSteps)
        m_undo.removeFirst();
}

// Takes a line index from 0. For added lines the marks from that line on move down. For removed
// lines the marks below it move up, but not past it: with fromLine 3 and delta -2, a mark on 7
// goes to 5 and one on 4 to 3.
void TfrSyntaxText::ShiftBookmarks(int fromLine, int delta)
{
    for (int& b : m_bookmarks) {
        if (b < 0)
            continue;
        if (delta > 0 && b >= fromLine)
            b += delta;
        else if (delta < 0 && b > fromLine)
            b = std::max(fromLine, b + delta);
    }
}

// The common base of the edits: replaces the ordered range by the text and leaves the cursor
// behind it. It records no undo step and does not recolour or notify; the callers do that.
void TfrSyntaxText::ReplaceRange(int sc, int sl, int ec, int el, const QString& text)
{
    sl = std::clamp(sl, 1, LineCount());
    el = std::clamp(el, sl, LineCount());
    QString& first = m_lines[sl - 1];
    // A start beyond the end of the line is reached by filling up with blanks.
    if (first.size() < sc - 1)
        first.append(QString(sc - 1 - first.size(), QLatin1Char(' ')));
    const QString head = first.left(sc - 1);
    const QString& last = m_lines.at(el - 1);
    ec = std::clamp(ec, 1, static_cast<int>(last.size()) + 1);
    if (sl == el)
        ec = std::max(ec, sc);
    const QString tail = last.mid(ec - 1);

    QString normalized = text;
    // The pair is replaced before the single "\r", or each "\r\n" would give two line breaks.
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList parts = normalized.split(QLatin1Char('\n'));
    const int newCount = static_cast<int>(parts.size());
    int col, line;
    // The cursor is worked out before head and tail are joined on, as their lengths would distort
    // it. Replacing the "b" of "abc" by "x", a line break and "y" gives "ax" and "yc", with the
    // cursor in column 2 of the second line.
    if (newCount == 1) {
        col = sc + static_cast<int>(parts.first().size());
        line = sl;
    } else {
        col = static_cast<int>(parts.last().size()) + 1;
        line = sl + newCount - 1;
    }
    parts.first().prepend(head);
    parts.last().append(tail);

    m_lines.remove(sl - 1, el - sl + 1);
    for (int k = 0; k < newCount; ++k)
        m_lines.insert(sl - 1 + k, parts.at(k));

    // Lines gained minus lines lost: two lines in place of three give (2 - 1) - (3 - 1) = -1. If
    // text is inserted from column 1, the line's own bookmark moves down with it; otherwise it
    // stays.
    const int delta = (newCount - 1) - (el - sl);
    if (delta > 0)
        ShiftBookmarks(sc == 1 ? sl - 1 : sl, delta);
    else if (delta < 0)
        ShiftBookmarks(sl - 1, delta);

    DropSelection();
    m_col = col;
    m_line = line;
}

void TfrSyntaxText::InsertText(const QString& text)
{
    if (ReadOnly)
        return;
    // The check comes before the undo step, so a refused text leaves everything as it was. The
    // text is refused as a whole.
    if (!Win1252::CanEncode(text)) {
        if (OnRefused)
            OnRefused(Win1252::Unencodable(text));
        return;
    }
    AddUndo();
    // Without a selection the range is empty and the text is just inserted. An empty text with a
    // selection deletes it, which Backspace, DeleteChar and Cut rely on.
    int sc = m_col, sl = m_line, ec = m_col, el = m_line;
    if (HasSelection())
        OrderedSelection(sc, sl, ec, el);
    ReplaceRange(sc, sl, ec, el, text);
    SetPos(m_col, m_line);
    Changed();
}

void TfrSyntaxText::SplitLine()
{
    if (ReadOnly)
        return;
    AddUndo();
    if (HasSelection()) {
        int sc, sl, ec, el;
        OrderedSelection(sc, sl, ec, el);
        ReplaceRange(sc, sl, ec, el, QString());
    }
    QString& old = m_lines[m_line - 1];
    // The whole rest of the line moves down, however long it is.
    const QString rest = m_col - 1 < old.size() ? old.mid(m_col - 1) : QString();
    old.truncate(std::min<qsizetype>(old.size(), m_col - 1));
    // The new line takes the indent of the part left of the cursor: with "  ab" split at column 5
    // it starts with two blanks. If that part is blank, the cursor keeps its column.
    int indent = SynFirstNonBlank(old);
    if (indent == 0)
        indent = m_col;
    ShiftBookmarks(m_col == 1 ? m_line - 1 : m_line, 1);
    m_lines.insert(m_line, QString(indent - 1, QLatin1Char(' ')) + rest);
    DropSelection();
    SetPos(indent, m_line + 1);
    Changed();
}

void TfrSyntaxText::Backspace()
{
    if (ReadOnly)
        return;
    if (HasSelection()) {
        InsertText(QString());
        return;
    }
    if (m_col == 1) {
        if (m_line == 1)
            return;
        AddUndo();
        // The blanks at the end of the previous line are dropped, so the lines join right behind
        // its last visible character.
        const QString prev = SynRightTrimmed(m_lines.at(m_line - 2));
        const int joinCol = static_cast<int>(prev.size()) + 1;
        m_lines[m_line - 2] = prev + m_lines.at(m_line - 1);
        m_lines.removeAt(m_line - 1);
        ShiftBookmarks(m_line - 2, -1);
        SetPos(joinCol, m_line - 1);
        Changed();
        return;
    }
    const QString& s = m_lines.at(m_line - 1);
    const int first = SynFirstNonBlank(s);
    AddUndo();
    // With the cursor at column 7 in the indent and the lines above starting at 7 and then 3, the
    // line at 7 is passed over and the blanks from column 3 on are removed. Without a line further
    // left the target is column 1.
    if (first == 0 || m_col == first) {
        // Unindent to the indent of the nearest line above that starts left of the cursor.
        int target = 1;
        for (int k = m_line - 1; k >= 1; --k) {
            const int f = SynFirstNonBlank(m_lines.at(k - 1));
            if (f != 0 && f < m_col) {
                target = f;
                break;
            }
        }
        ReplaceRange(target, m_line, m_col, m_line, QString());
        m_col = target;
    } else {
        ReplaceRange(m_col - 1, m_line, m_col, m_line, QString());
    }
    SetPos(m_col, m_line);
    Changed();
}

void TfrSyntaxText::DeleteChar()
{
    if (ReadOnly)
        return;
    if (HasSelection()) {
        InsertText(QString());
        return;
    }
    QString& s = m_lines[m_line - 1];
    if (m_col <= s.size()) {
        AddUndo();
        ReplaceRange(m_col, m_line, m_col + 1, m_line, QString());
    } else if (m_line < LineCount()) {
        AddUndo();
        // The line is fetched again because AddUndo has just shared the list with the undo step;
        // the earlier reference could now point into that copy. Blanks are then added up to the
        // cursor, so the next line's text joins there: "ab" with the cursor at 5 gets two.
        QString& cur = m_lines[m_line - 1];
        cur.append(QString(m_col - 1 - cur.size(), QLatin1Char(' ')));
        cur.append(m_lines.at(m_line));
        m_lines.removeAt(m_line);
        ShiftBookmarks(m_line - 1, -1);
    } else {
        return;
    }
    SetPos(m_col, m_line);
    Changed();
}

void TfrSyntaxText::SmartTab()
{
    if (ReadOnly)
        return;
    int col = m_col, line = m_line;
    if (HasSelection()) {
        int ec, el;
        OrderedSelection(col, line, ec, el);
    }
    int target = 0;
    // Looks upwards for the nearest line reaching the column and aims at its next word: with "ab
    // cd" above and the cursor at column 1 the target is 5, so four blanks are inserted. Without a
    // target nothing changes.
    for (int k = line - 1; k >= 1; --k) {
        const QString& s = m_lines.at(k - 1);
        if (s.size() < col)
            continue;
        qsizetype t = col - 1;
        if (s.at(t) == QLatin1Char(' ')) {
            while (t < s.size() && s.at(t) == QLatin1Char(' '))
                ++t;
            if (t == s.size())
                break;  // only blanks from the column on: no word to go to
        } else {
            while (t < s.size() && s.at(t) != QLatin1Char(' '))
                ++t;
            while (t < s.size() && s.at(t) == QLatin1Char(' '))
                ++t;
        }
        target = static_cast<int>(t) + 1;
        break;
    }
    if (target > col)
        InsertText(QString(target - col, QLatin1Char(' ')));
}

void TfrSyntaxText::ShiftBlock(bool indent)
{
    if (ReadOnly || !HasSelection())
        return;
    int sc, sl, ec, el;
    OrderedSelection(sc, sl, ec, el);
    sl = std::clamp(sl, 1, LineCount());
    el = std::clamp(el, 1, LineCount());
    // A selection that ends before the first character of a line does not include that line.
    if (ec == 1 && el > sl)
        --el;
    int remove = 0;
    if (!indent) {
        // At most two blanks are removed, and no more than the least indented line has, so the
        // lines keep their positions to one another: indents of 4 and 1 both lose one. A line
        // without indent stops the whole step.
        int smallest = 2;
        for (int l = sl; l <= el; ++l) {
            const int f = SynFirstNonBlank(m_lines.at(l - 1));
            if (f != 0)
                smallest = std::min(smallest, f - 1);
        }
        remove = smallest;
        if (remove == 0)
            return;
    }
    AddUndo();
    for (int l = sl; l <= el; ++l) {
        QString& s = m_lines[l - 1];
        if (indent)
            s.prepend(QStringLiteral("  "));
        else if (!SynIsBlankLine(s))
            s.remove(0, remove);
    }
    Changed();
}

void TfrSyntaxText::DeleteLine()
{
    if (ReadOnly)
        return;
    AddUndo();
    // The last line is emptied instead of removed, so the text never runs out of lines.
    if (m_line == LineCount()) {
        m_lines[m_line - 1].clear();
    } else {
        m_lines.removeAt(m_line - 1);
        ShiftBookmarks(m_line - 1, -1);
    }
    DropSelection();
    SetPos(1, m_line);
    Changed();
}

void TfrSyntaxText::Undo()
{
    if (ReadOnly || m_undo.isEmpty())
        return;
    const UndoStep step = m_undo.takeLast();
    m_lines = step.lines;
    DropSelection();
    // The lines are restored first, since SetPos limits the cursor by their number. The step is
    // used up, and Changed marks the text as modified here too.
    SetPos(step.column, step.line);
    Changed();
}

void TfrSyntaxText::CopyToClipboard()
{
    if (HasSelection())
        QGuiApplication::clipboard()->setText(SelectedText());
}

void TfrSyntaxText::Cut()
{
    if (ReadOnly || !HasSelection())
        return;
    // Copying comes first, as the deletion also drops the selection.
    CopyToClipboard();
    InsertText(QString());
}

void TfrSyntaxText::Paste()
{
    if (ReadOnly)
        return;
    const QString text = QGuiApplication::clipboard()->text();
    // An empty clipboard text is ignored, because inserting it would delete the selection.
    if (!text.isEmpty())
        InsertText(text);
}

// ---- bookmarks and search --------------------------------------------------------------------------------------

int TfrSyntaxText::BookmarkOnLine(int lineIndex) const
{
    for (int i = 0; i < BookmarkCount; ++i)
        if (m_bookmarks[static_cast<size_t>(i)] == lineIndex)
            return i;
    return -1;
}

void TfrSyntaxText::GotoBookmark(int index)
{
    const int b = m_bookmarks.at(static_cast<size_t>(index));
    if (b < 0)
        return;
    DropSelection();
    SetPos(1, b + 1);
}

void TfrSyntaxText::ToggleBookmark(int index)
{
    // A number set elsewhere moves to this line, and the same number again removes it. A line that
    // already has another number is left unchanged.
    const int current = m_line - 1;
    const int onLine = BookmarkOnLine(current);
    if (onLine < 0)
        m_bookmarks[static_cast<size_t>(index)] = current;
    else if (onLine == index)
        m_bookmarks[static_cast<size_t>(index)] = -1;
}

bool TfrSyntaxText::FindText(const QString& text)
{
    if (text.isEmpty() || LineCount() < 2)
        return false;
    for (int k = m_line; k < LineCount(); ++k) {
        const qsizetype pos = m_lines.at(k).indexOf(text, 0, Qt::CaseInsensitive);
        if (pos >= 0) {
            DropSelection();
            SetPos(static_cast<int>(pos) + 1, k + 1);
            return true;
        }
    }
    return false;
}

void TfrSyntaxText::Find(const QString& text)
{
    if (text.isEmpty())
        return;
    if (!FindText(text)) {
        // The message stays until the next SetPos or SetLines clears it.
        m_message = QStringLiteral("Text \"") + text + QStringLiteral("\" not found.");
        Notify();
    }
}
