#pragma once
// Named values passed between the framework's data units (a record's fields, statement parameters, a row's key):
// an ordered map from an upper-case name to a Variant, with an integer tag per name.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "platform/FormatSettings.h"

// One Variant and its conversions.
class TQzVariant {
public:
    TQzVariant() = default;
    explicit TQzVariant(const QVariant& value) : m_value(value) {}

    const QVariant& Value() const { return m_value; }
    void SetValue(const QVariant& value) { m_value = value; }

    // Null gives the empty text.
    QString AsString() const;
    // AsString converted to an integer; EConvertError for a text that is not one.
    int AsInteger() const;

    void SetAsString(const QString& value);
    void SetAsInteger(qint32 value);
    void SetAsFloat(double value);
    void SetAsBoolean(bool value);
    void SetAsDateTime(TDateTime value);
    // Stored as a date-time.
    void SetAsSQLTimeStamp(const QDateTime& value);

private:
    QVariant m_value;
};

class TQzFieldValue {
public:
    TQzFieldValue() = default;
    virtual ~TQzFieldValue() = default;
    TQzFieldValue(const TQzFieldValue&) = default;
    TQzFieldValue& operator=(const TQzFieldValue&) = default;

    // Trims the name and upper-cases its ASCII letters; an existing name takes the value (its tag stays), a new
    // one is appended with the tag. Returns the name's index.
    int SetValue(const QString& name, const QVariant& value, int tag = 0);
    // Upper-cases the name (no trimming) and looks it up without regard to case; -1 when absent.
    int IndexOf(const QString& name) const;
    QVariant GetValue(int index) const;
    void SetValueAt(int index, const QVariant& value);
    TQzVariant& Item(int index) { return m_values[index]; }

    int GetCount() const { return static_cast<int>(m_names.size()); }
    QString GetName(int index) const { return m_names.at(index); }
    // Stores the name as given.
    void SetName(int index, const QString& name) { m_names[index] = name; }
    int GetTag(int index) const { return m_tags.at(index); }
    void SetTag(int index, int tag) { m_tags[index] = tag; }

    void Clear();
    void Delete(int index);
    void SetCapacity(int count);

    // The names joined with ";".
    QString GetNamesText() const;
    // Null for no names, the value itself for one, an array of all values for more.
    QVariant GetValues() const;
    void SetAllValues(const QVariant& value);
    // Adds the ";"-separated names (with Null values), then assigns positionally over the whole map: an array of
    // exactly as many elements as names, or a plain value for a one-name map; anything else makes every value
    // Null. Returns the number of names.
    int SetValues(const QString& names, const QVariant& value);
    // Names of `other` take its values; missing ones are added with tag 0.
    void Merge(const TQzFieldValue& other);
    // SetValues with the source's names and values, then the source's tags by index. A null source does
    // nothing.
    virtual void Assign(const TQzFieldValue* source);

private:
    QStringList m_names;
    QList<int> m_tags;
    QList<TQzVariant> m_values;
};
