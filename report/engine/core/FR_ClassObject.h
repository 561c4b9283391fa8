#pragma once
// The root of every engine object: a list of named, typed properties that the designer's inspector shows and
// scripts read and write by name, and named script methods.
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

class TFont;

// Opens a property's editor in the designer.
using TfrPropEditor = std::function<void()>;

// Inspector flags of a property; 0 = scripts only.
enum TfrPropType : quint16 {
    frdtString = 1, frdtInteger = 2, frdtFloat = 4, frdtBoolean = 8, frdtColor = 16, frdtEnum = 32,
    frdtHasEditor = 64, frdtSize = 128, frdtOneObject = 256,
};

struct TfrPropRec {
    QString PropName;      // at most 32 characters
    quint16 PropType = 0;
    QStringList EnumNames;
    QVariant EnumValues;   // array of values, or Null when the names are the values
    TfrPropEditor Editor;
};

class TfrObject {
public:
    TfrObject() = default;
    virtual ~TfrObject() = default;
    TfrObject(const TfrObject&) = delete;
    TfrObject& operator=(const TfrObject&) = delete;

    // The class name templates store for add-in objects.
    virtual QString ClassName() const { return QStringLiteral("TfrObject"); }

    virtual void SetProperty(const QString& name, const QVariant& value);
    // Null means that no class handled the name.
    virtual QVariant GetProperty(const QString& name);
    virtual QVariant CallMethod(const QString& name, const QVariant& p1, const QVariant& p2, const QVariant& p3);
    virtual void DescribeProperties() {}

    void AddProperty(const QString& name, quint16 type, TfrPropEditor editor = {});
    // Names split at ";" (empty names between adjacent separators kept); values Null when none are given.
    void AddEnumProperty(const QString& name, const QString& names, const QVariant& values = QVariant());
    void DeleteProperty(const QString& name);
    TfrPropRec* FindProperty(const QString& name);
    void ClearProperties() { m_props.clear(); }
    void EnsureProperties();
    const std::vector<TfrPropRec>& PropList() const { return m_props; }

    // "FONT.NAME", "FONT.SIZE", "FONT.STYLE" (stored bit order: 1 italic, 2 bold, 4 underline, 8 strike-out),
    // "FONT.COLOR"; names compared exactly (callers pass upper case).
    static void SetFontProperty(TFont& font, const QString& name, const QVariant& value);
    static QVariant GetFontProperty(const TFont& font, const QString& name);
    // The script methods of a string-list property called `listName` ("MEMO"): SETINDEXPROPERTY,
    // GETINDEXPROPERTY, listName + ".ADD", ".CLEAR", ".DELETE", ".INDEXOF". Arguments of ADD, DELETE and INDEXOF
    // are expressions evaluated by the engine's parser. `result` stays Null for other names.
    static void CallStringsMethod(QStringList& lines, const QString& method, QVariant& result, const QVariant& p1,
                                  const QVariant& p2, const QVariant& p3, const QString& listName);

private:
    std::vector<TfrPropRec> m_props;
};
