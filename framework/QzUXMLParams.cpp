#include "framework/QzUXMLParams.h"

#include "framework/QzUMessages.h"
#include "framework/QzUXMLParamReader.h"
#include "platform/FormatSettings.h"

#include <QDomProcessingInstruction>
#include <QHash>
#include <QSet>
#include <QXmlStreamReader>

#include <cmath>
#include <optional>
#include <utility>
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

// The record from a definition's attributes, as `attribute(name)` reads them.
template <typename Attribute>
void FillRecord(const Attribute& attribute, TQzXMLParam& record, const QString& appCode)
{
    record.AppCode = appCode;
    record.Name = attribute(QLatin1String("Name"));
    record.Caption = attribute(QLatin1String("Caption"));
    record.ParamType = ParseParamType(attribute(QLatin1String("Type")));
    record.Category = attribute(QLatin1String("Category"));
    record.ListValues = attribute(QLatin1String("ListValues"));
    record.Help = attribute(QLatin1String("Help"));
    record.Value = attribute(QLatin1String("Default"));
    record.ReadOnly = attribute(QLatin1String("ReadOnly")) == QLatin1String("1");
    record.Visible = attribute(QLatin1String("Visible")) != QLatin1String("0");
    record.Modified = false;
}

// The text of the element just started, as the DOM gives it: its text and character sections at every depth,
// less the pieces of blanks only (the DOM does not keep them). The reader ends on the element's end.
template <typename Reader>
QString ElementText(Reader& reader)
{
    QString text;
    for (int depth = 1; depth > 0 && !reader.AtEnd();) {
        switch (reader.ReadNext()) {
        case QXmlStreamReader::StartElement: ++depth; break;
        case QXmlStreamReader::EndElement: --depth; break;
        case QXmlStreamReader::Characters:
            if (!reader.IsWhitespace())
                text += reader.Text();
            break;
        default: break;
        }
    }
    return text;
}

// One line per `Category` below the `Categories` just started, each nested one a blank further in; the reader
// ends on the end of `Categories`. Kept flat: a deep nesting costs no stack.
template <typename Reader>
void ReadCategoryLines(Reader& reader, const QString& code, QStringList& lines)
{
    // Elements open below `Categories`, and how many of them from the top are categories.
    int depth = 0;
    int categories = 0;
    while (!reader.AtEnd()) {
        const QXmlStreamReader::TokenType token = reader.ReadNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (categories == depth - 1 && reader.QualifiedName() == QLatin1String("Category")) {
                categories = depth;
                lines.append(QString(depth, u' ') + code + u';' + reader.Attribute(QLatin1String("Name")) + u';'
                             + reader.Attribute(QLatin1String("Caption")));
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (depth == 0)
                return;
            if (categories == depth)
                --categories;
            --depth;
        }
    }
}

// Of two values of one name the first counts: the one FindUserParam finds and SetUserParam changes.
void GiveUserValues(const std::vector<std::pair<QString, QString>>& values, TQzXMLParamList& list)
{
    if (values.empty())
        return;
    // Each record found by its name at once, the first of a name as IndexOfName finds it.
    QHash<QString, int> byName;
    byName.reserve(list.Count());
    for (int i = list.Count() - 1; i >= 0; --i)
        byName.insert(list.Items(i)->Name.toCaseFolded(), i);
    QSet<int> given;
    for (const auto& [name, text] : values) {
        const auto found = byName.constFind(name.toCaseFolded());
        if (found != byName.cend() && !given.contains(*found)) {
            given.insert(*found);
            list.Items(*found)->SetValue(text);
        }
    }
}

// Per code: the user it is read under, whether that user (and then its application) was met, and the values.
struct WantedValues {
    QString key;
    QString code;
    bool userMet = false;
    bool applMet = false;
    std::vector<std::pair<QString, QString>> values;
};

// The values of a user document for each wanted code; false when the document element is not `UserMain`. The
// reader's fault, if any, is left to the caller.
template <typename Reader>
bool ReadUserValues(Reader& reader, std::vector<WantedValues>& wanted)
{
    if (!reader.ReadNextStartElement() || reader.QualifiedName() != QLatin1String("UserMain"))
        return false;
    QSet<QString> users;
    std::vector<WantedValues*> ofUser;
    while (reader.ReadNextStartElement()) {
        if (reader.QualifiedName() != QLatin1String("User")) {
            reader.SkipCurrentElement();
            continue;
        }
        const QString id = reader.Attribute(QLatin1String("Id"));
        ofUser.clear();
        if (!users.contains(id.toUpper())) {
            users.insert(id.toUpper());
            for (WantedValues& w : wanted)
                if (!w.userMet && id.compare(w.key, Qt::CaseInsensitive) == 0) {
                    w.userMet = true;
                    ofUser.push_back(&w);
                }
        }
        if (ofUser.empty()) {
            reader.SkipCurrentElement();
            continue;
        }
        QSet<QString> appls;
        while (reader.ReadNextStartElement()) {
            if (reader.QualifiedName() != QLatin1String("UserAppl")) {
                reader.SkipCurrentElement();
                continue;
            }
            const QString code = reader.Attribute(QLatin1String("Code"));
            if (appls.contains(code.toUpper())) {
                reader.SkipCurrentElement();
                continue;
            }
            appls.insert(code.toUpper());
            std::vector<WantedValues*> ofAppl;
            for (WantedValues* w : ofUser)
                if (!w->applMet && code.compare(w->code, Qt::CaseInsensitive) == 0) {
                    w->applMet = true;
                    ofAppl.push_back(w);
                }
            if (ofAppl.empty()) {
                reader.SkipCurrentElement();
                continue;
            }
            std::vector<std::pair<QString, QString>> values;
            while (reader.ReadNextStartElement()) {
                if (reader.QualifiedName() != QLatin1String("UserParam")) {
                    reader.SkipCurrentElement();
                    continue;
                }
                QString name = reader.Attribute(QLatin1String("Name"));
                values.emplace_back(std::move(name), ElementText(reader));
            }
            for (WantedValues* w : ofAppl)
                w->values = values;
        }
    }
    reader.CheckToTheEnd();
    return true;
}


// The records and the category lines of an application document; the refusal of its element or of a type word,
// which waits for the end of the text: a text that is no XML says so first, wherever its fault lies.
template <typename Reader>
std::optional<EQzError> ReadApplication(Reader& reader, TQzXMLParamList& list, bool withLines, QStringList& lines)
{
    std::optional<EQzError> refusal;
    if (reader.ReadNextStartElement() && reader.QualifiedName() != QLatin1String("Application")) {
        refusal.emplace(QStringLiteral("Documento dei parametri non valido: elemento principale \"%1\" invece di "
                                       "\"Application\"")
                            .arg(reader.QualifiedName()));
    } else if (reader.IsStartElement()) {
        const QString code = reader.Attribute(QLatin1String("Code"));
        if (withLines)
            lines.append(code + QStringLiteral(";;") + reader.Attribute(QLatin1String("Name")));
        bool parametersRead = false;
        bool categoriesRead = false;
        while (reader.ReadNextStartElement()) {
            if (!parametersRead && reader.QualifiedName() == QLatin1String("Parameters")) {
                parametersRead = true;
                while (reader.ReadNextStartElement()) {
                    if (!refusal && reader.QualifiedName() == QLatin1String("Param")) {
                        try {
                            FillRecord([&](QLatin1String name) { return reader.Attribute(name); }, *list.Add(), code);
                        } catch (const EQzError& e) {
                            refusal.emplace(e);
                        }
                    }
                    reader.SkipCurrentElement();
                }
            } else if (!categoriesRead && reader.QualifiedName() == QLatin1String("Categories")) {
                categoriesRead = true;
                ReadCategoryLines(reader, code, lines);
            } else {
                reader.SkipCurrentElement();
            }
        }
    }
    reader.CheckToTheEnd();
    return refusal;
}

}  // namespace

EQzXMLSyntaxError::EQzXMLSyntaxError(qint64 line, const QString& reason)
    : EQzError(QStringLiteral("documento XML non valido (riga %1: %2)").arg(line).arg(reason))
{
}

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
    // Written without the document type declaration: its entities are already replaced in the text and the values
    // read nothing else from it, while the DOM writes it back damaged (a name "s:1" as "1", no external
    // identifier in a copy), so that the next load would refuse the whole document.
    QDomDocument copy;
    for (QDomNode child = document.firstChild(); !child.isNull(); child = child.nextSibling())
        if (!child.isProcessingInstruction() && !child.isDocumentType())
            copy.appendChild(copy.importNode(child, true));
    // Processing instructions mean nothing to these documents either, and the parser takes some whose names it
    // then refuses once written. A reference to an entity the declaration left unknown holds no text, and without
    // the declaration it would not read: an empty comment stands in its place, keeping the texts on either side
    // apart as they were read.
    std::vector<QDomNode> pending{copy};
    while (!pending.empty()) {
        QDomNode node = pending.back();
        pending.pop_back();
        for (QDomNode child = node.firstChild(); !child.isNull();) {
            const QDomNode next = child.nextSibling();
            if (child.isProcessingInstruction()) {
                node.removeChild(child);
            } else if (child.isEntityReference()) {
                // What one holds, if the parser ever kept any, stays in its place and is walked in turn.
                const QDomNode held = child.firstChild();
                while (child.hasChildNodes())
                    node.insertBefore(child.removeChild(child.firstChild()), child);
                node.replaceChild(copy.createComment(QString()), child);
                if (!held.isNull()) {
                    child = held;
                    continue;
                }
            } else if (child.hasChildNodes()) {
                pending.push_back(child);
            }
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
    FillRecord([&](QLatin1String name) { return param.Attribute(name); }, record, appCode);
}

bool ParamDateTimeValue(const QString& text, double& day)
{
    const QString trimmed = text.trimmed();
    const bool stop = trimmed.contains(u'.');
    if (stop && trimmed.contains(u','))
        return false;
    TFormatSettings fs;
    fs.DecimalSeparator = stop ? QChar(u'.') : QChar(u',');
    double value = 0;
    if (!TryStrToFloat(trimmed, value, fs) || !(std::fabs(value) < 3.0e6))
        return false;
    // The day as the date functions round it (to the millisecond), from 0001-01-01 to 9999-12-31.
    const double date = DateOf(value);
    if (date < -693593.0 || date > 2958465.0)
        return false;
    day = value;
    return true;
}

QVariant ParamValueAsVariant(const TQzXMLParam& param)
{
    double day = 0;
    switch (param.ParamType) {
    case qptBoolean: return StrToInt(param.Value) != 0;
    case qptInteger: return StrToInt(param.Value);
    case qptReal: return StrToFloatDef(param.Value, 0.0);
    case qptDateTime: return ParamDateTimeValue(param.Value, day) ? day : 0.0;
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

QDomDocument ParseParamDocument(const QString& text)
{
    TParamQuickReader quick(text);
    quick.CheckToTheEnd();
    if (quick.GaveUp())
        TParamDocumentReader(text).CheckToTheEnd();
    QDomDocument document;
    QString error;
    int line = 0;
    // The check holds the DOM's rules: a refusal here would be a reader that changed.
    if (!document.setContent(text, &error, &line))
        throw EQzXMLSyntaxError(line, error);
    return document;
}

void LoadApplicationParams(const QString& text, TQzXMLParamList& list, QStringList* categoryLines)
{
    const int kept = list.Count();
    QStringList lines;
    std::optional<EQzError> refusal;
    TParamQuickReader quick(text);
    refusal = ReadApplication(quick, list, categoryLines != nullptr, lines);
    if (quick.GaveUp()) {
        list.Truncate(kept);
        lines.clear();
        TParamDocumentReader reader(text);
        try {
            refusal = ReadApplication(reader, list, categoryLines != nullptr, lines);
        } catch (...) {
            list.Truncate(kept);
            throw;
        }
    }
    if (refusal) {
        list.Truncate(kept);
        throw *refusal;
    }
    if (categoryLines)
        categoryLines->append(lines);
}

void LoadUserValues(QDomDocument& document, const QString& userKey, const QString& appCode, TQzXMLParamList& list)
{
    const TXMLUserApplType appl = FindUserAppl(document, userKey, appCode);
    std::vector<std::pair<QString, QString>> values;
    for (TXMLUserParamType param = appl.UserParam(0); !param.IsNull(); param = param.Next())
        values.emplace_back(param.Name(), param.Text());
    GiveUserValues(values, list);
}

void DropRepeatedUsers(QDomDocument& document)
{
    const TXMLUserMainType main(document.documentElement());
    QSet<QString> users;
    for (TXMLUserType user = main.User(0); !user.IsNull();) {
        const TXMLUserType next = user.Next();
        const QString id = user.Id().toUpper();
        if (users.contains(id)) {
            document.documentElement().removeChild(user.Element());
            user = next;
            continue;
        }
        users.insert(id);
        QSet<QString> appls;
        for (TXMLUserApplType appl = user.UserAppl(0); !appl.IsNull();) {
            const TXMLUserApplType nextAppl = appl.Next();
            const QString code = appl.Code().toUpper();
            if (appls.contains(code)) {
                QDomElement parent = user.Element();
                parent.removeChild(appl.Element());
            } else {
                appls.insert(code);
            }
            appl = nextAppl;
        }
        user = next;
    }
}

bool LoadUserValuesText(const QString& text, const QString& userKey, const QStringList& appCodes,
                        TQzXMLParamList& list)
{
    std::vector<WantedValues> wanted;
    wanted.reserve(static_cast<size_t>(appCodes.size()));
    for (const QString& code : appCodes)
        wanted.push_back({QzAdminUserKey(userKey, code), code, false, false, {}});
    TParamQuickReader quick(text);
    bool read = ReadUserValues(quick, wanted);
    if (quick.GaveUp()) {
        for (WantedValues& w : wanted)
            w = {w.key, w.code, false, false, {}};
        TParamDocumentReader reader(text);
        try {
            read = ReadUserValues(reader, wanted);
        } catch (const EQzXMLSyntaxError&) {
            return false;
        }
    }
    if (!read)
        return false;
    for (const WantedValues& w : wanted)
        GiveUserValues(w.values, list);
    return true;
}

void SetUserParam(QDomDocument& document, const QString& name, const QString& userKey, const QString& value,
                  const QString& appCode)
{
    TXMLUserParamPass(document).Set(name, userKey, value, appCode);
}

TXMLUserParamPass::Appl& TXMLUserParamPass::ApplOf(const QString& key, const QString& appCode)
{
    const QString id = key.toCaseFolded() + u'\n' + appCode.toCaseFolded();
    auto found = m_appls.find(id);
    if (found != m_appls.end())
        return *found;
    Appl appl;
    appl.element = FindUserAppl(m_document, key, appCode);
    for (TXMLUserParamType param = appl.element.UserParam(0); !param.IsNull(); param = param.Next()) {
        const QString name = param.Name().toCaseFolded();
        if (!appl.byName.contains(name))  // the first of a name is the one set
            appl.byName.insert(name, param);
    }
    return *m_appls.insert(id, std::move(appl));
}

void TXMLUserParamPass::Set(const QString& name, const QString& userKey, const QString& value, const QString& appCode)
{
    const QString key = QzAdminUserKey(userKey, appCode);
    Appl& appl = ApplOf(key, appCode);
    const QString folded = name.toCaseFolded();
    auto found = appl.byName.find(folded);
    if (found == appl.byName.end()) {
        if (appl.element.IsNull()) {
            TXMLUserType user = FindUser(m_document, key);
            if (user.IsNull()) {
                user = GetUserMain(m_document).Add();
                user.SetId(key);
            }
            appl.element = user.Add();
            appl.element.SetCode(appCode);
        }
        TXMLUserParamType param = appl.element.Add();
        param.SetName(name);
        found = appl.byName.insert(folded, param);
    }
    found->SetText(value);
}
