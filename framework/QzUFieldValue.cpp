/*
 * Keeps an ordered map of names, tags and Variants in three parallel lists that share one index,
 * so adding, deleting and clearing must change all three together. SetValue is the way in for a
 * single name and uses IndexOf to tell an existing name from a new one. SetValues and Merge build
 * on it for whole sets. GetNamesText and GetValues produce the two forms SetValues accepts, and
 * Assign copies one map into another through them.
 */
#include "framework/QzUFieldValue.h"

#include "framework/QzUUtil.h"
#include "platform/Variant.h"

namespace {

// Letters beyond ASCII stay as they are, so "città" is stored as "CITTà"; IndexOf still matches it
// with "CITTÀ" because its comparison folds case more widely.
QString AsciiUpper(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        if (c.unicode() >= u'a' && c.unicode() <= u'z')
            c = QChar(c.unicode() - 32);
    return out;
}

QString TrimBlanks(const QString& text)
{
    // Everything up to U+0020 counts as blank, so tabs and line breaks go too, while a no-break
    // space (U+00A0) stays.
    qsizetype b = 0, e = text.size();
    while (b < e && text[b].unicode() <= u' ')
        ++b;
    while (e > b && text[e - 1].unicode() <= u' ')
        --e;
    return text.mid(b, e - b);
}

}  // namespace

// ---- TQzVariant ----

QString TQzVariant::AsString() const
{
    return VarToStr(m_value);
}

int TQzVariant::AsInteger() const
{
    // The conversion goes through text, so a stored 2.5 is refused rather than rounded, and Null,
    // being empty text, raises as well.
    return StrToInt(AsString());
}

void TQzVariant::SetAsString(const QString& value)
{
    m_value = value;
}

void TQzVariant::SetAsInteger(qint32 value)
{
    m_value = value;
}

void TQzVariant::SetAsFloat(double value)
{
    m_value = value;
}

void TQzVariant::SetAsBoolean(bool value)
{
    m_value = value;
}

void TQzVariant::SetAsDateTime(TDateTime value)
{
    m_value = VarFromDateTime(value);
}

void TQzVariant::SetAsSQLTimeStamp(const QDateTime& value)
{
    m_value = VarFromDateTime(DateTimeFromQDateTime(value));
}

// ---- TQzFieldValue ----

int TQzFieldValue::SetValue(const QString& name, const QVariant& value, int tag)
{
    // Trimming has to happen here because IndexOf does not trim: " cod " is stored as "COD", yet
    // IndexOf(" cod ") would not find it.
    const QString key = AsciiUpper(TrimBlanks(name));
    int index = IndexOf(key);
    if (index >= 0) {
        m_values[index].SetValue(value);
        return index;
    }
    m_names.append(key);
    m_tags.append(tag);
    m_values.append(TQzVariant(value));
    return GetCount() - 1;
}

int TQzFieldValue::IndexOf(const QString& name) const
{
    // The comparison ignores case as well, since SetName can leave lower-case letters in a stored
    // name.
    const QString key = AsciiUpper(name);
    for (int i = 0; i < GetCount(); ++i)
        if (m_names[i].compare(key, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant TQzFieldValue::GetValue(int index) const
{
    return m_values.at(index).Value();
}

void TQzFieldValue::SetValueAt(int index, const QVariant& value)
{
    m_values[index].SetValue(value);
}

void TQzFieldValue::Clear()
{
    m_names.clear();
    m_tags.clear();
    m_values.clear();
}

void TQzFieldValue::Delete(int index)
{
    // Later entries move down by one, so an index obtained earlier from SetValue or IndexOf may
    // now point to another name.
    m_names.removeAt(index);
    m_tags.removeAt(index);
    m_values.removeAt(index);
}

void TQzFieldValue::SetCapacity(int count)
{
    m_names.reserve(count);
    m_tags.reserve(count);
    m_values.reserve(count);
}

QString TQzFieldValue::GetNamesText() const
{
    return JoinText(m_names, QStringLiteral(";"));
}

QVariant TQzFieldValue::GetValues() const
{
    if (m_values.isEmpty())
        return VarNull();
    if (m_values.size() == 1)
        return m_values.first().Value();
    QVariantList all;
    all.reserve(m_values.size());
    for (const TQzVariant& v : m_values)
        all.append(v.Value());
    return VarArrayOf(all);
}

void TQzFieldValue::SetAllValues(const QVariant& value)
{
    for (TQzVariant& v : m_values)
        v.SetValue(value);
}

int TQzFieldValue::SetValues(const QString& names, const QVariant& value)
{
    QStringList list;
    SplitText(names, QStringLiteral(";"), list);
    for (const QString& name : list) {
        // A blank name (the empty names text of an empty map among them) is no field.
        if (TrimBlanks(name).isEmpty())
            continue;
        // A name given twice, as in "A;a", makes one entry and so counts once below. The Null is
        // provisional: every branch after the loop sets all values again.
        SetValue(name, VarNull(), 0);
    }

    // This counts the whole map, not just the names passed. With X already present, names "A;B"
    // and an array of two values, the count is 3, so every value becomes Null, X's included.
    const int count = GetCount();
    if (VarIsNull(value)) {
        SetAllValues(VarNull());
    } else if (VarIsArray(value)) {
        const QVariantList items = value.toList();
        if (items.size() == count) {
            for (int i = 0; i < count; ++i)
                m_values[i].SetValue(items[i]);
        } else {
            SetAllValues(VarNull());
        }
    } else if (count == 1) {
        m_values[0].SetValue(value);
    } else {
        SetAllValues(VarNull());
    }
    return count;
}

void TQzFieldValue::Merge(const TQzFieldValue& other)
{
    // Matching is by name, so the two maps may differ in order and length, and names that `other`
    // lacks keep their values.
    for (int i = 0; i < other.GetCount(); ++i) {
        const int index = IndexOf(other.m_names[i]);
        if (index >= 0)
            m_values[index].SetValue(other.m_values[i].Value());
        else
            SetValue(other.m_names[i], other.m_values[i].Value(), 0);
    }
}

void TQzFieldValue::Assign(const TQzFieldValue* source)
{
    if (!source)
        return;
    // The source may be this map: read everything before changing anything.
    const QString names = source->GetNamesText();
    const QVariant values = source->GetValues();
    const QList<int> tags = source->m_tags;
    SetValues(names, values);
    for (int i = 0; i < tags.size(); ++i)
        m_tags[i] = tags[i];
}
