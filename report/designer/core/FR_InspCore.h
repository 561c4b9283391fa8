#pragma once
// The inspector's rows without a window: a row's typed value and text, the conversions between them by type bit,
// the colour table, the items of a row's drop-down, the double-click step and the localized property names.
#include "platform/Color.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class TfrObject;
class TfrVariables;

// Type bits of an inspector row.
inline constexpr quint16 frptString = 0x01;
inline constexpr quint16 frptInteger = 0x02;
inline constexpr quint16 frptFloat = 0x04;
inline constexpr quint16 frptBoolean = 0x08;
inline constexpr quint16 frptColor = 0x10;
inline constexpr quint16 frptEnum = 0x20;
inline constexpr quint16 frptEditor = 0x40;

struct TfrColorEntry {
    const char* Name;
    TColor Value;
};
inline constexpr int frColorCount = 42;
// The 42 named colours; the first 16 form the colour selector's grid.
const TfrColorEntry* frColors();
// Index of the colour in the table, -1 when it has no name there.
int frColorIndex(TColor colour);
// Index of the name (any case), -1 when none.
int frColorNameIndex(const QString& name);

// An editor procedure gets the inspected object (none while properties are hidden or several are selected).
using TfrInspEditorProc = std::function<void(TfrObject* inspected)>;

class TProp {
public:
    TProp() = default;
    TProp(const QString& text, quint16 flags, TfrInspEditorProc editor, const QStringList& enumNames,
          const QVariant& enumValueArray)
        : ValueText(text), TypeFlags(flags), EditorProc(std::move(editor)), EnumNames(enumNames),
          EnumValueArray(enumValueArray) {}

    QString ValueText;
    quint16 TypeFlags = 0;
    TfrInspEditorProc EditorProc;
    QStringList EnumNames;
    QVariant EnumValueArray;  // a list of values, one per name, or none when the names are the values

    bool HasValueArray() const;
    // The row's text for a value (reformatted by the first matching type bit).
    QString ValueToText(const QVariant& value) const;
    // The row's value for its text.
    QVariant TextToValue() const;
    // Re-sets the text from a value.
    void SetValue(const QVariant& value) { ValueText = ValueToText(value); }
    // The items of the row's drop-down: "False", "True"; the colour names; the enumeration names.
    QStringList DropDownItems() const;
    // Whether a double-click steps the value (boolean, enumeration).
    bool CanStep() const;
    // The value a double-click gives: a boolean negated; an enumeration's next value, wrapping to the first (an
    // enumeration of names alone through the empty text first).
    QVariant NextValue() const;
};

// A row's value as 2 decimals in the locale's form, never in exponent notation.
QString frInspFloatText(double value);

// The inspector's rows: names with their values, in the order added.
class TfrInspRows {
public:
    void Clear() { m_rows.clear(); }
    void Add(const QString& name, const QVariant& value, TfrInspEditorProc editor, const QVariant& enumValueArray,
             const QStringList& enumNames, quint16 typeFlags);
    int Count() const { return static_cast<int>(m_rows.size()); }
    const QString& Name(int row) const { return m_rows.at(static_cast<size_t>(row)).name; }
    TProp& Prop(int row) { return *m_rows.at(static_cast<size_t>(row)).prop; }
    const TProp& Prop(int row) const { return *m_rows.at(static_cast<size_t>(row)).prop; }
    int IndexOf(const QString& name) const;

private:
    struct Row {
        QString name;
        std::unique_ptr<TProp> prop;
    };
    std::vector<Row> m_rows;
};

// Fills the table of localized property names from the engine strings 58001 up to the first empty one:
// "Name=Localized" adds Name with its text (at most 255 characters); nothing after "=" adds nothing.
void frLoadLocalizedNames(TfrVariables& names);
// Whether the inspector shows localized property names (the designer's option).
extern bool frLocalizedPropNames;
