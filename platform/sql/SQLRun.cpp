#include "platform/sql/SQLRun.h"

#include "platform/Variant.h"
#include "platform/data/DBError.h"
#include "platform/data/Params.h"
#include "platform/data/RecordStore.h"
#include "platform/sql/SQLConnection.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimeZone>

#include <cmath>
#include <limits>

namespace {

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

QString CanonicalDecimal(double value, int scale)
{
    // The driver hands NUMERIC and DECIMAL values over as doubles; rounding to the column's scale gives back the
    // stored decimals (exact up to the 15 significant digits a double holds).
    QString text = QString::number(value, 'f', scale);
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    if (text == u"-0")
        text = QStringLiteral("0");
    return text;
}

// The driver writes a value into the type the database describes for its place, unchecked: a 64-bit integer at
// an INTEGER place arrives modulo 2^32, a real at a NUMERIC(9,2) one as some other number. A number therefore goes
// in as a type that holds it (an integer beyond 64 bits as a real); the database then compares it as the number it
// is, or refuses to store it where it does not fit with its overflow error. 32-bit integers are left as they are:
// an INTEGER place keeps them, and a text place still takes them as their text.
QString WideNumberMark(QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::LongLong: case QMetaType::Long: case QMetaType::UInt: case QMetaType::ULong:
        value = value.toLongLong();
        return QStringLiteral("(CAST(? AS BIGINT))");
    case QMetaType::ULongLong: {
        const qulonglong v = value.toULongLong();
        if (v <= static_cast<qulonglong>(std::numeric_limits<qint64>::max())) {
            value = static_cast<qint64>(v);
            return QStringLiteral("(CAST(? AS BIGINT))");
        }
        value = static_cast<double>(v);
        return QStringLiteral("(CAST(? AS DOUBLE PRECISION))");
    }
    case QMetaType::Double: case QMetaType::Float:
        value = value.toDouble();
        return QStringLiteral("(CAST(? AS DOUBLE PRECISION))");
    default:
        return {};
    }
}

double TimeFraction(const QTime& time)
{
    return time.isValid() ? static_cast<double>(time.msecsSinceStartOfDay()) / 86400000.0 : 0.0;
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
        const QStringView t = QStringView(statement.BoundText).trimmed();
        qsizetype end = 0;
        while (end < t.size() && t[end].isLetter())
            ++end;
        const QStringView first = t.left(end);
        m_changesRows = first.compare(u"INSERT", Qt::CaseInsensitive) == 0
                        || first.compare(u"UPDATE", Qt::CaseInsensitive) == 0
                        || first.compare(u"DELETE", Qt::CaseInsensitive) == 0
                        || first.compare(u"MERGE", Qt::CaseInsensitive) == 0;
    }
    // Values first: a missing parameter is refused before anything reaches the database.
    std::vector<QVariant> values;
    values.reserve(static_cast<size_t>(statement.Names.size()));
    QStringList marks;
    bool widened = false;
    for (const QString& name : statement.Names) {
        const TParam* p = params ? const_cast<TParams*>(params)->FindParam(name) : nullptr;
        if (!p)
            throw EDatabaseError(QString::fromLatin1(DBMessages::ParamNotFound).arg(name));
        values.push_back(SQLBindValue(p->Value, p->DataType));
        marks.append(WideNumberMark(values.back()));
        widened = widened || !marks.constLast().isEmpty();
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
        if (values.empty()) {
            // As it stands: Qt's own placeholder rewriting would touch the ":name" of procedure bodies.
            if (!m_query->exec(statement.BoundText))
                throw EDatabaseError(TSQLConnection::ErrorText(m_query->lastError()));
        } else {
            if (!m_query->prepare(widened ? ReplaceMarks(statement.BoundText, marks) : statement.BoundText))
                throw EDatabaseError(TSQLConnection::ErrorText(m_query->lastError()));
            for (const QVariant& v : values)
                m_query->addBindValue(v);
            if (!m_query->exec())
                throw EDatabaseError(TSQLConnection::ErrorText(m_query->lastError()));
        }
    } catch (...) {
        m_query.reset();
        EndStatementTransaction(false);
        throw;
    }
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
    const QSqlRecord record = m_query->record();
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField f = record.field(i);
        QString name = f.name();
        // Columns of the same name get a number, as the class library names them.
        for (int k = 1; defs.IndexOf(name) >= 0; ++k)
            name = f.name() + u'_' + QString::number(k);
        const int type = f.typeID() & ~1;
        const int length = static_cast<int>(f.length());
        const int scale = std::abs(f.precision());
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
    while ((maxRows < 0 || count < maxRows) && m_query->next()) {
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
            case Kind::Bcd: out.SetText(r, CanonicalDecimal(v.toDouble(), col.scale)); break;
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
    if (!HasRows() || !m_query->next())
        return false;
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
        case Kind::Bcd: values.emplace_back(CanonicalDecimal(v.toDouble(), col.scale).toDouble()); break;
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

QVariant SQLBindValue(const QVariant& value, int dataType)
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
        return fromDays(value.value<VarDateTime>().value);
    if (id == qMetaTypeId<Currency>())
        return value.value<Currency>().ToDouble();
    if ((type == ftDate || type == ftTime || type == ftDateTime || type == ftTimeStamp)
        && (id == QMetaType::Double || id == QMetaType::Float))
        return fromDays(value.toDouble());
    if (id == QMetaType::QDateTime) {
        const QDateTime dt = value.toDateTime();
        return QDateTime(dt.date(), dt.time(), QTimeZone::utc());
    }
    if ((type == ftBCD || type == ftFMTBcd) && id == QMetaType::QString)
        return VarAsFloat(value);
    return value;
}
