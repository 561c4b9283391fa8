#pragma once
// Display formats of report values and the " #" format suffix of bracketed expressions. The lookups themselves
// are members of TfrReport (FR_ClassValues.cpp).
#include "platform/FormatSettings.h"

#include <QPointer>
#include <QString>

#include <array>
#include <optional>
#include <unordered_map>

class TDataSet;
class TField;
class TfrDataDictionary;
class TfrReport;

// A display format code: category in bits 24-27, sub-format in bits 16-23, decimals in bits 8-15, the decimal
// separator character in bits 0-7.
enum TfrFormatCategory : int { frfcText = 0, frfcNumber = 1, frfcDate = 2, frfcTime = 3, frfcBoolean = 4 };
inline constexpr int frCustomSubFormat = 4;

inline constexpr int frMakeFormatCode(int category, int subFormat, int decimals, int separator)
{
    return ((category & 0x0F) << 24) | ((subFormat & 0xFF) << 16) | ((decimals & 0xFF) << 8) | (separator & 0xFF);
}
inline constexpr int frFormatCategory(int code) { return (code >> 24) & 0x0F; }
inline constexpr int frFormatSubFormat(int code) { return (code >> 16) & 0xFF; }
inline constexpr int frFormatDecimals(int code) { return (code >> 8) & 0xFF; }
inline constexpr int frFormatSeparator(int code) { return code & 0xFF; }

// A bracketed expression split at its " #" suffix (outside quotes): the expression before it and, when the suffix
// names a known format letter (N, a digit, B, D or T in either case), the format it stands for.
struct TfrFormatSuffix {
    QString Expression;
    bool HasFormat = false;
    int Code = 0;
    QString Text;
};
TfrFormatSuffix frParseFormatSuffix(const QString& text);

// What one bracketed expression reads while a report is built: its " #" suffix parsed once; the data field its
// name resolved to in the dictionary, read directly while the dictionary's cache and the data set's fields are as
// they were when it was found; and the number and date patterns it was last shown with.
struct TfrValueSource {
    TfrFormatSuffix Suffix;
    const TfrDataDictionary* Dictionary = nullptr;  // null: not resolved
    quint64 CacheGeneration = 0;
    QPointer<TDataSet> DataSet;
    quint64 FieldsGeneration = 0;
    TField* Field = nullptr;  // null with a dictionary: the name is no data field
    int PatternCode = 0;
    QString PatternText;
    std::optional<TFloatPattern> Pattern;
    std::optional<TDateTimePattern> DatePattern;  // the date or time pattern it was last shown with
};
// A build's value sources by expression text, and the entries last found by where the expression's characters lie:
// an object asks with the same text record after record, and an entry's key holds those characters, so that they
// are neither freed nor changed while it is there.
struct TfrValueSources {
    using Map = std::unordered_map<QString, TfrValueSource>;
    Map Sources;
    // Slots by a mix of the whole address: a few low bits alone made two objects' texts share a slot by where the
    // heap put them, so a build could pay the lookup by text on every record.
    static constexpr int kRecentBits = 8;
    std::array<Map::value_type*, std::size_t{1} << kRecentBits> Recent{};
    static std::size_t RecentSlot(const void* characters)
    {
        return static_cast<std::size_t>((reinterpret_cast<quint64>(characters) * 0x9E3779B97F4A7C15ULL) >>
                                        (64 - kRecentBits));
    }
};

// The parser's callbacks, when the report bound them (TfrReport::BindParser), are cleared: the report goes away.
void frUnbindParser(TfrReport* report);
