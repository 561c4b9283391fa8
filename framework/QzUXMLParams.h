#pragma once
// The two parameter documents of the framework: the application parameter document (an application's categories
// and parameter definitions) and the user parameter document (every user's chosen values, by application), with
// the in-memory parameter record, its types, the conversion of a stored value into a typed value, and the lookups
// and updates of user values.
//
// The binding classes are thin typed views over DOM elements: attributes by name, child elements by index, added
// at the end or inserted. A view of a null element reads empty texts and counts no children. Loading reads the
// documents' texts in one streaming pass instead: no DOM is built for a document only read.
#include "framework/QzUMessages.h"

#include <QDomDocument>
#include <QDomElement>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

// Elements nested deeper than this make no parameter document (the application element and its categories
// count): reading, the editor's tree and the save's DOM all stay shallow and take time in proportion to the text.
inline constexpr int kMaxParamDocumentDepth = 64;

enum TQzParamType : quint8 { qptBoolean, qptInteger, qptReal, qptString, qptEnum, qptDateTime };

// ---- binding -------------------------------------------------------------------------------------------------

// One element: its attributes and its child elements of one tag.
class TXMLNodeView {
public:
    TXMLNodeView() = default;
    explicit TXMLNodeView(QDomElement element) : m_element(std::move(element)) {}

    bool IsNull() const { return m_element.isNull(); }
    const QDomElement& Element() const { return m_element; }
    QString Attribute(const QString& name) const { return m_element.attribute(name); }
    void SetAttribute(const QString& name, const QString& value) { m_element.setAttribute(name, value); }
    bool operator==(const TXMLNodeView& other) const { return m_element == other.m_element; }

protected:
    // The next sibling of the same tag (a null element after the last): walking a collection this way is linear,
    // where reading it by index walks from the first child each time.
    QDomElement NextOfTag() const { return m_element.nextSiblingElement(m_element.tagName()); }
    int ChildCount(const QString& tag) const;
    QDomElement Child(const QString& tag, int index) const;
    QDomElement AddChild(const QString& tag);
    // Before the child of that tag at `index`; at the end when there is none.
    QDomElement InsertChild(const QString& tag, int index);

private:
    QDomElement m_element;
};

class TXMLParamType : public TXMLNodeView {
public:
    using TXMLNodeView::TXMLNodeView;
    TXMLParamType Next() const { return TXMLParamType(NextOfTag()); }
    QString Name() const { return Attribute(QStringLiteral("Name")); }
    QString Category() const { return Attribute(QStringLiteral("Category")); }
    QString Caption() const { return Attribute(QStringLiteral("Caption")); }
    QString Type() const { return Attribute(QStringLiteral("Type")); }
    QString ListValues() const { return Attribute(QStringLiteral("ListValues")); }
    QString Visible() const { return Attribute(QStringLiteral("Visible")); }
    QString ReadOnly() const { return Attribute(QStringLiteral("ReadOnly")); }
    QString Default() const { return Attribute(QStringLiteral("Default")); }
    QString Help() const { return Attribute(QStringLiteral("Help")); }
};

class TXMLParametersType : public TXMLNodeView {
public:
    using TXMLNodeView::TXMLNodeView;
    int Count() const { return ChildCount(QStringLiteral("Param")); }
    TXMLParamType Param(int index) const { return TXMLParamType(Child(QStringLiteral("Param"), index)); }
    TXMLParamType Add() { return TXMLParamType(AddChild(QStringLiteral("Param"))); }
    TXMLParamType Insert(int index) { return TXMLParamType(InsertChild(QStringLiteral("Param"), index)); }
};

class TXMLCategoryType : public TXMLNodeView {
public:
    using TXMLNodeView::TXMLNodeView;
    TXMLCategoryType Next() const { return TXMLCategoryType(NextOfTag()); }
    QString Name() const { return Attribute(QStringLiteral("Name")); }
    QString Caption() const { return Attribute(QStringLiteral("Caption")); }
    int Count() const { return ChildCount(QStringLiteral("Category")); }
    TXMLCategoryType Category(int index) const
    {
        return TXMLCategoryType(Child(QStringLiteral("Category"), index));
    }
    TXMLCategoryType Add() { return TXMLCategoryType(AddChild(QStringLiteral("Category"))); }
    TXMLCategoryType Insert(int index) { return TXMLCategoryType(InsertChild(QStringLiteral("Category"), index)); }
};

class TXMLCategoriesType : public TXMLNodeView {
public:
    using TXMLNodeView::TXMLNodeView;
    int Count() const { return ChildCount(QStringLiteral("Category")); }
    TXMLCategoryType Category(int index) const
    {
        return TXMLCategoryType(Child(QStringLiteral("Category"), index));
    }
    TXMLCategoryType Add() { return TXMLCategoryType(AddChild(QStringLiteral("Category"))); }
    TXMLCategoryType Insert(int index) { return TXMLCategoryType(InsertChild(QStringLiteral("Category"), index)); }
};

class TXMLApplicationType : public TXMLNodeView {
public:
    using TXMLNodeView::TXMLNodeView;
    QString Code() const { return Attribute(QStringLiteral("Code")); }
    QString Name() const { return Attribute(QStringLiteral("Name")); }
    // The first child of each kind, added when missing.
    TXMLCategoriesType Categories();
    TXMLParametersType Parameters();
};

class TXMLUserParamType : public TXMLNodeView {
public:
    using TXMLNodeView::TXMLNodeView;
    TXMLUserParamType Next() const { return TXMLUserParamType(NextOfTag()); }
    QString Name() const { return Attribute(QStringLiteral("Name")); }
    void SetName(const QString& value) { SetAttribute(QStringLiteral("Name"), value); }
    // The element's text (empty when it has none).
    QString Text() const { return Element().text(); }
    void SetText(const QString& value);
};

class TXMLUserApplType : public TXMLNodeView {
public:
    using TXMLNodeView::TXMLNodeView;
    TXMLUserApplType Next() const { return TXMLUserApplType(NextOfTag()); }
    QString Code() const { return Attribute(QStringLiteral("Code")); }
    void SetCode(const QString& value) { SetAttribute(QStringLiteral("Code"), value); }
    int Count() const { return ChildCount(QStringLiteral("UserParam")); }
    TXMLUserParamType UserParam(int index) const
    {
        return TXMLUserParamType(Child(QStringLiteral("UserParam"), index));
    }
    TXMLUserParamType Add() { return TXMLUserParamType(AddChild(QStringLiteral("UserParam"))); }
    TXMLUserParamType Insert(int index) { return TXMLUserParamType(InsertChild(QStringLiteral("UserParam"), index)); }
};

class TXMLUserType : public TXMLNodeView {
public:
    using TXMLNodeView::TXMLNodeView;
    TXMLUserType Next() const { return TXMLUserType(NextOfTag()); }
    QString Id() const { return Attribute(QStringLiteral("Id")); }
    void SetId(const QString& value) { SetAttribute(QStringLiteral("Id"), value); }
    int Count() const { return ChildCount(QStringLiteral("UserAppl")); }
    TXMLUserApplType UserAppl(int index) const
    {
        return TXMLUserApplType(Child(QStringLiteral("UserAppl"), index));
    }
    TXMLUserApplType Add() { return TXMLUserApplType(AddChild(QStringLiteral("UserAppl"))); }
    TXMLUserApplType Insert(int index) { return TXMLUserApplType(InsertChild(QStringLiteral("UserAppl"), index)); }
};

class TXMLUserMainType : public TXMLNodeView {
public:
    using TXMLNodeView::TXMLNodeView;
    int Count() const { return ChildCount(QStringLiteral("User")); }
    TXMLUserType User(int index) const { return TXMLUserType(Child(QStringLiteral("User"), index)); }
    TXMLUserType Add() { return TXMLUserType(AddChild(QStringLiteral("User"))); }
    TXMLUserType Insert(int index) { return TXMLUserType(InsertChild(QStringLiteral("User"), index)); }
};

// The document elements, created (with the XML declaration: version "1.0", standalone "yes") in an empty
// document.
TXMLApplicationType GetApplication(QDomDocument& document);
TXMLUserMainType GetUserMain(QDomDocument& document);
// A new empty user document.
QDomDocument NewUserMain();
// The document's text with the XML declaration version "1.0", standalone "yes", and no other declaration or
// instruction: every text ParseParamDocument reads is written so that it reads again with the same values.
QString XMLDocumentText(const QDomDocument& document);

// ---- parameter records ---------------------------------------------------------------------------------------

// One parameter definition with its current value.
class TQzXMLParam {
public:
    virtual ~TQzXMLParam() = default;

    QString AppCode;
    QString Name;
    QString Caption;
    TQzParamType ParamType = qptBoolean;
    QString Category;
    QString ListValues;
    QString Help;
    QString Value;
    bool Modified = false;
    bool ReadOnly = false;
    bool Visible = true;
    // The value the user document held when it was loaded or last saved; none when it held none. A value equal to
    // it is kept as the document holds it, whatever its type's reading makes of it.
    std::optional<QString> StoredValue;

    // A text other than the value (exact comparison) becomes the value and marks it modified.
    virtual void SetValue(const QString& value);
};

class TQzXMLParamList {
public:
    // A new record with empty texts, at the end.
    TQzXMLParam* Add();
    void Clear() { m_items.clear(); }
    // Keeps the first `count` records.
    void Truncate(int count) { m_items.resize(static_cast<size_t>(std::clamp(count, 0, Count()))); }
    int Count() const { return static_cast<int>(m_items.size()); }
    TQzXMLParam* Items(int index) const { return m_items.at(static_cast<size_t>(index)).get(); }
    // The first record whose name equals the name ignoring case; -1 when none.
    int IndexOfName(const QString& name) const;

private:
    std::vector<std::unique_ptr<TQzXMLParam>> m_items;
};

// "boolean", "integer", "real", "string", "enum", "datetime" in any letter case. Any other word:
// EQzError "TQzParamType corrispondednte non trovato: " + word.
TQzParamType ParseParamType(const QString& word);
// The record from a `Param` element of the application `appCode`; the value is the default, not modified.
void LoadParamFromXML(const TXMLParamType& param, TQzXMLParam& record, const QString& appCode);
// boolean: the value as an integer, non-zero true; integer: a 32-bit integer; real: ParamRealValue (0 when it
// gives none); datetime: ParamDateTimeValue as a plain double, not a date (0 when it gives none); string and enum:
// the text. A boolean or integer value that is no number raises EConvertError.
QVariant ParamValueAsVariant(const TQzXMLParam& param);
// A stored or typed real: a full stop or a comma before the fraction, whichever the decimal separator of the day,
// and the other one grouping the whole part by three when both stand ("1.234,56" and "1,234.56" are 1234.56);
// blanks around, a sign and an exponent allowed. False for any other text, "1.234.567" among them (one separator
// twice and no other: "1.234" is a fraction), and for a number too large for a double.
bool ParamRealValue(const QString& text, double& value);
// Why the parameter's value cannot be saved so that it reads back as itself, as one sentence naming the parameter
// and the value; empty when it can. A boolean or integer that is no 32-bit integer, a real ParamRealValue does not
// read, a datetime ParamDateTimeValue does not read (empty is no date, and saved), a character the document cannot
// hold.
QString UnsavableParamValue(const TQzXMLParam& param);
// A stored datetime value: a day count (days since 1899-12-30, the fraction the time of day) with a full stop or a
// comma before the fraction, as the documents hold it whatever the decimal separator of the day, blanks around
// allowed; false for any other text and for a day outside the years 1 to 9999.
bool ParamDateTimeValue(const QString& text, double& day);
// A text that is no well-formed XML: "documento XML non valido (riga <line>: <reason>)".
class EQzXMLSyntaxError : public EQzError {
public:
    EQzXMLSyntaxError(qint64 line, const QString& reason);
};

// The document of a parameter text, read by the rules of the one-pass loads below: what they read is read here,
// what they refuse is refused here with the same reason (EQzXMLSyntaxError), so that a document loaded can be
// saved and one that could not be saved never loads.
QDomDocument ParseParamDocument(const QString& text);

// Reads an application document's text in one pass and appends a record for every `Param` of its first
// `Parameters`, or none. With category lines, appends the application's line (code ";;" name) and one per
// `Category` of its first `Categories` (see TQzParamManager::CategoryLines). EQzXMLSyntaxError when the text is no
// document ParseParamDocument reads (checked first, to its end); EQzError when the document element is not `Application` or a type
// word is unknown.
void LoadApplicationParams(const QString& text, TQzXMLParamList& list, QStringList* categoryLines = nullptr);

// ---- user values ---------------------------------------------------------------------------------------------

// "A_QZ" and "A_TLM" (any case) and every code holding "A_XXXADM" (any case).
bool IsAdminApplication(const QString& appCode);
// "U_ADMIN_" + code for an administrative application (its values are shared by every user), else the user key.
QString QzAdminUserKey(const QString& userKey, const QString& appCode);
// "A_" + code.
QString ApplicationCodeTag(const QString& code);

// The first `User` whose Id equals the key ignoring case; a null view when none.
TXMLUserType FindUser(QDomDocument& document, const QString& userKey);
// In the `User` of QzAdminUserKey(user key, code), the first `UserAppl` whose Code equals the code ignoring case.
TXMLUserApplType FindUserAppl(QDomDocument& document, const QString& userKey, const QString& appCode);
// In that `UserAppl`, the first `UserParam` whose Name equals the name ignoring case.
TXMLUserParamType FindUserParam(QDomDocument& document, const QString& name, const QString& userKey,
                                const QString& appCode);
// Gives every record of the list whose Name (ignoring case) a `UserParam` of that user and application names the
// parameter's text, as a value set by the user (of two of one name, the first).
void LoadUserValues(QDomDocument& document, const QString& userKey, const QString& appCode, TQzXMLParamList& list);
// Removes every `User` whose Id an earlier one has, and in a user every `UserAppl` whose code an earlier one has
// (ignoring case): the elements LoadUserValuesText reads past.
void DropRepeatedUsers(QDomDocument& document);
// Reads a user document's text in one pass and gives the records the values LoadUserValues gives for each tagged
// application code in turn, once the later users (and, in a user, the later applications) of an Id or code
// already seen, ignoring case, are dropped. False, and no record touched, when the text is no document
// ParseParamDocument reads or its element is not `UserMain`.
bool LoadUserValuesText(const QString& text, const QString& userKey, const QStringList& appCodes,
                        TQzXMLParamList& list);
// Sets the value, adding the user, the application and the parameter at the end of their parents when missing.
void SetUserParam(QDomDocument& document, const QString& name, const QString& userKey, const QString& value,
                  const QString& appCode);

// The values a pass of SetUserParam calls would set, written over a user document's text in one pass with no DOM:
// the text XMLDocumentText gives of the document ParseParamDocument reads from it once DropRepeatedUsers and the
// pass have run on it (attributes in their written order). A save of a large document costs its text and the one
// written, a few times its size, where its DOM costs some sixty.
class TXMLUserParamChanges {
public:
    void Set(const QString& name, const QString& userKey, const QString& value, const QString& appCode);
    // EQzXMLSyntaxError for a text ParseParamDocument refuses; EQzError for a document element other than
    // `UserMain` and for a text the writer cannot write.
    QString WriteOver(const QString& text) const;

    struct Appl {
        QString code;
        std::vector<std::pair<QString, QString>> values;  // name as first set, value as last set
        QHash<QString, size_t> byName;                      // case-folded name: its place in values
    };
    struct User {
        QString key;
        std::vector<Appl> appls;
    };

private:
    std::vector<User> m_users;  // in the order the pass would add them
};

// A pass of SetUserParam calls on one document: each user's application is looked for once and its parameters
// are then found by name at once, so that setting N values takes time in proportion to N.
class TXMLUserParamPass {
public:
    explicit TXMLUserParamPass(QDomDocument& document) : m_document(document) {}
    void Set(const QString& name, const QString& userKey, const QString& value, const QString& appCode);

private:
    struct Appl {
        TXMLUserApplType element;
        QHash<QString, TXMLUserParamType> byName;  // case-folded name: the first of the name
    };
    Appl& ApplOf(const QString& key, const QString& appCode);

    QDomDocument& m_document;
    QHash<QString, Appl> m_appls;
};
