/*
 * Keeps an object's property list and gives derived classes the shared parts of script access. The
 * virtual methods here do nothing and return Null, which lets a derived class tell that its base
 * did not handle a name. The static helpers work on a font or string list passed in by the caller
 * and hold no state. The property list is filled on demand through DescribeProperties.
 */
#include "report/engine/core/FR_ClassObject.h"

#include "platform/Canvas.h"
#include "platform/Exceptions.h"
#include "platform/Variant.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_Pars.h"
#include "report/engine/core/FR_Utils.h"

void TfrObject::SetProperty(const QString&, const QVariant&) {}

QVariant TfrObject::GetProperty(const QString&) { return VarNull(); }

QVariant TfrObject::CallMethod(const QString&, const QVariant&, const QVariant&, const QVariant&) { return VarNull(); }

void TfrObject::AddProperty(const QString& name, quint16 type, TfrPropEditor editor)
{
    TfrPropRec rec;
    // FindProperty compares whole names, so a property with a longer name is found by its first 32
    // characters.
    rec.PropName = name.left(32);
    rec.PropType = type;
    rec.EnumValues = VarNull();
    rec.Editor = std::move(editor);
    m_props.push_back(std::move(rec));
}

void TfrObject::AddEnumProperty(const QString& name, const QString& names, const QVariant& values)
{
    TfrPropRec rec;
    rec.PropName = name.left(32);
    rec.PropType = frdtEnum;
    rec.EnumNames = names.split(u';');
    // An invalid variant becomes Null here, so readers have one value to test for when the names
    // are the values.
    rec.EnumValues = values.isValid() ? values : VarNull();
    m_props.push_back(std::move(rec));
}

// The pointer leads into the vector, so adding, deleting or clearing properties can leave it
// dangling: use it at once.
TfrPropRec* TfrObject::FindProperty(const QString& name)
{
    for (TfrPropRec& rec : m_props)
        if (rec.PropName.compare(name, Qt::CaseInsensitive) == 0)
            return &rec;
    return nullptr;
}

void TfrObject::DeleteProperty(const QString& name)
{
    for (auto it = m_props.begin(); it != m_props.end(); ++it) {
        if (it->PropName.compare(name, Qt::CaseInsensitive) == 0) {
            // Erasing invalidates the iterator, so the loop must end here; just the first match
            // goes.
            m_props.erase(it);
            return;
        }
    }
}

void TfrObject::EnsureProperties()
{
    // An empty list means "not described yet", so after ClearProperties the next call describes
    // the object anew, while a filled list gains no duplicates.
    if (m_props.empty())
        DescribeProperties();
}

// A name that is none of the four leaves the font as it was, so callers may pass names they have
// not checked.
void TfrObject::SetFontProperty(TFont& font, const QString& name, const QVariant& value)
{
    if (name == QLatin1String("FONT.NAME"))
        font.Name = VarToStr(value);
    else if (name == QLatin1String("FONT.SIZE"))
        font.SetSize(VarAsInteger(value));
    else if (name == QLatin1String("FONT.STYLE"))
        font.Style = frIntToFontStyle(VarAsInteger(value));
    else if (name == QLatin1String("FONT.COLOR"))
        font.Color = VarAsInteger(value);
}

QVariant TfrObject::GetFontProperty(const TFont& font, const QString& name)
{
    if (name == QLatin1String("FONT.NAME"))
        return QVariant(font.Name);
    if (name == QLatin1String("FONT.SIZE"))
        return QVariant(font.Size());
    if (name == QLatin1String("FONT.STYLE"))
        return QVariant(frFontStyleToInt(font.Style));
    if (name == QLatin1String("FONT.COLOR"))
        return QVariant(static_cast<int>(font.Color));
    return VarNull();
}

namespace {

QVariant EvaluateArgument(const QVariant& argument)
{
    // The parser is a global that may not exist; without it the argument cannot be turned into a
    // value, so this raises instead of using the raw text.
    if (!frParser)
        throw EInvalidOperation(QStringLiteral("Il motore dei report non è avviato"));
    return frParser->EvaluateExpression(VarToStr(argument));
}

int LineIndex(const QStringList& lines, const QVariant& v)
{
    const int index = VarAsInteger(v);
    // Valid indexes run from 0 to size - 1: with three lines, 2 passes while 3 and -1 raise.
    if (index < 0 || index >= lines.size())
        throw ERangeError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return index;
}

}  // namespace

void TfrObject::CallStringsMethod(QStringList& lines, const QString& method, QVariant& result, const QVariant& p1,
                                  const QVariant& p2, const QVariant& p3, const QString& listName)
{
    const QString m = method.toUpper();
    const QString list = listName.toUpper();
    if (m == QLatin1String("SETINDEXPROPERTY")) {
        // The list name and index arrive as plain values here, not as expressions. Another list's
        // name is passed over silently, so an object with several lists can offer the call to each
        // in turn.
        if (VarToStr(p1).toUpper() == list)
            lines[LineIndex(lines, p2)] = VarToStr(p3);
    } else if (m == QLatin1String("GETINDEXPROPERTY")) {
        if (VarToStr(p1).toUpper() == list)
            result = QVariant(lines.at(LineIndex(lines, p2)));
    } else if (m == list + QLatin1String(".ADD")) {
        lines.append(VarToStr(EvaluateArgument(p1)));
    } else if (m == list + QLatin1String(".CLEAR")) {
        lines.clear();
    } else if (m == list + QLatin1String(".DELETE")) {
        lines.removeAt(LineIndex(lines, EvaluateArgument(p1)));
    } else if (m == list + QLatin1String(".INDEXOF")) {
        // Gives -1 when no line equals the value; the comparison is case-sensitive.
        result = QVariant(static_cast<int>(lines.indexOf(VarToStr(EvaluateArgument(p1)))));
    }
}
