#pragma once
// The texts the expression builder and its pickers produce: names in brackets, field references, the system
// variables, function calls built from their arguments, and the parts of a function's description.
#include <QString>
#include <QStringList>

// A name in square brackets when it holds anything but full stops, digits, letters A to Z and "_" (upper-cased
// first), else the name itself.
QString frBracketName(const QString& name);

// Data set, a full stop and the field in double quotes.
QString frFieldReference(const QString& dataSet, const QString& field);

// The system variables in list order: their internal names and their captions' engine strings.
inline constexpr int frSystemVariableCount = 8;
QString frSystemVariableName(int index);
int frSystemVariableCaptionId(int index);
// The index of a system variable's internal name (any letter case, blanks around ignored), -1 when none.
int frSystemVariableIndex(const QString& name);

// The arguments a signature offers: one, plus one per comma, at most three.
int frFunctionArgumentCount(const QString& signature);
// Whether a function is taken through the argument dialog (its signature has parentheses).
bool frFunctionTakesArguments(const QString& signature);
// name(a1, a2, a3): argument 1 always; every later one kept in its place up to the last one given, so that an
// empty argument never shifts the ones after it.
QString frFunctionCall(const QString& name, const QStringList& arguments);
// A function description "signature/description" split at the first "/"; the description at most 1000 characters.
void frSplitFunctionDescription(const QString& text, QString& signature, QString& description);
