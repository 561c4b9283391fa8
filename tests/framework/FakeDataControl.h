#pragma once
// A small data-aware edit for the data-source tests: shows one field, answers the data source's questions and
// records what it was asked. Registers with its data source and leaves it when destroyed.
#include "framework/QzCDB.h"
#include "framework/QzUFieldValue.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <QLineEdit>
#include <QStringList>

class FakeDataControl : public QLineEdit, public IQzDataControl {
public:
    FakeDataControl(TQzDataSource* source, const QString& fieldName, QWidget* parent = nullptr)
        : QLineEdit(parent), m_source(source), m_fieldName(fieldName)
    {
        if (m_source)
            m_source->RegisterControl(this);
    }
    ~FakeDataControl() override
    {
        if (m_source)
            m_source->UnregisterControl(this);
    }

    QString DefaultValue;
    bool Valid = true;
    QString Message;  // given when not valid
    QStringList Log;  // "default", "reload", "validate", "value"

    void GetValue(TQzVariant& value) override
    {
        Log.append(QStringLiteral("value"));
        value.SetAsString(text());
    }
    TField* GetField() override
    {
        TDataSet* dataSet = m_source ? m_source->DataSet() : nullptr;
        return dataSet && !m_fieldName.isEmpty() ? dataSet->FindField(m_fieldName) : nullptr;
    }
    TField* GetKeyField() override { return nullptr; }
    TField* GetDisplayField() override { return GetField(); }
    void ReloadFromField() override
    {
        Log.append(QStringLiteral("reload"));
        if (TField* f = GetField())
            setText(f->AsString());
    }
    void ShowDefaultValue() override
    {
        Log.append(QStringLiteral("default"));
        setText(DefaultValue);
    }
    bool Validate(QString& message) override
    {
        Log.append(QStringLiteral("validate"));
        if (!Valid)
            message = Message;
        return Valid;
    }

private:
    TQzDataSource* m_source;
    QString m_fieldName;
};
