/*
 * Compiles script text into a flat list of lines (test and jump, jump, call, assign) and runs that
 * list. Compiler walks a buffer by recursive descent: statement methods append lines and patch
 * jump targets, while expression methods check syntax and find where the text ends. That text is
 * copied into the line and, once goto labels are resolved, turned into Polish form by the parser.
 * RunScript steps through the lines by index, evaluating them with the same parser, whose handlers
 * lead back to GetValue and CallFunction. A syntax error stops the parse, but the lines made
 * before it stay in the code.
 */
#include "report/engine/core/FR_Intrp.h"

#include "platform/VariantOps.h"

#include <QHash>

#include <optional>
#include <utility>

namespace {

// Error texts, written after "Line l/c: ".
const char* const kNeedSemicolonOrEnd = "Need \";\" or \"end\" here";
const char* const kNeedThen = "Need \"then\" here";
const char* const kNeedSemicolonOrUntil = "Need \";\" or \"until\" here";
const char* const kNeedDo = "Need \"do\" here";
const char* const kNeedTo = "Need \"to\" here";
const char* const kGotoNumber = "\"goto\" label must be a number";
const char* const kNeedAssign = "Need \":=\" here";
const char* const kNeedCloseParen = "Need \")\" here";
const char* const kNeedCloseBracket = "Need \"]\" here";
const char* const kNeedCommaOrParen = "Need \",\" or \")\" here";

// Statements and expressions nest through recursion: deeper text is refused instead of exhausting the stack.
constexpr int kMaxNesting = 500;

// The dot counts as part of a name, so Memo1.Visible is read as one designator.
bool IsIdentChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'.'; }

// One compilation: the source buffer with its comments cut out, the code produced and the labels defined.
class Compiler {
public:
    Compiler(const QStringList& source, TfrScriptCode& code, QStringList& errors)
        : m_source(source), m_code(code), m_errors(errors)
    {
        qsizetype total = 0;
        for (const QString& line : source)
            total += line.size() + 1;
        m_buf.reserve(total);
        for (const QString& line : source) {
            m_buf += line;
            m_buf += u'\r';
        }
        // A tab becomes one blank, so lengths and error columns stay as in the source.
        for (QChar& c : m_buf)
            if (c == u'\t')
                c = u' ';
    }

    void Run(const TfrParser& parser)
    {
        if (!m_buf.trimmed().isEmpty())
            ParseStatement();
        // Labels come first, while a goto line still holds its label digits in Text; the loop
        // below passes gotos by, since they carry no expression.
        if (!m_failed)
            ResolveLabels();
        // This runs after an error as well: lines made before it are converted, and a jump not yet
        // patched keeps Target -1, at which RunScript stops.
        for (size_t i = 0; i < m_code.size(); ++i) {
            TfrCodeLine& line = m_code[i];
            if (line.Op == frcGoto)
                continue;
            try {
                line.Text = parser.ExpressionToPolish(line.Text);
            } catch (const EParserError&) {
                // Parentheses that the parser pairs otherwise than the check did (inside brackets or double
                // quotes): the code ends before this line.
                ErrorAt(m_textPos[i], QString::fromLatin1(kNeedCloseParen));
                m_code.resize(i);
                break;
            }
        }
    }

private:
    // ---- words ----

    void CutComment(qsizetype from, qsizetype to)  // [from, to)
    {
        // Removing the text shifts what follows to the left, so the recorded start is a position
        // in the shortened buffer. Cuts are made at the reading position, which keeps positions
        // saved before it valid.
        m_buf.remove(from, to - from);
        m_comments.push_back({from, to - from});
    }

    // Skips characters up to code 32 and cuts the comments met; the position ends on the next word's start.
    void SkipBlanks()
    {
        for (;;) {
            while (m_pos < m_buf.size() && m_buf[m_pos].unicode() <= 32)
                ++m_pos;
            // A cut can bring more blanks or another comment to this position, so both are tried
            // again until neither is found.
            if (!CutCommentAt(m_pos))
                return;
        }
    }

    // Cuts a comment that starts at `at`; true when one was cut.
    bool CutCommentAt(qsizetype at)
    {
        const qsizetype n = m_buf.size();
        if (at >= n)
            return false;
        if (m_buf[at] == u'{') {
            const qsizetype close = m_buf.indexOf(u'}', at + 1);
            CutComment(at, close < 0 ? n : close + 1);
            return true;
        }
        if (m_buf[at] == u'/' && at + 1 < n && m_buf[at + 1] == u'/') {
            const qsizetype cr = m_buf.indexOf(u'\r', at + 2);
            CutComment(at, cr < 0 ? n : cr + 1);
            return true;
        }
        return false;
    }

    // The next blank-delimited word, upper-cased; a blank when there is none. m_tokenStart is where it began.
    QString NextToken()
    {
        SkipBlanks();
        m_tokenStart = m_pos;
        m_lastTokenPos = m_pos;
        const bool quoted = m_pos < m_buf.size() && m_buf[m_pos] == u'\'';
        while (m_pos < m_buf.size() && m_buf[m_pos].unicode() > 32) {
            // A word opening with a single quote keeps its braces and slashes, which may belong to
            // the literal; a comment right after the closing quote is cut when the next word is
            // read.
            if (!quoted && CutCommentAt(m_pos))
                continue;
            ++m_pos;
        }
        // The single blank stands for the end of the buffer: it matches no keyword, and
        // ParseSimpleStatement takes it as the end of a statement.
        if (m_pos == m_tokenStart)
            return QStringLiteral(" ");
        return m_buf.mid(m_tokenStart, m_pos - m_tokenStart).toUpper();
    }

    // Reads the next word and puts it back: its text and start are known, the position is unchanged.
    QString PeekToken()
    {
        // m_tokenStart and m_lastTokenPos keep the peeked word, so TakePrefix can then consume
        // part of it. Comments cut on the way stay cut.
        const qsizetype save = m_pos;
        const QString word = NextToken();
        m_pos = save;
        return word;
    }

    // Consumes `count` characters of the word that starts at m_tokenStart.
    void TakePrefix(qsizetype count) { m_pos = m_tokenStart + count; }

    // ---- errors ----

    void Error(const char* text) { ErrorAt(m_lastTokenPos, QString::fromLatin1(text)); }

    void ErrorAt(qsizetype bufferPos, const QString& text)
    {
        m_failed = true;
        // The position in the source: comments cut before the word count again.
        qsizetype p = bufferPos;
        // Example: for the line "{ab}x" the cut leaves x at 0, with a comment of length 4 recorded
        // there; p becomes 4, then 5 when counted from 1, and the message says column 5.
        for (const auto& [start, length] : m_comments)
            if (start <= bufferPos)
                p += length;
        p += 1;
        int line = static_cast<int>(m_source.size()) + 1;
        qsizetype column = 0;
        for (int i = 0; i < m_source.size(); ++i) {
            const qsizetype len = m_source[i].size() + 1;
            if (p <= len) {
                line = i + 1;
                column = p;
                break;
            }
            p -= len;
        }
        m_errors.append(QStringLiteral("Line %1/%2: %3").arg(line).arg(column).arg(text));
    }

    // ---- code ----

    int Add(TfrOpcode op, QString text = {}, QString name = {})
    {
        // Target starts at -1 and is patched once the destination is known. m_textPos gains its
        // entry here too, so it stays parallel to m_code, as Run needs when it reports a line.
        m_code.push_back(TfrCodeLine{op, -1, std::move(text), std::move(name)});
        m_textPos.push_back(m_expressionStart);
        return static_cast<int>(m_code.size()) - 1;
    }
    int Here() const { return static_cast<int>(m_code.size()); }

    // ---- statements ----

    struct Depth {
        int& d;
        explicit Depth(int& depth) : d(++depth) {}
        ~Depth() { --d; }
    };

    bool TooDeep()
    {
        // Statement, expression and factor levels add to one count. A pair of parentheses costs
        // two, one in Factor and one in Expression, so a little under 250 nested pairs reach the
        // limit.
        if (m_depth <= kMaxNesting)
            return false;
        if (!m_failed)
            ErrorAt(m_pos, QStringLiteral("Script troppo annidato"));
        return true;
    }

    void ParseStatement()
    {
        Depth depth(m_depth);
        if (m_failed || TooDeep())
            return;
        const qsizetype save = m_pos;
        const QString word = NextToken();
        m_expressionStart = m_tokenStart;
        if (word == QLatin1String("BEGIN"))
            ParseBegin();
        else if (word == QLatin1String("IF"))
            ParseIf();
        else if (word == QLatin1String("REPEAT"))
            ParseRepeat();
        else if (word == QLatin1String("WHILE"))
            ParseWhile();
        else if (word == QLatin1String("FOR"))
            ParseFor();
        else if (word == QLatin1String("GOTO"))
            ParseGoto();
        else if (LabelLength(word) > 0) {
            const qsizetype digits = LabelLength(word);
            const QString label = word.left(digits);
            // The first definition of a label wins. Here() is the index the next line will get, so
            // a label before the last END may point just past the code, where a run ends.
            if (!m_labels.contains(label))
                m_labels.insert(label, Here());
            TakePrefix(digits + 1);
            ParseStatement();
        } else if (word == QLatin1String("END") || word == QLatin1String("END;") ||
                   word == QLatin1String("UNTIL")) {
            m_pos = save;  // an empty statement
        } else {
            m_pos = save;
            ParseSimpleStatement();
        }
    }

    // Digits followed by ":" (not ":="): the count of digits, else 0.
    static qsizetype LabelLength(const QString& word)
    {
        // "10:x" gives 2; "10:=x" and "10" give 0.
        qsizetype i = 0;
        while (i < word.size() && word[i].isDigit())
            ++i;
        if (i == 0 || i >= word.size() || word[i] != u':')
            return 0;
        if (i + 1 < word.size() && word[i + 1] == u'=')
            return 0;
        return i;
    }

    void ParseBegin()
    {
        for (;;) {
            ParseStatement();
            if (m_failed)
                return;
            const QString word = NextToken();
            // Words end at blanks, so the semicolon may have the next statement stuck to it, as in
            // ";y:=2"; taking one character leaves y:=2 to be read.
            if (word.startsWith(u';')) {
                TakePrefix(1);
                continue;
            }
            if (word == QLatin1String("END") || word == QLatin1String("END;")) {
                // Three characters leave the semicolon of "END;" for the enclosing block, which
                // expects it as its separator.
                TakePrefix(3);
                return;
            }
            Error(kNeedSemicolonOrEnd);
            return;
        }
    }

    // The keyword a condition wants (THEN, DO), then the statement it governs; false after an error.
    bool ParseGoverned(QLatin1String keyword, const char* missing)
    {
        if (NextToken() != keyword) {
            Error(missing);
            return false;
        }
        ParseStatement();
        return !m_failed;
    }

    // Skips the bracketed text that opens at `at`: its inner text, or none after the error when it is not closed.
    std::optional<QString> SkipBracketed(qsizetype at)
    {
        const TfrBracketed b = frGetBracketedText(m_buf, at);
        m_lastTokenPos = at;
        if (!b.Closed) {
            Error(kNeedCloseBracket);
            return std::nullopt;
        }
        m_pos = b.ClosePos + 1;
        return b.Inner;
    }

    void ParseIf()
    {
        const int ifLine = Add(frcIfNotGoto, ParseExpression());
        if (m_failed || !ParseGoverned(QLatin1String("THEN"), kNeedThen))
            return;
        const qsizetype save = m_pos;
        if (NextToken() != QLatin1String("ELSE")) {
            m_pos = save;
            m_code[ifLine].Target = Here();
            return;
        }
        const int jump = Add(frcGoto);
        m_code[ifLine].Target = Here();
        ParseStatement();
        m_code[jump].Target = Here();
    }

    void ParseRepeat()
    {
        // The loop's first line is known before the body is parsed, so the test at the end can be
        // given its target at once: a condition equal to 0 goes back there.
        const int start = Here();
        for (;;) {
            ParseStatement();
            if (m_failed)
                return;
            const QString word = NextToken();
            if (word.startsWith(u';')) {
                TakePrefix(1);
                continue;
            }
            if (word == QLatin1String("UNTIL"))
                break;
            Error(kNeedSemicolonOrUntil);
            return;
        }
        const int line = Add(frcIfNotGoto, ParseExpression());
        m_code[line].Target = start;
    }

    void ParseWhile()
    {
        const int w = Add(frcIfNotGoto, ParseExpression());
        if (m_failed || !ParseGoverned(QLatin1String("DO"), kNeedDo))
            return;
        const int back = Add(frcGoto);
        m_code[back].Target = w;
        m_code[w].Target = Here();
    }

    void ParseFor()
    {
        const int before = Here();
        ParseSimpleStatement();
        if (m_failed)
            return;
        // The loop variable: the assignment's name (a call such as SETARRAY has none to step).
        QString variable;
        // The check on Here() keeps an empty statement from taking the name of a line that was
        // there before.
        if (Here() > before && m_code.back().Op == frcAssign)
            variable = m_code.back().Name;
        if (NextToken() != QLatin1String("TO")) {
            Error(kNeedTo);
            return;
        }
        const QString end = ParseExpression();
        if (m_failed)
            return;
        const int f = Add(frcIfNotGoto, variable + QStringLiteral("<=") + end);
        if (!ParseGoverned(QLatin1String("DO"), kNeedDo))
            return;
        Add(frcAssign, variable + QStringLiteral("+1"), variable);
        const int back = Add(frcGoto);
        m_code[back].Target = f;
        m_code[f].Target = Here();
    }

    void ParseGoto()
    {
        NextToken();
        qsizetype digits = 0;
        while (m_tokenStart + digits < m_buf.size() && m_buf[m_tokenStart + digits].isDigit())
            ++digits;
        if (digits == 0) {
            Error(kGotoNumber);
            return;
        }
        TakePrefix(digits);
        // The label may be defined further down, so its digits wait in Text and Target stays -1
        // until ResolveLabels.
        const int line = Add(frcGoto, m_buf.mid(m_tokenStart, digits));
        m_gotos.push_back({line, m_tokenStart});
    }

    // A designator at the position: a letter, then letters, digits, "_" and "."; optionally one bracketed
    // index. Returns false (position unchanged) when the text there is not one or a "(" follows it.
    bool ReadDesignator(QString& name, QString& index, bool& indexed)
    {
        const qsizetype save = m_pos;
        SkipBlanks();
        const qsizetype start = m_pos;
        if (start >= m_buf.size() || !m_buf[start].isLetter()) {
            m_pos = save;
            return false;
        }
        qsizetype i = start + 1;
        while (i < m_buf.size() && IsIdentChar(m_buf[i]))
            ++i;
        name = m_buf.mid(start, i - start);
        indexed = false;
        // A name with "(" directly after it is a call; the position goes back so that
        // ParseExpression copies the whole call.
        if (i < m_buf.size() && m_buf[i] == u'(') {
            m_pos = save;
            return false;
        }
        m_pos = i;
        if (i < m_buf.size() && m_buf[i] == u'[') {
            const std::optional<QString> inner = SkipBracketed(i);
            // This returns true with m_failed set, so the caller has to look at m_failed before
            // using index.
            if (!inner)
                return true;
            index = *inner;
            indexed = true;
        }
        return true;
    }

    void ParseSimpleStatement()
    {
        QString name, index;
        bool indexed = false;
        if (!ReadDesignator(name, index, indexed)) {
            const QString text = ParseExpression().trimmed();
            if (!m_failed && !text.isEmpty())
                Add(frcCall, text);
            return;
        }
        if (m_failed)
            return;
        const qsizetype save = m_pos;
        const QString word = NextToken();
        if (word.startsWith(u';') || word == QLatin1String("END") || word == QLatin1String("END;") ||
            word == QLatin1String("ELSE") || word == QLatin1String("UNTIL") || word == QLatin1String(" ")) {
            m_pos = save;
            // A bare name becomes a call with a filler argument: Exit turns into Exit(0), the text
            // RunScript looks for, and a[i] into a[i](0).
            Add(frcCall, indexed ? name + u'[' + index + QStringLiteral("](0)") : name + QStringLiteral("(0)"));
            return;
        }
        if (!word.startsWith(QLatin1String(":="))) {
            Error(kNeedAssign);
            return;
        }
        TakePrefix(2);
        const QString expression = ParseExpression();
        if (m_failed)
            return;
        // An indexed target has no single name to set, so a[2]:=x+1 is stored as the call
        // SETARRAY(a, 2, x+1). Passing the three texts to arg() together keeps a %1 inside the
        // script from being replaced.
        if (indexed)
            Add(frcCall, QStringLiteral("SETARRAY(%1, %2, %3)").arg(name, index, expression.trimmed()));
        else
            Add(frcAssign, expression.trimmed(), name);
    }

    // ---- expressions: checked, and their text copied ----

    QString ParseExpression()
    {
        // Skipping first cuts leading comments, so start is the first character of the expression.
        // The result is the buffer's own text, in its original case, up to where Expression
        // stopped.
        SkipBlanks();
        const qsizetype start = m_pos;
        m_expressionStart = start;
        Expression();
        m_expressionStart = start;
        return m_buf.mid(start, m_pos - start);
    }

    void Expression()
    {
        Depth depth(m_depth);
        if (m_failed || TooDeep())
            return;
        Simple();
        if (m_failed)
            return;
        const QString word = PeekToken();
        // Two-character operators are tested first, or "<=" would be taken as "<" and its "=" left
        // over. One comparison is read per level; a second one is left for the caller.
        if (word.startsWith(QLatin1String(">=")) || word.startsWith(QLatin1String("<=")) ||
            word.startsWith(QLatin1String("<>"))) {
            TakePrefix(2);
            Simple();
        } else if (word.startsWith(u'<') || word.startsWith(u'=') || word.startsWith(u'>')) {
            TakePrefix(1);
            Simple();
        }
    }

    // Sums and products are read in a loop, so a long chain of terms does not nest.
    void Simple()
    {
        for (;;) {
            Term();
            if (m_failed)
                return;
            const QString word = PeekToken();
            if (word.startsWith(u'+') || word.startsWith(u'-'))
                TakePrefix(1);
            else if (word.startsWith(QLatin1String("OR")))
                TakePrefix(2);
            else
                return;
        }
    }

    void Term()
    {
        for (;;) {
            Factor();
            if (m_failed)
                return;
            const QString word = PeekToken();
            if (word.startsWith(u'*') || word.startsWith(u'/'))
                TakePrefix(1);
            else if (word.startsWith(QLatin1String("AND")) || word.startsWith(QLatin1String("MOD")))
                TakePrefix(3);
            else
                return;
        }
    }

    void Factor()
    {
        Depth depth(m_depth);
        if (m_failed || TooDeep())
            return;
        const QString word = PeekToken();
        const qsizetype at = m_tokenStart;
        const qsizetype n = m_buf.size();
        if (at >= n)
            return;
        const QChar c = m_buf[at];
        if (c == u'(') {
            TakePrefix(1);
            Expression();
            if (m_failed)
                return;
            if (!NextToken().startsWith(u')')) {
                Error(kNeedCloseParen);
                return;
            }
            TakePrefix(1);
        } else if (c == u'[') {
            SkipBracketed(at);
        } else if (c == u'+' || c == u'-') {
            // A sign, like NOT below, takes a whole Expression after it. That is enough for a
            // syntax check; the parser that converts the text decides the grouping later.
            TakePrefix(1);
            Expression();
        } else if (word.startsWith(QLatin1String("NOT")) && (word.size() == 3 || !IsIdentChar(word[3]))) {
            // The test on the fourth character tells NOT(a) from a name such as NOTE, which goes
            // on to the branch below.
            TakePrefix(3);
            Expression();
        } else if (c.isLetter()) {
            qsizetype i = at + 1;
            while (i < n && IsIdentChar(m_buf[i]))
                ++i;
            if (i < n && m_buf[i] == u'(') {
                m_pos = i + 1;
                if (PeekToken().startsWith(u')')) {
                    TakePrefix(1);
                    return;
                }
                for (;;) {
                    Expression();
                    if (m_failed)
                        return;
                    const QString next = NextToken();
                    if (next.startsWith(u',')) {
                        TakePrefix(1);
                        continue;
                    }
                    if (next.startsWith(u')')) {
                        TakePrefix(1);
                        return;
                    }
                    Error(kNeedCommaOrParen);
                    return;
                }
            }
            m_pos = i;
            if (i < n && m_buf[i] == u'[')
                SkipBracketed(i);
        } else if (c.isDigit()) {
            qsizetype i = at;
            while (i < n && m_buf[i].isDigit())
                ++i;
            if (i + 1 < n && m_buf[i] == u'.' && m_buf[i + 1].isDigit()) {
                ++i;
                while (i < n && m_buf[i].isDigit())
                    ++i;
            }
            m_pos = i;
        } else if (c == u'\'') {
            qsizetype i = at + 1;
            for (;;) {
                if (i >= n)
                    break;
                if (m_buf[i] == u'\'') {
                    // Two quotes in a row stand for one quote inside the literal, so 'it''s' is
                    // read through to its last quote.
                    if (i + 1 < n && m_buf[i + 1] == u'\'') {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            m_pos = i;
        }
        // Anything else is no factor: the caller meets it as the next word.
    }

    // ---- labels ----

    void ResolveLabels()
    {
        // Each goto with an undefined label gives its own error; its line keeps Target -1 and so
        // ends a run that reaches it.
        for (const auto& [line, at] : m_gotos) {
            TfrCodeLine& code = m_code[line];
            const auto it = m_labels.constFind(code.Text);
            if (it != m_labels.cend()) {
                code.Target = it.value();
                code.Text.clear();
            } else {
                ErrorAt(at, QStringLiteral("Label \"%1\" not defined").arg(code.Text));
            }
        }
    }

    // Kept for its line lengths, from which ErrorAt works out line and column; the list has to
    // outlive the compiler.
    const QStringList& m_source;
    TfrScriptCode& m_code;
    QStringList& m_errors;
    QString m_buf;
    qsizetype m_pos = 0;
    qsizetype m_tokenStart = 0;
    qsizetype m_lastTokenPos = 0;
    bool m_failed = false;
    int m_depth = 0;
    std::vector<std::pair<qsizetype, qsizetype>> m_comments;  // start in the cut buffer, length
    QHash<QString, int> m_labels;                             // label digits -> line index
    std::vector<std::pair<int, qsizetype>> m_gotos;           // line, position of its label
    std::vector<qsizetype> m_textPos;                         // per line: where its expression began
    qsizetype m_expressionStart = 0;
};

}  // namespace

TfrInterpretator::TfrInterpretator()
{
    m_parser.OnNeedValue = [this](const QString& name, QVariant& value) { GetValue(name, value); };
    m_parser.OnNeedFunction = [this](const QString& name, const QVariant& p1, const QVariant& p2,
                                     const QVariant& p3, QVariant& value) { CallFunction(name, p1, p2, p3, value); };
}

// The base knows no names: a value asked for stays as the parser passed it, and assignments are
// dropped.
void TfrInterpretator::GetValue(const QString&, QVariant&) {}
void TfrInterpretator::SetValue(const QString&, const QVariant&) {}
void TfrInterpretator::CallFunction(const QString&, const QVariant&, const QVariant&, const QVariant&, QVariant&) {}

void TfrInterpretator::CompileScript(const QStringList& source, TfrScriptCode& code, QStringList& errors)
{
    const QStringList copy = source;  // the source may be the caller's only copy of what it compiles
    // Both are cleared after the copy is taken, since errors may be the very list passed as
    // source. An empty errors list afterwards means that no error was found.
    code.clear();
    errors.clear();
    Compiler(copy, code, errors).Run(m_parser);
}

void TfrInterpretator::RunScript(const TfrScriptCode& code)
{
    const int n = static_cast<int>(code.size());
    int i = 0;
    auto jump = [&](int target) {
        if (target < 0)
            return false;  // an undefined label ends the run
        // A jump to the same or an earlier line asks ContinueLoop, which can stop an endless loop;
        // forward jumps go ahead unasked, as they cannot repeat lines by themselves.
        if (target <= i && !ContinueLoop())
            return false;
        i = target;
        return true;
    };
    while (i >= 0 && i < n) {
        const TfrCodeLine& line = code[i];
        switch (line.Op) {
        case frcIfNotGoto:
            // A result equal to 0 counts as false and jumps; other outcomes of the comparison go
            // on to the next line.
            if (VarCompareOp(m_parser.EvaluatePolish(line.Text), QVariant(0)) == vrEqual) {
                if (!jump(line.Target))
                    return;
            } else {
                ++i;
            }
            break;
        case frcGoto:
            if (!jump(line.Target))
                return;
            break;
        case frcCall:
            // EXIT(0), in upper or lower case, ends the run without being evaluated.
            if (line.Text.size() == 7 && line.Text.compare(QLatin1String("EXIT(0)"), Qt::CaseInsensitive) == 0)
                return;
            m_parser.EvaluatePolish(line.Text);
            ++i;
            break;
        case frcAssign:
            SetValue(line.Name, m_parser.EvaluatePolish(line.Text));
            ++i;
            break;
        }
    }
}

void TfrInterpretator::FindFunctions(const TfrScriptCode& code, const QStringList& matchNames,
                                     const TfrVariables* variableList, QStringList& foundCalls)
{
    TfrFunctionSplitter splitter(matchNames, variableList, foundCalls);
    // Gotos are passed over: their Text is empty or an unresolved label, not an expression.
    for (const TfrCodeLine& line : code)
        if (line.Op != frcGoto)
            splitter.Split(line.Text);
}
