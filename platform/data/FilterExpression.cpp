/*
 * Turns a filter text into a tree of tests once, then evaluates that tree for each row asked
 * about. Compile runs the parser, which splits the text into tokens and builds nodes by recursive
 * descent, resolving column names to indexes and types on the way. A constant compared with a
 * column is converted while parsing to suit the column's storage; two columns are compared by
 * value, row by row. Errors in the text surface as EDatabaseError during compilation. A blank text
 * yields no tree and matches every row.
 */
#include "platform/data/FilterExpression.h"

#include "platform/FormatSettings.h"
#include "platform/data/DBError.h"
#include "platform/data/RecordStore.h"

#include <QDate>
#include <QDateTime>

#include <cmath>
#include <vector>

// Named, not anonymous: a class that other files see holds one.
namespace FilterExpressionTypes {

enum class CmpOp { Eq, Ne, Lt, Gt, Le, Ge };

// A value met while evaluating a generic comparison.
struct Val {
    // Int and Bool both keep their value in i, so they can be compared as whole numbers. A Val
    // that was not filled stays Null.
    enum Kind { Null, Int, Num, Str, Bool } kind = Null;
    qint64 i = 0;
    double d = 0;
    QString s;
};

}  // namespace FilterExpressionTypes

namespace {

using FilterExpressionTypes::CmpOp;
using FilterExpressionTypes::Val;

enum class Tok { End, Ident, Number, Text, LParen, RParen, Op, Comma };

struct Token {
    Tok kind = Tok::End;
    QString text;  // identifier, number, text value or operator
    // Counted from 0; the messages add 1, so the first character is position 1.
    int pos = 0;
};

// Used when the two sides of a comparison are swapped: 5 < x becomes x > 5. Eq and Ne read the
// same both ways.
CmpOp Mirror(CmpOp op)
{
    switch (op) {
    case CmpOp::Lt: return CmpOp::Gt;
    case CmpOp::Gt: return CmpOp::Lt;
    case CmpOp::Le: return CmpOp::Ge;
    case CmpOp::Ge: return CmpOp::Le;
    default: return op;
    }
}

// c is a three-way result as Compare3 and QString::compare give it; only its sign counts.
bool Test(CmpOp op, int c)
{
    switch (op) {
    case CmpOp::Eq: return c == 0;
    case CmpOp::Ne: return c != 0;
    case CmpOp::Lt: return c < 0;
    case CmpOp::Gt: return c > 0;
    case CmpOp::Le: return c <= 0;
    case CmpOp::Ge: return c >= 0;
    }
    return false;
}

// Compares instead of subtracting, because the difference of two distant qint64 values could
// overflow.
template <typename T>
int Compare3(T a, T b) { return a < b ? -1 : (b < a ? 1 : 0); }

bool IsDateType(TFieldType t) { return t == ftDate || t == ftTime || t == ftDateTime || t == ftTimeStamp; }
// These columns are stored as Text but compared as numbers, so Comparison, ReadVal and Eval treat
// them apart from ordinary strings.
bool IsBcdType(TFieldType t) { return t == ftBCD || t == ftFMTBcd; }

// Throws without exception, so callers need no return after it, and a variable left unset on a
// failing branch is not read later.
[[noreturn]] void Fail(const QString& text, const QString& reason)
{
    throw EDatabaseError(QStringLiteral("Invalid filter expression \"%1\": %2").arg(text, reason));
}

// out is overwritten even when the conversion fails, so look at the result before using it. The
// decimal sign is a point whatever the user's locale.
bool ParseBcd(QStringView text, double& out)
{
    bool ok = false;
    out = text.toDouble(&ok);
    return ok;
}

}  // namespace

// One test or connective of the tree. kind decides which of the other members carry meaning. A
// node owns its children, and Not uses only a.
struct TFilterExpression::Node {
    enum Kind { And, Or, Not, IsNull, CmpInt, CmpNum, CmpText, CmpBool, CmpGeneric, Const } kind = Const;
    std::unique_ptr<Node> a, b;
    // comparisons with a column on the left
    int col = -1;
    TFieldType type = ftUnknown;
    CmpOp op = CmpOp::Eq;
    bool negate = false;        // IS NOT NULL
    // The constant of CmpInt, or 0 and 1 for CmpBool.
    qint64 i = 0;
    // The constant of CmpNum; a date or time constant is kept here in its TDateTime form.
    double d = 0;
    QString s;
    bool partial = false;       // text ending in "*": a prefix
    Qt::CaseSensitivity cs = Qt::CaseSensitive;
    bool constant = false;      // Const
    // generic operands: column (col >= 0) or constant value
    int col2 = -1;
    TFieldType type2 = ftUnknown;
    // left counts only while col is below 0, right only while col2 is.
    Val left, right;
};

namespace {

using Node = TFilterExpression::Node;

// Recursive descent, loosest binding first: OR, AND, NOT, comparison. So a = 1 OR b = 2 AND c = 3
// groups as a = 1 OR (b = 2 AND c = 3). Text and resolver are held by reference and must outlive
// the parser; the finished nodes refer to neither.
class Parser {
public:
    Parser(const QString& text, const TFilterExpression::Resolver& resolver, TFilterOptions options)
        : m_text(text), m_resolver(resolver), m_options(options)
    {
        Tokenize();
    }

    // Returns null for a text without tokens. Otherwise the whole text must be used up: in "a = 1
    // b" the leftover b is an error instead of being ignored.
    std::unique_ptr<Node> Parse()
    {
        if (m_tokens.front().kind == Tok::End)
            return nullptr;
        auto node = ParseOr();
        if (Peek().kind != Tok::End)
            Fail(m_text, QStringLiteral("unexpected \"%1\" at position %2").arg(Peek().text).arg(Peek().pos + 1));
        return node;
    }

private:
    const QString& m_text;
    const TFilterExpression::Resolver& m_resolver;
    TFilterOptions m_options;
    std::vector<Token> m_tokens;
    size_t m_at = 0;

    const Token& Peek() const { return m_tokens[m_at]; }
    // The End token is handed out but not passed, so m_at stays inside the vector and Peek remains
    // valid however often Take is called at the end.
    Token Take() { return m_tokens[m_at < m_tokens.size() - 1 ? m_at++ : m_at]; }
    // Quoted text has the kind Text, so 'and' in quotes is a value and not the connective.
    bool IsKeyword(const Token& t, const char* word) const
    {
        return t.kind == Tok::Ident && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }

    void Tokenize()
    {
        const QString& s = m_text;
        int i = 0;
        const int n = static_cast<int>(s.size());
        while (i < n) {
            const QChar c = s[i];
            if (c.isSpace()) {
                ++i;
                continue;
            }
            Token t;
            t.pos = i;
            if (c == u'(' || c == u')' || c == u',') {
                t.kind = c == u'(' ? Tok::LParen : (c == u')' ? Tok::RParen : Tok::Comma);
                t.text = c;
                ++i;
            } else if (c == u'\'' || c == u'"') {
                // Quoted text; the quote doubled stands for itself.
                ++i;
                QString value;
                bool closed = false;
                while (i < n) {
                    if (s[i] == c) {
                        // Looks ahead before taking the quote as the end: 'it''s' gives it's. The
                        // other quote character is ordinary text inside, so "it's" gives the same
                        // value.
                        if (i + 1 < n && s[i + 1] == c) {
                            value += c;
                            i += 2;
                            continue;
                        }
                        ++i;
                        closed = true;
                        break;
                    }
                    value += s[i++];
                }
                if (!closed)
                    Fail(m_text, QStringLiteral("unterminated text at position %1").arg(t.pos + 1));
                t.kind = Tok::Text;
                t.text = value;
            } else if (c == u'[') {
                // Brackets admit names with spaces or signs, such as [Unit Price]. The first
                // closing bracket ends the name, so a name cannot contain one.
                const int close = static_cast<int>(s.indexOf(u']', i));
                if (close < 0)
                    Fail(m_text, QStringLiteral("missing \"]\" at position %1").arg(i + 1));
                t.kind = Tok::Ident;
                t.text = s.mid(i + 1, close - i - 1);
                i = close + 1;
            } else if (c.isDigit() || (c == u'.' && i + 1 < n && s[i + 1].isDigit())) {
                int j = i;
                // Takes in any number of points; 1.2.3 becomes one token here and is refused when
                // ParseOperand converts it.
                while (j < n && (s[j].isDigit() || s[j] == u'.'))
                    ++j;
                if (j < n && (s[j] == u'e' || s[j] == u'E')) {
                    // The letter e belongs to the number only if a digit follows, perhaps after a
                    // sign: 2e-3 is one token, while 2ex is cut into the number 2 and the name ex.
                    int k = j + 1;
                    if (k < n && (s[k] == u'+' || s[k] == u'-'))
                        ++k;
                    if (k < n && s[k].isDigit()) {
                        j = k;
                        while (j < n && s[j].isDigit())
                            ++j;
                    }
                }
                t.kind = Tok::Number;
                t.text = s.mid(i, j - i);
                i = j;
            } else if (c.isLetter() || c == u'_') {
                int j = i;
                // A point may be part of a name, so Orders.Id reaches the resolver as one word.
                while (j < n && (s[j].isLetterOrNumber() || s[j] == u'_' || s[j] == u'.'))
                    ++j;
                t.kind = Tok::Ident;
                t.text = s.mid(i, j - i);
                i = j;
            } else if (c == u'=' || c == u'<' || c == u'>' || c == u'!' || c == u'-' || c == u'+') {
                t.kind = Tok::Op;
                QString op(c);
                // Joins <=, >=, <> and != into one token, while in x>-5 the minus stays a token of
                // its own. Pairs such as == are joined too and then refused in ParseComparison as
                // unknown operators.
                if (i + 1 < n && (s[i + 1] == u'=' || (c == u'<' && s[i + 1] == u'>')))
                    op += s[i + 1];
                if (op == u"!")
                    Fail(m_text, QStringLiteral("unexpected \"!\" at position %1").arg(i + 1));
                t.text = op;
                i += static_cast<int>(op.size());
            } else {
                Fail(m_text, QStringLiteral("unexpected \"%1\" at position %2").arg(c).arg(i + 1));
            }
            m_tokens.push_back(t);
        }
        // The closing End token lets the parser look ahead without bounds checks and gives errors
        // at the end of the text a position.
        Token end;
        end.pos = n;
        m_tokens.push_back(end);
    }

    // Also builds Not nodes, with b left null.
    std::unique_ptr<Node> Binary(Node::Kind kind, std::unique_ptr<Node> a, std::unique_ptr<Node> b)
    {
        auto n = std::make_unique<Node>();
        n->kind = kind;
        n->a = std::move(a);
        n->b = std::move(b);
        return n;
    }

    std::unique_ptr<Node> ParseOr()
    {
        auto left = ParseAnd();
        while (IsKeyword(Peek(), "OR")) {
            Take();
            // Folds to the left: a OR b OR c becomes (a OR b) OR c, so Eval tests the conditions
            // in written order. ParseAnd does the same with AND.
            left = Binary(Node::Or, std::move(left), ParseAnd());
        }
        return left;
    }

    std::unique_ptr<Node> ParseAnd()
    {
        auto left = ParseNot();
        while (IsKeyword(Peek(), "AND")) {
            Take();
            left = Binary(Node::And, std::move(left), ParseNot());
        }
        return left;
    }

    std::unique_ptr<Node> ParseNot()
    {
        // NOT binds tighter than AND but looser than a comparison: NOT a = 1 AND b = 2 negates
        // just a = 1. The recursion lets NOT be repeated.
        if (IsKeyword(Peek(), "NOT")) {
            Take();
            return Binary(Node::Not, ParseNot(), nullptr);
        }
        return ParseComparison();
    }

    // An operand: a column, a number, a text, TRUE/FALSE or NULL.
    struct Operand {
        enum Kind { Column, Number, Text, Bool, Null } kind = Null;
        TFilterExpression::Column column;
        QString text;
        double number = 0;
        // For a number, true when it was written as a whole number that fits qint64. integer is
        // meaningful only then; number is set either way.
        bool integral = false;
        qint64 integer = 0;
        bool flag = false;
        int pos = 0;
    };

    // Consumes one operand. A leading sign is accepted before a number only, so -5 is an operand
    // and -Price is an error.
    Operand ParseOperand()
    {
        Token t = Take();
        Operand o;
        o.pos = t.pos;
        bool negative = false;
        if (t.kind == Tok::Op && (t.text == u"-" || t.text == u"+")) {
            negative = t.text == u"-";
            t = Take();
            if (t.kind != Tok::Number)
                Fail(m_text, QStringLiteral("a number is expected at position %1").arg(t.pos + 1));
        }
        switch (t.kind) {
        case Tok::Number: {
            o.kind = Operand::Number;
            bool ok = false;
            // 1.5, 1e3 and numbers too large for qint64 fail this conversion and live on as a
            // double only. ok is then reused for the double, whose failure is an error.
            o.integer = t.text.toLongLong(&ok);
            o.integral = ok;
            o.number = t.text.toDouble(&ok);
            if (!ok)
                Fail(m_text, QStringLiteral("\"%1\" is not a number").arg(t.text));
            if (negative) {
                o.integer = -o.integer;
                o.number = -o.number;
            }
            break;
        }
        case Tok::Text:
            o.kind = Operand::Text;
            o.text = t.text;
            break;
        case Tok::Ident:
            if (IsKeyword(t, "NULL")) {
                o.kind = Operand::Null;
            } else if (IsKeyword(t, "TRUE") || IsKeyword(t, "FALSE")) {
                o.kind = Operand::Bool;
                o.flag = IsKeyword(t, "TRUE");
            } else {
                o.kind = Operand::Column;
                // Resolving the name here reports an unknown column while compiling, before a row
                // is read.
                if (!m_resolver(t.text, o.column))
                    throw EDatabaseError(QString::fromLatin1(DBMessages::FieldNotFound).arg(t.text));
            }
            break;
        case Tok::End:
            Fail(m_text, QStringLiteral("the expression ends too early"));
        default:
            Fail(m_text, QStringLiteral("unexpected \"%1\" at position %2").arg(t.text).arg(t.pos + 1));
        }
        return o;
    }

    std::unique_ptr<Node> ParseComparison()
    {
        // A parenthesis opens a whole condition, not a single operand, so (a) = 1 is an error. The
        // group needs no node of its own; the shape of the tree keeps it.
        if (Peek().kind == Tok::LParen) {
            Take();
            auto inner = ParseOr();
            if (Peek().kind != Tok::RParen)
                Fail(m_text, QStringLiteral("missing \")\" at position %1").arg(Peek().pos + 1));
            Take();
            return inner;
        }
        Operand left = ParseOperand();
        // IS must be looked for before an operator is demanded, since it arrives as an identifier
        // and not as an Op token.
        if (IsKeyword(Peek(), "IS")) {
            Take();
            bool negate = false;
            if (IsKeyword(Peek(), "NOT")) {
                Take();
                negate = true;
            }
            if (!IsKeyword(Peek(), "NULL"))
                Fail(m_text, QStringLiteral("NULL is expected at position %1").arg(Peek().pos + 1));
            Take();
            return NullTest(left, negate);
        }
        const Token opTok = Take();
        CmpOp op;
        if (opTok.kind != Tok::Op)
            Fail(m_text, QStringLiteral("a comparison is expected at position %1").arg(opTok.pos + 1));
        if (opTok.text == u"=")
            op = CmpOp::Eq;
        else if (opTok.text == u"<>" || opTok.text == u"!=")
            op = CmpOp::Ne;
        else if (opTok.text == u"<")
            op = CmpOp::Lt;
        else if (opTok.text == u">")
            op = CmpOp::Gt;
        else if (opTok.text == u"<=")
            op = CmpOp::Le;
        else if (opTok.text == u">=")
            op = CmpOp::Ge;
        else
            Fail(m_text, QStringLiteral("unknown operator \"%1\"").arg(opTok.text));
        Operand right = ParseOperand();
        return Comparison(left, op, right);
    }

    std::unique_ptr<Node> NullTest(const Operand& o, bool negate)
    {
        auto n = std::make_unique<Node>();
        if (o.kind != Operand::Column) {
            n->kind = Node::Const;
            // The answer for a constant is known now. 5 IS NULL gives false != false, so false; 5
            // IS NOT NULL gives false != true, so true.
            n->constant = (o.kind == Operand::Null) != negate;
            return n;
        }
        n->kind = Node::IsNull;
        n->col = o.column.index;
        n->negate = negate;
        return n;
    }

    [[noreturn]] void Mismatch(const Operand& at)
    {
        Fail(m_text, QStringLiteral("type mismatch at position %1").arg(at.pos + 1));
    }

    // Tries the fixed year-first forms, then the TryStrTo functions that suit the column type. out
    // is written only on success.
    static bool ParseDateText(const QString& text, TFieldType type, double& out)
    {
        const QString t = text.trimmed();
        for (const char* fmt : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd"}) {
            const QDateTime dt = QDateTime::fromString(t, QLatin1String(fmt));
            if (dt.isValid()) {
                out = DateTimeFromQDateTime(dt);
                return true;
            }
        }
        TDateTime v = 0;
        if (type == ftTime ? TryStrToTime(t, v) : (TryStrToDateTime(t, v) || TryStrToDate(t, v))) {
            out = v;
            return true;
        }
        return false;
    }

    // Chooses the node kind from the column's storage and converts the constant once, so Eval need
    // not do it for each row. The operands are taken by value because they may be swapped and
    // right may be rewritten.
    std::unique_ptr<Node> Comparison(Operand left, CmpOp op, Operand right)
    {
        if (left.kind == Operand::Null || right.kind == Operand::Null) {
            // "x = NULL" and "x <> NULL" test for Null; other comparisons with NULL hold for no row.
            const Operand& other = left.kind == Operand::Null ? right : left;
            if (op == CmpOp::Eq || op == CmpOp::Ne)
                return NullTest(other, op == CmpOp::Ne);
            auto n = std::make_unique<Node>();
            n->kind = Node::Const;
            n->constant = false;
            return n;
        }
        // From here on a lone column stands on the left: 10 >= Qty is handled as Qty <= 10.
        if (left.kind != Operand::Column && right.kind == Operand::Column) {
            std::swap(left, right);
            op = Mirror(op);
        }
        auto n = std::make_unique<Node>();
        n->op = op;
        if (left.kind != Operand::Column || right.kind == Operand::Column) {
            // Column with column, or two constants: compared value by value.
            n->kind = Node::CmpGeneric;
            SetGeneric(left, n->col, n->type, n->left);
            SetGeneric(right, n->col2, n->type2, n->right);
            return n;
        }
        n->col = left.column.index;
        n->type = left.column.type;
        const TStorageKind storage = StorageKindOf(n->type);
        switch (storage) {
        case TStorageKind::Int32:
        case TStorageKind::Int64:
            // An integer column accepts a quoted number: '12' is compared as an integer, '12.5' as
            // a double, and 'abc' is a type mismatch.
            if (right.kind == Operand::Text) {
                bool ok = false;
                right.number = right.text.trimmed().toDouble(&ok);
                if (!ok)
                    Mismatch(right);
                right.integer = right.text.trimmed().toLongLong(&right.integral);
            } else if (right.kind == Operand::Bool) {
                right.integral = true;
                right.integer = right.flag ? 1 : 0;
            }
            // Whole constants are compared as qint64, since a double cannot tell all neighbouring
            // values apart beyond 2 to the power of 53. A constant such as 2.5 needs the double,
            // so that Qty > 2.5 holds for 3 and not for 2.
            if (right.integral) {
                n->kind = Node::CmpInt;
                n->i = right.integer;
            } else {
                n->kind = Node::CmpNum;
                n->d = right.number;
            }
            break;
        case TStorageKind::Double:
            n->kind = Node::CmpNum;
            if (right.kind == Operand::Number) {
                // A bare number is also accepted for a date column and is compared directly with
                // the stored double.
                n->d = right.number;
            } else if (right.kind == Operand::Text && IsDateType(n->type)) {
                if (!ParseDateText(right.text, n->type, n->d))
                    Mismatch(right);
            } else if (right.kind == Operand::Text) {
                bool ok = false;
                n->d = right.text.trimmed().toDouble(&ok);
                if (!ok)
                    Mismatch(right);
            } else {
                Mismatch(right);
            }
            break;
        case TStorageKind::Bool:
            n->kind = Node::CmpBool;
            // A number other than 0 counts as true. A text must read true or false, in upper or
            // lower case.
            if (right.kind == Operand::Bool)
                n->i = right.flag ? 1 : 0;
            else if (right.kind == Operand::Number)
                n->i = right.number != 0 ? 1 : 0;
            else if (right.text.compare(u"true", Qt::CaseInsensitive) == 0)
                n->i = 1;
            else if (right.text.compare(u"false", Qt::CaseInsensitive) == 0)
                n->i = 0;
            else
                Mismatch(right);
            break;
        case TStorageKind::Text:
            if (IsBcdType(n->type)) {
                n->kind = Node::CmpNum;
                bool ok = right.kind == Operand::Number;
                n->d = ok ? right.number : right.text.trimmed().toDouble(&ok);
                if (!ok)
                    Mismatch(right);
                break;
            }
            // Numbers are not turned into text here: Name = 5 is an error, Name = '5' is accepted.
            if (right.kind != Operand::Text)
                Mismatch(right);
            n->kind = Node::CmpText;
            n->s = right.text;
            n->cs = m_options.testFlag(foCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
            // City = 'Lon*' keeps Lon and matches by prefix. A star elsewhere in the text, or used
            // with an ordering operator such as <, stays an ordinary character.
            if (!m_options.testFlag(foNoPartialCompare) && n->s.endsWith(u'*')
                && (op == CmpOp::Eq || op == CmpOp::Ne)) {
                n->s.chop(1);
                n->partial = true;
            }
            break;
        // A binary column cannot be compared with a constant. IS NULL still works on it, because
        // NullTest does not look at the storage kind.
        case TStorageKind::Bytes:
            Mismatch(left);
        }
        return n;
    }

    // A constant leaves col at its -1, by which Eval tells it from a column. A column leaves v
    // alone, as its value is read anew for each row.
    static void SetGeneric(const Operand& o, int& col, TFieldType& type, Val& v)
    {
        switch (o.kind) {
        case Operand::Column:
            col = o.column.index;
            type = o.column.type;
            break;
        case Operand::Number:
            if (o.integral) {
                v.kind = Val::Int;
                v.i = o.integer;
            } else {
                v.kind = Val::Num;
                v.d = o.number;
            }
            break;
        case Operand::Text:
            v.kind = Val::Str;
            v.s = o.text;
            break;
        case Operand::Bool:
            v.kind = Val::Bool;
            v.i = o.flag ? 1 : 0;
            break;
        case Operand::Null:
            break;
        }
    }
};

// Null and binary values both come back with the kind Null, which CompareVals answers with false.
Val ReadVal(const TRecordStore& store, int col, TFieldType type, int row)
{
    Val v;
    const TColumnData& c = store.Column(col);
    if (c.IsNull(row))
        return v;
    switch (c.Kind()) {
    case TStorageKind::Int32: v.kind = Val::Int; v.i = c.Int32At(row); break;
    case TStorageKind::Int64: v.kind = Val::Int; v.i = c.Int64At(row); break;
    case TStorageKind::Double: v.kind = Val::Num; v.d = c.DoubleAt(row); break;
    case TStorageKind::Bool: v.kind = Val::Bool; v.i = c.BoolAt(row) ? 1 : 0; break;
    case TStorageKind::Text:
        // BCD text becomes a number so that 10.0 equals 10; text that does not convert is kept as
        // a string.
        if (IsBcdType(type) && ParseBcd(c.TextView(row), v.d))
            v.kind = Val::Num;
        else {
            v.kind = Val::Str;
            v.s = c.TextAt(row);
        }
        break;
    case TStorageKind::Bytes: break;
    }
    return v;
}

// Integers, doubles and booleans form one group, strings another. Values from different groups, or
// a Null on either side, give false for every operator, <> included.
bool CompareVals(const Val& a, const Val& b, CmpOp op, Qt::CaseSensitivity cs)
{
    if (a.kind == Val::Null || b.kind == Val::Null)
        return false;
    const bool aNum = a.kind == Val::Int || a.kind == Val::Num || a.kind == Val::Bool;
    const bool bNum = b.kind == Val::Int || b.kind == Val::Num || b.kind == Val::Bool;
    if (aNum && bNum) {
        // Two whole values stay in qint64 and compare exactly. If either side is a double, both
        // are compared as doubles: 3 against 2.5 becomes 3.0 against 2.5.
        if (a.kind != Val::Num && b.kind != Val::Num)
            return Test(op, Compare3(a.i, b.i));
        const double x = a.kind == Val::Num ? a.d : static_cast<double>(a.i);
        const double y = b.kind == Val::Num ? b.d : static_cast<double>(b.i);
        return Test(op, Compare3(x, y));
    }
    if (a.kind == Val::Str && b.kind == Val::Str)
        return Test(op, QString::compare(a.s, b.s, cs));
    return false;
}

// Logic is two-valued: a comparison that meets a Null is false, so NOT (Qty = 5) holds for a row
// whose Qty is Null, unlike in SQL. AND and OR skip the right side once the left decides.
bool Eval(const Node& n, const TRecordStore& store, int row)
{
    switch (n.kind) {
    case Node::And: return Eval(*n.a, store, row) && Eval(*n.b, store, row);
    case Node::Or: return Eval(*n.a, store, row) || Eval(*n.b, store, row);
    case Node::Not: return !Eval(*n.a, store, row);
    case Node::Const: return n.constant;
    // negate turns the test round: for a filled value, IS NOT NULL gives false != true, so the row
    // matches.
    case Node::IsNull: return store.Column(n.col).IsNull(row) != n.negate;
    case Node::CmpInt: {
        const TColumnData& c = store.Column(n.col);
        if (c.IsNull(row))
            return false;
        // Comparison builds CmpInt for Int32 and Int64 columns only, so a column that is not Int32
        // must be Int64 here.
        const qint64 v = c.Kind() == TStorageKind::Int32 ? c.Int32At(row) : c.Int64At(row);
        return Test(n.op, Compare3(v, n.i));
    }
    case Node::CmpNum: {
        const TColumnData& c = store.Column(n.col);
        if (c.IsNull(row))
            return false;
        double v = 0;
        switch (c.Kind()) {
        case TStorageKind::Int32: v = c.Int32At(row); break;
        case TStorageKind::Int64: v = static_cast<double>(c.Int64At(row)); break;
        case TStorageKind::Double: v = c.DoubleAt(row); break;
        case TStorageKind::Text:
            // The text of a BCD column is converted for each row; one that is not a number matches
            // no comparison.
            if (!ParseBcd(c.TextView(row), v))
                return false;
            break;
        default: return false;
        }
        // Drops the time of day from a date column: a stored 45000.75 is compared as 45000 and so
        // equals a constant for that day.
        if (n.type == ftDate)
            v = std::floor(v);
        return Test(n.op, Compare3(v, n.d));
    }
    case Node::CmpBool: {
        const TColumnData& c = store.Column(n.col);
        if (c.IsNull(row))
            return false;
        // Booleans are compared as 0 and 1, so false orders before true.
        return Test(n.op, Compare3<qint64>(c.BoolAt(row) ? 1 : 0, n.i));
    }
    case Node::CmpText: {
        const TColumnData& c = store.Column(n.col);
        if (c.IsNull(row))
            return false;
        // Works on a view, so no QString is built for each row.
        const QStringView v = c.TextView(row);
        if (n.partial) {
            const bool starts = v.startsWith(n.s, n.cs);
            // Comparison sets partial for Eq and Ne alone, so an operator other than Eq means
            // "does not start with" here.
            return n.op == CmpOp::Eq ? starts : !starts;
        }
        return Test(n.op, v.compare(n.s, n.cs));
    }
    case Node::CmpGeneric: {
        // An index below 0 marks a constant, which was stored in the node while parsing.
        const Val a = n.col >= 0 ? ReadVal(store, n.col, n.type, row) : n.left;
        const Val b = n.col2 >= 0 ? ReadVal(store, n.col2, n.type2, row) : n.right;
        return CompareVals(a, b, n.op, Qt::CaseSensitive);
    }
    }
    return false;
}

}  // namespace

TFilterExpression::TFilterExpression() = default;
// Defined where Node is a complete type, which deleting the tree requires.
TFilterExpression::~TFilterExpression() = default;

// Raises an error instead of returning a partial expression. The tree keeps the column indexes and
// types the resolver gave, so it must be compiled again if the columns of the store change. The
// text and resolver are not needed after the call.
std::unique_ptr<TFilterExpression> TFilterExpression::Compile(const QString& text, const Resolver& resolver,
                                                              TFilterOptions options)
{
    Parser parser(text, resolver, options);
    std::unique_ptr<TFilterExpression> expr(new TFilterExpression);
    expr->m_root = parser.Parse();
    return expr;
}

// row is not checked here and must exist in the store. Without a tree the store is not read at
// all.
bool TFilterExpression::Matches(const TRecordStore& store, int row) const
{
    return !m_root || Eval(*m_root, store, row);
}
