#include "report/engine/core/FR_ClassValues.h"

#include "platform/FormatSettings.h"
#include "platform/Variant.h"
#include "platform/VariantOps.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "report/engine/core/FR_ClassDictionary.h"
#include "report/engine/core/FR_ClassFactory.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassInterpreter.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "report/engine/core/FR_ClassRegistry.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_ClassView.h"
#include "report/engine/core/FR_Pars.h"
#include "report/engine/core/FR_Utils.h"

#include <QHash>

#include <charconv>
#include <memory>
#include <optional>

namespace {

// ---- the " #" suffix ---------------------------------------------------------------------------------------------

int LeadingNumber(const QString& text)
{
    int value = 0;
    for (QChar c : text) {
        if (!c.isDigit())
            break;
        value = std::min(value * 10 + c.digitValue(), 255);
    }
    return value;
}

TfrFormatSuffix ParseSuffix(const QString& text)
{
    TfrFormatSuffix result;
    result.Expression = text;
    qsizetype at = -1;
    bool quoted = false;
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == u'\'')
            quoted = !quoted;
        else if (!quoted && text[i] == u' ' && text[i + 1] == u'#') {
            at = i;
            break;
        }
    }
    if (at < 0)
        return result;
    result.Expression = text.left(at);
    QString format = text.mid(at + 2);
    if (format.isEmpty())
        return result;
    if (format[0].isDigit())
        format.prepend(u'N');
    switch (format[0].toUpper().unicode()) {
    case u'N': {
        const bool digits = format.size() > 1 && format[1].isDigit();
        int separator = 0;
        int decimals = 0;
        for (qsizetype j = format.size() - 1; j >= 1; --j) {
            const QChar c = format[j];
            if (c == u',' || c == u'-' || c == u'.') {
                separator = c.unicode();
                format[j] = u'.';
                if (digits)
                    decimals = LeadingNumber(format.mid(j + 1));
                break;
            }
        }
        result.Code = frMakeFormatCode(frfcNumber, digits ? 1 : frCustomSubFormat, decimals, separator);
        result.Text = format.mid(1);
        break;
    }
    case u'B':
        result.Code = frMakeFormatCode(frfcBoolean, frCustomSubFormat, 0, 0);
        result.Text = format.mid(1);
        break;
    case u'D':
    case u'T':
        result.Code = frMakeFormatCode(frfcDate, frCustomSubFormat, 0, 0);
        result.Text = format.mid(1);
        break;
    default:
        return result;
    }
    result.HasFormat = true;
    return result;
}

// Parsed once per text: bracketed expressions repeat for every record.
const TfrFormatSuffix& CachedSuffix(const QString& text)
{
    static QHash<QString, TfrFormatSuffix> cache;
    auto it = cache.constFind(text);
    if (it != cache.cend())
        return *it;
    // Texts come from templates; a bound keeps a generated flood of them from growing the cache for ever.
    if (cache.size() > 20000)
        cache.clear();
    return *cache.insert(text, ParseSuffix(text));
}

// ---- system variables -------------------------------------------------------------------------------------------

enum SystemVariable {
    svNone = -1, svPage, svUnused, svDate, svTime, svLine, svLineThrough, svColumn, svCurrent, svTotalPages,
    svComment, svName, svAutor, svVMajor, svVMinor, svVRelease, svVBuild, svReportDate, svLastChange,
};

// The table's names, compared exactly (letter case included); the unused entry matches nothing.
int SystemVariableOf(const QString& name)
{
    static const QHash<QString, int> table = [] {
        const char* names[] = {"PAGE#", nullptr, "DATE", "TIME", "LINE#", "LINETHROUGH#", "COLUMN#", "CURRENT#",
                               "TOTALPAGES", "REPORTCOMMENT", "REPORTNAME", "REPORTAUTOR", "VMAJOR", "VMINOR",
                               "VRELEASE", "VBUILD", "REPORTDATE", "REPORTLASTCHANGE"};
        QHash<QString, int> t;
        for (int i = 0; i < int(std::size(names)); ++i)
            if (names[i])
                t.insert(QString::fromLatin1(names[i]), i);
        return t;
    }();
    return table.value(name, svNone);
}

// The band whose line counters LINE# and LINETHROUGH# read: the active band, or, when it has no data source,
// the first band of its type chain.
const TfrBand* LineBand()
{
    const TfrBand* band = frActiveBand;
    if (band && !band->Source) {
        int guard = 0;
        while (band->PrevOfType && guard++ < 1000)
            band = band->PrevOfType;
    }
    return band;
}

// CALCWIDTH of a text object expands its lines, which may ask for CALCWIDTH again: that inner request gets 0.
bool g_measuringWidth = false;

QVariant CalcWidth()
{
    TfrView* view = frActiveView;
    if (!view)
        return 0;
    auto* memo = dynamic_cast<TfrMemoView*>(view);
    if (!memo)
        return view->Width;
    if (g_measuringWidth || !frScratchBitmap || !frScratchBitmap->Canvas)
        return 0;
    g_measuringWidth = true;
    const QStringList kept = memo->PreparedMemo;
    struct Restore {
        TfrMemoView* memo;
        const QStringList& kept;
        ~Restore()
        {
            memo->PreparedMemo = kept;
            g_measuringWidth = false;
        }
    } restore{memo, kept};
    memo->ExpandMemo();
    return memo->CalcWidth(memo->PreparedMemo);
}

// The report whose parser callbacks are bound; a report going away unbinds them.
TfrReport* g_parserReport = nullptr;

}  // namespace

TfrFormatSuffix frParseFormatSuffix(const QString& text) { return CachedSuffix(text); }

// ---- value lookup ---------------------------------------------------------------------------------------------------

QVariant TfrReport::GetVariableValue(const QString& name)
{
    QVariant value;
    DoGetValue(name, value);
    if (value.isValid())
        return value;
    return LookUpValue(name);
}

QVariant TfrReport::LookUpValue(const QString& name)
{
    QVariant value = 0;
    if (Dictionary->IsVariable(name))
        return Dictionary->GetValue(name);
    if (name == QLatin1String("VALUE"))
        return frCurrentValue;
    switch (SystemVariableOf(name)) {
    case svNone:
    case svUnused: break;
    case svPage: return frPageNo + 1;
    case svDate: return VarFromDateTime(frBuildDate);
    case svTime: return VarFromDateTime(frBuildTime);
    case svLine:
    case svLineThrough: {
        const TfrBand* band = LineBand();
        if (!band)
            return 0;
        return SystemVariableOf(name) == svLine ? band->LineNo : band->LineThrough;
    }
    case svColumn: return frActivePage ? frActivePage->ColumnNo : 0;
    case svCurrent: return frActivePage ? frActivePage->RecordNo : 0;
    case svTotalPages: return frTotalPages;
    case svComment: return ReportComment;
    case svName: return ReportName;
    case svAutor: return ReportAutor;
    case svVMajor: return ReportVersionMajor;
    case svVMinor: return ReportVersionMinor;
    case svVRelease: return ReportVersionRelease;
    case svVBuild: return ReportVersionBuild;
    case svReportDate: return VarFromDateTime(ReportCreateDate);
    case svLastChange: return VarFromDateTime(ReportLastChange);
    }
    if (name == QLatin1String("CALCWIDTH"))
        return CalcWidth();
    if (frGlobalValues) {
        const int index = frGlobalValues->IndexOf(name);
        if (index >= 0)
            return frGlobalValues->GetValue(index);
    }
    const QVariant special = GetSpecialValue(name);
    if (special.isValid())
        return special;
    // The parser asks for names upper-cased: the expression asking for itself is found whatever the letter case,
    // and the error names the symbol as it was written.
    if (name.compare(frEvaluatingName, Qt::CaseInsensitive) != 0) {
        if (!frParser)
            return value;
        const QString outer = std::exchange(frEvaluatingName, name);
        struct Restore {
            QString outer;
            ~Restore() { frEvaluatingName = outer; }
        } restore{outer};
        return frParser->EvaluateExpression(name);
    }
    // The expression asked for itself: a name nobody knows.
    if (!frCollectingAggregates)
        throw EParserError(frLoadEngineString(55439) + QStringLiteral(" \"") + frEvaluatingName + u'"');
    return value;
}

QVariant TfrReport::GetSpecialValue(const QString& name)
{
    if (name == QLatin1String("CURY"))
        return frActivePage ? frActivePage->CurY : 0;
    if (name == QLatin1String("FREESPACE"))
        return frActivePage ? frActivePage->BottomLimit - frActivePage->CurY : 0;
    if (name == QLatin1String("FINALPASS"))
        return frBuildReport ? frBuildReport->FinalPass : false;
    if (name == QLatin1String("PAGEHEIGHT"))
        return frActivePage ? frActivePage->BottomLimit : 0;
    if (name == QLatin1String("PAGEWIDTH"))
        return frActivePage ? frActivePage->GetRightMargin() : 0;
    if (name.contains(u'.')) {
        const TfrObjectProperty target = frFindObjectProperty(name);
        if (target.Object && target.Object->FindProperty(target.Property))
            return target.Object->GetProperty(target.Property);
    }
    if (frScriptConstants) {
        const int index = frScriptConstants->IndexOf(name);
        if (index >= 0)
            return frScriptConstants->GetValue(index);
    }
    return {};
}

// ---- functions --------------------------------------------------------------------------------------------------------

QVariant TfrReport::DoFunction(const QString& name, const QVariant& p1, const QVariant& p2, const QVariant& p3)
{
    QVariant value = QStringLiteral("0");
    if (frHandleFunction(name, p1, p2, p3, value))
        return value;
    DoReportFunction(name, p1, p2, p3, value);
    if (OnUserFunction)
        OnUserFunction(name, p1, p2, p3, value);
    return value;
}

namespace {

QVariant Evaluate(const QVariant& argument)
{
    if (!frParser)
        return {};
    return frParser->EvaluateExpression(VarToStr(argument));
}

// The index of an array element as text: a text as it is, anything else as an integer.
QString IndexText(const QVariant& index)
{
    if (VarIsStr(index))
        return index.toString();
    return QString::number(VarAsInteger(index));
}

}  // namespace

void TfrReport::DoReportFunction(const QString& name, const QVariant& p1, const QVariant& p2, const QVariant& p3,
                                 QVariant& value)
{
    if (name == QLatin1String("STOPREPORT")) {
        if (frActiveReport)
            frActiveReport->StopRequested = true;
    } else if (name == QLatin1String("NEWPAGE")) {
        if (frActiveBand)
            ++frActiveBand->NewPageRequests;
    } else if (name == QLatin1String("NEWCOLUMN")) {
        if (frActiveBand)
            ++frActiveBand->NewColumnRequests;
    } else if (name == QLatin1String("SHOWBAND")) {
        if (frActivePage) {
            TfrBand* const band = frActiveBand;
            TfrView* const view = frActiveView;
            frActivePage->ShowBandByName(VarToStr(p1));
            frActiveBand = band;
            frActiveView = view;
        }
    } else if (name == QLatin1String("INC") || name == QLatin1String("DEC")) {
        // Read through the parser's value callback, stored as a script assignment would store it.
        const QString target = VarToStr(p1).trimmed();
        QVariant current;
        if (frParser && frParser->OnNeedValue)
            frParser->OnNeedValue(target.toUpper(), current);
        const QVariant changed = VarAdd(current, QVariant(name == QLatin1String("INC") ? 1 : -1));
        if (frInterpreter)
            frInterpreter->SetValue(target, changed);
    } else if (name == QLatin1String("SETARRAY")) {
        const QString target = VarToStr(p1);
        if (target.contains(u'.')) {
            const TfrObjectProperty object = frFindObjectProperty(target.trimmed());
            // The object methods read (property, index, value).
            if (object.Object)
                object.Object->CallMethod(QStringLiteral("SETINDEXPROPERTY"), object.Property.toUpper(),
                                          Evaluate(p2), Evaluate(p3));
        } else if (frGlobalValues) {
            frGlobalValues->SetVariable(QStringLiteral("Arr_") + target + u'_' + IndexText(Evaluate(p2)),
                                        Evaluate(p3));
        }
    } else if (name == QLatin1String("GETARRAY")) {
        const QString target = VarToStr(p1);
        if (target.contains(u'.')) {
            const TfrObjectProperty object = frFindObjectProperty(target.trimmed());
            if (object.Object)
                value = object.Object->CallMethod(QStringLiteral("GETINDEXPROPERTY"), object.Property.toUpper(),
                                                  Evaluate(p2), QVariant());
        } else if (frGlobalValues) {
            value = frGlobalValues->GetVariable(QStringLiteral("Arr_") + target + u'_' + IndexText(Evaluate(p2)));
        }
    } else if (name.contains(u'.')) {
        const TfrObjectProperty object = frFindObjectProperty(name);
        if (object.Object) {
            const QVariant result = object.Object->CallMethod(object.Property, p1, p2, p3);
            if (!VarIsNull(result))
                value = result;
        }
    }
}

void TfrReport::DoGetValue(const QString& name, QVariant& value)
{
    if (OnGetValue)
        OnGetValue(name, value);
}

void TfrReport::DoEndBand(TfrBand* band)
{
    if (OnEndBand)
        OnEndBand(band);
}

// ---- bracketed expressions and display formats --------------------------------------------------------------------------

TfrValueSource* TfrReport::ValueSource(const QString& expression)
{
    TfrValueSources::Map::value_type*& recent =
        m_valueSources->Recent[TfrValueSources::RecentSlot(expression.constData())];
    if (recent && recent->first.constData() == expression.constData() && recent->first.size() == expression.size())
        return &recent->second;
    TfrValueSources::Map& sources = m_valueSources->Sources;
    auto it = sources.find(expression);
    if (it == sources.end()) {
        // Texts come from templates; a bound keeps a generated flood of them from growing the build's memory.
        if (sources.size() >= 20000)
            return nullptr;
        TfrValueSource source;
        source.Suffix = ParseSuffix(expression);
        it = sources.emplace(expression, std::move(source)).first;
    }
    // Raw characters (no shared block) may be changed or freed by their owner: those are looked up each time.
    recent = it->first.data_ptr().isMutable() ? &*it : nullptr;
    return &it->second;
}

QVariant TfrReport::SourceValue(TfrValueSource& source)
{
    QVariant value;
    DoGetValue(source.Suffix.Expression, value);
    if (value.isValid())
        return value;
    if (TField* field = BoundField(source))
        return frGetFieldValue(field);
    return ResolveSource(source);
}

TField* TfrReport::BoundField(const TfrValueSource& source) const
{
    if (!source.Field || source.Dictionary != Dictionary || source.CacheGeneration != Dictionary->CacheGeneration())
        return nullptr;
    const TDataSet* ds = source.DataSet.data();
    return ds && ds->Active() && ds->FieldsGeneration() == source.FieldsGeneration ? source.Field : nullptr;
}

QVariant TfrReport::ResolveSource(TfrValueSource& source)
{
    const QString& name = source.Suffix.Expression;
    const bool current = source.Dictionary == Dictionary && source.CacheGeneration == Dictionary->CacheGeneration();
    QVariant value = LookUpValue(name);
    if (current && !source.Field)
        return value;  // no data field, and nothing changed that could make it one
    source.Dictionary = Dictionary;
    source.CacheGeneration = Dictionary->CacheGeneration();
    source.Field = nullptr;
    TDataSet* ds = nullptr;
    QString fieldName;
    if (Dictionary->CachedField(name, ds, fieldName)) {
        if (ds->Active()) {
            source.DataSet = ds;
            source.FieldsGeneration = ds->FieldsGeneration();
            source.Field = ds->FindField(fieldName);
        }
        // A data set not open yet, or a field it lacks: tried again on the next value.
        if (!source.Field)
            source.Dictionary = nullptr;
    }
    return value;
}

namespace {

QString Repeat(QChar c, int n) { return QString(std::max(n, 0), c); }

// Latin-1 characters into `text`, in its own room when no one else holds it.
void AssignLatin1(QString& text, const char* chars, qsizetype n)
{
    if (n == 0 || !text.isDetached()) {
        text = QString::fromLatin1(chars, n);
        return;
    }
    if (text.size() != n)
        text.resize(n);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (qsizetype i = 0; i < n; ++i)
        out[i] = static_cast<uchar>(chars[i]);
}

// The digits of an integer as QString::number writes them, without its general conversion.
void IntegerText(int n, QString& into)
{
    char digits[12];
    const char* end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    AssignLatin1(into, digits, end - digits);
}

// Nothing but blanks, as trimmed() finds them.
bool IsBlank(const QString& text)
{
    for (const QChar c : text)
        if (!c.isSpace())
            return false;
    return true;
}

// A text as the text format shows it: blanks alone show nothing.
void PlainText(const QString& text, QString& into)
{
    if (IsBlank(text))
        into = QString();
    else
        into = text;
}

// The number settings of one call: the format's decimal separator; the thousands separator moves aside when it is
// the same character, so that 1.234.50 is never shown. `local` is made only when the settings differ.
const TFormatSettings& NumberSettings(int separator, std::unique_ptr<TFormatSettings>& local)
{
    const TFormatSettings& base = FormatSettings();
    if (separator == 0 || QChar(separator) == base.DecimalSeparator)
        return base;
    local = std::make_unique<TFormatSettings>(base);
    local->DecimalSeparator = QChar(separator);
    if (local->ThousandSeparator == local->DecimalSeparator)
        local->ThousandSeparator = local->DecimalSeparator == u'.' ? u',' : u'.';
    return *local;
}

// The pattern of the sub-formats written as one.
QString NumberPattern(int sub, int decimals, const QString& formatText)
{
    switch (sub) {
    case 0: return QStringLiteral("##0.") + Repeat(u'#', decimals);
    case 2: return QStringLiteral("#,##0.") + Repeat(u'#', decimals);
    default: return formatText;
    }
}

// The number sub-formats that are patterns (0, 2 and the custom one) into `into`; false for the others.
bool PatternNumberText(double v, int formatCode, const QString& formatText, TfrValueSource* source, QString& into)
{
    const int sub = frFormatSubFormat(formatCode);
    if (sub != 0 && sub != 2 && sub != frCustomSubFormat)
        return false;
    std::unique_ptr<TFormatSettings> local;
    const TFormatSettings& fs = NumberSettings(frFormatSeparator(formatCode), local);
    const int decimals = frFormatDecimals(formatCode);
    if (!source) {
        into = FormatFloat(NumberPattern(sub, decimals, formatText), v, fs);
        return true;
    }
    // Scanned once for the values of one expression while its format stays.
    if (!source->Pattern || source->PatternCode != formatCode ||
        !frSameText(source->PatternText, formatText)) {
        source->Pattern.emplace(NumberPattern(sub, decimals, formatText));
        source->PatternCode = formatCode;
        source->PatternText = formatText;
    }
    source->Pattern->Format(v, fs, into);
    return true;
}

QString FormatNumber(double v, int formatCode, const QString& formatText, TfrValueSource* source)
{
    QString text;
    if (PatternNumberText(v, formatCode, formatText, source, text))
        return text;
    const int sub = frFormatSubFormat(formatCode);
    const int decimals = frFormatDecimals(formatCode);
    std::unique_ptr<TFormatSettings> local;
    const TFormatSettings& fs = NumberSettings(frFormatSeparator(formatCode), local);
    switch (sub) {
    case 1: return FloatToStrF(v, ffFixed, 15, decimals, fs);
    case 3: return FloatToStrF(v, ffNumber, 15, decimals, fs);
    default: throw EConvertError(QStringLiteral("sub-format %1").arg(sub));
    }
}

// The pattern of a date or time format; false where the value's own text is shown instead.
bool DatePatternOf(int category, int sub, const QString& formatText, QString& pattern)
{
    if (sub == frCustomSubFormat)
        pattern = formatText;
    else if (category == frfcDate && sub == 3)
        pattern = GetLocaleInfo(LOCALE_SLONGDATE);
    else if (category == frfcDate && sub >= 0 && sub <= 2 && sub < frDateFormats.size())
        pattern = frDateFormats[sub];
    else if (category == frfcTime && sub >= 0 && sub <= 3 && sub < frTimeFormats.size())
        pattern = frTimeFormats[sub];
    else
        return false;
    return true;
}

// A date through the source's pattern, read once for the values of one expression while the pattern stays.
void DateText(const QString& pattern, TDateTime d, TfrValueSource* source, QString& into)
{
    if (!source) {
        into = FormatDateTime(pattern, d);
        return;
    }
    if (!source->DatePattern || !frSameText(source->DatePattern->Text(), pattern))
        source->DatePattern.emplace(pattern);
    source->DatePattern->Format(d, FormatSettings(), into);
}

bool IsDateKind(TFieldType t) { return t == ftDate || t == ftTime || t == ftDateTime || t == ftTimeStamp; }

// A data field's value as FormatValueWith shows the value frGetFieldValue gives, read by the field's kind without
// that QVariant: whole numbers, texts, floats and dates in the formats records show most. False leaves the value to
// the general road (Null, other kinds and formats, a format that fails).
bool FieldText(const TField& field, int formatCode, const QString& formatText, TfrValueSource& source,
               QString& into)
{
    if (field.OnGetText || field.DataType() == ftLargeint)
        return false;
    const QVariant canonical = field.CanonicalValue();
    const int category = frFormatCategory(formatCode);
    try {
        switch (canonical.typeId()) {
        case QMetaType::Int: {
            const int v = *static_cast<const int*>(canonical.constData());
            if (category == frfcText) {
                IntegerText(v, into);
                return true;
            }
            return category == frfcNumber && PatternNumberText(v, formatCode, formatText, &source, into);
        }
        case QMetaType::Double: {
            const double v = *static_cast<const double*>(canonical.constData());
            if (!IsDateKind(field.DataType()))
                return category == frfcNumber && PatternNumberText(v, formatCode, formatText, &source, into);
            QString pattern;
            if ((category != frfcDate && category != frfcTime) ||
                !DatePatternOf(category, frFormatSubFormat(formatCode), formatText, pattern))
                return false;
            DateText(pattern, v, &source, into);
            return true;
        }
        case QMetaType::QString:
            if (category != frfcText || field.DataType() == ftBCD || field.DataType() == ftFMTBcd)
                return false;
            PlainText(*static_cast<const QString*>(canonical.constData()), into);
            return true;
        default:
            return false;
        }
    } catch (const std::exception&) {
        return false;  // the general road shows the value's own text
    }
}

const QString& NoText()
{
    static const QString none;
    return none;
}

}  // namespace

QString TfrReport::GetValueText(const QString& expression)
{
    QString text;
    ValueText(expression, text);
    return text;
}

namespace {

void SetCurrentValue(const QString& name)
{
    // Mostly the same name and 0 already: no copy.
    if (name.constData() != frCurrentValueName.constData() || name.size() != frCurrentValueName.size())
        frCurrentValueName = name;
    if (frCurrentValue.typeId() != QMetaType::Int || *static_cast<const int*>(frCurrentValue.constData()) != 0)
        frCurrentValue = 0;
}

}  // namespace

void TfrReport::ValueText(const QString& expression, QString& into)
{
    TfrView* const view = frActiveView;
    TfrValueSource* source = m_valueSources ? ValueSource(expression) : nullptr;
    const int viewCode = view ? view->FormatCode : 0;
    // A data field nobody answers for, shown by its kind: nothing is evaluated on the way, so the object's format
    // and the source's suffix are read where they lie.
    bool triedByKind = false;
    if (source && !OnGetValue && !frCollectingAggregates && !(view && (view->Flags & flHideZeros))) {
        if (TField* field = BoundField(*source)) {
            const TfrFormatSuffix& suffix = source->Suffix;
            SetCurrentValue(suffix.Expression);
            const QString& text = suffix.HasFormat ? suffix.Text : view ? view->FormatText : NoText();
            triedByKind = true;
            if (FieldText(*field, suffix.HasFormat ? suffix.Code : viewCode, text, *source, into))
                return;
        }
    }
    const TfrFormatSuffix& suffix = source ? source->Suffix : CachedSuffix(expression);
    const int code = suffix.HasFormat ? suffix.Code : viewCode;
    // A copy: evaluating the expression may change the object or the cache the suffix lies in.
    const QString text = suffix.HasFormat ? suffix.Text : view ? view->FormatText : NoText();
    // The source's suffix stays where it is while the build runs; a cached one may move while the value is found.
    QString cachedName;
    if (!source)
        cachedName = suffix.Expression;
    const QString& name = source ? suffix.Expression : cachedName;
    SetCurrentValue(name);
    QVariant value;
    if (source) {
        DoGetValue(name, value);
        if (!value.isValid()) {
            TField* field = BoundField(*source);
            const bool hideZeros = view && (view->Flags & flHideZeros);
            if (field && !triedByKind && !hideZeros && !frCollectingAggregates &&
                FieldText(*field, code, text, *source, into))
                return;
            value = field ? frGetFieldValue(field) : ResolveSource(*source);
        }
    } else {
        value = GetVariableValue(name);
    }
    if (frActiveView && (frActiveView->Flags & flHideZeros) && dynamic_cast<TfrMemoView*>(frActiveView) &&
        !VarIsStr(value)) {
        try {
            if (VarEqualOp(value, QVariant(0)))
                value = QVariant();
        } catch (const std::exception&) {
            // A value that cannot be compared with 0 is shown.
        }
    }
    if (frCollectingAggregates) {
        into = QString();
        return;
    }
    into = FormatValueWith(value, code, text, source);
}

QString TfrReport::FormatValue(const QVariant& value, int formatCode, const QString& formatText)
{
    return FormatValueWith(value, formatCode, formatText, nullptr);
}

QString TfrReport::FormatValueWith(const QVariant& value, int formatCode, const QString& formatText,
                                   TfrValueSource* source)
{
    const int category = frFormatCategory(formatCode);
    QString result;
    // The kinds most fields give, shown as text as the general conversion below would show them.
    if (category == frfcText) {
        if (value.typeId() == QMetaType::Int) {
            IntegerText(*static_cast<const int*>(value.constData()), result);
            return result;
        }
        if (value.typeId() == QMetaType::QString) {
            PlainText(*static_cast<const QString*>(value.constData()), result);
            return result;
        }
    }
    // Plain doubles and dates, as number and date fields give them, are neither empty nor text.
    const bool isDouble = value.typeId() == QMetaType::Double;
    const bool isDate = value.metaType() == QMetaType::fromType<VarDateTime>();
    if (!isDouble && !isDate) {
        if (VarIsEmptyOrNull(value))
            return {};
        if (VarIsStr(value) && value.toString().trimmed().isEmpty())
            return {};
    }
    const int sub = frFormatSubFormat(formatCode);
    try {
        switch (category) {
        case frfcNumber:
            return FormatNumber(isDouble ? *static_cast<const double*>(value.constData()) : VarAsFloat(value),
                                formatCode, formatText, source);
        case frfcDate:
        case frfcTime: {
            const TDateTime d =
                isDate ? static_cast<const VarDateTime*>(value.constData())->value : VarAsDateTime(value);
            QString pattern;
            if (!DatePatternOf(category, sub, formatText, pattern))
                break;
            DateText(pattern, d, source, result);
            return result;
        }
        case frfcBoolean: {
            QString texts;
            if (sub == frCustomSubFormat)
                texts = formatText;
            else if (sub >= 0 && sub < frBooleanFormats.size() && sub <= 3)
                texts = frBooleanFormats[sub];
            else
                break;
            const qsizetype semicolon = texts.indexOf(u';');
            const QString falseText = semicolon >= 0 ? texts.left(semicolon) : texts;
            const QString trueText = semicolon >= 0 ? texts.mid(semicolon + 1) : QString();
            return VarAsInteger(value) != 0 ? trueText : falseText;
        }
        default:
            break;
        }
    } catch (const std::exception&) {
        // Formatting failed: the value's own text.
    }
    return VarToStr(value);
}

void TfrReport::BindParser()
{
    if (!frParser)
        return;
    g_parserReport = this;
    frParser->OnNeedValue = [this](const QString& name, QVariant& value) { value = GetVariableValue(name); };
    frParser->OnNeedFunction = [this](const QString& name, const QVariant& p1, const QVariant& p2,
                                      const QVariant& p3, QVariant& value) { value = DoFunction(name, p1, p2, p3); };
}

void frUnbindParser(TfrReport* report)
{
    if (g_parserReport != report)
        return;
    g_parserReport = nullptr;
    if (frParser) {
        frParser->OnNeedValue = nullptr;
        frParser->OnNeedFunction = nullptr;
    }
}
