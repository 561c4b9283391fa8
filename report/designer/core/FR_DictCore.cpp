/*
 * Edits a flat variable list in which an entry whose key starts with a blank opens a category and
 * the entries after it, up to the next such key, belong to it. Adding and deleting therefore work
 * on positions, and the text form moves the blank from the category lines to the variable lines.
 * The remaining functions translate between stored field references and the items a user picks,
 * and between alias entries and tree node texts. Nothing is kept between calls: results go into
 * the list passed in or are returned.
 */
#include "report/designer/core/FR_DictCore.h"

#include "report/designer/core/FR_ExprCore.h"
#include "report/engine/core/FR_ClassDictionary.h"
#include "report/engine/core/FR_Utils.h"

#include <QSet>

namespace {

bool IsHeader(const QString& name) { return name.startsWith(u' '); }

// The prefix takes part only in the lookup and is not returned. With " Category1" and " Category2"
// in the list the result is "Category3", to which frAddCategory adds the blank itself.
QString FreeName(const TfrVariables& list, const QString& stem, const QString& keyPrefix)
{
    int n = 1;
    while (n < 1000 && list.IndexOf(keyPrefix + stem + QString::number(n)) >= 0)
        ++n;
    return stem + QString::number(n);
}

// Takes the category without its blank and compares in any case; a variable of the same name is
// passed over.
int HeaderIndex(const TfrVariables& list, const QString& category)
{
    for (int i = 0; i < list.Count(); ++i) {
        const QString name = list.GetName(i);
        if (IsHeader(name) && name.mid(1).compare(category, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

}  // namespace

QString frNewCategoryName(const TfrVariables& list)
{
    return FreeName(list, QStringLiteral("Category"), QStringLiteral(" "));
}

QString frNewVariableName(const TfrVariables& list)
{
    return FreeName(list, QStringLiteral("Variable"), QString());
}

int frAddCategory(TfrVariables& list, const QString& name)
{
    list.Insert(list.Count(), u' ' + name);
    list.SetValue(list.Count() - 1, QString());
    return list.Count() - 1;
}

int frAddVariable(TfrVariables& list, const QString& category, const QString& name)
{
    const int header = HeaderIndex(list, category);
    if (header < 0)
        return -1;
    // The next header marks the end of this category, so inserting at its index makes the variable
    // the last of its own group.
    for (int i = header + 1; i < list.Count(); ++i)
        if (IsHeader(list.GetName(i))) {
            list.Insert(i, name);  // the value 0
            return i;
        }
    list.Insert(list.Count(), name);
    list.SetValue(list.Count() - 1, QString());
    return list.Count() - 1;
}

bool frRenameEntry(TfrVariables& list, const QString& oldKey, const QString& newKey)
{
    const int i = list.IndexOf(oldKey);
    if (i < 0)
        return false;
    // A change of case alone skips the taken test, because the lookup could find the very entry
    // being renamed.
    if (newKey.compare(oldKey, Qt::CaseInsensitive) != 0 && list.IndexOf(newKey) >= 0)
        return false;
    list.SetName(i, newKey);
    return true;
}

void frDeleteCategory(TfrVariables& list, const QString& category)
{
    const int header = HeaderIndex(list, category);
    if (header < 0)
        return;
    // The end is exclusive. With the header at 2 and the next one at 5, entries 4, 3 and 2 go,
    // from the back so that the indices still to be deleted stay valid.
    int end = header + 1;
    while (end < list.Count() && !IsHeader(list.GetName(end)))
        ++end;
    for (int i = end - 1; i >= header; --i)
        list.Delete(i);
}

void frDeleteVariable(TfrVariables& list, const QString& name)
{
    const int i = list.IndexOf(name);
    // A header's key is refused here, since deleting it alone would hand its variables to the
    // category before it.
    if (i >= 0 && !IsHeader(list.GetName(i)))
        list.Delete(i);
}

QString frVariablesText(const TfrVariables& list)
{
    QStringList lines;
    for (int i = 0; i < list.Count(); ++i) {
        const QString name = list.GetName(i);
        lines.append(IsHeader(name) ? name.mid(1) : u' ' + name);
    }
    return lines.join(u'\n');
}

void frSetVariablesText(TfrVariables& list, const QString& text)
{
    // Built apart from the list, whose old values are still looked up below. The final Assign
    // replaces everything, so entries missing from the text are dropped.
    TfrVariables result;
    QSet<QString> seen;
    for (const QString& line : text.split(u'\n')) {
        QString l = line;
        if (l.endsWith(u'\r'))
            l.chop(1);
        if (l.trimmed().isEmpty())
            continue;
        // The blank changes sides: the line "Sales" becomes the key " Sales", a category, and the
        // line " Total" becomes the variable "Total".
        const QString key = IsHeader(l) ? l.mid(1) : u' ' + l;
        const QString folded = key.toUpper();
        if (seen.contains(folded))
            continue;
        seen.insert(folded);
        const int old = list.IndexOf(key);
        result.Insert(result.Count(), key);
        result.SetValue(result.Count() - 1, old >= 0 ? list.GetValue(old) : QVariant(QString()));
    }
    list.Assign(result);
}

// Tries a field first, then a system variable, then an expression. A dotted value that matches no
// listed field falls through to the later tests, and an empty one keeps the kind None.
TfrVarValueView frViewVariableValue(const QString& value, const TfrDataDictionary& dictionary,
                                    const QStringList& dataSets)
{
    TfrVarValueView view;
    const qsizetype dot = value.lastIndexOf(u'.');
    if (dot >= 0) {
        const QString dsPart = value.left(dot);
        QString fieldPart = value.mid(dot + 1);
        if (fieldPart.startsWith(u'"')) {
            fieldPart.remove(0, 1);
            if (fieldPart.endsWith(u'"'))
                fieldPart.chop(1);
        }
        for (const QString& ds : dataSets) {
            if (dictionary.GetRealName(ds).compare(dsPart, Qt::CaseInsensitive) != 0)
                continue;
            QStringList fields;
            dictionary.GetFieldList(ds, fields);
            for (const QString& f : fields) {
                if (dictionary.GetRealFieldName(f).compare(fieldPart, Qt::CaseInsensitive) == 0 ||
                    f.compare(fieldPart, Qt::CaseInsensitive) == 0) {
                    view.kind = TfrVarValueView::Field;
                    view.DataSet = ds;
                    view.FieldItem = f;
                    return view;
                }
            }
            // Only the first data set whose real name matches is searched.
            break;
        }
    }
    // A value of blanks alone is not looked up as a system variable; not being empty, it is shown
    // as an expression.
    const int system = value.trimmed().isEmpty() ? -1 : frSystemVariableIndex(value);
    if (system >= 0) {
        view.kind = TfrVarValueView::System;
        view.SystemIndex = system;
    } else if (!value.isEmpty()) {
        view.kind = TfrVarValueView::Expr;
        view.Expression = value;
    }
    return view;
}

QString frVariableFieldValue(const TfrDataDictionary& dictionary, const QString& dataSetItem,
                             const QString& fieldItem)
{
    const QString dataSet = dictionary.GetRealName(dataSetItem);
    // The alias entry's key is "data set.field": the field is what follows the data set, so that a field whose
    // own name holds a full stop stays whole; a field without an alias is its own name.
    const QString real = dictionary.GetRealName(fieldItem);
    QString field = fieldItem;
    // With the data set "Orders" and the key "Orders.Unit.Price", the text after the first 7
    // characters, "Unit.Price", is the field. A key that differs from the item but lacks this
    // prefix is resolved by the dictionary instead.
    if (real.startsWith(dataSet + u'.', Qt::CaseInsensitive))
        field = real.mid(dataSet.size() + 1);
    else if (real.compare(fieldItem, Qt::CaseInsensitive) != 0)
        field = dictionary.GetRealFieldName(fieldItem);
    return frFieldReference(dataSet, field);
}

QString frAliasNodeText(const QString& name, const QString& alias)
{
    return alias.isEmpty() ? name : name + QStringLiteral(" {") + alias + u'}';
}

QString frAliasOfNodeText(const QString& text)
{
    const qsizetype open = text.indexOf(u'{');
    if (open < 0)
        return text;
    const qsizetype close = text.indexOf(u'}', open + 1);
    // For "Orders {Sales}" the braces are at 7 and 13, giving 5 characters from 8. Without a
    // closing brace, the length -1 takes the rest of the text.
    return text.mid(open + 1, close < 0 ? -1 : close - open - 1);
}

QString frNameOfNodeText(const QString& text)
{
    const qsizetype open = text.indexOf(u'{');
    // Trimming also removes the blank that frAliasNodeText puts before the brace.
    return (open < 0 ? text : text.left(open)).trimmed();
}

void frRemoveDataSetAliases(TfrVariables& aliases, const QString& dataSet)
{
    // The full stop keeps data sets that merely share a beginning: removing "Orders" leaves
    // "OrdersOld" alone.
    const QString prefix = dataSet + u'.';
    for (int i = aliases.Count() - 1; i >= 0; --i) {
        const QString key = aliases.GetName(i);
        if (key.compare(dataSet, Qt::CaseInsensitive) == 0 || key.startsWith(prefix, Qt::CaseInsensitive))
            aliases.Delete(i);
    }
}

QStringList frTakeAllDataSetAliases(TfrVariables& aliases)
{
    // A data set's own entry is the one no other entry's name + "." begins; field entries ride along with it.
    QStringList keys;
    for (int i = 0; i < aliases.Count(); ++i)
        keys.append(aliases.GetName(i));
    QStringList names;
    for (const QString& key : keys) {
        if (key.contains(u'"'))
            continue;
        bool field = false;
        // "Orders.Total" counts as a field only while "Orders" is itself a key; a dotted key
        // without such an owner is returned as a data set.
        for (const QString& other : keys)
            if (other.size() < key.size() && key.startsWith(other + u'.', Qt::CaseInsensitive))
                field = true;
        if (!field && !names.contains(key, Qt::CaseInsensitive))
            names.append(key);
    }
    aliases.Clear();
    return names;
}
