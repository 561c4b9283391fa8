#pragma once
// The expression language of reports: infix text turned into a reverse-polish text and evaluated on a stack of
// Variants. Names and functions other than the built-in ones are answered by two callbacks.
//
// Positions in this unit are 0-based indexes into the text.
#include "platform/Exceptions.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

TV_DECLARE_EXCEPTION(EParserError, Exception)

// Operator codes of the reverse-polish text (besides "+", "-", "*", "/", "=", "<", ">").
namespace frOp {
inline constexpr char16_t GreaterEqual = 1, LessEqual = 2, NotEqual = 3, Or = 4, And = 5, Int = 6, Frac = 7,
                          Neg = 9, Plus = 10, Str = 11, Not = 12, Mod = 13, Round = 14;
}

struct TfrBracketed {
    QString Inner;          // text between the brackets
    qsizetype OpenPos = 0;  // index of "["
    qsizetype ClosePos = 0; // index of the matching "]" (the text's length when there is none)
    bool Closed = false;
};

// From `start` (which must hold "["), the text up to the matching "]": nested brackets count, brackets inside
// single- or double-quoted parts do not. Without a matching "]" the rest of the text is taken.
TfrBracketed frGetBracketedText(const QString& text, qsizetype start);

class TfrParser {
public:
    // Asked for every identifier (upper-cased) and every bracket group (its inner text as written). Value is Null
    // before the call, so a callback that does not know the name leaves Null.
    std::function<void(const QString& name, QVariant& value)> OnNeedValue;
    // Asked for every function that is not built in: upper-cased name and the texts of the first three
    // arguments as written (a missing one is an empty string); Value is Null before the call.
    std::function<void(const QString& name, const QVariant& p1, const QVariant& p2, const QVariant& p3,
                       QVariant& value)>
        OnNeedFunction;

    QString ExpressionToPolish(const QString& expression) const;
    QVariant EvaluatePolish(const QString& polish);
    // ExpressionToPolish (remembered per expression: the conversion is pure), then EvaluatePolish.
    QVariant EvaluateExpression(const QString& expression);

    // Scanners shared by both passes.
    // Skips characters up to code 32, then takes characters up to the first delimiter (CR, blank, "(", ")",
    // "*", "+", "-", "/", "<", "=", ">", "["); delimiters inside double quotes do not count.
    static QString ReadToken(const QString& text, qsizetype& pos);
    // From the opening "'" through the closing one (two adjacent quotes do not close); pos ends after it.
    static QString ReadQuotedString(const QString& text, qsizetype& pos);
    // From the "(" at pos, up to three argument texts; pos ends after the matching ")". Four or more pieces:
    // argument 2 receives the second-to-last and argument 3 stays empty. Unbalanced text raises EParserError
    // with an empty message.
    static void SplitArguments(const QString& text, qsizetype& pos, QString& a1, QString& a2, QString& a3);

    void ClearCache() { m_polishCache.clear(); }

private:
    QVariant Evaluate(const QString& polish, int depth);
    QVariant CallFunction(const QString& name, const QString& a1, const QString& a2, const QString& a3, int depth);
    QVariant EvaluateNested(const QString& expression, int depth);

    QHash<QString, QString> m_polishCache;
    int m_nesting = 0;
};

// Ordered name/value list: report variables, dictionary lists, band aggregate values. Names compare without
// regard to case; a sorted list keeps its names in order and ignores duplicates.
class TfrVariables {
public:
    void SetVariable(const QString& name, const QVariant& value);
    QVariant GetVariable(const QString& name) const;  // Null when missing
    QVariant GetValue(int index) const;               // the integer 0 out of range
    void SetValue(int index, const QVariant& value);  // ignored out of range
    int IndexOf(const QString& name) const;
    QString GetName(int index) const;                 // empty out of range
    void SetName(int index, const QString& name);     // ignored out of range
    void Insert(int position, const QString& name);   // integer 0 under that name, moved to position
    void Delete(int index);
    int Count() const { return static_cast<int>(m_items.size()); }
    void Clear();
    void Assign(const TfrVariables& other);
    void SetSorted(bool sorted);
    bool Sorted() const { return m_sorted; }

private:
    struct Item {
        QString name;
        QVariant value;
    };
    int Find(const QString& name, bool* found) const;
    void Invalidate() { m_indexValid = false; }
    std::vector<Item> m_items;
    bool m_sorted = false;
    // An unsorted list of some size finds names through a hash of their case-folded form (the first entry of a
    // name wins, as a walk would find it); built when first needed, dropped when entries move.
    mutable QHash<QString, int> m_index;
    mutable bool m_indexValid = false;
};

// Finds the calls of chosen functions (aggregates) inside expressions, innermost first.
class TfrFunctionSplitter {
public:
    TfrFunctionSplitter(const QStringList& matchNames, const TfrVariables* variableList, QStringList& foundCalls)
        : m_matchNames(matchNames), m_variables(variableList), m_found(foundCalls)
    {
    }
    void Split(const QString& expression);

private:
    void SplitInner(const QString& expression, int depth);
    bool IsMatch(const QString& name) const;
    const QStringList& m_matchNames;
    const TfrVariables* m_variables;
    QStringList& m_found;
    QStringList m_expanding;
};
