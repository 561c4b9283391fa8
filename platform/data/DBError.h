/*
 * Declares the exception types of the data-set layer and the message templates that go with them.
 * EDBClient is declared on top of EDatabaseError, so a handler for the latter also catches packet
 * errors. The marks %1 to %4 are places in the style of QString::arg, and their meaning changes
 * from text to text.
 */
#pragma once
// Errors of the data-set layer: EDatabaseError for the class library's data-set rules, EDBClient for the packet
// engine (files that cannot be read or written).
#include "platform/Exceptions.h"

// This line must stay ahead of the next one, which names EDatabaseError as its base.
TV_DECLARE_EXCEPTION(EDatabaseError, Exception)
TV_DECLARE_EXCEPTION(EDBClient, EDatabaseError)

// The class library's message texts.
namespace DBMessages {
inline constexpr const char* FieldNotFound = "Field '%1' not found";
inline constexpr const char* NotEditing = "Dataset not in edit or insert mode";
inline constexpr const char* DataSetClosed = "Cannot perform this operation on a closed dataset";
inline constexpr const char* DataSetOpen = "Cannot perform this operation on an open dataset";
inline constexpr const char* DataSetEmpty = "Cannot perform this operation on an empty dataset";
inline constexpr const char* DataSetReadOnly = "Cannot modify a read-only dataset";
inline constexpr const char* FieldReadOnly = "Field '%1' cannot be modified";
inline constexpr const char* FieldRequired = "Field '%1' must have a value";
inline constexpr const char* RecordNotFound = "Record not found";
inline constexpr const char* IndexNotFound = "Index '%1' not found";
// Here %1 is the field and %2 the type. In the four conversion texts that follow, %1 is the
// refused value and %2 the field.
inline constexpr const char* FieldAccess = "Cannot access field '%1' as type %2";
inline constexpr const char* InvalidInteger = "'%1' is not a valid integer value for field '%2'";
inline constexpr const char* InvalidFloat = "'%1' is not a valid floating point value for field '%2'";
inline constexpr const char* InvalidBoolean = "'%1' is not a valid boolean value for field '%2'";
inline constexpr const char* InvalidDate = "'%1' is not a valid date and time value for field '%2'";
// Takes four arguments: the value, the field, then the lower and the upper bound.
inline constexpr const char* FieldRange = "%1 is not a valid value for field '%2'. The allowed range is %3 to %4";
inline constexpr const char* MissingData = "Missing data provider or data packet";
inline constexpr const char* ParamNotFound = "Parameter '%1' not found";
inline constexpr const char* NoConnection = "SQLConnection property required for this operation";
// This text and the next are Italian, like the refusals the packet reader words itself.
inline constexpr const char* ParamNotNumber = "Il parametro '%1' non ha un valore numerico valido: %2";
inline constexpr const char* InexactColumns =
    "I numeri decimali di questa istruzione non si possono leggere esattamente: %1";
inline constexpr const char* CircularLink = "Circular datalinks are not allowed";
}  // namespace DBMessages
