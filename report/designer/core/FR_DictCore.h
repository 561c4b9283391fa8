#pragma once
// The dictionary editor's working lists: new category and variable names and their places, rename and delete,
// the variables as text, how a variable's value is shown, and the field and band-source aliases moved in and out.
#include "report/engine/core/FR_Pars.h"

#include <QString>
#include <QStringList>

class TfrDataDictionary;

// "Category" + n and "Variable" + n, the smallest n from 1 not yet taken (any case), at most 1000.
QString frNewCategoryName(const TfrVariables& list);
QString frNewVariableName(const TfrVariables& list);
// Appends a category header (blank + name) with an empty value; its index.
int frAddCategory(TfrVariables& list, const QString& name);
// Adds a variable to a category: before the next category's header with the value 0, or at the end with an empty
// value when the category is the last; its index, -1 when the category is missing.
int frAddVariable(TfrVariables& list, const QString& category, const QString& name);
// Renames an entry in place (key: blank + name for a category). Refused (false) when the new key differs from the
// old other than by case and is already taken.
bool frRenameEntry(TfrVariables& list, const QString& oldKey, const QString& newKey);
// Removes a category with its variables, or one variable.
void frDeleteCategory(TfrVariables& list, const QString& category);
void frDeleteVariable(TfrVariables& list, const QString& name);

// The variables as text: categories flush left, variables after one blank, one per line; and back, keeping the
// values of names the list had (a name given twice is taken once, at its first place).
QString frVariablesText(const TfrVariables& list);
void frSetVariablesText(TfrVariables& list, const QString& text);

// How a variable's value is shown: a field of a listed data set, a system variable, an expression, or nothing.
struct TfrVarValueView {
    enum Kind { None, Field, System, Expr } kind = None;
    QString DataSet;   // the listed data-set item (Field)
    QString FieldItem; // the listed field item (Field)
    int SystemIndex = -1;
    QString Expression;
};
TfrVarValueView frViewVariableValue(const QString& value, const TfrDataDictionary& dictionary,
                                    const QStringList& dataSets);
// The value a picked field is stored as: the real data-set name, a full stop, the real field name in quotes.
QString frVariableFieldValue(const TfrDataDictionary& dictionary, const QString& dataSetItem,
                             const QString& fieldItem);

// A tree node's text for a name and its alias: "name {alias}", or the name alone when the alias is empty.
QString frAliasNodeText(const QString& name, const QString& alias);
// The alias between "{" and "}" of a node text, or the whole text without braces; the name before "{", trimmed.
QString frAliasOfNodeText(const QString& text);
QString frNameOfNodeText(const QString& text);
// A data set moved back from the field-aliases tree: its own entry and every field entry of it go.
void frRemoveDataSetAliases(TfrVariables& aliases, const QString& dataSet);
// "<<" on the field-aliases tab: the data sets whose own entries the list holds (each once, in list order; field
// entries are not data sets); the list is cleared.
QStringList frTakeAllDataSetAliases(TfrVariables& aliases);
