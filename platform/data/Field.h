#pragma once
// Fields of a data set: one per column, typed by the column's kind, reading and writing the current record.
// Getters carry the class library's property names (AsString, DisplayText); setters are SetAsString, SetText, ...
#include "platform/FormatSettings.h"
#include "platform/data/DBTypes.h"
#include "platform/data/FieldDefs.h"

#include <QString>
#include <QVariant>

#include <algorithm>
#include <functional>
#include <memory>

class QIODevice;
class TDataSet;
struct Currency;

class TField {
public:
    TField(TDataSet* dataSet, const TFieldDef& def, int index);
    virtual ~TField() = default;
    TField(const TField&) = delete;
    TField& operator=(const TField&) = delete;

    TDataSet* DataSet() const { return m_dataSet; }
    const QString& FieldName() const { return m_name; }
    TFieldType DataType() const { return m_type; }
    TStorageKind Storage() const { return m_storage; }
    // Place in the data set's field list; SetIndex moves the field there.
    int Index() const { return m_index; }
    void SetIndex(int index);
    // Column of the packet (fixed): FieldNo counts from 1.
    int Column() const { return m_column; }
    int FieldNo() const { return m_column + 1; }
    int Size() const { return m_size; }

    QString DisplayLabel() const { return m_displayLabel.isEmpty() ? m_name : m_displayLabel; }
    void SetDisplayLabel(const QString& label) { m_displayLabel = label; }
    QString DisplayName() const { return DisplayLabel(); }
    int DisplayWidth() const { return m_displayWidth >= 0 ? m_displayWidth : DefaultDisplayWidth(); }
    void SetDisplayWidth(int width) { m_displayWidth = width; }

    bool Visible = true;
    bool ReadOnly = false;
    bool Required = false;
    QString DefaultExpression;
    QString EditMask;
    TAlignment Alignment = taLeftJustify;

    // The value of the current record. Reading a Null gives 0, "" or false; AsVariant gives Null.
    bool IsNull() const;
    void Clear();
    QString AsString() const;
    void SetAsString(const QString& value);
    int AsInteger() const;
    void SetAsInteger(int value);
    qint64 AsLargeInt() const;
    void SetAsLargeInt(qint64 value);
    double AsFloat() const;
    void SetAsFloat(double value);
    Currency AsCurrency() const;
    void SetAsCurrency(const Currency& value);
    TDateTime AsDateTime() const;
    void SetAsDateTime(TDateTime value);
    bool AsBoolean() const;
    void SetAsBoolean(bool value);
    QVariant AsVariant() const;
    // AsVariant of a canonical value read before: one read serves the null test and the value.
    QVariant VariantOf(const QVariant& canonical) const;
    void SetAsVariant(const QVariant& value);
    QVariant Value() const { return AsVariant(); }
    void SetValue(const QVariant& value) { SetAsVariant(value); }

    // The text shown in a grid or report (DisplayText) and the text an edit control edits (Text); OnGetText and
    // OnSetText replace the field's own conversions.
    QString DisplayText() const;
    QString Text() const;
    void SetText(const QString& text);

    // May the character be typed into an edit of this field.
    virtual bool IsValidChar(QChar ch) const;
    bool CanModify() const;
    // Asks the controls of the data set to move the focus to this field's control.
    void FocusControl();

    std::function<void(TField* sender, QString& text, bool displayText)> OnGetText;
    std::function<void(TField* sender, const QString& text)> OnSetText;
    std::function<void(TField* sender)> OnValidate;  // before a new value is kept; raise to refuse it
    std::function<void(TField* sender)> OnChange;    // after the value changed

    // The stored value in the layer's own form (see RecordStore.h); an invalid QVariant is Null.
    QVariant CanonicalValue() const;
    void SetCanonicalValue(const QVariant& value);

protected:
    friend class TDataSet;
    virtual QString GetText(bool displayText) const;
    virtual int DefaultDisplayWidth() const;
    [[noreturn]] void AccessError(TFieldType asType) const;
    void CheckRange(qint64 value) const;

    TDataSet* m_dataSet;
    QString m_name;
    TFieldType m_type;
    TStorageKind m_storage;
    int m_column;
    int m_index;
    int m_size;
    int m_precision;
    QString m_displayLabel;
    int m_displayWidth = -1;
};

class TStringField : public TField {
public:
    using TField::TField;
protected:
    int DefaultDisplayWidth() const override { return m_size > 0 ? m_size : 20; }
};

class TWideStringField : public TStringField {
public:
    using TStringField::TStringField;
};

class TNumericField : public TField {
public:
    TNumericField(TDataSet* dataSet, const TFieldDef& def, int index);
    QString DisplayFormat;
    QString EditFormat;
    bool IsValidChar(QChar ch) const override;
protected:
    QString GetText(bool displayText) const override;
};

class TIntegerField : public TNumericField {
public:
    using TNumericField::TNumericField;
protected:
    int DefaultDisplayWidth() const override { return 11; }
};

class TSmallintField : public TIntegerField {
public:
    using TIntegerField::TIntegerField;
protected:
    int DefaultDisplayWidth() const override { return 6; }
};

class TWordField : public TIntegerField {
public:
    using TIntegerField::TIntegerField;
protected:
    int DefaultDisplayWidth() const override { return 5; }
};

class TAutoIncField : public TIntegerField {
public:
    using TIntegerField::TIntegerField;
};

class TLargeintField : public TNumericField {
public:
    using TNumericField::TNumericField;
protected:
    int DefaultDisplayWidth() const override { return 15; }
};

class TFloatField : public TNumericField {
public:
    TFloatField(TDataSet* dataSet, const TFieldDef& def, int index);
    bool Currency;
    int Precision = 15;
    bool IsValidChar(QChar ch) const override;
protected:
    QString GetText(bool displayText) const override;
    int DefaultDisplayWidth() const override { return 10; }
};

class TCurrencyField : public TFloatField {
public:
    TCurrencyField(TDataSet* dataSet, const TFieldDef& def, int index);
};

// Exact decimals: the value is kept as the decimal text of the packet, never passed through a double.
class TBCDField : public TNumericField {
public:
    TBCDField(TDataSet* dataSet, const TFieldDef& def, int index);
    bool Currency = false;
    int Precision() const { return m_precision; }
    bool IsValidChar(QChar ch) const override;
protected:
    QString GetText(bool displayText) const override;
    int DefaultDisplayWidth() const override { return (m_precision > 0 ? m_precision : 15) + 2; }
};

class TFMTBCDField : public TBCDField {
public:
    using TBCDField::TBCDField;
};

class TBooleanField : public TField {
public:
    TBooleanField(TDataSet* dataSet, const TFieldDef& def, int index);
    // "True;False": the texts shown and accepted for the two values.
    QString DisplayValues() const { return m_displayValues; }
    void SetDisplayValues(const QString& values);
    QString TrueText() const { return m_true; }
    QString FalseText() const { return m_false; }
protected:
    QString GetText(bool displayText) const override;
    int DefaultDisplayWidth() const override { return std::max(m_true.size(), m_false.size()); }
private:
    QString m_displayValues;
    QString m_true;
    QString m_false;
};

class TDateTimeField : public TField {
public:
    using TField::TField;
    QString DisplayFormat;
protected:
    QString GetText(bool displayText) const override;
    int DefaultDisplayWidth() const override { return 18; }
};

class TDateField : public TDateTimeField {
public:
    using TDateTimeField::TDateTimeField;
protected:
    int DefaultDisplayWidth() const override { return 10; }
};

class TTimeField : public TDateTimeField {
public:
    using TDateTimeField::TDateTimeField;
protected:
    int DefaultDisplayWidth() const override { return 10; }
};

class TSQLTimeStampField : public TField {
public:
    using TField::TField;
    QString DisplayFormat;
protected:
    QString GetText(bool displayText) const override;
    int DefaultDisplayWidth() const override { return 18; }
};

class TBlobField : public TField {
public:
    using TField::TField;
    TBlobType BlobType() const { return m_storage == TStorageKind::Text ? btText : btBinary; }
    QByteArray AsBytes() const;
    void SetAsBytes(const QByteArray& bytes);
    // The whole contents; a text blob is written in the platform code page.
    void SaveToStream(QIODevice& stream) const;
    void LoadFromStream(QIODevice& stream);
protected:
    QString GetText(bool displayText) const override;
    int DefaultDisplayWidth() const override { return 10; }
};

class TMemoField : public TBlobField {
public:
    using TBlobField::TBlobField;
};

class TGraphicField : public TBlobField {
public:
    using TBlobField::TBlobField;
};

// The field class the class library creates for a column type.
std::unique_ptr<TField> CreateField(TDataSet* dataSet, const TFieldDef& def, int index);
