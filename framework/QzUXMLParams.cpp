#include "framework/QzUXMLParams.h"

#include "framework/QzUMessages.h"
#include "platform/FormatSettings.h"

#include <QDomProcessingInstruction>
#include <QHash>
#include <QSet>

#include <vector>

namespace {

const QString kDeclaration = QStringLiteral("version=\"1.0\" standalone=\"yes\"");

// The XML declaration first, saying version 1.0 and standalone.
void SetDeclaration(QDomDocument& document)
{
    const QDomNode first = document.firstChild();
    if (first.isProcessingInstruction() && first.toProcessingInstruction().target() == QLatin1String("xml"))
        document.removeChild(first);
    document.insertBefore(document.createProcessingInstruction(QStringLiteral("xml"), kDeclaration),
                          document.firstChild());
}

QDomElement DocumentElement(QDomDocument& document, const QString& tag)
{
    QDomElement root = document.documentElement();
    if (root.isNull()) {
        SetDeclaration(document);
        root = document.createElement(tag);
        document.appendChild(root);
    }
    return root;
}

QDomElement FirstChild(QDomElement parent, const QString& tag)
{
    QDomElement child = parent.firstChildElement(tag);
    if (child.isNull() && !parent.isNull()) {
        child = parent.ownerDocument().createElement(tag);
        parent.appendChild(child);
    }
    return child;
}

}  // namespace

// ---- binding -------------------------------------------------------------------------------------------------

int TXMLNodeView::ChildCount(const QString& tag) const
{
    int n = 0;
    for (QDomElement e = m_element.firstChildElement(tag); !e.isNull(); e = e.nextSiblingElement(tag))
        ++n;
    return n;
}

QDomElement TXMLNodeView::Child(const QString& tag, int index) const
{
    QDomElement e = m_element.firstChildElement(tag);
    for (int i = 0; i < index && !e.isNull(); ++i)
        e = e.nextSiblingElement(tag);
    return index >= 0 ? e : QDomElement();
}

QDomElement TXMLNodeView::AddChild(const QString& tag)
{
    if (m_element.isNull())
        return {};
    QDomElement child = m_element.ownerDocument().createElement(tag);
    m_element.appendChild(child);
    return child;
}

QDomElement TXMLNodeView::InsertChild(const QString& tag, int index)
{
    const QDomElement before = Child(tag, index);
    if (before.isNull())
        return AddChild(tag);
    QDomElement child = m_element.ownerDocument().createElement(tag);
    m_element.insertBefore(child, before);
    return child;
}

TXMLCategoriesType TXMLApplicationType::Categories()
{
    return TXMLCategoriesType(FirstChild(Element(), QStringLiteral("Categories")));
}

TXMLParametersType TXMLApplicationType::Parameters()
{
    return TXMLParametersType(FirstChild(Element(), QStringLiteral("Parameters")));
}

void TXMLUserParamType::SetText(const QString& value)
{
    QDomElement e = Element();
    if (e.isNull())
        return;
    while (!e.firstChild().isNull())
        e.removeChild(e.firstChild());
    if (!value.isEmpty())
        e.appendChild(e.ownerDocument().createTextNode(value));
}

TXMLApplicationType GetApplication(QDomDocument& document)
{
    return TXMLApplicationType(DocumentElement(document, QStringLiteral("Application")));
}

TXMLUserMainType GetUserMain(QDomDocument& document)
{
    return TXMLUserMainType(DocumentElement(document, QStringLiteral("UserMain")));
}

QDomDocument NewUserMain()
{
    QDomDocument document;
    GetUserMain(document);
    return document;
}

QString XMLDocumentText(const QDomDocument& document)
{
    QDomDocument copy = document.cloneNode(true).toDocument();
    // Processing instructions mean nothing to these documents, and the parser takes some whose names it then
    // refuses once written: a document would not read again.
    std::vector<QDomNode> pending{copy};
    while (!pending.empty()) {
        QDomNode node = pending.back();
        pending.pop_back();
        for (QDomNode child = node.firstChild(); !child.isNull();) {
            const QDomNode next = child.nextSibling();
            if (child.isProcessingInstruction())
                node.removeChild(child);
            else if (child.hasChildNodes())
                pending.push_back(child);
            child = next;
        }
    }
    SetDeclaration(copy);
    return copy.toString(2);
}

// ---- parameter records ---------------------------------------------------------------------------------------

void TQzXMLParam::SetValue(const QString& value)
{
    if (value == Value)
        return;
    Value = value;
    Modified = true;
}

TQzXMLParam* TQzXMLParamList::Add()
{
    m_items.push_back(std::make_unique<TQzXMLParam>());
    return m_items.back().get();
}

int TQzXMLParamList::IndexOfName(const QString& name) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i]->Name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

TQzParamType ParseParamType(const QString& word)
{
    static const char* const words[] = {"boolean", "integer", "real", "string", "enum", "datetime"};
    for (int i = 0; i < 6; ++i)
        if (word.compare(QLatin1String(words[i]), Qt::CaseInsensitive) == 0)
            return static_cast<TQzParamType>(i);
    throw EQzError(QStringLiteral("TQzParamType corrispondednte non trovato: ") + word);
}

void LoadParamFromXML(const TXMLParamType& param, TQzXMLParam& record, const QString& appCode)
{
    record.AppCode = appCode;
    record.Name = param.Name();
    record.Caption = param.Caption();
    record.ParamType = ParseParamType(param.Type());
    record.Category = param.Category();
    record.ListValues = param.ListValues();
    record.Help = param.Help();
    record.Value = param.Default();
    record.ReadOnly = param.ReadOnly() == QLatin1String("1");
    record.Visible = param.Visible() != QLatin1String("0");
    record.Modified = false;
}

QVariant ParamValueAsVariant(const TQzXMLParam& param)
{
    switch (param.ParamType) {
    case qptBoolean: return StrToInt(param.Value) != 0;
    case qptInteger: return StrToInt(param.Value);
    case qptReal:
    case qptDateTime: return StrToFloatDef(param.Value, 0.0);
    case qptString:
    case qptEnum: break;
    }
    return param.Value;
}

// ---- user values ---------------------------------------------------------------------------------------------

bool IsAdminApplication(const QString& appCode)
{
    return appCode.compare(QLatin1String("A_QZ"), Qt::CaseInsensitive) == 0
        || appCode.compare(QLatin1String("A_TLM"), Qt::CaseInsensitive) == 0
        || appCode.toUpper().contains(QLatin1String("A_XXXADM"));
}

QString QzAdminUserKey(const QString& userKey, const QString& appCode)
{
    return IsAdminApplication(appCode) ? QStringLiteral("U_ADMIN_") + appCode : userKey;
}

QString ApplicationCodeTag(const QString& code)
{
    return QStringLiteral("A_") + code;
}

TXMLUserType FindUser(QDomDocument& document, const QString& userKey)
{
    const TXMLUserMainType main(document.documentElement());
    for (TXMLUserType user = main.User(0); !user.IsNull(); user = user.Next())
        if (user.Id().compare(userKey, Qt::CaseInsensitive) == 0)
            return user;
    return {};
}

TXMLUserApplType FindUserAppl(QDomDocument& document, const QString& userKey, const QString& appCode)
{
    const TXMLUserType user = FindUser(document, QzAdminUserKey(userKey, appCode));
    for (TXMLUserApplType appl = user.UserAppl(0); !appl.IsNull(); appl = appl.Next())
        if (appl.Code().compare(appCode, Qt::CaseInsensitive) == 0)
            return appl;
    return {};
}

TXMLUserParamType FindUserParam(QDomDocument& document, const QString& name, const QString& userKey,
                                const QString& appCode)
{
    const TXMLUserApplType appl = FindUserAppl(document, userKey, appCode);
    for (TXMLUserParamType param = appl.UserParam(0); !param.IsNull(); param = param.Next())
        if (param.Name().compare(name, Qt::CaseInsensitive) == 0)
            return param;
    return {};
}

void LoadApplicationParams(const QDomDocument& document, TQzXMLParamList& list)
{
    const QDomElement root = document.documentElement();
    if (root.tagName() != QLatin1String("Application"))
        throw EQzError(QStringLiteral("Documento dei parametri non valido: elemento principale \"%1\" invece di "
                                      "\"Application\"")
                           .arg(root.tagName()));
    const TXMLApplicationType app(root);
    const QString code = app.Code();
    const TXMLParametersType params(root.firstChildElement(QStringLiteral("Parameters")));
    const int kept = list.Count();
    try {
        for (TXMLParamType param = params.Param(0); !param.IsNull(); param = param.Next())
            LoadParamFromXML(param, *list.Add(), code);
    } catch (...) {
        list.Truncate(kept);
        throw;
    }
}

void LoadUserValues(QDomDocument& document, const QString& userKey, const QString& appCode, TQzXMLParamList& list)
{
    const TXMLUserApplType appl = FindUserAppl(document, userKey, appCode);
    if (appl.IsNull())
        return;
    // Each record found by its name at once, the first of a name as IndexOfName finds it.
    QHash<QString, int> byName;
    for (int i = list.Count() - 1; i >= 0; --i)
        byName.insert(list.Items(i)->Name.toCaseFolded(), i);
    // Of two values of one name the first counts: the one FindUserParam finds and SetUserParam changes.
    QSet<int> given;
    for (TXMLUserParamType param = appl.UserParam(0); !param.IsNull(); param = param.Next()) {
        const auto found = byName.constFind(param.Name().toCaseFolded());
        if (found != byName.cend() && !given.contains(*found)) {
            given.insert(*found);
            list.Items(*found)->SetValue(param.Text());
        }
    }
}

void SetUserParam(QDomDocument& document, const QString& name, const QString& userKey, const QString& value,
                  const QString& appCode)
{
    const QString key = QzAdminUserKey(userKey, appCode);
    TXMLUserParamType param = FindUserParam(document, name, key, appCode);
    if (param.IsNull()) {
        TXMLUserApplType appl = FindUserAppl(document, key, appCode);
        if (appl.IsNull()) {
            TXMLUserType user = FindUser(document, key);
            if (user.IsNull()) {
                user = GetUserMain(document).Add();
                user.SetId(key);
            }
            appl = user.Add();
            appl.SetCode(appCode);
        }
        param = appl.Add();
        param.SetName(name);
    }
    param.SetText(value);
}
