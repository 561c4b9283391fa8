/*
 * Converts the value of one data set column between its stored form and the types callers ask for:
 * text, integers, floats, currency, dates, booleans, bytes and variants. TField keeps no value
 * itself; getters read a QVariant through CanonicalValue, and setters convert and then write
 * through the data set. The storage kind picks the branch in these methods, and the field type
 * refines it, for instance for decimals kept as exact text. DisplayText and Text produce what a
 * control shows or edits, by way of OnGetText or the GetText overrides of the typed classes.
 * CreateField chooses the class for a field definition.
 */
#include "platform/data/Field.h"

#include "platform/Variant.h"
#include "platform/Win1252.h"
#include "platform/data/DBError.h"
#include "platform/data/DataSet.h"

#include <QDateTime>
#include <QIODevice>

#include <cmath>
#include <limits>

namespace {

// These kinds are stored as a double, like ordinary floats, so code that handles
// TStorageKind::Double needs this test to tell them apart.
bool IsDateKind(TFieldType t) { return t == ftDate || t == ftTime || t == ftDateTime || t == ftTimeStamp; }
// These kinds are stored as decimal text with '.', so that no digits are lost in a double. They
// share TStorageKind::Text with ordinary strings and have to be tested for first.
bool IsBcdKind(TFieldType t) { return t == ftBCD || t == ftFMTBcd; }

// A decimal text ("-12.5", with '.' or the given separator) in the exact form the layer keeps: '.' as separator,
// at most `decimals` decimals (rounded half away from zero; -1: as many as given), no trailing zeros.
bool NormalizeDecimal(QStringView text, QChar separator, int decimals, QString& out)
{
    text = text.trimmed();
    bool negative = false;
    if (!text.isEmpty() && (text[0] == u'-' || text[0] == u'+')) {
        negative = text[0] == u'-';
        text = text.mid(1);
    }
    QString intPart, frac;
    bool seenSep = false;
    for (QChar c : text) {
        // isDigit also accepts digits of other scripts, hence the limit to ASCII. A second
        // separator, a thousands separator or an exponent makes the text invalid, and out is then
        // left untouched.
        if (c.isDigit() && c.unicode() < 128)
            (seenSep ? frac : intPart).append(c);
        else if (!seenSep && (c == separator || c == u'.'))
            seenSep = true;
        else
            return false;
    }
    // One side may be missing, as in "5." or ".5", but a lone sign or separator is no number.
    if (intPart.isEmpty() && frac.isEmpty())
        return false;
    // Rounds on the digits themselves, looking only at the first one dropped. With two decimals,
    // "9.996" drops the 6 and keeps "99"; the joined digits "999" carry over to "000" and get a
    // leading 1. Cutting "1000" two places from the right gives "10" and "00", and the zeros
    // removed below leave "10".
    if (decimals >= 0 && frac.size() > decimals) {
        const bool up = frac[decimals] >= u'5';
        frac.truncate(decimals);
        if (up) {
            QString digits = intPart + frac;
            int i = static_cast<int>(digits.size()) - 1;
            for (; i >= 0; --i) {
                if (digits[i] == u'9') {
                    digits[i] = u'0';
                } else {
                    digits[i] = QChar(digits[i].unicode() + 1);
                    break;
                }
            }
            // The carry ran past the first digit, so the number grows by one place. This also
            // covers ".5" without decimals, where there are no digits left and the result is "1".
            if (i < 0)
                digits.prepend(u'1');
            intPart = digits.left(digits.size() - frac.size());
            frac = digits.right(frac.size());
        }
    }
    while (frac.endsWith(u'0'))
        frac.chop(1);
    // Together with the trimmed decimals this gives each number a single spelling: "007.50"
    // becomes "7.5".
    while (intPart.size() > 1 && intPart.startsWith(u'0'))
        intPart.remove(0, 1);
    if (intPart.isEmpty())
        intPart = QStringLiteral("0");
    out = intPart;
    if (!frac.isEmpty())
        out += u'.' + frac;
    // Zero carries no sign, so "-0.00" comes out as "0".
    if (negative && out != u"0")
        out.prepend(u'-');
    return true;
}

// Fifteen decimals hide the binary error of the double: 1.005 is held slightly below its value,
// yet prints as "1.005000000000000" and rounds to "1.01" with two decimals. A count of zero or
// less keeps up to fifteen decimals. The value must be finite, since the text of an infinity or
// NaN is rejected by NormalizeDecimal and would give an empty result.
QString DoubleToDecimal(double value, int decimals)
{
    // Many digits first, then our own rounding: halves go away from zero as the decimal text reads.
    const QString text = QString::number(value, 'f', 15);
    QString out;
    NormalizeDecimal(text, u'.', decimals > 0 ? decimals : 15, out);
    return out;
}

}  // namespace

// ---- TField -----------------------------------------------------------------------------------------------------

TField::TField(TDataSet* dataSet, const TFieldDef& def, int index)
    : ReadOnly(def.ReadOnly), Required(def.Required), DefaultExpression(def.DefaultExpression),
      m_dataSet(dataSet), m_name(def.Name), m_type(def.DataType), m_storage(StorageKindOf(def.DataType)),
      m_column(index), m_index(index), m_size(def.Size), m_precision(def.Precision)
{
    // Memo kinds are held as text whatever StorageKindOf says. TBlobField relies on this when it
    // decides whether bytes have to be transcoded.
    if (def.DataType == ftMemo || def.DataType == ftFmtMemo || def.DataType == ftOraClob)
        m_storage = TStorageKind::Text;
}

int TField::DefaultDisplayWidth() const { return 10; }

// Always throws, naming the field and the type asked for. Callers depend on that: AsDateTime and
// AsBoolean have no return after it.
void TField::AccessError(TFieldType asType) const
{
    throw EDatabaseError(QString::fromLatin1(DBMessages::FieldAccess).arg(DisplayName(), FieldTypeName(asType)));
}

// Checks an integer against the limits of the field type before it is stored. A value of 40000
// fits ftWord (0 to 65535) but throws for ftSmallint (-32768 to 32767). Other Int32 fields get the
// full 32-bit range, and other storage kinds are not limited here.
void TField::CheckRange(qint64 value) const
{
    qint64 lo = std::numeric_limits<qint32>::min(), hi = std::numeric_limits<qint32>::max();
    if (m_type == ftSmallint)
        lo = -32768, hi = 32767;
    else if (m_type == ftWord)
        lo = 0, hi = 65535;
    else if (m_storage != TStorageKind::Int32)
        return;
    if (value < lo || value > hi)
        throw EDatabaseError(QString::fromLatin1(DBMessages::FieldRange)
                                 .arg(value).arg(DisplayName()).arg(lo).arg(hi));
}

// Read from the data set at each call, so the result follows its current record and must not be
// taken as constant across a move or an edit.
QVariant TField::CanonicalValue() const { return m_dataSet->GetFieldData(m_column); }

void TField::SetIndex(int index) { m_dataSet->MoveField(this, index); }
void TField::SetCanonicalValue(const QVariant& value) { m_dataSet->SetFieldData(this, value); }

// Null is an invalid QVariant, which is also what Clear writes. Zero, false and an empty string
// are values and do not count as null.
bool TField::IsNull() const { return !CanonicalValue().isValid(); }
void TField::Clear() { SetCanonicalValue(QVariant()); }

bool TField::CanModify() const
{
    return !ReadOnly && m_dataSet && m_dataSet->CanModify();
}

void TField::FocusControl()
{
    // The event carries the address of this local pointer. A link whose control takes the focus
    // sets it to null, which stops the links after it. The address is valid only until DataEvent
    // returns, so no receiver may keep it.
    TField* self = this;
    m_dataSet->DataEvent(deFocusControl, reinterpret_cast<qintptr>(&self));
}

QString TField::AsString() const
{
    // Null reads as an empty string, so callers that must tell it from empty text have to ask
    // IsNull.
    const QVariant v = CanonicalValue();
    if (!v.isValid())
        return {};
    switch (m_storage) {
    case TStorageKind::Int32:
    case TStorageKind::Int64:
        return QString::number(v.toLongLong());
    case TStorageKind::Double:
        switch (m_type) {
        case ftDate: return DateToStr(v.toDouble());
        case ftTime: return TimeToStr(v.toDouble());
        case ftDateTime: case ftTimeStamp: return DateTimeToStr(v.toDouble());
        default: return FloatToStr(v.toDouble());
        }
    case TStorageKind::Bool:
        if (auto* b = dynamic_cast<const TBooleanField*>(this))
            return v.toBool() ? b->TrueText() : b->FalseText();
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case TStorageKind::Text:
        // The stored text uses '.', the user sees the separator of the format settings.
        // SetAsString makes the opposite change through NormalizeDecimal.
        if (IsBcdKind(m_type)) {
            QString s = v.toString();
            s.replace(u'.', FormatSettings().DecimalSeparator);
            return s;
        }
        return v.toString();
    case TStorageKind::Bytes:
        return Win1252::Decode(v.toByteArray());
    }
    return {};
}

// Parses text as a user would type it and stores it in the form of the field. For numbers and
// dates blank text means null, and text that cannot be read throws EConvertError and leaves the
// field as it was.
void TField::SetAsString(const QString& value)
{
    switch (m_storage) {
    case TStorageKind::Int32:
    case TStorageKind::Int64: {
        if (value.trimmed().isEmpty())
            return Clear();
        qint64 i = 0;
        if (!TryStrToInt64(value.trimmed(), i))
            throw EConvertError(QString::fromLatin1(DBMessages::InvalidInteger).arg(value, DisplayName()));
        // Goes through SetAsLargeInt so that the range check for small integer types applies to
        // typed text as well.
        return SetAsLargeInt(i);
    }
    case TStorageKind::Double: {
        if (value.trimmed().isEmpty())
            return Clear();
        double d = 0;
        bool ok;
        // Date and time come before the general test, because IsDateKind is true for them too and
        // would send them to the parser for a full date and time.
        if (m_type == ftDate)
            ok = TryStrToDate(value, d);
        else if (m_type == ftTime)
            ok = TryStrToTime(value, d);
        else if (IsDateKind(m_type))
            ok = TryStrToDateTime(value, d);
        else
            ok = TryStrToFloat(value, d);
        if (!ok)
            throw EConvertError(QString::fromLatin1(IsDateKind(m_type) ? DBMessages::InvalidDate : DBMessages::InvalidFloat)
                                    .arg(value, DisplayName()));
        return m_dataSet->SetFieldFloat(this, d);
    }
    case TStorageKind::Bool: {
        // An empty string is a leading part of every text, so without this test it would be stored
        // as false.
        if (value.isEmpty())
            return Clear();
        QString t = QStringLiteral("True"), f = QStringLiteral("False");
        if (auto* b = dynamic_cast<const TBooleanField*>(this))
            t = b->TrueText(), f = b->FalseText();
        // A leading part of either text is enough, as the class library accepts.
        if (f.startsWith(value, Qt::CaseInsensitive))
            return SetCanonicalValue(false);
        // The false text was tried first, so a beginning common to both texts means false. With
        // "Yes" and "No", "n" gives false and "YE" gives true, as case does not matter.
        if (t.startsWith(value, Qt::CaseInsensitive))
            return SetCanonicalValue(true);
        throw EConvertError(QString::fromLatin1(DBMessages::InvalidBoolean).arg(value, DisplayName()));
    }
    case TStorageKind::Text:
        if (IsBcdKind(m_type)) {
            if (value.trimmed().isEmpty())
                return Clear();
            QString canonical;
            // m_size is the number of decimals here, and zero means no limit. With a comma as
            // separator and two decimals, "1,239" is stored as "1.24".
            if (!NormalizeDecimal(value, FormatSettings().DecimalSeparator, m_size > 0 ? m_size : -1, canonical))
                throw EConvertError(QString::fromLatin1(DBMessages::InvalidFloat).arg(value, DisplayName()));
            return SetCanonicalValue(canonical);
        }
        // Text that is too long for a string field is cut and not refused. Memo kinds have no such
        // limit.
        if ((m_type == ftString || m_type == ftWideString || m_type == ftFixedChar) && m_size > 0 && value.size() > m_size)
            return m_dataSet->SetFieldText(this, value.left(m_size));
        return m_dataSet->SetFieldText(this, value);
    case TStorageKind::Bytes:
        return SetCanonicalValue(Win1252::Encode(value));
    }
}

qint64 TField::AsLargeInt() const
{
    // Tested before the value is read, so that a byte field throws even when it is null and does
    // not pass for 0.
    if (m_storage == TStorageKind::Bytes)
        AccessError(ftLargeint);
    const QVariant v = CanonicalValue();
    if (!v.isValid())
        return 0;
    switch (m_storage) {
    case TStorageKind::Int32: case TStorageKind::Int64: return v.toLongLong();
    case TStorageKind::Double: return static_cast<qint64>(Round(v.toDouble()));
    case TStorageKind::Bool: return v.toBool() ? 1 : 0;
    case TStorageKind::Text: {
        if (IsBcdKind(m_type))
            return static_cast<qint64>(Round(v.toString().toDouble()));
        qint64 i = 0;
        if (!TryStrToInt64(v.toString().trimmed(), i))
            throw EConvertError(QString::fromLatin1(DBMessages::InvalidInteger).arg(v.toString(), DisplayName()));
        return i;
    }
    case TStorageKind::Bytes: AccessError(ftLargeint);
    }
    return 0;
}

int TField::AsInteger() const
{
    const qint64 v = AsLargeInt();
    // A value that does not fit throws, because the cast below would silently change it.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        throw EDatabaseError(QString::fromLatin1(DBMessages::FieldRange).arg(v).arg(DisplayName())
                                 .arg(std::numeric_limits<int>::min()).arg(std::numeric_limits<int>::max()));
    return static_cast<int>(v);
}

void TField::SetAsLargeInt(qint64 value)
{
    switch (m_storage) {
    case TStorageKind::Int32:
        CheckRange(value);
        return m_dataSet->SetFieldInteger(this, value);
    case TStorageKind::Int64: return m_dataSet->SetFieldInteger(this, value);
    case TStorageKind::Double: return m_dataSet->SetFieldFloat(this, static_cast<double>(value));
    case TStorageKind::Bool: return m_dataSet->SetFieldInteger(this, value != 0);
    case TStorageKind::Text:
        // The digits of an integer already have the canonical form, so the value can be stored
        // directly.
        if (IsBcdKind(m_type))
            return SetCanonicalValue(QString::number(value));
        return SetAsString(QString::number(value));
    case TStorageKind::Bytes: AccessError(ftLargeint);
    }
}

void TField::SetAsInteger(int value) { SetAsLargeInt(value); }

double TField::AsFloat() const
{
    if (m_storage == TStorageKind::Bytes)
        AccessError(ftFloat);
    const QVariant v = CanonicalValue();
    if (!v.isValid())
        return 0;
    switch (m_storage) {
    case TStorageKind::Int32: case TStorageKind::Int64: return static_cast<double>(v.toLongLong());
    case TStorageKind::Double: return v.toDouble();
    case TStorageKind::Bool: return v.toBool() ? 1 : 0;
    case TStorageKind::Text: {
        if (IsBcdKind(m_type))
            return v.toString().toDouble();
        double d = 0;
        if (!TryStrToFloat(v.toString(), d))
            throw EConvertError(QString::fromLatin1(DBMessages::InvalidFloat).arg(v.toString(), DisplayName()));
        return d;
    }
    case TStorageKind::Bytes: AccessError(ftFloat);
    }
    return 0;
}

void TField::SetAsFloat(double value)
{
    switch (m_storage) {
    // Rounded to a whole number first, then range-checked by SetAsLargeInt.
    case TStorageKind::Int32: case TStorageKind::Int64: return SetAsLargeInt(Round(value));
    case TStorageKind::Double: return m_dataSet->SetFieldFloat(this, value);
    case TStorageKind::Bool: return m_dataSet->SetFieldInteger(this, value != 0);
    case TStorageKind::Text:
        if (IsBcdKind(m_type)) {
            // DoubleToDecimal can only handle finite numbers, so infinities and NaN are turned
            // away here.
            if (!std::isfinite(value))
                throw EConvertError(QString::fromLatin1(DBMessages::InvalidFloat).arg(value).arg(DisplayName()));
            return SetCanonicalValue(DoubleToDecimal(value, m_size));
        }
        return SetAsString(FloatToStr(value));
    case TStorageKind::Bytes: AccessError(ftFloat);
    }
}

// Decimal text is converted digit by digit, without a detour through a double. Currency holds
// ten-thousandths: "12.5" loses its dot to become 125 with one decimal, and three multiplications
// by ten make it 125000. More than four decimals are rounded to four first. Null, the other field
// types and digits that do not parse as a 64-bit integer take the route through AsFloat.
Currency TField::AsCurrency() const
{
    const QVariant v = CanonicalValue();
    if (v.isValid() && IsBcdKind(m_type)) {
        QString canonical;
        if (NormalizeDecimal(v.toString(), u'.', 4, canonical)) {
            const qsizetype dot = canonical.indexOf(u'.');
            QString digits = canonical;
            int decimals = 0;
            if (dot >= 0) {
                decimals = static_cast<int>(canonical.size() - dot - 1);
                digits.remove(dot, 1);
            }
            bool ok = false;
            qint64 scaled = digits.toLongLong(&ok);
            if (ok) {
                for (int i = decimals; i < 4; ++i)
                    scaled *= 10;
                return Currency{scaled};
            }
        }
    }
    return Currency::FromDouble(AsFloat());
}

void TField::SetAsCurrency(const Currency& value)
{
    if (IsBcdKind(m_type)) {
        // The sign is written separately because the integer division loses it for amounts below
        // one: -500 has the quotient 0 and must still read "-0.0500". The remainder is padded to
        // four digits for the same reason of place value. A scaled value of -12345 gives
        // "-1.2345", which a field with two decimals stores as "-1.23".
        const qint64 s = value.scaled;
        const QString text = QStringLiteral("%1%2.%3").arg(s < 0 ? QStringLiteral("-") : QString())
                                 .arg(std::llabs(s) / 10000).arg(std::llabs(s) % 10000, 4, 10, QChar(u'0'));
        QString canonical;
        NormalizeDecimal(text, u'.', m_size > 0 ? m_size : -1, canonical);
        return SetCanonicalValue(canonical);
    }
    SetAsFloat(value.ToDouble());
}

TDateTime TField::AsDateTime() const
{
    if (m_storage == TStorageKind::Bytes)
        AccessError(ftDateTime);
    const QVariant v = CanonicalValue();
    // Null comes back as 0, which is also a valid date value, so callers that care have to ask
    // IsNull first.
    if (!v.isValid())
        return 0;
    switch (m_storage) {
    case TStorageKind::Int32: case TStorageKind::Int64: return static_cast<double>(v.toLongLong());
    case TStorageKind::Double: return v.toDouble();
    case TStorageKind::Text: {
        TDateTime d = 0;
        if (IsBcdKind(m_type))
            return v.toString().toDouble();
        if (!TryStrToDateTime(v.toString(), d))
            throw EConvertError(QString::fromLatin1(DBMessages::InvalidDate).arg(v.toString(), DisplayName()));
        return d;
    }
    default: AccessError(ftDateTime);
    }
}

void TField::SetAsDateTime(TDateTime value)
{
    switch (m_storage) {
    case TStorageKind::Double:
        // The whole part of a TDateTime is the day and the fraction the time of day. For 45000.75
        // a date field keeps 45000 and a time field 0.75. The fraction counts as a magnitude even
        // before day zero, so -1.25 gives the time 0.25.
        if (m_type == ftDate)
            value = std::trunc(value);
        else if (m_type == ftTime)
            value = std::fabs(value - std::trunc(value));
        return m_dataSet->SetFieldFloat(this, value);
    case TStorageKind::Text:
        if (!IsBcdKind(m_type))
            return SetAsString(DateTimeToStr(value));
        return SetAsFloat(value);
    case TStorageKind::Int32: case TStorageKind::Int64: return SetAsFloat(value);
    default: AccessError(ftDateTime);
    }
}

bool TField::AsBoolean() const
{
    if (m_storage == TStorageKind::Bytes)
        AccessError(ftBoolean);
    const QVariant v = CanonicalValue();
    if (!v.isValid())
        return false;
    switch (m_storage) {
    case TStorageKind::Bool: return v.toBool();
    case TStorageKind::Int32: case TStorageKind::Int64: return v.toLongLong() != 0;
    case TStorageKind::Double: return v.toDouble() != 0;
    case TStorageKind::Text: {
        // Only the two full words are accepted, in either case and with blanks around them. The
        // shortened forms and display texts known to SetAsString do not apply here.
        const QString t = v.toString().trimmed();
        if (t.compare(u"True", Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(u"False", Qt::CaseInsensitive) == 0)
            return false;
        throw EConvertError(QString::fromLatin1(DBMessages::InvalidBoolean).arg(t, DisplayName()));
    }
    default: AccessError(ftBoolean);
    }
}

void TField::SetAsBoolean(bool value)
{
    switch (m_storage) {
    case TStorageKind::Bool: return m_dataSet->SetFieldInteger(this, value ? 1 : 0);
    case TStorageKind::Int32: case TStorageKind::Int64: return SetAsLargeInt(value ? 1 : 0);
    case TStorageKind::Double: return m_dataSet->SetFieldFloat(this, value ? 1.0 : 0.0);
    case TStorageKind::Text:
        return SetAsString(value ? QStringLiteral("True") : QStringLiteral("False"));
    default: AccessError(ftBoolean);
    }
}

QVariant TField::AsVariant() const { return VariantOf(CanonicalValue()); }

QVariant TField::VariantOf(const QVariant& v) const
{
    if (!v.isValid())
        return VarNull();
    switch (m_storage) {
    case TStorageKind::Double:
        // Dates and plain numbers are both stored as doubles, so the date has to be marked as one
        // or the receiver could not tell them apart.
        if (IsDateKind(m_type))
            return VarFromDateTime(v.toDouble());
        return v;
    case TStorageKind::Text:
        if (IsBcdKind(m_type)) {
            if (m_size <= 4)
                return VarFromCurrency(AsCurrency());
            return v.toString().toDouble();
        }
        return v;
    default:
        return v;
    }
}

void TField::SetAsVariant(const QVariant& value)
{
    // Both an empty and a null variant clear the field, so the conversions below always have a
    // value to work on.
    if (VarIsEmptyOrNull(value))
        return Clear();
    // The ids of VarDateTime and Currency are assigned at run time, so they cannot be case labels
    // and are compared before the switch.
    const int id = value.metaType().id();
    if (id == qMetaTypeId<VarDateTime>())
        return SetAsDateTime(value.value<VarDateTime>().value);
    if (id == qMetaTypeId<Currency>())
        return SetAsCurrency(value.value<Currency>());
    switch (id) {
    case QMetaType::Bool: return SetAsBoolean(value.toBool());
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::Short:
    case QMetaType::UShort: case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar: case QMetaType::Long:
        return SetAsLargeInt(value.toLongLong());
    case QMetaType::ULongLong: case QMetaType::ULong:
        return SetAsLargeInt(static_cast<qint64>(value.toULongLong()));
    case QMetaType::Double: case QMetaType::Float: return SetAsFloat(value.toDouble());
    case QMetaType::QByteArray:
        // A byte field takes the bytes unchanged. In other fields they are read as Windows-1252
        // text and then parsed like typed text.
        if (m_storage == TStorageKind::Bytes)
            return SetCanonicalValue(value.toByteArray());
        return SetAsString(Win1252::Decode(value.toByteArray()));
    case QMetaType::QDate: case QMetaType::QDateTime:
        return SetAsDateTime(id == QMetaType::QDate ? DateTimeFromQDate(value.toDate())
                                                    : DateTimeFromQDateTime(value.toDateTime()));
    default:
        return SetAsString(VarToStr(value));
    }
}

QString TField::GetText(bool) const { return AsString(); }

QString TField::DisplayText() const
{
    QString text;
    // A handler replaces the built-in text completely, formats included, and the text it leaves is
    // used even if it is empty. The flag true asks for the text to show; Text() passes false for
    // the text to edit.
    if (OnGetText) {
        OnGetText(const_cast<TField*>(this), text, true);
        return text;
    }
    return GetText(true);
}

QString TField::Text() const
{
    QString text;
    if (OnGetText) {
        OnGetText(const_cast<TField*>(this), text, false);
        return text;
    }
    return GetText(false);
}

void TField::SetText(const QString& text)
{
    // With a handler the field stores nothing by itself, so the handler must write the value if it
    // is to be kept.
    if (OnSetText)
        OnSetText(this, text);
    else
        SetAsString(text);
}

// The base accepts any character and the numeric kinds narrow this down. It judges one character
// without its position, so "1-2" passes here and fails only when SetAsString parses it.
bool TField::IsValidChar(QChar) const { return true; }

// ---- typed kinds ------------------------------------------------------------------------------------------------

TNumericField::TNumericField(TDataSet* dataSet, const TFieldDef& def, int index) : TField(dataSet, def, index)
{
    Alignment = taRightJustify;
}

bool TNumericField::IsValidChar(QChar ch) const
{
    return ch == u'+' || ch == u'-' || (ch >= u'0' && ch <= u'9');
}

QString TNumericField::GetText(bool displayText) const
{
    if (IsNull())
        return {};
    // EditFormat applies only to editing, and an empty one falls back to DisplayFormat.
    // DisplayFormat has no such fallback: if it is empty, the text shown does not use EditFormat.
    const QString& format = displayText || EditFormat.isEmpty() ? DisplayFormat : EditFormat;
    if (format.isEmpty())
        return AsString();
    return FormatFloat(format, AsFloat());
}

TFloatField::TFloatField(TDataSet* dataSet, const TFieldDef& def, int index)
    : TNumericField(dataSet, def, index), Currency(def.Currency)
{
}

bool TFloatField::IsValidChar(QChar ch) const
{
    return TNumericField::IsValidChar(ch) || ch == FormatSettings().DecimalSeparator || ch == u'e' || ch == u'E';
}

QString TFloatField::GetText(bool displayText) const
{
    if (IsNull())
        return {};
    const QString& format = displayText || EditFormat.isEmpty() ? DisplayFormat : EditFormat;
    if (!format.isEmpty())
        return FormatFloat(format, AsFloat());
    // Currency is a flag of the field in this class and hides the type of the same name. It
    // matters only without a format. The text to edit uses ffFixed, which leaves out the currency
    // symbol.
    if (Currency)
        return displayText ? FloatToStrF(AsFloat(), ffCurrency, Precision, FormatSettings().CurrencyDecimals)
                           : FloatToStrF(AsFloat(), ffFixed, Precision, FormatSettings().CurrencyDecimals);
    return FloatToStrF(AsFloat(), ffGeneral, Precision, 0);
}

TCurrencyField::TCurrencyField(TDataSet* dataSet, const TFieldDef& def, int index) : TFloatField(dataSet, def, index)
{
    // Set whatever the definition says, after the base constructor has copied def.Currency.
    Currency = true;
}

TBCDField::TBCDField(TDataSet* dataSet, const TFieldDef& def, int index) : TNumericField(dataSet, def, index)
{
    Currency = def.Currency;
}

bool TBCDField::IsValidChar(QChar ch) const
{
    // No exponent letter, unlike TFloatField, because NormalizeDecimal rejects one.
    return TNumericField::IsValidChar(ch) || ch == FormatSettings().DecimalSeparator;
}

QString TBCDField::GetText(bool displayText) const
{
    if (IsNull())
        return {};
    const QString& format = displayText || EditFormat.isEmpty() ? DisplayFormat : EditFormat;
    if (!format.isEmpty())
        return FormatFloat(format, AsFloat());
    // Built from the decimal text and not from AsFloat, so large amounts keep their digits. Only
    // the branch with a format above goes through a double.
    if (Currency && displayText)
        return DecimalToCurrencyText(AsString(), FormatSettings().CurrencyDecimals);
    return AsString();  // the exact decimals
}

TBooleanField::TBooleanField(TDataSet* dataSet, const TFieldDef& def, int index) : TField(dataSet, def, index)
{
    SetDisplayValues(QStringLiteral("True;False"));
}

void TBooleanField::SetDisplayValues(const QString& values)
{
    m_displayValues = values;
    // "Yes;No" splits into the two texts at the first semicolon. Without one, the whole string is
    // the true text and false shows as empty. AsString and SetAsString use the same two texts, so
    // a change here also changes which input is accepted.
    const qsizetype sep = values.indexOf(u';');
    if (sep < 0) {
        m_true = values;
        m_false.clear();
    } else {
        m_true = values.left(sep);
        m_false = values.mid(sep + 1);
    }
}

QString TBooleanField::GetText(bool) const
{
    const QVariant v = CanonicalValue();
    // Null shows as empty, so it can be told from false.
    if (!v.isValid())
        return {};
    return v.toBool() ? m_true : m_false;
}

QString TDateTimeField::GetText(bool displayText) const
{
    const QVariant v = CanonicalValue();
    if (!v.isValid())
        return {};
    // The format is for display only. The text to edit comes from AsString, whose conversions are
    // the counterparts of the parsers in SetAsString.
    if (displayText && !DisplayFormat.isEmpty())
        return FormatDateTime(DisplayFormat, v.toDouble());
    return AsString();
}

QString TSQLTimeStampField::GetText(bool displayText) const
{
    const QVariant v = CanonicalValue();
    if (!v.isValid())
        return {};
    if (displayText && !DisplayFormat.isEmpty())
        return FormatDateTime(DisplayFormat, v.toDouble());
    return AsString();
}

QByteArray TBlobField::AsBytes() const
{
    const QVariant v = CanonicalValue();
    // Text is encoded as Windows-1252, the reverse of SetAsBytes. Null gives an empty array, just
    // as empty content does.
    if (m_storage == TStorageKind::Text)
        return Win1252::Encode(v.toString());
    return v.toByteArray();
}

void TBlobField::SetAsBytes(const QByteArray& bytes)
{
    // An empty array is written as an empty value and not as null; only Clear writes null.
    if (m_storage == TStorageKind::Text)
        SetCanonicalValue(Win1252::Decode(bytes));
    else
        SetCanonicalValue(bytes);
}

void TBlobField::SaveToStream(QIODevice& stream) const
{
    const QByteArray bytes = AsBytes();
    // write returns -1 on failure and may also take fewer bytes than given, so comparing the sizes
    // catches both.
    if (stream.write(bytes) != bytes.size())
        throw EWriteError(QStringLiteral("Stream write error"));
}

void TBlobField::LoadFromStream(QIODevice& stream)
{
    // Reads from the current position of the stream, so a caller that has just written to it must
    // go back to the start first.
    SetAsBytes(stream.readAll());
}

QString TBlobField::GetText(bool displayText) const
{
    if (!displayText)
        return AsString();
    QString name;
    switch (m_type) {
    case ftMemo: case ftFmtMemo: case ftOraClob: name = QStringLiteral("memo"); break;
    case ftGraphic: name = QStringLiteral("graphic"); break;
    default: name = QStringLiteral("blob"); break;
    }
    // The content itself is not shown; the case of the letters tells whether there is any. A null
    // memo shows "(memo)", a filled one "(MEMO)".
    return u'(' + (IsNull() ? name : name.toUpper()) + u')';
}

// ---- factory ----------------------------------------------------------------------------------------------------

std::unique_ptr<TField> CreateField(TDataSet* dataSet, const TFieldDef& def, int index)
{
    // Kinds without a class of their own end up as a plain TField, which still converts by storage
    // kind. A new typed class takes effect only once it has a case here.
    switch (def.DataType) {
    case ftString: case ftFixedChar: return std::make_unique<TStringField>(dataSet, def, index);
    case ftWideString: return std::make_unique<TWideStringField>(dataSet, def, index);
    case ftSmallint: return std::make_unique<TSmallintField>(dataSet, def, index);
    case ftInteger: return std::make_unique<TIntegerField>(dataSet, def, index);
    case ftWord: return std::make_unique<TWordField>(dataSet, def, index);
    case ftAutoInc: return std::make_unique<TAutoIncField>(dataSet, def, index);
    case ftLargeint: return std::make_unique<TLargeintField>(dataSet, def, index);
    case ftFloat: return std::make_unique<TFloatField>(dataSet, def, index);
    case ftCurrency: return std::make_unique<TCurrencyField>(dataSet, def, index);
    case ftBCD: return std::make_unique<TBCDField>(dataSet, def, index);
    case ftFMTBcd: return std::make_unique<TFMTBCDField>(dataSet, def, index);
    case ftBoolean: return std::make_unique<TBooleanField>(dataSet, def, index);
    case ftDate: return std::make_unique<TDateField>(dataSet, def, index);
    case ftTime: return std::make_unique<TTimeField>(dataSet, def, index);
    case ftDateTime: return std::make_unique<TDateTimeField>(dataSet, def, index);
    case ftTimeStamp: return std::make_unique<TSQLTimeStampField>(dataSet, def, index);
    case ftMemo: case ftFmtMemo: case ftOraClob: return std::make_unique<TMemoField>(dataSet, def, index);
    case ftGraphic: return std::make_unique<TGraphicField>(dataSet, def, index);
    case ftBlob: case ftBytes: case ftVarBytes: case ftParadoxOle: case ftDBaseOle: case ftTypedBinary: case ftOraBlob:
        return std::make_unique<TBlobField>(dataSet, def, index);
    default:
        return std::make_unique<TField>(dataSet, def, index);
    }
}

QString FieldTypeName(TFieldType type)
{
    // Indexed by the numeric value of TFieldType, so the order must follow that enumeration, and a
    // kind inserted there needs its name at the same place. Values outside the table give
    // "Unknown".
    static const char* const names[] = {
        "Unknown", "String", "SmallInt", "Integer", "Word", "Boolean", "Float", "Currency", "BCD", "Date", "Time",
        "DateTime", "Bytes", "VarBytes", "AutoInc", "Blob", "Memo", "Graphic", "FmtMemo", "ParadoxOle", "dBaseOle",
        "TypedBinary", "Cursor", "FixedChar", "WideString", "LargeInt", "ADT", "Array", "Reference", "DataSet",
        "OraBlob", "OraClob", "Variant", "Interface", "IDispatch", "Guid", "TimeStamp", "FMTBcd",
    };
    const int i = static_cast<int>(type);
    return i >= 0 && i < static_cast<int>(std::size(names)) ? QString::fromLatin1(names[i]) : QStringLiteral("Unknown");
}
