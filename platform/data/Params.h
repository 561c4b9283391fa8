#pragma once
// Parameters of a data set (the values a command text refers to by name).
#include "platform/data/DBTypes.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

enum TParamType { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };

class TParam {
public:
    TParam(QString name, TFieldType dataType = ftUnknown, TParamType paramType = ptInput);
    QString Name;
    TFieldType DataType;
    TParamType ParamType;
    QVariant Value;  // Null (VarNull) until set
    bool IsNull() const;
    void Clear();
    int AsInteger() const;
    void SetAsInteger(int value);
    QString AsString() const;
    void SetAsString(const QString& value);
};

class TParams {
public:
    int Count() const { return static_cast<int>(m_items.size()); }
    TParam& operator[](int index) { return *m_items.at(static_cast<size_t>(index)); }
    const TParam& operator[](int index) const { return *m_items.at(static_cast<size_t>(index)); }
    TParam& CreateParam(TFieldType dataType, const QString& name, TParamType paramType = ptInput);
    // Names without regard to case. ParamByName raises EDatabaseError "Parameter '%s' not found".
    TParam* FindParam(const QString& name);
    TParam& ParamByName(const QString& name);
    void Clear() { m_items.clear(); }

private:
    std::vector<std::unique_ptr<TParam>> m_items;
};
