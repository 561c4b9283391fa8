/*
 * Answers four report functions: a number in Italian words, a signature, an extra field and a
 * letterhead. DoFunction gets the arguments as expressions, evaluates them and passes the results
 * to the routine chosen by index. Between BuildStarted and BuildEnded, signatures and letterheads
 * are remembered by key and reused while the user's owner group stays the same; extra fields are
 * read at each call. The owner group comes from one shared object that Initialize creates and
 * Finalize drops, with a direct lookup when it is absent.
 */
#include "report/management/QzUfrQzFunction.h"

#include "framework/QzUConfig.h"
#include "framework/QzUDBUtil.h"
#include "framework/QzUMessages.h"
#include "framework/QzURptQueryText.h"
#include "framework/QzUUtil.h"
#include "platform/StringList.h"
#include "platform/Variant.h"
#include "platform/data/Field.h"
#include "platform/data/Params.h"
#include "platform/sql/SQLQuery.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassRegistry.h"
#include "report/engine/core/FR_Pars.h"

#include <QHash>

#include <charconv>
#include <cmath>
#include <memory>
#include <string>

namespace {

// Same order as FunctionNames in the constructor: DoFunction switches on these values, so a new
// function takes the same place in both.
enum QzFunction { fNumToLettere, fFirma, fCampoAggiuntivo, fIntestazione };

const QString kCategory = QStringLiteral("QzLumetrisca");

// ---- arguments -------------------------------------------------------------------------------------------------

QVariant Eval(const QVariant& p)
{
    // Without a parser an argument counts as 0, which EvalText turns into "0".
    return frParser ? frParser->EvaluateExpression(p.toString()) : QVariant(0);
}
QString EvalText(const QVariant& p) { return VarToStr(Eval(p)); }
int EvalInteger(const QVariant& p) { return VarAsInteger(Eval(p)); }

// ---- number in words -------------------------------------------------------------------------------------------

// The words routine reads twelve digits at most.
constexpr int kMaxWholeDigits = 12;
// More places than any document writes, few enough that the text stays small.
constexpr int kMaxDecimals = 1000;

[[noreturn]] void OutOfRange(const QVariant& value)
{
    throw EQzError(QStringLiteral("QZNUMTOLETTERE: valore fuori limite (%1), il massimo è 999999999999")
                       .arg(VarToStr(value)));
}

// Types not listed here, currency apart, take the path through double in RoundedDigits.
bool IsIntegerType(int type)
{
    switch (type) {
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord: case varLongWord:
    case varInt64:
        return true;
    default:
        return false;
    }
}

// 10^n for n in 0..18.
quint64 Power10(int n)
{
    quint64 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

QString Digits(quint64 n, int width = 0)
{
    // Pads on the left and never cuts: Digits(5, 4) is "0005", Digits(12345, 4) stays "12345".
    // Without the padding the places of 1.05 would read as 5 instead of 05.
    QString s = QString::number(n);
    if (s.size() < width)
        s.prepend(QString(width - s.size(), u'0'));
    return s;
}

// The magnitude of the value rounded to `decimals` places, halves to even, as whole digits and place digits.
// Integers and currency are rounded exactly; any other value as the double it converts to, from its exact
// binary value (so 2.675, which is 2.67499..., gives 2.67).
void RoundedDigits(const QVariant& value, int decimals, QString& whole, QString& places)
{
    const int type = VarType(value);
    if (IsIntegerType(type)) {
        const qint64 i = VarAsInt64(value);
        // Negated as unsigned, because the lowest qint64 has no positive counterpart and -i would
        // overflow.
        const quint64 magnitude = i < 0 ? 0 - static_cast<quint64>(i) : static_cast<quint64>(i);
        whole = Digits(magnitude);
        places = QString(decimals, u'0');
        return;
    }
    if (type == varCurrency) {
        const qint64 s = value.value<Currency>().scaled;
        quint64 scaled = s < 0 ? 0 - static_cast<quint64>(s) : static_cast<quint64>(s);
        // Currency is held in ten-thousandths, so four or more places need no rounding, only
        // zeros: 12.3456 is 123456, and with six places gives "12" and "345600".
        if (decimals >= 4) {
            whole = Digits(scaled / 10000);
            places = Digits(scaled % 10000, 4) + QString(decimals - 4, u'0');
            return;
        }
        // With two places the divisor is 100. 12.3450 is 123450: q is 1234, r is 50, a tie, and
        // the even q stays, giving 12.34. 12.3550 gives q 1235, which is odd and goes up to 1236,
        // so 12.36.
        const quint64 divisor = Power10(4 - decimals);
        quint64 q = scaled / divisor;
        const quint64 r = scaled % divisor;
        if (2 * r > divisor || (2 * r == divisor && (q & 1)))
            ++q;
        // Split only after rounding, so a carry reaches the whole part: 9.9950 with two places
        // gives q 999, rounded to 1000, then whole "10" and places "00".
        const quint64 unit = Power10(decimals);
        whole = Digits(q / unit);
        places = decimals > 0 ? Digits(q % unit, decimals) : QString();
        return;
    }
    const double d = std::fabs(VarAsFloat(value));
    // Must come before the conversion: the buffer leaves 16 characters beside the places, and an
    // unbounded double in fixed form could need hundreds. NaN and infinity stop here too.
    if (!std::isfinite(d) || d >= 1e12)
        OutOfRange(value);
    // Below 10^12 the fixed text has at most 12 whole digits, a point and the places.
    std::string buffer(static_cast<size_t>(decimals) + 16, '\0');
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), d, std::chars_format::fixed,
                                      decimals);
    const QString text = QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
    const qsizetype point = text.indexOf(u'.');
    whole = point < 0 ? text : text.left(point);
    places = point < 0 ? QString() : text.mid(point + 1);
}

// ---- database --------------------------------------------------------------------------------------------------

const QString kSignatureSQL = QStringLiteral(
    "SELECT %s FROM TFir_Firme TFir INNER JOIN TQuf_QuaFirme TQuf ON (TQuf.iQufId = TFir.iQufId) INNER JOIN "
    "TQuaDett TQuaDett ON (TQuaDett.iQuaDettId = TQuf.iQuaDettId) WHERE (TFir.dDelete IS NULL) AND "
    "UPPER(TQuf.sQufCodice) = :sQufCodice   AND TFir.iDwgId = :iDwgId");

enum SignatureColumn { scNome, scQualifica, scSigla };

// Letter case does not matter; text other than QUALIFICA and SIGLA, "Nome" included, selects the
// name. Since the answer is an enum, the report's own text never becomes part of the statement.
SignatureColumn ColumnOfKind(const QString& kind)
{
    const QString upper = kind.toUpper();
    if (upper == QLatin1String("QUALIFICA"))
        return scQualifica;
    if (upper == QLatin1String("SIGLA"))
        return scSigla;
    return scNome;
}

// The statement of a signature column: only these three names ever take the place of %s.
const QString& SignatureSQL(SignatureColumn column)
{
    static const QString qualifica = QString(kSignatureSQL).replace(QLatin1String("%s"), QLatin1String("sQuaDettLDesc"));
    static const QString sigla = QString(kSignatureSQL).replace(QLatin1String("%s"), QLatin1String("sQuaDettSDesc"));
    static const QString nome = QString(kSignatureSQL).replace(QLatin1String("%s"), QLatin1String("sFirNome"));
    switch (column) {
    case scQualifica: return qualifica;
    case scSigla: return sigla;
    default: return nome;
    }
}

// The UNION brings together values picked from TXTvl_ValoriTab and values held in TXVca_ValoriCA.
// Both halves use the alias sResultValue, the name ExtraField reads, and both skip rows whose
// dDelete is set in any joined table.
const QString kExtraFieldSQL = QStringLiteral(
    "SELECT TXTvl.sXTvlDesc sResultValue   FROM TXRif_Riferimento TXRif   INNER JOIN TXDef_DefCA TXDef ON "
    "(TXDef.iXDefId = TXRif.iXDefId AND TXDef.dDelete IS NULL)   INNER JOIN TXRifTvl TXRifTvl ON (TXRifTvl.iXRifId "
    "= TXRif.iXRifId AND TXRifTvl.dDelete IS NULL)   INNER JOIN TXTvl_ValoriTab TXTvl ON (TXTvl.iXTvlId = "
    "TXRifTvl.iXTvlId AND TXTvl.dDelete IS NULL)   WHERE (TXRif.dDelete IS NULL) AND (TXRif.iXRifFKCA = "
    ":iXRifFKCA) AND     (UPPER(TXDef.sXDefSDesc) = UPPER(:sXDefSDesc)) UNION SELECT TXVca.sXVcaValore "
    "sResultValue   FROM TXRif_Riferimento TXRif   INNER JOIN TXDef_DefCA TXDef ON (TXDef.iXDefId = TXRif.iXDefId "
    "AND TXDef.dDelete IS NULL)   INNER JOIN TXVca_ValoriCA TXVca ON (TXVca.iXRifId = TXRif.iXRifId AND "
    "TXVca.dDelete IS NULL)   WHERE (TXRif.dDelete IS NULL) AND (TXRif.iXRifFKCA = :iXRifFKCA) AND     "
    "(UPPER(TXDef.sXDefSDesc) = UPPER(:sXDefSDesc))");

// The column names double as the placeholders a letterhead may contain, such as [sComDesc]; a
// column removed here leaves its placeholder standing in the text. The outer joins keep the site's
// row when its town or province is not found, so those values are just empty.
const QString kSiteSQL = QStringLiteral(
    "SELECT VSed.sSedNomLDesc, VSed.sSedNomSDesc, VSed.sSedIndIndirizzo,   TCap.sCapValue, TCom.sComDesc, "
    "TPro.sProDesc, TPro.sProSigla,   VSed.sSedTelTelefono, VSed.sSedFaxNo, VSed.sSedEmlEmail,   VSed.sSedMecCod, "
    "VSed.sSedNomCodiceFisc FROM VSed_Sedi VSed LEFT OUTER JOIN TComCap TComCap ON (TComCap.iComCapId = "
    "VSed.iComCapId) LEFT OUTER JOIN TCap TCap ON (TCap.iCapId = TComCap.iCapId) LEFT OUTER JOIN TSrpc TSrpc ON "
    "(TSrpc.iSrpcId = TComCap.iSrpcId) LEFT OUTER JOIN TCom_Comuni TCom ON (TCom.iComId = TSrpc.iComId) LEFT "
    "OUTER JOIN TPro_Province TPro ON (TPro.iProId = TSrpc.iProId) WHERE VSed.iDwgId = %d AND VSed.lDwgSedMain = "
    "1 AND VSed.DEND_DWGSED IS NULL");

// The main data-owner group of the signed-in user's group.
int UserOwnerGroup()
{
    // The group is read from the global values at each call, so a change of the user's group is
    // noticed even when the shared object has remembered an earlier one.
    const int group = VarAsInteger(QzGlobalValues().GetValue(QStringLiteral("QZUP_DwgId")));
    if (TQzRptAggregateInfo* info = QzRptAggregateInfo())
        return info->GetOwnerGroup(group);
    return GetMainDataOwnerGroup(group);
}

// A temporary query on the global connection, opened; the first column of its first row as text ("" without a
// row, and for Null).
QString FirstValue(TSQLQuery& query, const QString& column = QString())
{
    query.Open();
    if (query.IsEmpty())
        return QString();
    TField* field = column.isEmpty() ? query.Field(0) : query.FieldByName(column);
    return VarToStr(field->AsVariant());
}

// `ownerGroup` tells the group the answer was read for.
QString Signature(const QString& upperCode, SignatureColumn column, int& ownerGroup)
{
    TSQLQuery q;
    q.SetSQLConnection(QzSQLConnection());
    q.SetSQL(SignatureSQL(column));
    q.Params().ParamByName(QStringLiteral("sQufCodice")).SetAsString(upperCode);
    ownerGroup = UserOwnerGroup();
    q.Params().ParamByName(QStringLiteral("iDwgId")).SetAsInteger(ownerGroup);
    return FirstValue(q);
}

QString ExtraField(const QString& name, int id)
{
    TSQLQuery q;
    q.SetSQLConnection(QzSQLConnection());
    q.SetSQL(kExtraFieldSQL);
    q.Params().ParamByName(QStringLiteral("iXRifFKCA")).SetAsInteger(id);
    q.Params().ParamByName(QStringLiteral("sXDefSDesc")).SetAsString(name);
    return FirstValue(q, QStringLiteral("sResultValue"));
}

// Every "[name]" of a column (any letter case) becomes the column's value, in one pass: a value put in is not
// searched again.
QString FillPlaceholders(const QString& text, const QHash<QString, QString>& values)
{
    if (values.isEmpty() || !text.contains(u'['))
        return text;
    QString out;
    out.reserve(text.size() + text.size() / 4);
    const qsizetype n = text.size();
    qsizetype from = 0;
    qsizetype open = text.indexOf(u'[');
    // `from` marks the first character not yet copied. In "Via [sComDesc] [x]" with Roma as the
    // town, "Via " and "Roma" are written and `from` moves past the bracket; the unknown [x]
    // leaves `from` alone, so it is copied unchanged with the tail. An opening bracket without a
    // closing one ends the search in the same way.
    while (open >= 0) {
        const qsizetype close = text.indexOf(u']', open + 1);
        if (close < 0)
            break;
        const auto hit = values.constFind(text.mid(open + 1, close - open - 1).toUpper());
        if (hit == values.cend()) {
            // "[[name]" still finds the placeholder that starts at the second bracket.
            open = text.indexOf(u'[', open + 1);
            continue;
        }
        out += QStringView(text).mid(from, open - from);
        out += *hit;
        from = close + 1;
        open = text.indexOf(u'[', from);
    }
    out += QStringView(text).mid(from, n - from);
    return out;
}

// The document is read before the group is asked; `ownerGroup` tells the group the answer was read for.
QString Letterhead(int code, int& ownerGroup)
{
    TStringList lines;
    LoadArchivedXMLVersion(QzSQLConnection(), QStringLiteral("QZ_IRTF") + QString::number(code), QString(), 1, 0,
                           0, lines);
    TSQLQuery q;
    q.SetSQLConnection(QzSQLConnection());
    // An integer only takes the place of %d.
    ownerGroup = UserOwnerGroup();
    q.SetSQL(QString(kSiteSQL).replace(QLatin1String("%d"), QString::number(ownerGroup)));
    q.Open();
    QHash<QString, QString> values;
    // Without a site row the columns are still entered, with empty values, so their placeholders
    // vanish from the letterhead instead of being printed. Names are stored in upper case to match
    // the lookup in FillPlaceholders; of two equal names the first counts.
    const bool row = !q.IsEmpty();
    for (int i = 0; i < q.FieldCount(); ++i) {
        TField* field = q.Field(i);
        const QString name = field->FieldName().toUpper();
        if (!values.contains(name))
            values.insert(name, row ? VarToStr(field->AsVariant()) : QString());
    }
    return FillPlaceholders(lines.Lines().join(QStringLiteral("\r\n")), values);
}

// The one owner of the shared object, which is null until Initialize and again after Finalize.
std::unique_ptr<TQzRptAggregateInfo>& AggregateInfo()
{
    static std::unique_ptr<TQzRptAggregateInfo> info;
    return info;
}

}  // namespace

// ---- words -----------------------------------------------------------------------------------------------------

QString QzNumToLettere(const QVariant& value, int decimals)
{
    if (decimals < 0)
        decimals = 0;
    // Checked before RoundedDigits, which sizes its text by this number.
    if (decimals > kMaxDecimals)
        throw EQzError(QStringLiteral("QZNUMTOLETTERE: troppi decimali (%1), il massimo è %2")
                           .arg(decimals)
                           .arg(kMaxDecimals));
    QString whole, places;
    RoundedDigits(value, decimals, whole, places);
    // Needed for doubles as well: 999999999999.7 with no decimals passes the test against 1e12 but
    // rounds to 1000000000000, thirteen digits. For integers and currency this is the only limit.
    if (whole.size() > kMaxWholeDigits)
        OutOfRange(value);
    QString words = NumberToItalianWords(whole);
    if (decimals > 0) {
        // The places stay digits: 12.5 with two decimals gives the words for 12 followed by "/50".
        // With no decimals there is no slash.
        words += u'/';
        words += places;
    }
    return words;
}

// ---- library ---------------------------------------------------------------------------------------------------

TfrQzFunctionLibrary::TfrQzFunctionLibrary()
{
    FunctionNames = QStringList{QStringLiteral("QZNUMTOLETTERE"), QStringLiteral("QZFIRMA"),
                                QStringLiteral("QZCAMPOAGGIUNTIVO"), QStringLiteral("QZINTESTAZIONE")};
    AddFunctionDesc(QStringLiteral("QZNUMTOLETTERE"), kCategory,
                    QStringLiteral("QZNUMTOLETTERE(<Valore>, <Decimali>)/Converte il numero <Valore> in lettere."));
    AddFunctionDesc(QStringLiteral("QZFIRMA"), kCategory,
                    QStringLiteral("QZFIRMA(<Codice>, <Tipo>)/Restituisce (<Tipo> = \"Nome\" o \"Qualifica\" o "
                                   "\"Sigla\") della firma <Codice>."));
    AddFunctionDesc(QStringLiteral("QZCAMPOAGGIUNTIVO"), kCategory,
                    QStringLiteral("QZCAMPOAGGIUNTIVO(<Stringa>, <Numero>)/Restituisce il valore del campo "
                                   "aggiuntivo <Stringa> con ID <Numero>."));
    AddFunctionDesc(QStringLiteral("QZINTESTAZIONE"), kCategory,
                    QStringLiteral("QZINTESTAZIONE(<Codice>)/Restituisce l'intestazione <Codice> in RTF."));
}

void TfrQzFunctionLibrary::DoFunction(int index, const QVariant& p1, const QVariant& p2, const QVariant&,
                                      QVariant& value)
{
    // Stays the answer for an index outside the four cases. In the cases with two arguments p2 is
    // evaluated before p1, which matters if an expression has side effects.
    value = QStringLiteral("0");
    switch (index) {
    case fNumToLettere: {
        const int decimals = EvalInteger(p2);
        value = QzNumToLettere(Eval(p1), decimals);
        break;
    }
    case fFirma: {
        const SignatureColumn column = ColumnOfKind(EvalText(p2));
        const QString code = EvalText(p1).toUpper();
        value = Remembered(QStringLiteral("F%1|%2").arg(int(column)).arg(code),
                           [&](int& group) { return Signature(code, column, group); });
        break;
    }
    case fCampoAggiuntivo: {
        const int id = EvalInteger(p2);
        value = ExtraField(EvalText(p1), id);
        break;
    }
    case fIntestazione: {
        const int code = EvalInteger(p1);
        value = Remembered(QStringLiteral("I%1").arg(code), [&](int& group) { return Letterhead(code, group); });
        break;
    }
    default:
        break;
    }
}

QString TfrQzFunctionLibrary::Remembered(const QString& key, const std::function<QString(int& group)>& read)
{
    int group = 0;
    // Outside a build nothing is remembered, so each call sees the data as it stands.
    if (!m_inBuild)
        return read(group);
    const auto hit = m_read.constFind(key);
    // The answer holds for the group it was read for; the user's group is asked as a fresh read would.
    if (hit != m_read.constEnd() && hit->group == UserOwnerGroup())
        return hit->value;
    // A failing read raises and leaves nothing behind: the next call asks again.
    const QString value = read(group);
    // Replaces an entry read for another group, so a key holds one answer at a time.
    m_read.insert(key, {group, value});
    return value;
}

void TfrQzFunctionLibrary::BuildStarted()
{
    // Also drops what a build that never reached BuildEnded may have left.
    m_read.clear();
    m_inBuild = true;
}

void TfrQzFunctionLibrary::BuildEnded()
{
    m_inBuild = false;
    m_read.clear();
}

// ---- owner group -----------------------------------------------------------------------------------------------

int TQzRptAggregateInfo::GetOwnerGroup(int groupId)
{
    // Remembers a single pair: asking for another group replaces it, and going back to the first
    // looks it up again. The pair is written only after the lookup returns, so one that raises
    // leaves the earlier pair whole.
    if (groupId == LastGroupId)
        return LastOwnerGroupId;
    const int owner = GetMainDataOwnerGroup(groupId);
    LastGroupId = groupId;
    LastOwnerGroupId = owner;
    return owner;
}

// The caller does not own the object and must not keep the pointer past Finalize; null has to be
// expected, as UserOwnerGroup does.
TQzRptAggregateInfo* QzRptAggregateInfo()
{
    return AggregateInfo().get();
}

namespace QzUfrQzFunction {

void Initialize()
{
    frRegisterFunctionLibrary(QStringLiteral("TfrQzFunctionLibrary"), [] { return new TfrQzFunctionLibrary; });
    // A repeated call keeps the existing object, and with it the pair it remembers.
    if (!AggregateInfo())
        AggregateInfo() = std::make_unique<TQzRptAggregateInfo>();
}

void Finalize()
{
    frUnregisterFunctionLibrary(QStringLiteral("TfrQzFunctionLibrary"));
    // After this UserOwnerGroup still works, through the direct lookup.
    AggregateInfo().reset();
}

}  // namespace QzUfrQzFunction
