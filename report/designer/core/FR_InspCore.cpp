/*
 * Converts an inspector row between the typed value of a property and the text shown for it, with
 * the type bits choosing the conversion. Adding a row sends its value through ValueToText into
 * ValueText; the row keeps that text and not the value, and TextToValue reads it back when the
 * value is wanted. NextValue builds on TextToValue to find the value that follows the present one.
 * The type bits are tested in a fixed order, so with several bits set the first one tested
 * decides. One colour table serves both directions and the drop-down.
 */
#include "report/designer/core/FR_InspCore.h"

#include "platform/Exceptions.h"
#include "platform/FormatSettings.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_Pars.h"
#include "report/engine/core/FR_Utils.h"

#include <cmath>

bool frLocalizedPropNames = false;

namespace {

// The order matters: the first sixteen entries fill the colour grid, and frColorIndex returns the
// first entry with a matching value, so of two names with one value the earlier is shown.
const TfrColorEntry kInspColors[frColorCount] = {
    {"clWhite", clWhite},
    {"clBlack", clBlack},
    {"clMaroon", clMaroon},
    {"clGreen", clGreen},
    {"clOlive", clOlive},
    {"clNavy", clNavy},
    {"clPurple", clPurple},
    {"clTeal", clTeal},
    {"clGray", clGray},
    {"clSilver", clSilver},
    {"clRed", clRed},
    {"clLime", clLime},
    {"clYellow", clYellow},
    {"clBlue", clBlue},
    {"clFuchsia", clFuchsia},
    {"clAqua", clAqua},
    {"clTransparent", clNone},
    {"clScrollBar", clScrollBar},
    {"clBackground", clBackground},
    {"clActiveCaption", clActiveCaption},
    {"clInactiveCaption", clInactiveCaption},
    {"clMenu", clMenu},
    {"clWindow", clWindow},
    {"clWindowFrame", clWindowFrame},
    {"clMenuText", clMenuText},
    {"clWindowText", clWindowText},
    {"clCaptionText", clCaptionText},
    {"clActiveBorder", clActiveBorder},
    {"clInactiveBorder", clInactiveBorder},
    {"clAppWorkSpace", clAppWorkSpace},
    {"clHighlight", clHighlight},
    {"clHighlightText", clHighlightText},
    {"clBtnFace", clBtnFace},
    {"clBtnShadow", clBtnShadow},
    {"clGrayText", clGrayText},
    {"clBtnText", clBtnText},
    {"clInactiveCaptionText", clInactiveCaptionText},
    {"clBtnHighlight", clBtnHighlight},
    {"cl3DDkShadow", cl3DDkShadow},
    {"cl3DLight", cl3DLight},
    {"clInfoText", clInfoText},
    {"clInfoBk", clInfoBk},
};

// A variant as the integer a row reads from it; false when it is none.
bool InspToInt(const QVariant& value, const QString& text, int& out)
{
    // Integer and boolean variants are taken directly; a variant of another type counts as a
    // number only if its trimmed text parses as one.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        out = static_cast<int>(value.toLongLong());
        return true;
    case QMetaType::Bool:
        out = value.toBool() ? 1 : 0;
        return true;
    default:
        return TryStrToInt(text.trimmed(), out);
    }
}

bool InspSameValue(const QVariant& a, const QVariant& b)
{
    bool okA = false, okB = false;
    const qint64 ia = a.toLongLong(&okA), ib = b.toLongLong(&okB);
    // Strings are kept out of the numeric comparison, or the texts "1" and "01" would count as the
    // same enumeration value.
    if (okA && okB && a.typeId() != QMetaType::QString && b.typeId() != QMetaType::QString)
        return ia == ib;
    return a.toString() == b.toString();
}

}  // namespace

const TfrColorEntry* frColors()
{
    return kInspColors;
}

int frColorIndex(TColor colour)
{
    for (int i = 0; i < frColorCount; ++i)
        if (kInspColors[i].Value == colour)
            return i;
    return -1;
}

int frColorNameIndex(const QString& name)
{
    for (int i = 0; i < frColorCount; ++i)
        if (name.compare(QLatin1String(kInspColors[i].Name), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString frInspFloatText(double value)
{
    // Fifteen digits are enough below 1e15. Larger values, infinities and NaN go through
    // QString::number, which writes a full stop whatever the locale, hence the replacement of the
    // separator below.
    if (std::isfinite(value) && std::fabs(value) < 1e15)
        return FloatToStrF(value, ffFixed, 15, 2);
    QString text = QString::number(value, 'f', 2);
    text.replace(QLatin1Char('.'), FormatSettings().DecimalSeparator);
    return text;
}

// ---- TProp -----------------------------------------------------------------------------------------------------

bool TProp::HasValueArray() const
{
    return EnumValueArray.typeId() == QMetaType::QVariantList;
}

QString TProp::ValueToText(const QVariant& value) const
{
    const QString text = value.toString();
    // A value without text stays empty whatever its type bits say, so an empty number row does not
    // turn into 0.
    if (text.isEmpty())
        return text;
    if (TypeFlags & frptFloat) {
        bool numeric = false;
        double d = value.toDouble(&numeric);
        // A string is read with frParseFloat, as in TextToValue, instead of QVariant's own
        // conversion, which follows the C locale. If it cannot be read, the text is shown
        // unchanged.
        if (value.typeId() == QMetaType::QString) {
            numeric = true;
            try {
                d = frParseFloat(text);
            } catch (const EConvertError&) {
                numeric = false;
            }
        }
        return numeric ? frInspFloatText(d) : text;
    }
    if (TypeFlags & frptBoolean) {
        if (value.typeId() == QMetaType::Bool)
            return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("True");
        if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("False");
        // Numbers count as booleans too: 0 gives "False", any other number "True". Text that is
        // neither a word nor a number is returned as it came.
        int n = 0;
        if (TryStrToInt(text, n))
            return n != 0 ? QStringLiteral("True") : QStringLiteral("False");
        return text;
    }
    if (TypeFlags & frptColor) {
        int n = 0;
        if (!InspToInt(value, text, n))
            return text;
        const int index = frColorIndex(n);
        if (index >= 0)
            return QLatin1String(kInspColors[index].Name);
        // A colour without a name is written as at least six hexadecimal digits: 66051 gives
        // "$010203". The unsigned cast keeps a minus sign out of the digits.
        return QStringLiteral("$") +
               QStringLiteral("%1").arg(static_cast<quint32>(n), 6, 16, QLatin1Char('0')).toUpper();
    }
    if ((TypeFlags & frptEnum) && HasValueArray()) {
        int n = 0;
        if (!InspToInt(value, text, n))
            return text;
        // The position of the value in the list picks the name at the same position; a value not
        // listed, or one without a name, keeps its plain text.
        const QVariantList values = EnumValueArray.toList();
        for (qsizetype i = 0; i < values.size(); ++i)
            if (values.at(i).toInt() == n)
                return i < EnumNames.size() ? EnumNames.at(i) : text;
        return text;
    }
    return text;
}

QVariant TProp::TextToValue() const
{
    // An enumeration without a value list is treated like a string, since its names are the
    // values. The numeric conversions further down may raise EConvertError, which passes to the
    // caller.
    if ((TypeFlags & frptString) || ((TypeFlags & frptEnum) && !HasValueArray()))
        return ValueText;
    if (TypeFlags & frptInteger)
        return StrToInt(ValueText.trimmed());
    if (TypeFlags & frptFloat)
        return frParseFloat(ValueText);
    if (TypeFlags & frptBoolean) {
        const QString upper = ValueText.toUpper();
        if (upper == QLatin1String("TRUE"))
            return true;
        // Everything except "FALSE", "0" and the empty text counts as true, in any case of
        // letters.
        return !(upper == QLatin1String("FALSE") || upper.isEmpty() || upper == QLatin1String("0"));
    }
    if (TypeFlags & frptColor) {
        const int index = frColorNameIndex(ValueText.trimmed());
        if (index >= 0)
            return kInspColors[index].Value;
        return StrToInt(ValueText.trimmed());
    }
    if (TypeFlags & frptEnum) {
        // The name must match exactly, case included. A text that is no name, or has no value at
        // its position, is read as a number, which covers the plain text ValueToText leaves for
        // unlisted values.
        const int index = static_cast<int>(EnumNames.indexOf(ValueText));
        const QVariantList values = EnumValueArray.toList();
        if (index >= 0 && index < values.size())
            return values.at(index);
        return StrToInt(ValueText.trimmed());
    }
    return ValueText;
}

QStringList TProp::DropDownItems() const
{
    QStringList items;
    if (TypeFlags & frptBoolean) {
        items << QStringLiteral("False") << QStringLiteral("True");
    } else if (TypeFlags & frptColor) {
        for (const TfrColorEntry& c : kInspColors)
            items.append(QLatin1String(c.Name));
    } else if (TypeFlags & frptEnum) {
        items = EnumNames;
    }
    return items;
}

bool TProp::CanStep() const
{
    if (TypeFlags & frptBoolean)
        return true;
    if (TypeFlags & frptEnum)
        return HasValueArray() ? !EnumValueArray.toList().isEmpty() : !EnumNames.isEmpty();
    return false;
}

QVariant TProp::NextValue() const
{
    if (TypeFlags & frptBoolean)
        return !TextToValue().toBool();
    if (HasValueArray()) {
        const QVariantList values = EnumValueArray.toList();
        if (values.isEmpty())
            return QVariant();
        QVariant current;
        // Text that cannot be converted starts the cycle at the first value instead of passing the
        // error on.
        try {
            current = TextToValue();
        } catch (const EConvertError&) {
            return values.first();
        }
        for (qsizetype i = 0; i < values.size(); ++i)
            if (InspSameValue(values.at(i), current))
                return values.at((i + 1) % values.size());
        return values.first();
    }
    if (EnumNames.isEmpty())
        return QVariant();
    // Names alone name other objects (a group's master band, a child band), where the empty text is "none": the
    // steps pass through it after the last name, so a row that started empty can be stepped back to empty.
    QStringList cycle = EnumNames;
    if (!cycle.contains(QString()))
        cycle.append(QString());
    // For the names "A" and "B" the cycle is "A", "B", "": "B" steps to the empty text and that to
    // "A". A text that is no name starts at the first.
    const qsizetype i = cycle.indexOf(ValueText);
    return cycle.at(i < 0 ? 0 : (i + 1) % cycle.size());
}

// ---- rows ------------------------------------------------------------------------------------------------------

void TfrInspRows::Add(const QString& name, const QVariant& value, TfrInspEditorProc editor,
                      const QVariant& enumValueArray, const QStringList& enumNames, quint16 typeFlags)
{
    auto prop = std::make_unique<TProp>(QString(), typeFlags, std::move(editor), enumNames, enumValueArray);
    // The value is set after construction because its conversion to text needs the type bits,
    // names and value list already in place.
    prop->SetValue(value);
    m_rows.push_back(Row{name, std::move(prop)});
}

int TfrInspRows::IndexOf(const QString& name) const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

// ---- localized names -------------------------------------------------------------------------------------------

void frLoadLocalizedNames(TfrVariables& names)
{
    // The first empty string ends the reading, so the numbers must follow one another without a
    // gap; the upper limit ends the loop if no empty string turns up.
    for (int id = 58001; id <= 65535; ++id) {
        const QString s = frLoadEngineString(id);
        if (s.isEmpty())
            break;
        // The first "=" separates, so the localized text may hold more of them. An entry without
        // one is skipped and does not end the reading.
        const qsizetype eq = s.indexOf(QLatin1Char('='));
        if (eq < 0 || eq + 1 >= s.size())
            continue;
        names.SetVariable(s.left(eq), s.mid(eq + 1, 255));
    }
}
