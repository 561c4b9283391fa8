/*
 * Holds plain enumerations and flag sets without behaviour of their own; the option enumerations
 * use one bit per value so that QFlags can combine them.
 */
#pragma once
// Enumerations shared by data sets, fields, data sources and data links, with the class library's names.
#include <QFlags>
#include <QString>

enum TFieldType {
    // Values count up from 0 in this order, so a type inserted in the middle shifts the number of
    // every type after it.
    ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD, ftDate, ftTime,
    ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo, ftGraphic, ftFmtMemo, ftParadoxOle, ftDBaseOle,
    ftTypedBinary, ftCursor, ftFixedChar, ftWideString, ftLargeint, ftADT, ftArray, ftReference, ftDataSet,
    ftOraBlob, ftOraClob, ftVariant, ftInterface, ftIDispatch, ftGuid, ftTimeStamp, ftFMTBcd,
};

// "String", "Integer", ... as the class library names the types in its messages.
QString FieldTypeName(TFieldType type);

enum TDataSetState {
    dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey, dsCalcFields, dsFilter, dsNewValue, dsOldValue, dsCurValue,
    dsBlockRead, dsInternalCalc, dsOpening,
};

enum TDataEvent {
    deFieldChange, deRecordChange, deDataSetChange, deDataSetScroll, deLayoutChange, deUpdateRecord, deUpdateState,
    deCheckBrowseMode, dePropertyChange, deFieldListChange, deFocusControl,
};

enum TLocateOption { loCaseInsensitive = 0x1, loPartialKey = 0x2 };
using TLocateOptions = QFlags<TLocateOption>;
// Without this, joining two options with the bar operator would give a plain int instead of
// TLocateOptions.
Q_DECLARE_OPERATORS_FOR_FLAGS(TLocateOptions)

enum TFilterOption { foCaseInsensitive = 0x1, foNoPartialCompare = 0x2 };
using TFilterOptions = QFlags<TFilterOption>;
Q_DECLARE_OPERATORS_FOR_FLAGS(TFilterOptions)

enum TIndexOption {
    // ixPrimary with ixUnique is 0x3. A further option would need the next free bit, 0x40.
    ixPrimary = 0x1, ixUnique = 0x2, ixDescending = 0x4, ixCaseInsensitive = 0x8, ixExpression = 0x10,
    ixNonMaintained = 0x20,
};
using TIndexOptions = QFlags<TIndexOption>;
Q_DECLARE_OPERATORS_FOR_FLAGS(TIndexOptions)

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

enum TBlobType { btBinary, btText };
