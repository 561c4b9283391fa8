/*
 * Holds named, typed values and finds them by a linear search without regard to case. A value
 * starts as Null; the typed setters also fix the data type as long as it is unknown.
 */
#include "platform/data/Params.h"

#include "platform/Variant.h"
#include "platform/data/DBError.h"

TParam::TParam(QString name, TFieldType dataType, TParamType paramType)
    : Name(std::move(name)), DataType(dataType), ParamType(paramType), Value(VarNull())
{
}

bool TParam::IsNull() const { return VarIsEmptyOrNull(Value); }
void TParam::Clear() { Value = VarNull(); }
// Null reads as 0, so IsNull() is needed to tell it from a stored 0.
int TParam::AsInteger() const { return IsNull() ? 0 : VarAsInteger(Value); }
void TParam::SetAsInteger(int value)
{
    if (DataType == ftUnknown)
        DataType = ftInteger;
    Value = value;
}
QString TParam::AsString() const { return VarToStr(Value); }
void TParam::SetAsString(const QString& value)
{
    if (DataType == ftUnknown)
        DataType = ftString;
    Value = value;
}

TParam& TParams::CreateParam(TFieldType dataType, const QString& name, TParamType paramType)
{
    // Held by pointer, so references handed out stay good while the list grows. A repeated name is
    // not refused; FindParam gives the earlier one.
    m_items.push_back(std::make_unique<TParam>(name, dataType, paramType));
    return *m_items.back();
}

TParam* TParams::FindParam(const QString& name)
{
    for (auto& p : m_items)
        if (p->Name.compare(name, Qt::CaseInsensitive) == 0)
            return p.get();
    return nullptr;
}

TParam& TParams::ParamByName(const QString& name)
{
    if (TParam* p = FindParam(name))
        return *p;
    throw EDatabaseError(QString::fromLatin1(DBMessages::ParamNotFound).arg(name));
}
