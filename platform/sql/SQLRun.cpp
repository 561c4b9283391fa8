#include "platform/sql/SQLRun.h"

#include "platform/Variant.h"
#include "platform/data/DBError.h"
#include "platform/data/Params.h"
#include "platform/data/RecordStore.h"
#include "platform/FormatSettings.h"
#include "platform/sql/SQLConnection.h"
#include "platform/sql/SQLDescribe.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace {

// The widenings of a "?": a 64-bit integer and a real.
constexpr const char* kIntegerMark = "(CAST(? AS BIGINT))";
constexpr const char* kRealMark = "(CAST(? AS DOUBLE PRECISION))";

// Column types of the database's statement descriptions (the lowest bit marks a nullable column).
enum : int {
    kVarying = 448, kText = 452, kDouble = 480, kFloat = 482, kLong = 496, kShort = 500, kTimeStamp = 510,
    kBlob = 520, kDFloat = 530, kArray = 540, kQuad = 550, kTime = 560, kDate = 570, kInt64 = 580,
    kBoolean = 32764, kNull = 32766,
};

// Character sets of a text blob's description: none and octets are bytes.
enum : int { kCharsetNone = 0, kCharsetOctets = 1 };

// Bytes per character of the connection's character set (UTF-8): text columns are described in bytes.
constexpr int kBytesPerChar = 4;

}  // namespace

// Named, not anonymous: a class that other files see holds one.
namespace SQLRunTypes {

enum class Kind : quint8 { Int32, Int64, Double, Bool, Text, FixedText, Bcd, Date, Time, TimeStamp, Memo, Bytes };

}  // namespace SQLRunTypes

namespace {

using SQLRunTypes::Kind;

// A decimal text without trailing zeros after its point ("12.50" is "12.5", "-0.00" is "0").
QString TrimDecimal(QString text)
{
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    if (text == u"-0" || text.isEmpty())
        text = QStringLiteral("0");
    return text;
}

QString CanonicalDecimal(double value, int scale)
{
    // What the driver gives when the exact text could not be asked for: rounding to the column's scale gives back
    // the stored decimals up to the 15 significant digits a double holds.
    return TrimDecimal(QString::number(value, 'f', scale));
}

// A decimal as the database writes a scaled integer cast to text ("-0.0500", "12345678901234.5678").
QString ExactDecimal(const QVariant& value, int scale)
{
    if (value.metaType().id() != QMetaType::QString)
        return CanonicalDecimal(value.toDouble(), scale);
    return TrimDecimal(value.toString().trimmed());
}

// A decimal number's text as "-123.45" (a point, or the given separator, between the parts); false for a text that
// is no such number. `decimals` takes the count of digits after the point.
bool PlainDecimal(QStringView text, QChar separator, QString& out, int& decimals)
{
    text = text.trimmed();
    out.clear();
    decimals = 0;
    if (!text.isEmpty() && (text[0] == u'-' || text[0] == u'+')) {
        if (text[0] == u'-')
            out += u'-';
        text = text.mid(1);
    }
    bool point = false, digits = false;
    for (QChar c : text) {
        if (c >= u'0' && c <= u'9') {
            out += c;
            digits = true;
            decimals += point ? 1 : 0;
        } else if (!point && (c == u'.' || c == separator)) {
            out += u'.';
            point = true;
        } else {
            return false;
        }
    }
    return digits;
}

QString CurrencyText(Currency value)
{
    const qint64 s = value.scaled;
    const quint64 magnitude = s < 0 ? 0 - static_cast<quint64>(s) : static_cast<quint64>(s);
    return QStringLiteral("%1%2.%3").arg(s < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 10000).arg(magnitude % 10000, 4, 10, QChar(u'0'));
}

// The shortest text that reads back as the same double.
QString RealText(double value) { return QString::number(value, 'g', QLocale::FloatingPointShortest); }

// The database turns a real into a scaled 64-bit integer by multiplying it by the power of ten of the scale and
// checking the product against the largest integer as a real, 2^63: a product of exactly 2^63 passes the check and
// wraps to the smallest integer. A real with such a product goes as its text, which the database reads as decimals
// (an exact place refuses it with its overflow error, a real place reads the real back).
bool OnScaledIntegerEdge(double value)
{
    constexpr double kEdge = 9223372036854775808.0;  // 2^63
    constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14,
                                  1e15, 1e16, 1e17, 1e18};
    return value > 0 && std::any_of(std::begin(kPowers), std::end(kPowers),
                                    [value](double power) { return value * power == kEdge; });
}

bool IsTextType(TFieldType type)
{
    return type == ftString || type == ftFixedChar || type == ftWideString || type == ftMemo || type == ftFmtMemo;
}

bool IsIntegerId(int id)
{
    switch (id) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Long: case QMetaType::ULong: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

// An exact decimal: its text read by the database into the exact type of its decimals (a text with more digits
// than that type holds is refused there with the overflow error).
TSQLBoundValue DecimalBound(const QString& plain, int decimals)
{
    return {plain, QStringLiteral("(CAST(CAST(? AS VARCHAR(%1)) AS NUMERIC(18,%2)))")
                       .arg(std::max<qsizetype>(plain.size(), 1)).arg(std::min(decimals, 18))};
}

[[noreturn]] void RefuseNumber(const QString& name, const QString& text)
{
    throw EDatabaseError(QString::fromUtf8(DBMessages::ParamNotNumber).arg(name, text));
}

bool IsScaledInteger(const TSQLColumnDescription& column)
{
    return column.Scale > 0 && (column.Type == kShort || column.Type == kLong || column.Type == kInt64);
}

// Digits a scaled integer of the type holds, as the driver gives them for its columns.
int ScaledIntegerDigits(int type) { return type == kShort ? 4 : type == kLong ? 9 : 18; }

// The statement around `text` (its comments blanked) that gives its scaled-integer columns as the database's own
// text of them (exact where the driver would pass them through a double), in their order. The names are taken
// from the statement itself.
QString ExactColumnsText(QStringView text, const std::vector<TSQLColumnDescription>& columns)
{
    // A final ";" ends a statement but cannot stand inside another.
    while (!text.isEmpty() && (text.back().isSpace() || text.back() == u';'))
        text.chop(1);
    QStringList outer, inner;
    for (size_t i = 0; i < columns.size(); ++i) {
        const QString inside = QStringLiteral("C%1").arg(i + 1);
        inner.append(inside);
        outer.append(IsScaledInteger(columns[i]) ? QStringLiteral("CAST(TVQ_.%1 AS VARCHAR(24))").arg(inside)
                                                 : QStringLiteral("TVQ_.") + inside);
    }
    return QStringLiteral("SELECT %1 FROM (%2\n) AS TVQ_ (%3)").arg(outer.join(QStringLiteral(", ")), text,
                                                                      inner.join(QStringLiteral(", ")));
}

double TimeFraction(const QTime& time)
{
    return time.isValid() ? static_cast<double>(time.msecsSinceStartOfDay()) / 86400000.0 : 0.0;
}

bool IsTextPlace(const TSQLColumnDescription& place)
{
    return place.Type == kVarying || place.Type == kText || (place.Type == kBlob && place.SubType == 1);
}

// A text not declared as a number: the driver would write it into a number place through its own reading, which
// takes "1234,5" or "A01" for 0 and rounds through a double.
bool IsUntypedText(const TParam& p)
{
    return p.Value.metaType().id() == QMetaType::QString && (p.DataType == ftUnknown || IsTextType(p.DataType));
}

// The number type a text at a number place is read as.
TFieldType NumberPlaceType(const TSQLColumnDescription& place)
{
    switch (place.Type) {
    case kShort: case kLong: case kInt64: return place.Scale > 0 ? ftBCD : ftLargeint;
    case kFloat: case kDouble: case kDFloat: return ftFloat;
    default: return ftUnknown;
    }
}

// A value that SQLBindValue widens or refuses, or a text not declared as a number, at its place: a text place
// takes the value's text (compared as text, as the database compares it there); a number place reads a text as a
// number of its type (exactly, or refused); an integer place takes an integer in its range and a real place a real
// as themselves; elsewhere the value stays widened or refused. No place known: as SQLBindValue has it.
TSQLBoundValue BindAtPlace(const TParam& p, const TSQLColumnDescription* place)
{
    if (place && IsTextPlace(*place))
        return SQLBindValue(p.Value, ftString, p.Name);
    TFieldType type = p.DataType;
    if (place && IsUntypedText(p) && NumberPlaceType(*place) != ftUnknown) {
        type = NumberPlaceType(*place);
        // A text with decimals at an integer place is compared as the decimal it is (stored rounded, as the
        // database rounds it).
        qint64 integer = 0;
        if (type == ftLargeint && !TryStrToInt64(p.Value.toString().trimmed(), integer))
            type = ftBCD;
    }
    TSQLBoundValue bound = SQLBindValue(p.Value, type, p.Name);
    if (!place || bound.Mark.isEmpty())
        return bound;
    if (place->Scale == 0 && bound.Mark == QLatin1String(kIntegerMark)) {
        const qint64 v = bound.Value.toLongLong();
        const int bits = place->Type == kShort ? 16 : place->Type == kLong ? 32 : place->Type == kInt64 ? 64 : 0;
        if (bits == 64 || (bits > 0 && v >= -(qint64(1) << (bits - 1)) && v < (qint64(1) << (bits - 1))))
            bound.Mark.clear();
    } else if (place->Type == kDouble && bound.Mark == QLatin1String(kRealMark)) {
        bound.Mark.clear();
    }
    return bound;
}

}  // namespace

struct TSQLRun::Column {
    Kind kind;
    int size;   // characters of a fixed text
    int scale;  // decimals of a BCD
};

TSQLRun::TSQLRun(TSQLConnection& connection, const TSQLParamMarkers& statement, const TParams* params)
    : m_connection(connection)
{
    {
        const QStringView first = FirstKeyword(statement.BoundText);
        const auto is = [first](QStringView word) { return first.compare(word, Qt::CaseInsensitive) == 0; };
        m_selects = is(u"SELECT") || is(u"WITH");
        m_changesRows = is(u"INSERT") || is(u"UPDATE") || is(u"DELETE") || is(u"MERGE");
    }
    // A missing parameter is refused before anything reaches the database.
    std::vector<const TParam*> used;
    used.reserve(static_cast<size_t>(statement.Names.size()));
    for (const QString& name : statement.Names) {
        const TParam* p = params ? const_cast<TParams*>(params)->FindParam(name) : nullptr;
        if (!p)
            throw EDatabaseError(QString::fromLatin1(DBMessages::ParamNotFound).arg(name));
        used.push_back(p);
    }
    QSqlDatabase db = connection.Database();
    if (!connection.InTransaction() && connection.m_statementTransactions == 0) {
        if (!db.transaction())
            throw EDatabaseError(TSQLConnection::ErrorText(db.lastError()));
        m_ownTransaction = true;
        connection.m_statementTransactions = 1;
    } else if (!connection.InTransaction()) {
        ++connection.m_statementTransactions;
        m_joined = true;
    }
    try {
        m_query = std::make_unique<QSqlQuery>(db);
        m_query->setForwardOnly(true);
        if (used.empty() && !m_selects) {
            // Without values a statement other than a query runs as it stands: Qt's placeholder rewriting would
            // touch the ":name" of procedure bodies, and blanking would change the source a body keeps.
            if (!m_query->exec(statement.BoundText))
                throw EDatabaseError(TSQLConnection::ErrorText(m_query->lastError()));
        } else {
            // Qt rewrites a ":name" outside quotes into a "?" and takes a quote for the start of a string, in
            // comments too: it sees none.
            const std::vector<TSQLBoundValue> bound = Prepare(db, BlankComments(statement.BoundText), used);
            if (m_selects)
                AskExactColumns(db);
            for (const TSQLBoundValue& v : bound)
                m_query->addBindValue(v.Value);
            if (!m_query->exec())
                throw EDatabaseError(TSQLConnection::ErrorText(m_query->lastError()));
        }
    } catch (...) {
        m_query.reset();
        EndStatementTransaction(false);
        throw;
    }
}

std::vector<TSQLBoundValue> TSQLRun::Prepare(QSqlDatabase& db, const QString& text,
                                             const std::vector<const TParam*>& params)
{
    const auto fail = [this] { throw EDatabaseError(TSQLConnection::ErrorText(m_query->lastError())); };
    // A value that binds the same at any place (a date, a truth, an integer declared as text) goes as it is; the
    // others (numbers, texts) wait for their place's type.
    std::vector<TSQLBoundValue> bound(params.size());
    std::vector<bool> placed(params.size(), false);
    bool waiting = false;
    for (size_t i = 0; i < params.size(); ++i) {
        try {
            bound[i] = SQLBindValue(params[i]->Value, params[i]->DataType, params[i]->Name);
            placed[i] = bound[i].Mark.isEmpty() && !IsUntypedText(*params[i]);
        } catch (const EDatabaseError&) {
            // A text that is no number of its declared type is one at a text place: its place decides.
        }
        waiting = waiting || !placed[i];
    }
    m_preparedText = text;
    if (!waiting) {
        if (!m_query->prepare(text))
            fail();
        return bound;
    }
    // Where the database cannot type a "?" alone (the statement does not prepare as written), every value goes
    // in a type that holds it.
    std::optional<std::vector<TSQLColumnDescription>> places;
    const bool prepared = m_query->prepare(text);
    if (prepared)
        places = DescribeParameters(*m_query);
    if (places && places->size() != params.size())
        places.reset();
    QStringList marks;
    bool widened = false;
    for (size_t i = 0; i < params.size(); ++i) {
        if (!placed[i])
            bound[i] = BindAtPlace(*params[i], places ? &(*places)[i] : nullptr);
        widened = widened || !bound[i].Mark.isEmpty();
        marks.append(bound[i].Mark);
    }
    if (prepared && !widened)
        return bound;
    m_preparedText = widened ? ReplaceMarks(text, marks) : text;
    m_query = std::make_unique<QSqlQuery>(db);
    m_query->setForwardOnly(true);
    if (!m_query->prepare(m_preparedText))
        fail();
    return bound;
}

void TSQLRun::AskExactColumns(QSqlDatabase& db)
{
    const auto columns = DescribeColumns(*m_query);
    if (!columns)
        return;
    m_namesKnown = true;
    m_names.clear();
    for (const TSQLColumnDescription& c : *columns)
        m_names.append(c.Name);
    if (std::none_of(columns->begin(), columns->end(), IsScaledInteger))
        return;
    auto exact = std::make_unique<QSqlQuery>(db);
    exact->setForwardOnly(true);
    // A query that cannot stand inside another (FOR UPDATE, WITH LOCK) is refused rather than read through a
    // double.
    if (!exact->prepare(ExactColumnsText(m_preparedText, *columns)))
        throw EDatabaseError(QString::fromUtf8(DBMessages::InexactColumns)
                                 .arg(TSQLConnection::ErrorText(exact->lastError())));
    m_query = std::move(exact);
    m_exactColumns.assign(columns->size(), 0);
    for (size_t i = 0; i < columns->size(); ++i)
        if (IsScaledInteger((*columns)[i]))
            m_exactColumns[i] = ScaledIntegerDigits((*columns)[i].Type) * 100 + (*columns)[i].Scale;
}

void TSQLRun::CheckFetch() const
{
    // The end of the rows or a failure while reading them (an arithmetic error of a row, ...): only the second
    // leaves an error, which must not pass for the end.
    const QSqlError error = m_query->lastError();
    if (error.isValid())
        throw EDatabaseError(TSQLConnection::ErrorText(error));
}

void TSQLRun::EndStatementTransaction(bool commit)
{
    if (m_joined) {
        m_joined = false;
        --m_connection.m_statementTransactions;
        return;
    }
    if (!m_ownTransaction)
        return;
    m_ownTransaction = false;
    m_connection.m_statementTransactions = 0;
    QSqlDatabase db = m_connection.Database();
    if (!commit) {
        db.rollback();
        return;
    }
    if (!db.commit()) {
        const QString text = TSQLConnection::ErrorText(db.lastError());
        db.rollback();
        throw EDatabaseError(text);
    }
}

TSQLRun::~TSQLRun()
{
    m_query.reset();
    EndStatementTransaction(false);
}

bool TSQLRun::HasRows() const { return m_query && m_query->isSelect(); }

int TSQLRun::RowsAffected() const
{
    // Only statements that change rows have a count (the driver complains about asking others).
    if (!m_query || !m_changesRows)
        return 0;
    return std::max(m_query->numRowsAffected(), 0);
}

void TSQLRun::Describe(TFieldDefs& defs)
{
    defs.Clear();
    m_columns.clear();
    m_described = true;
    if (!HasRows())
        return;
    if (!m_namesKnown) {
        // Qt's record reads the names as Latin-1; the database gives them in the connection's UTF-8.
        m_namesKnown = true;
        if (const auto columns = DescribeColumns(*m_query))
            for (const TSQLColumnDescription& c : *columns)
                m_names.append(c.Name);
    }
    const QSqlRecord record = m_query->record();
    const bool named = m_names.size() == record.count();
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField f = record.field(i);
        const QString given = named ? m_names[i] : f.name();
        QString name = given;
        // Columns of the same name get a number, as the class library names them.
        for (int k = 1; defs.IndexOf(name) >= 0; ++k)
            name = given + u'_' + QString::number(k);
        int type = f.typeID() & ~1;
        int length = static_cast<int>(f.length());
        int scale = std::abs(f.precision());
        if (static_cast<size_t>(i) < m_exactColumns.size() && m_exactColumns[static_cast<size_t>(i)] > 0) {
            // Read as the database's text of it: described as the scaled integer it is.
            const int exact = m_exactColumns[static_cast<size_t>(i)];
            length = exact / 100;
            scale = exact % 100;
            type = length == 4 ? kShort : length == 9 ? kLong : kInt64;
        }
        Column col{Kind::Text, 0, 0};
        TFieldType ft = ftString;
        int size = 0, precision = 0;
        switch (type) {
        case kShort: case kLong: case kInt64:
            if (scale > 0) {
                col = {Kind::Bcd, 0, scale};
                ft = ftBCD;
                size = scale;
                precision = length;
            } else if (type == kInt64) {
                col.kind = Kind::Int64;
                ft = ftLargeint;
            } else {
                col.kind = Kind::Int32;
                ft = type == kShort ? ftSmallint : ftInteger;
            }
            break;
        case kFloat: case kDouble: case kDFloat:
            col.kind = Kind::Double;
            ft = ftFloat;
            break;
        case kTimeStamp: col.kind = Kind::TimeStamp; ft = ftTimeStamp; break;
        case kDate: col.kind = Kind::Date; ft = ftDate; break;
        case kTime: col.kind = Kind::Time; ft = ftTime; break;
        case kBoolean: col.kind = Kind::Bool; ft = ftBoolean; break;
        case kText: case kVarying:
            size = length % kBytesPerChar == 0 ? length / kBytesPerChar : length;
            ft = type == kText ? ftFixedChar : ftString;
            col = {type == kText ? Kind::FixedText : Kind::Text, size, 0};
            break;
        case kBlob:
            // A text blob is described with its character set where a binary one has none.
            if (scale != kCharsetNone && scale != kCharsetOctets) {
                col.kind = Kind::Memo;
                ft = ftMemo;
            } else {
                col.kind = Kind::Bytes;
                ft = ftBlob;
            }
            break;
        case kArray: case kQuad:
            col.kind = Kind::Bytes;
            ft = ftBytes;
            break;
        case kNull:
            break;
        default:
            // Another driver: its value types tell.
            switch (f.metaType().id()) {
            case QMetaType::Int: case QMetaType::Short: case QMetaType::UShort:
                col.kind = Kind::Int32; ft = ftInteger; break;
            case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
                col.kind = Kind::Int64; ft = ftLargeint; break;
            case QMetaType::Double: case QMetaType::Float: col.kind = Kind::Double; ft = ftFloat; break;
            case QMetaType::Bool: col.kind = Kind::Bool; ft = ftBoolean; break;
            case QMetaType::QDate: col.kind = Kind::Date; ft = ftDate; break;
            case QMetaType::QTime: col.kind = Kind::Time; ft = ftTime; break;
            case QMetaType::QDateTime: col.kind = Kind::TimeStamp; ft = ftTimeStamp; break;
            case QMetaType::QByteArray: col.kind = Kind::Bytes; ft = ftBlob; break;
            default: size = std::max(length, 0); break;
            }
        }
        TFieldDef& def = defs.Add(name, ft, size);
        def.Precision = precision;
        m_columns.push_back(col);
    }
}

void TSQLRun::ReadRows(TRecordStore& rows, int maxRows)
{
    if (!m_described) {
        TFieldDefs defs;
        Describe(defs);
    }
    if (!HasRows())
        return;
    const int columns = static_cast<int>(m_columns.size());
    int count = 0;
    while (maxRows < 0 || count < maxRows) {
        if (!m_query->next()) {
            CheckFetch();
            break;
        }
        ++count;
        const int r = rows.AllocateRow();
        for (int c = 0; c < columns; ++c) {
            const QVariant v = m_query->value(c);
            if (v.isNull())
                continue;  // rows start Null
            TColumnData& out = rows.Column(c);
            const Column& col = m_columns[static_cast<size_t>(c)];
            switch (col.kind) {
            case Kind::Int32: out.SetInt32(r, v.toInt()); break;
            case Kind::Int64: out.SetInt64(r, v.toLongLong()); break;
            case Kind::Double: out.SetDouble(r, v.toDouble()); break;
            case Kind::Bool: out.SetBool(r, v.toBool()); break;
            case Kind::Text: out.SetText(r, v.toString()); break;
            case Kind::FixedText: {
                // The driver pads to the described bytes; the value keeps its padding to the declared length.
                QString s = v.toString();
                if (col.size > 0 && s.size() > col.size)
                    s.truncate(col.size);
                out.SetText(r, s);
                break;
            }
            case Kind::Bcd: out.SetText(r, ExactDecimal(v, col.scale)); break;
            case Kind::Date: out.SetDouble(r, DateTimeFromQDate(v.toDate())); break;
            case Kind::Time: out.SetDouble(r, TimeFraction(v.toTime())); break;
            case Kind::TimeStamp: out.SetDouble(r, DateTimeFromQDateTime(v.toDateTime())); break;
            case Kind::Memo: out.SetText(r, QString::fromUtf8(v.toByteArray())); break;
            case Kind::Bytes: out.SetBytes(r, v.toByteArray()); break;
            }
        }
        rows.Order().push_back(r);
    }
}

bool TSQLRun::NextValues(std::vector<QVariant>& values)
{
    if (!m_described) {
        TFieldDefs defs;
        Describe(defs);
    }
    values.clear();
    if (!HasRows())
        return false;
    if (!m_query->next()) {
        CheckFetch();
        return false;
    }
    for (int c = 0; c < static_cast<int>(m_columns.size()); ++c) {
        const QVariant v = m_query->value(c);
        if (v.isNull()) {
            values.push_back(VarNull());
            continue;
        }
        const Column& col = m_columns[static_cast<size_t>(c)];
        switch (col.kind) {
        case Kind::Int32: values.emplace_back(v.toInt()); break;
        case Kind::Int64: values.emplace_back(v.toLongLong()); break;
        case Kind::Double: values.emplace_back(v.toDouble()); break;
        case Kind::Bool: values.emplace_back(v.toBool()); break;
        case Kind::Text: values.emplace_back(v.toString()); break;
        case Kind::FixedText: values.emplace_back(v.toString().left(col.size > 0 ? col.size : -1)); break;
        case Kind::Bcd: values.emplace_back(ExactDecimal(v, col.scale).toDouble()); break;
        case Kind::Date: values.push_back(VarFromDateTime(DateTimeFromQDate(v.toDate()))); break;
        case Kind::Time: values.push_back(VarFromDateTime(TimeFraction(v.toTime()))); break;
        case Kind::TimeStamp: values.push_back(VarFromDateTime(DateTimeFromQDateTime(v.toDateTime()))); break;
        case Kind::Memo: values.emplace_back(QString::fromUtf8(v.toByteArray())); break;
        case Kind::Bytes: values.emplace_back(v.toByteArray()); break;
        }
    }
    return true;
}

void TSQLRun::Finish()
{
    m_query.reset();
    EndStatementTransaction(true);
}

TSQLBoundValue SQLBindValue(const QVariant& value, int dataType, const QString& name)
{
    if (VarIsEmptyOrNull(value))
        return {};
    const int id = value.metaType().id();
    const auto type = static_cast<TFieldType>(dataType);
    auto fromDays = [type](TDateTime days) -> QVariant {
        int h = 0, m = 0, sec = 0, ms = 0;
        DecodeTime(days, h, m, sec, ms);
        // No time zone: the database keeps the fields as given.
        const QDateTime plain(QDateFromDateTime(days), QTime(h, m, sec, ms), QTimeZone::utc());
        if (type == ftDate)
            return plain.date();
        if (type == ftTime)
            return plain.time();
        return plain;
    };
    if (id == qMetaTypeId<VarDateTime>())
        return {fromDays(value.value<VarDateTime>().value), {}};
    if ((type == ftDate || type == ftTime || type == ftDateTime || type == ftTimeStamp)
        && (id == QMetaType::Double || id == QMetaType::Float)) {
        if (!std::isfinite(value.toDouble()))
            RefuseNumber(name, VarToStr(value));
        return {fromDays(value.toDouble()), {}};
    }
    if (id == QMetaType::QDateTime) {
        const QDateTime dt = value.toDateTime();
        return {QDateTime(dt.date(), dt.time(), QTimeZone::utc()), {}};
    }
    // The driver writes a value into the type the database describes for its place, unchecked: a 64-bit integer
    // at an INTEGER place arrives modulo 2^32, a 32-bit one at a SMALLINT place modulo 2^16, a decimal at a NUMERIC
    // place through a double. A number therefore goes in as a type that holds it exactly (integers as 64-bit
    // integers, decimals as their text read into an exact type, reals as reals); the database then compares it as
    // the number it is, or refuses to store it where it does not fit with its overflow error. A parameter declared
    // as text takes the number's text, as the driver wrote it before.
    const bool text = IsTextType(type);
    if (id == qMetaTypeId<Currency>()) {
        const QString digits = CurrencyText(value.value<Currency>());
        return text ? TSQLBoundValue{TrimDecimal(digits), {}} : DecimalBound(digits, 4);
    }
    if (IsIntegerId(id)) {
        // A truth or a day count declared so: the driver writes those into their places itself.
        if (type == ftBoolean)
            return {value.toLongLong() != 0, {}};
        if (type == ftDate || type == ftTime || type == ftDateTime || type == ftTimeStamp)
            return {fromDays(value.toDouble()), {}};
        if (id == QMetaType::ULongLong || id == QMetaType::ULong) {
            const qulonglong v = value.toULongLong();
            if (text)
                return {QString::number(v), {}};
            if (v > static_cast<qulonglong>(std::numeric_limits<qint64>::max()))
                return {static_cast<double>(v), QString::fromLatin1(kRealMark)};
            return {static_cast<qint64>(v), QString::fromLatin1(kIntegerMark)};
        }
        const qint64 v = value.toLongLong();
        if (text)
            return {QString::number(v), {}};
        return {v, QString::fromLatin1(kIntegerMark)};
    }
    if (id == QMetaType::Double || id == QMetaType::Float) {
        const double v = value.toDouble();
        if (!std::isfinite(v))
            RefuseNumber(name, VarToStr(value));
        if (text)
            return {RealText(v), {}};
        if (OnScaledIntegerEdge(v))
            return {RealText(v), QStringLiteral("(CAST(? AS VARCHAR(32)))")};
        return {v, QString::fromLatin1(kRealMark)};
    }
    if (id == QMetaType::QString && !text && type != ftUnknown) {
        // A text given for a number place declared so: read as that number, exactly.
        const QString s = value.toString();
        if (s.trimmed().isEmpty())
            return {};
        switch (type) {
        case ftSmallint: case ftInteger: case ftWord: case ftLargeint: case ftAutoInc: {
            qint64 v = 0;
            if (!TryStrToInt64(s.trimmed(), v))
                RefuseNumber(name, s);
            return {v, QString::fromLatin1(kIntegerMark)};
        }
        case ftBCD: case ftFMTBcd: case ftCurrency: case ftFloat: {
            QString plain;
            int decimals = 0;
            if (PlainDecimal(s, FormatSettings().DecimalSeparator, plain, decimals)) {
                if (type != ftFloat)
                    return DecimalBound(plain, decimals);
                return {plain.toDouble(), QString::fromLatin1(kRealMark)};
            }
            double d = 0;
            if (!TryStrToFloat(s, d) || !std::isfinite(d))
                RefuseNumber(name, s);
            return {d, QString::fromLatin1(kRealMark)};
        }
        default:
            break;
        }
    }
    return {value, {}};
}
