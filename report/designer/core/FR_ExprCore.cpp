/*
 * Builds the pieces of text an expression is put together from, without any state besides two
 * constant tables. The tables run in parallel: one index gives a system variable's internal name
 * and its caption's string number, and an index or name outside them yields an empty text, 0 or
 * -1.
 */
#include "report/designer/core/FR_ExprCore.h"

namespace {

const char* const SystemNames[frSystemVariableCount] = {"PAGE#",       "DATE",    "TIME",     "LINE#",
                                                        "LINETHROUGH#", "COLUMN#", "CURRENT#", "TOTALPAGES"};
const int SystemCaptions[frSystemVariableCount] = {55110, 55112, 55113, 55114, 55115, 55116, 55117, 55118};

}  // namespace

QString frBracketName(const QString& name)
{
    // The test runs on an upper-cased copy, so small letters pass, while the result keeps its own
    // case: "Total 1" becomes "[Total 1]" because of the blank.
    for (const QChar c : name.toUpper()) {
        const char16_t u = c.unicode();
        const bool plain = u == u'.' || u == u'_' || (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z');
        if (!plain)
            return u'[' + name + u']';
    }
    return name;
}

QString frFieldReference(const QString& dataSet, const QString& field)
{
    return dataSet + QStringLiteral(".\"") + field + u'"';
}

QString frSystemVariableName(int index)
{
    return index >= 0 && index < frSystemVariableCount ? QString::fromLatin1(SystemNames[index]) : QString();
}

int frSystemVariableCaptionId(int index)
{
    return index >= 0 && index < frSystemVariableCount ? SystemCaptions[index] : 0;
}

int frSystemVariableIndex(const QString& name)
{
    const QString trimmed = name.trimmed();
    for (int i = 0; i < frSystemVariableCount; ++i)
        if (trimmed.compare(QLatin1String(SystemNames[i]), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int frFunctionArgumentCount(const QString& signature)
{
    // "f(a,b,c,d)" has three commas, cut to two, and so gives 3.
    return 1 + std::min<int>(2, static_cast<int>(signature.count(u',')));
}

bool frFunctionTakesArguments(const QString& signature)
{
    return signature.contains(u'(');
}

QString frFunctionCall(const QString& name, const QStringList& arguments)
{
    // The search stops before index 0, so the first argument is written even when empty: "a", "",
    // "c" give "name(a, , c)", but "a", "", "" give "name(a)".
    qsizetype last = 0;
    for (qsizetype i = arguments.size() - 1; i > 0; --i)
        if (!arguments.at(i).isEmpty()) {
            last = i;
            break;
        }
    QString call = name + u'(';
    for (qsizetype i = 0; i <= last; ++i) {
        if (i > 0)
            call += QStringLiteral(", ");
        if (i < arguments.size())
            call += arguments.at(i);
    }
    return call + u')';
}

void frSplitFunctionDescription(const QString& text, QString& signature, QString& description)
{
    const qsizetype slash = text.indexOf(u'/');
    signature = slash >= 0 ? text.left(slash) : text;
    description = slash >= 0 ? text.mid(slash + 1).left(1000) : QString();
}
