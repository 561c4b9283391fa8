#pragma once
// Variant values over QVariant: Empty is an invalid QVariant, Null holds std::nullptr_t, and currency and date-time
// have types of their own so that they stay apart from plain doubles. Conversions follow the class library:
// Null converts to text as "", to a number it raises EVariantTypeCastError.
#include "platform/Exceptions.h"
#include "platform/FormatSettings.h"

#include <QMetaType>
#include <QVariant>

// Currency: a 64-bit integer scaled by 10,000.
struct Currency {
    qint64 scaled = 0;
    static Currency FromDouble(double v);  // rounded to 4 decimals, halves to even
    double ToDouble() const { return static_cast<double>(scaled) / 10000.0; }
    bool operator==(const Currency&) const = default;
};

// A date-time value in a Variant (day count, as TDateTime).
struct VarDateTime {
    TDateTime value = 0;
    bool operator==(const VarDateTime&) const = default;
};

Q_DECLARE_METATYPE(Currency)
Q_DECLARE_METATYPE(VarDateTime)

TV_DECLARE_EXCEPTION(EVariantError, Exception)
TV_DECLARE_EXCEPTION(EVariantTypeCastError, EVariantError)

// Type codes of the class library.
enum TVarTypeCode : int {
    varEmpty = 0x0000, varNull = 0x0001, varSmallint = 0x0002, varInteger = 0x0003, varSingle = 0x0004,
    varDouble = 0x0005, varCurrency = 0x0006, varDate = 0x0007, varOleStr = 0x0008, varBoolean = 0x000B,
    varVariant = 0x000C, varShortInt = 0x0010, varByte = 0x0011, varWord = 0x0012, varLongWord = 0x0013,
    varInt64 = 0x0014, varString = 0x0100, varArray = 0x2000,
};

QVariant VarEmpty();
QVariant VarNull();
QVariant VarFromDateTime(TDateTime value);
QVariant VarFromCurrency(Currency value);
QVariant VarArrayOf(const QVariantList& values);

bool VarIsEmpty(const QVariant& v);
bool VarIsNull(const QVariant& v);
bool VarIsClear(const QVariant& v);      // Empty
bool VarIsEmptyOrNull(const QVariant& v);
bool VarIsNumeric(const QVariant& v);    // integers, floats, currency
bool VarIsOrdinal(const QVariant& v);    // integers and booleans
bool VarIsFloat(const QVariant& v);      // double, currency, date
bool VarIsStr(const QVariant& v);
bool VarIsArray(const QVariant& v);
int VarType(const QVariant& v);          // TVarTypeCode (varArray | varVariant for arrays)
QString VarTypeName(int code);           // "Null", "Integer", "String", ... as in cast errors

// Null and Empty give "", booleans "True"/"False", numbers and dates through the format settings; a date-time shows
// its date alone when it has no time of day and its time alone on day zero.
QString VarToStr(const QVariant& v);
// The class library's casts; failures raise EVariantTypeCastError
// "Could not convert variant of type (%s) into type (%s)". Empty converts to 0, "" or false.
QString VarAsString(const QVariant& v);
int VarAsInteger(const QVariant& v);     // floats rounded halves to even; True is -1
qint64 VarAsInt64(const QVariant& v);
double VarAsFloat(const QVariant& v);
bool VarAsBoolean(const QVariant& v);    // texts "True"/"False" (any case) or numbers
TDateTime VarAsDateTime(const QVariant& v);
Currency VarAsCurrency(const QVariant& v);

enum TVariantRelationship { vrEqual, vrLessThan, vrGreaterThan, vrNotEqual };
// Numbers compare as numbers, texts as texts (case-sensitive, by character code); a text against a number reads as
// a number, against a date-time as a date-time (EVariantTypeCastError when it is not one). Empty equals only Empty,
// Null only Null; either against anything else is vrNotEqual. Arrays raise EVariantError.
TVariantRelationship VarCompareValue(const QVariant& a, const QVariant& b);
bool VarSameValue(const QVariant& a, const QVariant& b);
