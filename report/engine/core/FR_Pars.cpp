/*
 * Evaluates report expressions, keeps a name/value list and finds chosen function calls inside
 * expressions. An expression is first rewritten from infix to postfix text, which is cached by its
 * source, and then run left to right over a stack of variants. Function arguments stay infix
 * inside the postfix text and go through the same two steps when the function is called. Names and
 * functions that are not built in are asked of callbacks, which may call back into the parser. The
 * splitter shares the parser's token and argument readers and expands variables through the
 * name/value list.
 */
#include "report/engine/core/FR_Pars.h"

#include "platform/FormatSettings.h"
#include "platform/Variant.h"
#include "platform/VariantOps.h"

#include <algorithm>
#include <cmath>

namespace {

// Nested evaluation (IF, COPY, indexed names) and recursive splitting stop here instead of exhausting the stack.
constexpr int kMaxDepth = 200;
// Remembered conversions; the cache starts again when it is full.
constexpr int kMaxCachedPolish = 4096;
// Unsorted name/value lists of this size and more find names by hash.
constexpr size_t kHashedFrom = 16;

// The comma is left out on purpose of number reading: 1,5 has to arrive as one token. The operator
// codes of frOp are not delimiters either, so postfix text needs a space between an operand and
// the code after it.
bool IsTokenDelimiter(QChar c)
{
    switch (c.unicode()) {
    case 13: case ' ': case '(': case ')': case '*': case '+': case '-': case '/': case '<': case '=': case '>':
    case '[':
        return true;
    default:
        return false;
    }
}

// A lower number binds tighter. The open parenthesis has the highest number, so no operator can
// pop it from the stack; only its closing parenthesis or the end of the text takes it off.
int Priority(QChar op)
{
    switch (op.unicode()) {
    case '(':
        return 5;
    case frOp::Int: case frOp::Frac: case frOp::Round: case frOp::Str:
        return 0;
    case '*': case '/': case frOp::Mod: case frOp::And: case frOp::Or: case frOp::Not:
        return 1;
    case '+': case '-': case frOp::Neg: case frOp::Plus:
        return 2;
    default:  // comparisons
        return 3;
    }
}

// Gives 0 for a name that is no keyword. The comparison is exact, so the caller has to pass upper
// case.
char16_t KeywordCode(const QString& upper)
{
    if (upper == QLatin1String("INT")) return frOp::Int;
    if (upper == QLatin1String("FRAC")) return frOp::Frac;
    if (upper == QLatin1String("ROUND")) return frOp::Round;
    if (upper == QLatin1String("OR")) return frOp::Or;
    if (upper == QLatin1String("AND")) return frOp::And;
    if (upper == QLatin1String("NOT")) return frOp::Not;
    if (upper == QLatin1String("STR")) return frOp::Str;
    if (upper == QLatin1String("MOD")) return frOp::Mod;
    return 0;
}

// A decimal mark alone can open a number, so .5 and ,5 are numbers and not names.
bool StartsNumber(QChar c) { return c.isDigit() || c == u',' || c == u'.'; }

[[noreturn]] void TooDeep()
{
    throw EParserError(QStringLiteral("Espressione troppo annidata"));
}

// Word and two-character operators travel as single codes, so they are turned back into what the
// user typed; the others print as themselves.
[[noreturn]] void MissingOperands(QChar op)
{
    QString name;
    switch (op.unicode()) {
    case frOp::GreaterEqual: name = QStringLiteral(">="); break;
    case frOp::LessEqual: name = QStringLiteral("<="); break;
    case frOp::NotEqual: name = QStringLiteral("<>"); break;
    case frOp::Or: name = QStringLiteral("OR"); break;
    case frOp::And: name = QStringLiteral("AND"); break;
    case frOp::Mod: name = QStringLiteral("MOD"); break;
    case frOp::Int: name = QStringLiteral("INT"); break;
    case frOp::Frac: name = QStringLiteral("FRAC"); break;
    case frOp::Round: name = QStringLiteral("ROUND"); break;
    case frOp::Str: name = QStringLiteral("STR"); break;
    case frOp::Not: name = QStringLiteral("NOT"); break;
    case frOp::Neg: name = QStringLiteral("-"); break;
    default: name = QString(op); break;
    }
    throw EParserError(QStringLiteral("Operandi mancanti per l'operatore \"%1\" (racchiudere tra parentesi "
                                      "i valori negativi, per esempio 2 * (-3))")
                           .arg(name));
}

// The value snapped to the nearest whole number when it lies within 1e-10 of it.
bool Snap(double d, double& snapped)
{
    // Binary fractions miss whole numbers by a hair: (0.1 + 0.7) * 10 comes out just below 8, and
    // without this step INT would give 7 and FRAC almost 1.
    const double r = std::nearbyint(d);
    if (std::fabs(d - r) < 1e-10) {
        snapped = r;
        return true;
    }
    return false;
}

// The expression language's COPY: `count` characters from the one-based position `from`; a position before the
// first character starts at it, one past the end or a count below one gives nothing.
QString OneBasedCopy(const QString& s, qint64 from, qint64 count)
{
    // The count is not shortened by the skipped positions: from -1 with count 2 on "abc" gives
    // "ab".
    if (from < 1)
        from = 1;
    if (count <= 0 || from > s.size())
        return {};
    return s.mid(static_cast<qsizetype>(from - 1), static_cast<qsizetype>(std::min<qint64>(count, s.size())));
}

}  // namespace

// Expects `start` on the opening bracket. Nested brackets are counted and those inside single or
// double quotes are ignored: "[a[1]]" gives Inner "a[1]" and ClosePos 5.
TfrBracketed frGetBracketedText(const QString& text, qsizetype start)
{
    TfrBracketed result;
    result.OpenPos = start;
    int depth = 0;
    bool single = false;
    bool dbl = false;
    const qsizetype n = text.size();
    for (qsizetype i = start; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'\'' && !dbl) {
            single = !single;
        } else if (c == u'"' && !single) {
            dbl = !dbl;
        } else if (!single && !dbl) {
            if (c == u'[') {
                ++depth;
            } else if (c == u']') {
                if (--depth == 0) {
                    result.Inner = text.mid(start + 1, i - start - 1);
                    result.ClosePos = i;
                    result.Closed = true;
                    return result;
                }
            }
        }
    }
    // With no closing bracket the rest of the text is the content and ClosePos is the text's
    // length, so a caller that continues at ClosePos + 1 stands one past the end and must test for
    // that.
    result.Inner = start + 1 < n ? text.mid(start + 1) : QString();
    result.ClosePos = n;
    return result;
}

// Skips leading blanks and control characters, then reads up to a delimiter and leaves `pos` on
// it. Double quotes suspend the delimiters, so Data."Unit Price" is one token. The result is empty
// when a delimiter comes first, and then `pos` has moved only over the blanks; a caller in a loop
// has to step on by itself.
QString TfrParser::ReadToken(const QString& text, qsizetype& pos)
{
    const qsizetype n = text.size();
    while (pos < n && text[pos].unicode() <= 32)
        ++pos;
    const qsizetype start = pos;
    int quotes = 0;
    while (pos < n) {
        const QChar c = text[pos];
        if (c == u'"')
            ++quotes;
        else if (quotes % 2 == 0 && IsTokenDelimiter(c))
            break;
        ++pos;
    }
    return text.mid(start, pos - start);
}

// Expects `pos` on the opening quote and leaves it behind the closing one. The result keeps the
// outer quotes and the doubled inner ones, so it can be copied into postfix text and read again
// there. An unclosed string runs to the end of the text.
QString TfrParser::ReadQuotedString(const QString& text, qsizetype& pos)
{
    const qsizetype start = pos;
    const qsizetype n = text.size();
    ++pos;
    while (pos < n) {
        if (text[pos] == u'\'') {
            if (pos + 1 < n && text[pos + 1] == u'\'') {
                pos += 2;
                continue;
            }
            ++pos;
            return text.mid(start, pos - start);
        }
        ++pos;
    }
    return text.mid(start);
}

// Expects `pos` on the opening parenthesis and leaves it behind the matching one. Only commas at
// the outermost level and outside single quotes separate: "(a, F(b, c), 'x,y')" gives "a", " F(b,
// c)" and " 'x,y'", blanks included. Arguments that are not there come back empty; a missing
// closing parenthesis throws EParserError.
void TfrParser::SplitArguments(const QString& text, qsizetype& pos, QString& a1, QString& a2, QString& a3)
{
    a1.clear();
    a2.clear();
    a3.clear();
    const qsizetype n = text.size();
    int depth = 1;
    ++pos;
    qsizetype pieceStart = pos;
    int pieces = 0;
    bool quoted = false;
    for (;; ++pos) {
        if (pos >= n)
            throw EParserError(QString());
        const QChar c = text[pos];
        if (c == u'\'') {
            quoted = !quoted;
        } else if (!quoted) {
            if (c == u'(') {
                ++depth;
            } else if (c == u')') {
                if (--depth == 0)
                    break;
            } else if (c == u',' && depth == 1) {
                ++pieces;
                (pieces == 1 ? a1 : a2) = text.mid(pieceStart, pos - pieceStart);
                pieceStart = pos + 1;
            }
        }
    }
    const QString last = text.mid(pieceStart, pos - pieceStart);
    switch (++pieces) {
    case 1: a1 = last; break;
    case 2: a2 = last; break;
    case 3: a3 = last; break;
    default: break;  // four or more: the last piece is dropped
    }
    ++pos;
}

// Operands go straight to the output while operators wait on a stack until one that binds no
// tighter, a closing parenthesis or the end lets them out. "1 + 2 * 3" becomes "1 2 3 *+", and the
// product is worked out first. The result depends on the text alone, not on variable values, which
// is what makes it fit for the cache.
QString TfrParser::ExpressionToPolish(const QString& expression) const
{
    const QString& s = expression;
    const qsizetype n = s.size();
    QString out;
    QString stack;  // top = first character
    bool afterOperand = false;

    auto pushOperator = [&](QChar op) {
        const int p = Priority(op);
        if (stack.isEmpty() || p < Priority(stack[0])) {
            stack.prepend(op);
            return;
        }
        // Equal priority pops too, which makes operators group from the left: in 10 - 4 - 3 the
        // second minus sends the first one out, so the result is 3 and not 9. It is also why 2 *
        // -3 needs parentheses: the sign binds looser than the product and would push it out with
        // one operand.
        while (!stack.isEmpty() && p >= Priority(stack[0])) {
            out.append(stack[0]);
            stack.remove(0, 1);
        }
        stack.prepend(op);
    };

    qsizetype i = 0;
    while (i < n) {
        const QChar c = s[i];
        if (c == u'\r' || c == u' ') {
            ++i;
            continue;
        }
        // A semicolon ends the expression only where a new item starts; within a token such as a;b
        // it belongs to the token.
        if (c == u';')
            break;
        if (c == u'(') {
            stack.prepend(c);
            afterOperand = false;
            ++i;
            continue;
        }
        if (c == u')') {
            // The operators back to the matching open parenthesis go out, top first, and the
            // parenthesis itself disappears. A closing one without a partner is ignored. The
            // afterOperand flag stays as the group's content left it, so the minus in (a) - b is a
            // subtraction.
            const qsizetype j = stack.indexOf(u'(');
            if (j >= 0) {
                out.append(QStringView(stack).left(j));
                stack.remove(0, j + 1);
            }
            ++i;
            continue;
        }
        if (c == u'*' || c == u'+' || c == u'-' || c == u'/' || c == u'<' || c == u'=' || c == u'>') {
            QChar op = c;
            const QChar next = i + 1 < n ? s[i + 1] : QChar();
            ++i;
            if (c == u'<' && next == u'>') {
                op = QChar(frOp::NotEqual);
                ++i;
            } else if (c == u'>' && next == u'=') {
                op = QChar(frOp::GreaterEqual);
                ++i;
            } else if (c == u'<' && next == u'=') {
                op = QChar(frOp::LessEqual);
                ++i;
            } else if (!afterOperand && c == u'-') {
                // A minus with no operand before it, as at the start, after an open parenthesis or
                // after another operator, is a sign. It gets its own code because Evaluate takes
                // one value for it instead of two.
                op = QChar(frOp::Neg);
            } else if (!afterOperand && c == u'+') {
                op = QChar(frOp::Plus);
            }
            pushOperator(op);
            afterOperand = false;
            continue;
        }

        // An operand.
        const qsizetype start = i;
        QString operand;
        if (c == u'%') {
            operand = s.mid(i, 2);
            i = std::min(i + 2, n);
        }
        bool isToken = false;
        if (i < n && s[i] == u'\'') {
            operand += ReadQuotedString(s, i);
        } else if (i < n && s[i] == u'[') {
            const TfrBracketed b = frGetBracketedText(s, i);
            // An unclosed bracket reports its end at n, so the position behind it is cut back to
            // the text.
            const qsizetype end = std::min(b.ClosePos + 1, n);
            operand += s.mid(i, end - i);
            i = end;
        } else {
            operand += ReadToken(s, i);
            isToken = true;
            // An index directly behind a name stays attached to it, and Evaluate later turns the
            // pair into an array lookup.
            if (i < n && s[i] == u'[') {
                const TfrBracketed b = frGetBracketedText(s, i);
                const qsizetype end = std::min(b.ClosePos + 1, n);
                operand += s.mid(i, end - i);
                i = end;
                isToken = false;
            }
        }
        if (i == start) {
            ++i;  // nothing readable here
            continue;
        }

        if (!operand.isEmpty() && StartsNumber(operand[0])) {
            out += operand;
            // The space ends the operand for Evaluate; without it a following operator code would
            // be read as part of the name or number.
            out += u' ';
        } else if (const char16_t code = KeywordCode(operand.toUpper())) {
            pushOperator(QChar(code));
            afterOperand = false;
            // Only a parenthesis that touches the name makes a call; with a space between them the
            // name is a plain value. The arguments are split here just to find the end of the
            // call.
            continue;
        } else if (isToken && !operand.isEmpty() && i < n && s[i] == u'(') {
            QString a1, a2, a3;
            SplitArguments(s, i, a1, a2, a3);
            qsizetype from = start;
            // ReadToken may have skipped blanks in front of the name; they are left out of the
            // copy. The call goes out unconverted, and its own closing parenthesis marks its end,
            // so no space is added.
            while (from < i && s[from].unicode() <= 32)
                ++from;
            out += QStringView(s).mid(from, i - from);
        } else {
            out += operand;
            out += u' ';
        }
        afterOperand = true;
    }
    // An open parenthesis that was never closed goes out with the remaining operators, and
    // Evaluate steps over it: "(1 + 2" becomes "1 2 +(" and still gives 3.
    out += stack;
    return out;
}

QVariant TfrParser::EvaluateExpression(const QString& expression)
{
    // The key is the exact text, so two spellings that differ in a space are two entries. A
    // conversion that throws leaves no entry behind.
    auto it = m_polishCache.constFind(expression);
    if (it == m_polishCache.constEnd()) {
        if (m_polishCache.size() >= kMaxCachedPolish)
            m_polishCache.clear();
        it = m_polishCache.insert(expression, ExpressionToPolish(expression));
    }
    const QString polish = it.value();  // a copy: a nested call may clear the cache
    return Evaluate(polish, 0);
}

QVariant TfrParser::EvaluatePolish(const QString& polish) { return Evaluate(polish, 0); }

// Converts and runs an argument one level deeper. The depth is tested before the conversion, and
// these conversions do not go into the cache.
QVariant TfrParser::EvaluateNested(const QString& expression, int depth)
{
    if (depth >= kMaxDepth)
        TooDeep();
    return Evaluate(ExpressionToPolish(expression), depth);
}

// Arguments arrive as infix text, and each built-in function evaluates the ones it needs. The name
// has to be in upper case already.
QVariant TfrParser::CallFunction(const QString& name, const QString& a1, const QString& a2, const QString& a3,
                                 int depth)
{
    if (name == QLatin1String("COPY")) {
        const int from = StrToInt(VarToStr(EvaluateNested(a2, depth + 1)));
        const int count = StrToInt(VarToStr(EvaluateNested(a3, depth + 1)));
        const QString text = VarToStr(EvaluateNested(a1, depth + 1));
        return QVariant(OneBasedCopy(text, from, count));
    }
    if (name == QLatin1String("IF")) {
        // Only the chosen branch is evaluated, so the other one may hold a call or a lookup that
        // would fail or have effects.
        const QVariant cond = EvaluateNested(a1, depth + 1);
        bool chosen = false;
        if (cond.typeId() == QMetaType::Bool)
            chosen = cond.toBool();  // a boolean condition counts as 1 or 0
        else
            chosen = std::trunc(StrToFloat(VarToStr(cond))) != 0;
        return EvaluateNested(chosen ? a2 : a3, depth + 1);
    }
    if (name == QLatin1String("STRTODATE"))
        return VarFromDateTime(StrToDate(VarToStr(EvaluateNested(a1, depth + 1))));
    if (name == QLatin1String("STRTOTIME"))
        return VarFromDateTime(StrToTime(VarToStr(EvaluateNested(a1, depth + 1))));
    // The callback receives the argument texts, not their values, and has to evaluate them itself.
    // The result stays null when no callback is set.
    QVariant value = VarNull();
    if (OnNeedFunction)
        OnNeedFunction(name, QVariant(a1), QVariant(a2), QVariant(a3), value);
    return value;
}

// Runs postfix text: operands are pushed, operators replace their operands with the result.
// `depth` counts levels passed down directly, while m_nesting also sees calls that enter again
// from a callback with depth 0; the destructor of Nesting lowers it even when an exception leaves
// the function.
QVariant TfrParser::Evaluate(const QString& polish, int depth)
{
    // Nested evaluation counts too when it comes back through a callback (a function library evaluating its
    // arguments with this parser).
    struct Nesting {
        int& n;
        explicit Nesting(int& counter) : n(++counter) {}
        ~Nesting() { --n; }
    } nesting(m_nesting);
    if (depth >= kMaxDepth || m_nesting > kMaxDepth)
        TooDeep();
    // Slot 0 starts as the integer 0 and is the result.
    QVarLengthArray<QVariant, 32> stack;
    stack.append(QVariant(0));
    qsizetype count = 0;
    auto push = [&](QVariant v) {
        // `count` is the real height of the stack. Popping only lowers it, and the slots above
        // keep their old values until a push overwrites them.
        if (count < stack.size())
            stack[count] = std::move(v);
        else
            stack.append(std::move(v));
        ++count;
    };

    const qsizetype n = polish.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = polish[i];
        // Operators are recognised before any token is read, because ReadToken would take their
        // codes for the start of a name.
        switch (c.unicode()) {
        case ' ':
        case frOp::Plus:
            ++i;
            continue;
        case '+': case '-': case '*': case '/': case '=': case '<': case '>': case frOp::GreaterEqual:
        case frOp::LessEqual: case frOp::NotEqual: case frOp::Or: case frOp::And: case frOp::Mod: {
            if (count < 2)
                MissingOperands(c);
            QVariant& left = stack[count - 2];
            const QVariant& right = stack[count - 1];
            QVariant result;
            switch (c.unicode()) {
            case '+': result = VarAdd(left, right); break;
            case '-': result = VarSub(left, right); break;
            case '*': result = VarMul(left, right); break;
            case '/':
                // Division by zero gives the integer 0 instead of an error, so 5 / 0 is 0.
                if (VarCompareOp(right, QVariant(0)) == vrEqual)
                    result = QVariant(0);
                else
                    result = VarDiv(left, right);
                break;
            case frOp::Or: result = VarOr(left, right); break;
            case frOp::And: result = VarAnd(left, right); break;
            case frOp::Mod: result = VarMod(left, right); break;
            default: {
                // Comparisons leave the integers 1 or 0, not booleans, so their results can be
                // used in sums. Any relationship other than vrEqual makes <> true, while < and >
                // need exactly their own.
                const TVariantRelationship r = VarCompareOp(left, right);
                bool truth = false;
                switch (c.unicode()) {
                case '=': truth = r == vrEqual; break;
                case '<': truth = r == vrLessThan; break;
                case '>': truth = r == vrGreaterThan; break;
                case frOp::GreaterEqual: truth = r == vrGreaterThan || r == vrEqual; break;
                case frOp::LessEqual: truth = r == vrLessThan || r == vrEqual; break;
                default: truth = r != vrEqual; break;
                }
                result = QVariant(truth ? 1 : 0);
                break;
            }
            }
            left = std::move(result);
            --count;
            ++i;
            continue;
        }
        case frOp::Neg: case frOp::Not: case frOp::Str: case frOp::Int: case frOp::Frac: case frOp::Round: {
            if (count < 1)
                MissingOperands(c);
            QVariant& top = stack[count - 1];
            switch (c.unicode()) {
            case frOp::Neg: top = VarNeg(top); break;
            case frOp::Not: top = QVariant(VarEqualOp(top, QVariant(0)) ? 1 : 0); break;
            // Null becomes an empty text here without asking VarToStr.
            case frOp::Str: top = QVariant(VarIsNull(top) ? QString() : VarToStr(top)); break;
            case frOp::Int: {
                const double d = VarToNumber(top);
                double r = 0;
                top = QVariant(Snap(d, r) ? r : std::trunc(d));
                break;
            }
            case frOp::Frac: {
                const double d = VarToNumber(top);
                double r = 0;
                top = QVariant(Snap(d, r) ? 0.0 : d - std::trunc(d));
                break;
            }
            default:  // ROUND: halves to the even neighbour
                // ROUND(2.5) gives 2 and ROUND(3.5) gives 4; unlike INT and FRAC it needs no Snap.
                top = QVariant(std::nearbyint(VarToNumber(top)));
                break;
            }
            ++i;
            continue;
        }
        case '\'': {
            QString literal = ReadQuotedString(polish, i);
            // Takes off the outer quotes, so 'it''s' becomes it's once the doubled quote is
            // reduced below. A lone quote is both first and last character, hence the length test;
            // an unclosed string loses only its first quote.
            literal = literal.mid(1, literal.size() >= 2 && literal.endsWith(u'\'') ? literal.size() - 2 : -1);
            for (qsizetype q = literal.indexOf(QLatin1String("''")); q >= 0;
                 q = literal.indexOf(QLatin1String("''"), q))
                literal.remove(q, 1);
            push(QVariant(literal));
            continue;
        }
        case '[': {
            const TfrBracketed b = frGetBracketedText(polish, i);
            QVariant value = VarNull();
            // The content of the brackets is passed on as written, whereas a bare name further
            // down is passed in upper case.
            if (OnNeedValue)
                OnNeedValue(b.Inner, value);
            push(std::move(value));
            i = b.ClosePos + 1;
            continue;
        }
        default:
            break;
        }

        const qsizetype start = i;
        const QString token = ReadToken(polish, i);
        // Nothing but blanks or a delimiter stood here. If the position did not move, it has to be
        // pushed on by hand or the loop would never end.
        if (token.isEmpty()) {
            if (i == start)
                ++i;  // a delimiter that starts nothing here
            continue;
        }
        if (StartsNumber(token[0])) {
            QString number = token;
            const QChar sep = FormatSettings().DecimalSeparator;
            // Both marks are accepted whatever the locale: 1,5 and 1.5 are the same number once
            // the mark is the one StrToFloat expects.
            for (QChar& ch : number)
                if (ch == u',' || ch == u'.')
                    ch = sep;
            push(QVariant(StrToFloat(number)));
            continue;
        }
        const QString upper = token.toUpper();
        if (upper == QLatin1String("TRUE")) {
            push(QVariant(true));
            continue;
        }
        if (upper == QLatin1String("FALSE")) {
            push(QVariant(false));
            continue;
        }
        if (i < n && polish[i] == u'[') {
            const TfrBracketed b = frGetBracketedText(polish, i);
            i = b.ClosePos + 1;
            // An indexed name is rewritten as a call: arr[2] runs as GETARRAY(arr, 2). That is no
            // built-in function, so it ends at OnNeedFunction with the name and the index as
            // texts.
            push(EvaluateNested(QStringLiteral("GETARRAY(") + token + QStringLiteral(", ") + b.Inner + u')',
                                depth + 1));
            continue;
        }
        if (i < n && polish[i] == u'(') {
            QString a1, a2, a3;
            SplitArguments(polish, i, a1, a2, a3);
            push(CallFunction(upper, a1, a2, a3, depth));
            continue;
        }
        QVariant value = VarNull();
        if (OnNeedValue)
            OnNeedValue(upper, value);
        push(std::move(value));
    }
    // The bottom slot is the result; values left above it by operands without an operator are
    // dropped.
    return count == 0 ? QVariant(0) : stack[0];
}

// ---- TfrVariables ----------------------------------------------------------------------------------------------

int TfrVariables::Find(const QString& name, bool* found) const
{
    if (m_sorted) {
        auto it = std::lower_bound(m_items.begin(), m_items.end(), name, [](const Item& item, const QString& key) {
            return item.name.compare(key, Qt::CaseInsensitive) < 0;
        });
        const int index = static_cast<int>(it - m_items.begin());
        *found = it != m_items.end() && it->name.compare(name, Qt::CaseInsensitive) == 0;
        return index;
    }
    if (m_items.size() >= kHashedFrom) {
        if (!m_indexValid) {
            m_index.clear();
            m_index.reserve(static_cast<qsizetype>(m_items.size()));
            for (size_t i = m_items.size(); i-- > 0;)  // the first entry of a name wins
                m_index.insert(m_items[i].name.toCaseFolded(), static_cast<int>(i));
            m_indexValid = true;
        }
        const int index = m_index.value(name.toCaseFolded(), -1);
        *found = index >= 0;
        return index >= 0 ? index : static_cast<int>(m_items.size());
    }
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].name.compare(name, Qt::CaseInsensitive) == 0) {
            *found = true;
            return static_cast<int>(i);
        }
    }
    *found = false;
    return static_cast<int>(m_items.size());
}

void TfrVariables::SetVariable(const QString& name, const QVariant& value)
{
    bool found = false;
    const int index = Find(name, &found);
    if (found) {
        m_items[index].value = value;
        return;
    }
    // Find has already given the right place, so a sorted list stays in order without sorting
    // again.
    m_items.insert(m_items.begin() + index, Item{name, value});
    if (m_sorted || !m_indexValid)
        return;
    // Appended at the end: the others keep their places, and the name was not there.
    m_index.insert(name.toCaseFolded(), index);
}

QVariant TfrVariables::GetVariable(const QString& name) const
{
    // A missing name gives null here, whereas GetValue gives the integer 0 for an index out of
    // range.
    bool found = false;
    const int index = Find(name, &found);
    return found ? m_items[index].value : VarNull();
}

QVariant TfrVariables::GetValue(int index) const
{
    if (index < 0 || index >= Count())
        return QVariant(0);
    return m_items[index].value;
}

void TfrVariables::SetValue(int index, const QVariant& value)
{
    if (index >= 0 && index < Count())
        m_items[index].value = value;
}

int TfrVariables::IndexOf(const QString& name) const
{
    bool found = false;
    const int index = Find(name, &found);
    return found ? index : -1;
}

QString TfrVariables::GetName(int index) const
{
    if (index < 0 || index >= Count())
        return {};
    return m_items[index].name;
}

void TfrVariables::SetName(int index, const QString& name)
{
    if (index < 0 || index >= Count())
        return;
    // Here nothing checks for a second entry of the same name; lookups then find the first one.
    if (!m_sorted) {
        m_items[index].name = name;
        Invalidate();
        return;
    }
    // A sorted list keeps its order: the entry moves to its new place.
    Item item = std::move(m_items[index]);
    // The entry leaves the list before the search. Otherwise a change from "abc" to "ABC" would
    // find the entry itself and count as a duplicate. If another entry already has the new name,
    // that one stays and the renamed one is dropped with its value.
    m_items.erase(m_items.begin() + index);
    item.name = name;
    bool found = false;
    const int at = Find(name, &found);
    if (!found)
        m_items.insert(m_items.begin() + at, std::move(item));
}

void TfrVariables::Insert(int position, const QString& name)
{
    // A name that already exists is set back to 0 and moved, not added twice. A sorted list
    // ignores the position.
    SetVariable(name, QVariant(0));
    if (m_sorted)
        return;
    const int from = IndexOf(name);
    // SetVariable has left at least one entry, so the range is valid. After the erase, inserting
    // at `to` puts the entry exactly there in both directions: moving b to 2 in a, b, c gives a,
    // c, b.
    const int to = std::clamp(position, 0, Count() - 1);
    if (from < 0 || from == to)
        return;
    Item item = std::move(m_items[from]);
    m_items.erase(m_items.begin() + from);
    m_items.insert(m_items.begin() + to, std::move(item));
    Invalidate();
}

void TfrVariables::Delete(int index)
{
    if (index >= 0 && index < Count()) {
        m_items.erase(m_items.begin() + index);
        Invalidate();
    }
}

void TfrVariables::Clear()
{
    m_items.clear();
    Invalidate();
}

void TfrVariables::Assign(const TfrVariables& other)
{
    // Clear below would empty the source as well.
    if (&other == this)
        return;
    Clear();
    // Going through SetVariable keeps this list's own sorting mode and merges repeated names, the
    // last value winning.
    for (const Item& item : other.m_items)
        SetVariable(item.name, item.value);
}

void TfrVariables::SetSorted(bool sorted)
{
    if (sorted == m_sorted)
        return;
    Invalidate();
    m_sorted = sorted;
    if (!sorted)
        return;
    // The sort has to be stable: of equal names the first stays in front, and it is the one kept
    // below, just as lookups in the unsorted list found the first.
    std::stable_sort(m_items.begin(), m_items.end(), [](const Item& a, const Item& b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    // Duplicates are not kept in a sorted list.
    m_items.erase(std::unique(m_items.begin(), m_items.end(),
                              [](const Item& a, const Item& b) {
                                  return a.name.compare(b.name, Qt::CaseInsensitive) == 0;
                              }),
                  m_items.end());
}

// ---- TfrFunctionSplitter ---------------------------------------------------------------------------------------

bool TfrFunctionSplitter::IsMatch(const QString& name) const
{
    // The empty name is refused because a plain group such as (a + b) reaches this test as a call
    // without a name.
    return !name.isEmpty() && m_matchNames.contains(name, Qt::CaseInsensitive);
}

// Calls that are found are added to m_found; earlier results are not cleared here.
void TfrFunctionSplitter::Split(const QString& expression) { SplitInner(expression, 0); }

// Walks the infix text and collects the matching calls, going into arguments, bracketed parts and
// the texts of variables. Too deep a nesting ends that branch quietly, where the evaluator would
// throw.
void TfrFunctionSplitter::SplitInner(const QString& expression, int depth)
{
    if (depth >= kMaxDepth)
        return;  // a variable that stands for itself
    const QString s = expression.trimmed();
    if (s.isEmpty() || s[0] == u'\'')
        return;
    const qsizetype n = s.size();
    qsizetype i = 0;

    // A variable is expanded once along a chain: one that stands (through others) for itself stops there.
    auto variableText = [&](const QString& name, QString* text) {
        if (!m_variables || m_expanding.contains(name, Qt::CaseInsensitive))
            return false;
        const int index = m_variables->IndexOf(name);
        if (index < 0)
            return false;
        *text = VarToStr(m_variables->GetValue(index));
        return true;
    };
    auto splitVariable = [&](const QString& name, const QString& text) {
        // The name is on the list only while its text is being searched. With a = "b" and b = "a"
        // the second a is not expanded again, yet a variable used twice side by side is expanded
        // both times.
        m_expanding.append(name);
        SplitInner(text, depth + 1);
        m_expanding.removeLast();
    };

    // Text that opens with a bracket is searched only inside its brackets; what stands between
    // them is skipped.
    if (s[0] == u'[') {
        while (i < n) {
            if (s[i] != u'[') {
                ++i;
                continue;
            }
            const TfrBracketed b = frGetBracketedText(s, i);
            QString replaced;
            if (variableText(b.Inner, &replaced))
                splitVariable(b.Inner, replaced);
            else
                SplitInner(b.Inner, depth + 1);
            i = b.ClosePos + 1;
        }
        return;
    }

    while (i < n) {
        const QString token = TfrParser::ReadToken(s, i);
        // Counted back from the end of the token, because ReadToken may have skipped blanks before
        // it.
        const qsizetype tokenStart = i - token.size();
        if (i < n && s[i] == u'(') {
            QString a1, a2, a3;
            try {
                TfrParser::SplitArguments(s, i, a1, a2, a3);
            } catch (const EParserError&) {
                return;  // unbalanced: nothing more to find
            }
            // Arguments are searched from last to first and before the call itself, so inner calls
            // come ahead of the outer one in m_found: with all three names wanted, F(G(1), H(2))
            // gives H(2), G(1), F(G(1), H(2)).
            SplitInner(a3, depth + 1);
            SplitInner(a2, depth + 1);
            SplitInner(a1, depth + 1);
            if (IsMatch(token))
                m_found.append(s.mid(tokenStart, i - tokenStart));
            continue;
        }
        QString replaced;
        if (!token.isEmpty() && variableText(token, &replaced)) {
            splitVariable(token, replaced);
            continue;
        }
        if (i < n) {
            switch (s[i].unicode()) {
            case 13: case ' ': case '*': case '+': case '-': case '/': case '<': case '=': case '>':
                ++i;
                continue;
            default:
                break;
            }
        }
        // An empty token in front of a character that was not stepped over, such as a closing
        // parenthesis, would come back for ever, so the search ends here.
        if (token.isEmpty())
            break;
    }
}
