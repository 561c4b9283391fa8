/*
 * Implements the built-in report functions as two libraries whose DoFunction selects the work by
 * the position of a name in FunctionNames, and finds aggregate calls in memos and scripts.
 * Arguments arrive as expression text, and the functions evaluate what they need through frParser.
 * Aggregates work in two passes: while frCollectingAggregates is set, a call creates an entry on a
 * matching data band and links the active band to it; afterwards the same call reads the value
 * through that link. Both passes must therefore build the same key.
 */
#include "report/engine/core/FR_ClassStdLibrary.h"

#include "platform/FormatSettings.h"
#include "platform/MaskText.h"
#include "platform/MessageBox.h"
#include "platform/Variant.h"
#include "platform/VariantOps.h"
#include "report/engine/core/FR_ClassDictionary.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassMessages.h"
#include "report/engine/core/FR_ClassRegistry.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_Intrp.h"
#include "report/engine/core/FR_Pars.h"
#include "report/engine/core/FR_Utils.h"

namespace {

// The enumerators double as positions in kStdNames: the constructor appends the names in that
// order, and DoFunction switches on the position. A new function goes into the same place in both
// lists, e.g. fCount is 1 and kStdNames[1] is "COUNT".
enum StdFunction {
    fAvg, fCount, fDayOf, fFormatDateTime, fFormatFloat, fFormatText, fInput, fLength, fLowerCase, fMax, fMaxNum,
    fMessageBox, fMin, fMinNum, fMonthOf, fNameCase, fPos, fSum, fTrim, fUpperCase, fYearOf,
};

const char* const kStdNames[] = {
    "AVG", "COUNT", "DAYOF", "FORMATDATETIME", "FORMATFLOAT", "FORMATTEXT", "INPUT", "LENGTH", "LOWERCASE", "MAX",
    "MAXNUM", "MESSAGEBOX", "MIN", "MINNUM", "MONTHOF", "NAMECASE", "POS", "SUM", "TRIM", "UPPERCASE", "YEAROF",
};

// What the designer offers: every name with its category and the string of its description.
struct Described {
    const char* name;
    int category;
    int description;
};
// This table is wider than kStdNames: names such as IF, MOD or COPY have a description here but no
// case in DoFunction. An entry alone makes a name visible, not callable.
const Described kDescriptions[] = {
    {"AVG", 55349, 55360}, {"COUNT", 55349, 55361}, {"MAX", 55349, 55368}, {"MIN", 55349, 55369},
    {"SUM", 55349, 55374},
    {"DAYOF", 55350, 55362}, {"MONTHOF", 55350, 55370}, {"YEAROF", 55350, 55377}, {"STRTODATE", 55350, 55372},
    {"STRTOTIME", 55350, 55373}, {"DATE", 55350, 55391}, {"TIME", 55350, 55392},
    {"FORMATDATETIME", 55351, 55363}, {"FORMATFLOAT", 55351, 55364}, {"FORMATTEXT", 55351, 55416},
    {"LENGTH", 55351, 55366}, {"LOWERCASE", 55351, 55367}, {"NAMECASE", 55351, 55371}, {"TRIM", 55351, 55375},
    {"UPPERCASE", 55351, 55376}, {"POS", 55351, 55414}, {"COPY", 55351, 55379}, {"STR", 55351, 55381},
    {"INPUT", 55352, 55365}, {"MESSAGEBOX", 55352, 55415}, {"IF", 55352, 55378}, {"PAGE#", 55352, 55390},
    {"LINE#", 55352, 55393}, {"LINETHROUGH#", 55352, 55394}, {"COLUMN#", 55352, 55395},
    {"TOTALPAGES", 55352, 55396},
    {"MAXNUM", 55353, 55412}, {"MINNUM", 55353, 55413}, {"MOD", 55353, 55380}, {"ROUND", 55353, 55385},
    {"FRAC", 55353, 55386}, {"INT", 55353, 55387},
    {"NOT", 55354, 55382}, {"AND", 55354, 55383}, {"OR", 55354, 55384}, {"TRUE", 55354, 55388},
    {"FALSE", 55354, 55389},
    {"MROK", 55355, 55397}, {"MRCANCEL", 55355, 55398}, {"CURY", 55355, 55399}, {"FREESPACE", 55355, 55400},
    {"FINALPASS", 55355, 55401}, {"PAGEHEIGHT", 55355, 55402}, {"PAGEWIDTH", 55355, 55403},
    {"PROGRESS", 55355, 55404}, {"MODALRESULT", 55355, 55405}, {"STOPREPORT", 55355, 55406},
    {"NEWPAGE", 55355, 55407}, {"NEWCOLUMN", 55355, 55408}, {"SHOWBAND", 55355, 55409}, {"INC", 55355, 55410},
    {"DEC", 55355, 55411},
    {"REPORTCOMMENT", 55622, 55623}, {"REPORTNAME", 55622, 55624}, {"REPORTAUTOR", 55622, 55625},
    {"VMAJOR", 55622, 55626}, {"VMINOR", 55622, 55627}, {"VRELEASE", 55622, 55628}, {"VBUILD", 55622, 55629},
    {"REPORTDATE", 55622, 55630}, {"REPORTLASTCHANGE", 55622, 55631},
};

// Without a parser each argument evaluates to the number 0.
QVariant Eval(const QVariant& p)
{
    return frParser ? frParser->EvaluateExpression(p.toString()) : QVariant(0);
}
QString EvalText(const QVariant& p) { return VarToStr(Eval(p)); }
double EvalNumber(const QVariant& p) { return VarAsFloat(Eval(p)); }

int DatePart(const QVariant& p, int which)
{
    // The argument is evaluated to a date number first; `which` is 0 for the day, 1 for the month,
    // and other values give the year.
    int year = 0, month = 0, day = 0;
    DecodeDate(EvalNumber(p), year, month, day);
    return which == 0 ? day : which == 1 ? month : year;
}

// The data band that a footer's aggregates sum up when they name none.
int ImpliedDataBand(int bandType)
{
    switch (bandType) {
    case frbtReportSummary: case frbtPageFooter: case frbtMasterFooter: case frbtGroupFooter:
        return frbtMasterData;
    case frbtDetailFooter:
        return frbtDetailData;
    case frbtSubDetailFooter:
        return frbtSubDetailData;
    case frbtCrossFooter:
        return frbtCrossData;
    default:
        // Other bands imply no data band, so the type test in Aggregate turns a nameless call from
        // them away.
        return frbtNone;
    }
}

QString AggregateKey(const QString& bandName, char16_t kind, const QString& expression, const QString& flag)
{
    // Character 1 keeps neighbouring parts apart, so that "ab" with "c" and "a" with "bc" give
    // different keys. The last separator is written even when the flag is empty. The expression
    // goes in as typed: a difference in case or spacing makes another key.
    const QChar sep(1);
    QString key;
    key.reserve(bandName.size() + expression.size() + flag.size() + 6);
    key += bandName;
    key += sep;
    key += QChar(kind);
    key += sep;
    key += expression;
    key += sep;
    key += flag;
    key += sep;
    return key;
}

// Leaves `value` as the caller passed it while collecting, and also when there is no active band
// or no linked data band. The arguments are used as text and are not evaluated here.
void Aggregate(char16_t kind, const QVariant& p1, const QVariant& p2, const QVariant& p3, QVariant& value)
{
    // COUNT has no expression to sum, so its arguments move up by one: SUM takes expression, band,
    // flag, while COUNT takes band, flag. Its band name also fills the expression part of the key.
    const bool count = kind == frfnCount;
    const QString expression = p1.toString();
    QString bandName = count ? p1.toString() : p2.toString();
    const QString flag = count ? p2.toString() : p3.toString();
    TfrBand* active = frActiveBand;
    if (!active)
        return;

    if (frCollectingAggregates) {
        TfrBand* data = frAggregateBand;
        if (!data)
            return;
        if (bandName.trimmed().isEmpty()) {
            // A nameless aggregate accepts a band only by type: a call in a group footer takes
            // frbtMasterData and passes over frbtDetailData.
            if (data->Typ != ImpliedDataBand(active->Typ))
                return;
            bandName = data->Name;
        }
        if (bandName.trimmed().compare(data->Name, Qt::CaseInsensitive) != 0)
            return;
        QString key = AggregateKey(active->Name, kind, expression, flag);
        // The prefix is a column number followed by character 1, the form in which the cross
        // branch below reads; here it stands for column 0.
        if (active->Typ != frbtCrossFooter && active->HasCrossObjects)
            key.prepend(QStringLiteral("0\x01"));
        // Every value starts empty: MIN and MAX take their first value, the others count from 0.
        data->AddValue(key, QVariant(0));
        // The band name is not part of the key, so the reading pass depends on this link to find
        // the values. A band holds one link, and a later match replaces it.
        active->AggregateBand = data;
        return;
    }

    TfrBand* aggregate = active->AggregateBand;
    if (!aggregate)
        return;
    // Two links are followed: from the cross band to the row's band, whose name is in the key, and
    // from there to the data band with the values. In column 3 the key starts with "3" and
    // character 1.
    if (active->Typ == frbtCrossData) {
        // A cross cell reads the value of its column, kept on the data band of the row's band.
        if (!aggregate->AggregateBand)
            return;
        const int column = frActivePage ? frActivePage->ColumnNo : 0;
        value = aggregate->AggregateBand->ReadValue(QString::number(column) + QChar(1) +
                                                    AggregateKey(aggregate->Name, kind, expression, flag));
        return;
    }
    value = aggregate->ReadValue(AggregateKey(active->Name, kind, expression, flag));
}

MessageBoxes::Icon IconOf(int flags)
{
    // Bits 4 to 7 choose the icon, laid out as in the Windows MessageBox flags: 0x24 gives 0x20, a
    // question.
    switch (flags & 0xF0) {
    case 0x10: return MessageBoxes::Icon::Error;
    case 0x20: return MessageBoxes::Icon::Question;
    case 0x30: return MessageBoxes::Icon::Warning;
    case 0x40: return MessageBoxes::Icon::Information;
    default: return MessageBoxes::Icon::None;
    }
}

QList<int> ButtonsOf(int flags)
{
    using namespace MessageBoxes;
    // The low four bits choose the set: 0x24 gives 4, Yes and No. The order matters, because
    // MESSAGEBOX finds its default button by position in this list.
    switch (flags & 0x0F) {
    case 1: return {mrOk, mrCancel};
    case 2: return {mrAbort, mrRetry, mrIgnore};
    case 3: return {mrYes, mrNo, mrCancel};
    case 4: return {mrYes, mrNo};
    case 5: return {mrRetry, mrCancel};
    default: return {mrOk};
    }
}

}  // namespace

// ---- standard library ------------------------------------------------------------------------------------------

TfrStdFunctionLibrary::TfrStdFunctionLibrary()
{
    for (const char* name : kStdNames)
        FunctionNames.append(QString::fromLatin1(name));
    // The string ids are resolved during construction, so the engine strings must be available
    // before a library is created.
    for (const Described& d : kDescriptions)
        AddFunctionDesc(QString::fromLatin1(d.name), frLoadEngineString(d.category),
                        frLoadEngineString(d.description));
}

void TfrStdFunctionLibrary::DoFunction(int index, const QVariant& p1, const QVariant& p2, const QVariant& p3,
                                       QVariant& value)
{
    // An unknown index leaves `value` unchanged.
    switch (index) {
    case fAvg: Aggregate(frfnAvg, p1, p2, p3, value); break;
    case fCount: Aggregate(frfnCount, p1, p2, p3, value); break;
    case fMax: Aggregate(frfnMax, p1, p2, p3, value); break;
    case fMin: Aggregate(frfnMin, p1, p2, p3, value); break;
    case fSum: Aggregate(frfnSum, p1, p2, p3, value); break;
    case fDayOf: value = DatePart(p1, 0); break;
    case fMonthOf: value = DatePart(p1, 1); break;
    case fYearOf: value = DatePart(p1, 2); break;
    case fFormatDateTime: {
        // In the three format functions the format is the first argument and the value the second.
        const double d = EvalNumber(p2);
        value = FormatDateTime(EvalText(p1), d);
        break;
    }
    case fFormatFloat: {
        const double n = EvalNumber(p2);
        value = FormatFloat(EvalText(p1), n);
        break;
    }
    case fFormatText: {
        const QString s = EvalText(p2);
        // The suffix supplies the fields after the mask, so a report writes the mask alone: 00/00
        // is passed on as "00/00;0; ".
        value = FormatMaskText(EvalText(p1) + QStringLiteral(";0; "), s);
        break;
    }
    case fInput: {
        // A missing default is an empty edit, not the "0" that an empty expression evaluates to.
        const QString def = p2.toString().trimmed().isEmpty() ? QString() : EvalText(p2);
        const QString prompt = EvalText(p1);
        QString text = def;
        // A cancelled dialog returns the default, even if the edit was changed.
        value = frAskInput(QString(), prompt, text) ? text : def;
        break;
    }
    // Counts UTF-16 units, so a character outside the basic plane counts as 2.
    case fLength: value = static_cast<int>(EvalText(p1).size()); break;
    case fLowerCase: value = EvalText(p1).toLower(); break;
    case fUpperCase: value = EvalText(p1).toUpper(); break;
    case fNameCase: {
        // Only the first character of the whole text is raised: "NEW YORK" becomes "New york".
        QString s = EvalText(p1).toLower();
        if (!s.isEmpty())
            s[0] = s[0].toUpper();
        value = s;
        break;
    }
    case fTrim: {
        const QString s = EvalText(p1);
        qsizetype from = 0, to = s.size();
        // Strips codes up to 32, control characters included, but keeps a non-breaking space
        // (160). The from < to bound makes an all-blank text empty.
        while (from < to && s[from].unicode() <= 32)
            ++from;
        while (to > from && s[to - 1].unicode() <= 32)
            --to;
        value = s.mid(from, to - from);
        break;
    }
    case fPos: {
        const QString s = EvalText(p2);
        const QString sub = EvalText(p1);
        // Positions count from 1 and 0 means not found, as indexOf then returns -1: "b" in "abc"
        // gives 2. An empty search text is caught first, since indexOf would find it at the start.
        value = sub.isEmpty() ? 0 : static_cast<int>(s.indexOf(sub) + 1);
        break;
    }
    case fMaxNum:
    case fMinNum: {
        const QVariant a = Eval(p1);
        const QVariant b = Eval(p2);
        const TVariantRelationship r = VarCompareOp(a, b);
        // The second argument wins unless the first is strictly better, so equal values return b.
        // With 3 and 5, MAXNUM gives 5 and MINNUM 3.
        value = (index == fMaxNum ? r == vrGreaterThan : r == vrLessThan) ? a : b;
        break;
    }
    case fMessageBox: {
        const int flags = VarAsInteger(Eval(p3));
        MessageBoxes::Request request;
        request.caption = EvalText(p2);
        request.text = EvalText(p1);
        request.icon = IconOf(flags);
        request.buttons = ButtonsOf(flags);
        // Bits 8 to 11 hold the 0-based default button: 0x124 shows a question with Yes and No and
        // preselects No. A position past the list leaves the request's own default.
        const int defaultIndex = (flags >> 8) & 0x0F;
        if (defaultIndex < request.buttons.size())
            request.defaultButton = request.buttons[defaultIndex];
        value = frAskUser(request);
        break;
    }
    default:
        break;
    }
}

// ---- database library ------------------------------------------------------------------------------------------

TDatabaseFunctionLibrary::TDatabaseFunctionLibrary()
{
    FunctionNames.append(QStringLiteral("FIELDISNULL"));
    AddFunctionDesc(QStringLiteral("FIELDISNULL"), frLoadEngineString(55620), frLoadEngineString(55621));
}

void TDatabaseFunctionLibrary::DoFunction(int index, const QVariant& p1, const QVariant&, const QVariant&,
                                          QVariant& value)
{
    // Set first so that an unknown index yields 0, unlike in the standard library.
    value = 0;
    if (index == 0)
        value = frFieldIsNull(EvalText(p1));
}

void frRegisterStdFunctionLibraries()
{
    // Only a factory is stored under each name; the library object is built when the factory runs.
    // The names must equal those used for unregistering.
    frRegisterFunctionLibrary(QStringLiteral("TfrStdFunctionLibrary"), [] { return new TfrStdFunctionLibrary; });
    frRegisterFunctionLibrary(QStringLiteral("TDatabaseFunctionLibrary"),
                              [] { return new TDatabaseFunctionLibrary; });
}

void frUnregisterStdFunctionLibraries()
{
    frUnregisterFunctionLibrary(QStringLiteral("TfrStdFunctionLibrary"));
    frUnregisterFunctionLibrary(QStringLiteral("TDatabaseFunctionLibrary"));
}

// ---- aggregate finder ------------------------------------------------------------------------------------------

namespace {

const QStringList& AggregateNames()
{
    // The finder's own list of aggregates: a new one in DoFunction must be added here too, or its
    // calls go unnoticed.
    static const QStringList names{QStringLiteral("AVG"), QStringLiteral("COUNT"), QStringLiteral("MAX"),
                                   QStringLiteral("MIN"), QStringLiteral("SUM")};
    return names;
}

const TfrVariables* DictionaryVariables()
{
    // Looked up on each call because the active report can change; null when there is no report or
    // dictionary.
    return frActiveReport && frActiveReport->Dictionary ? &frActiveReport->Dictionary->VariableEntries : nullptr;
}

}  // namespace

void TAggregateFunctionsSplitter::SplitMemo(const QStringList& lines)
{
    TfrFunctionSplitter splitter(AggregateNames(), DictionaryVariables(), m_found);
    for (const QString& line : lines) {
        qsizetype i = line.indexOf(u'[');
        while (i >= 0) {
            const TfrBracketed b = frGetBracketedText(line, i);
            // The end is clamped to the line, and the search goes on behind the group. In "a [X] b
            // [Y]" the first group spans 2 to 4, so "[X]" is split and the next search starts at
            // 5.
            const qsizetype end = std::min(b.ClosePos + 1, line.size());
            splitter.Split(line.mid(i, end - i));
            i = line.indexOf(u'[', end);
        }
    }
}

void TAggregateFunctionsSplitter::SplitScript(const TfrScriptCode& code)
{
    if (code.empty())
        return;
    // Results go into the same list as those of SplitMemo; the caller owns it and must keep it
    // alive as long as this object.
    TfrInterpretator::FindFunctions(code, AggregateNames(), DictionaryVariables(), m_found);
}
