#pragma once
// Arithmetic, logic and comparison on Variants, shared by the report expressions, scripts and function libraries.
// Strings concatenate and compare as text; a string meeting a number is converted through the format settings
// (a text that is no number raises EConvertError quoting it); Empty acts as 0 or as the empty text; Null propagates
// through arithmetic and equals only Null; booleans count as 1 and 0 among numbers.
#include "platform/Exceptions.h"
#include "platform/Variant.h"

#include <QVariant>

TV_DECLARE_EXCEPTION(EDivByZero, Exception)

// a + b: two texts (or a text and Empty) concatenate, anything else adds as numbers. Whole numbers stay whole
// (64-bit, falling back to double on overflow); a date plus a number stays a date; date minus date is a double.
QVariant VarAdd(const QVariant& a, const QVariant& b);
QVariant VarSub(const QVariant& a, const QVariant& b);
QVariant VarMul(const QVariant& a, const QVariant& b);
// Real division; a zero divisor raises EDivByZero.
QVariant VarDiv(const QVariant& a, const QVariant& b);
// Whole-number division and remainder of the operands rounded to whole numbers (halves to even);
// a zero divisor raises EDivByZero.
QVariant VarIntDiv(const QVariant& a, const QVariant& b);
QVariant VarMod(const QVariant& a, const QVariant& b);
// Logical on two booleans, otherwise bitwise on the operands rounded to whole numbers.
QVariant VarAnd(const QVariant& a, const QVariant& b);
QVariant VarOr(const QVariant& a, const QVariant& b);
QVariant VarXor(const QVariant& a, const QVariant& b);
QVariant VarNeg(const QVariant& a);
// Logical on a boolean, bitwise on a whole number; Null stays Null.
QVariant VarNot(const QVariant& a);

// Relationship under the operator rules above: Null is equal to Null and not equal to (nor less or greater than)
// anything else; texts compare case-sensitively; a text against a number compares as numbers.
TVariantRelationship VarCompareOp(const QVariant& a, const QVariant& b);
bool VarEqualOp(const QVariant& a, const QVariant& b);

// The number a Variant stands for among numbers (Empty 0, booleans 1/0, texts through the format settings);
// Null raises EVariantTypeCastError.
double VarToNumber(const QVariant& v);
