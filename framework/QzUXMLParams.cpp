#include "framework/QzUXMLParams.h"

#include "framework/QzUMessages.h"
#include "framework/QzUXMLParamReader.h"
#include "framework/QzUXMLParamWriter.h"
#include "platform/FormatSettings.h"

#include <QDomProcessingInstruction>
#include <QHash>
#include <QSet>
#include <QXmlStreamReader>

#include <cmath>
#include <optional>
#include <unordered_set>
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
    record.StoredValue.reset();
}

// Whether the DOM keeps a piece of characters: a character section always, a text unless it holds blanks only (by
// QString's measure of a blank, wider than XML's). The writer writes a text of blanks as a section for that.
template <typename Reader>
bool KeptPiece(const Reader& reader)
{
    return reader.IsCDATA() || !reader.Text().trimmed().isEmpty();
}

// The text of the element just started, as the DOM gives it: its text and character sections at every depth,
// less the pieces it does not keep. The reader ends on the element's end.
template <typename Reader>
QString ElementText(Reader& reader)
{
    QString text;
    for (int depth = 1; depth > 0 && !reader.AtEnd();) {
        switch (reader.ReadNext()) {
        case QXmlStreamReader::StartElement: ++depth; break;
        case QXmlStreamReader::EndElement: --depth; break;
        case QXmlStreamReader::Characters:
            if (KeptPiece(reader))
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

// A number as the documents and the editor's boxes hold it: blanks around, a sign, a full stop or a comma before
// the fraction (one of them, once), an exponent. With `grouping` the other of the two may group the whole part's
// digits by three before it: "1.234,56" and "1,234.56" are 1234.56. A separator written twice with no other is
// refused: "1.234.567" would be grouped while "1.234" is a fraction.
bool ScanParamNumber(const QString& text, bool grouping, double& value)
{
    QString number = text.trimmed();
    const qsizetype stop = number.lastIndexOf(u'.');
    const qsizetype comma = number.lastIndexOf(u',');
    TFormatSettings fs;
    fs.DecimalSeparator = stop > comma ? QChar(u'.') : QChar(u',');
    if (stop >= 0 && comma >= 0) {
        if (!grouping)
            return false;
        const QChar group = stop > comma ? QChar(u',') : QChar(u'.');
        const qsizetype point = std::max(stop, comma);
        if (number.indexOf(fs.DecimalSeparator) != point)
            return false;
        const qsizetype from = number.startsWith(u'+') || number.startsWith(u'-') ? 1 : 0;
        const QStringList groups = number.mid(from, point - from).split(group);
        for (qsizetype i = 0; i < groups.size(); ++i) {
            const QString& digits = groups[i];
            if (digits.isEmpty() || digits.size() > 3 || (i > 0 && digits.size() != 3))
                return false;
            for (const QChar c : digits)
                if (c < u'0' || c > u'9')
                    return false;
        }
        number.remove(group);
    }
    double read = 0;
    if (!TryStrToFloat(number, read, fs) || !std::isfinite(read))
        return false;
    value = read;
    return true;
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
            list.Items(*found)->StoredValue = text;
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

// The element just started, with its attributes in their order.
template <typename Reader>
void CopyStartTag(const Reader& reader, TParamDocumentWriter& writer)
{
    writer.StartElement(reader.QualifiedName());
    for (qsizetype i = 0; i < reader.AttributeCount(); ++i)
        writer.Attribute(reader.AttributeName(i), reader.AttributeValue(i));
}

void WriteUserParam(const std::pair<QString, QString>& value, TParamDocumentWriter& writer)
{
    writer.StartElement(u"UserParam");
    writer.Attribute(u"Name", value.first);
    writer.Text(value.second);
    writer.EndElement();
}

void WriteUserAppl(const TXMLUserParamChanges::Appl& appl, TParamDocumentWriter& writer)
{
    writer.StartElement(u"UserAppl");
    writer.Attribute(u"Code", appl.code);
    for (const auto& value : appl.values)
        WriteUserParam(value, writer);
    writer.EndElement();
}

// Per change of the pass, whether the text met its element.
struct MetAppl {
    const TXMLUserParamChanges::Appl* appl;
    bool met = false;
    std::vector<bool> given;
};
struct MetUser {
    const TXMLUserParamChanges::User* user;
    bool met = false;
    std::vector<MetAppl> appls;
};

// The user document's text written again as the DOM's save would write it once the repeated users and
// applications are dropped and the values set: the reader's tokens copied as the DOM keeps them, the first
// `UserParam` of each name set replaced, the missing ones added at the end of their parents. A reader that gives
// up leaves the writing unfinished.
template <typename Reader>
void WriteUserChanges(Reader& reader, const std::vector<TXMLUserParamChanges::User>& users,
                      TParamDocumentWriter& writer)
{
    std::vector<MetUser> met;
    for (const TXMLUserParamChanges::User& user : users) {
        MetUser m{&user, false, {}};
        for (const TXMLUserParamChanges::Appl& appl : user.appls)
            m.appls.push_back({&appl, false, std::vector<bool>(appl.values.size(), false)});
        met.push_back(std::move(m));
    }
    // Not Qt's sets: one that cannot grow for memory ends the program, where these throw std::bad_alloc.
    std::unordered_set<QString> userIds;
    std::unordered_set<QString> applCodes;
    MetUser* user = nullptr;  // the changes of the User open, if any
    MetAppl* appl = nullptr;  // the changes of the UserAppl open, if any
    // Elements open: UserMain 1, a User 2, its UserAppl 3.
    int depth = 0;
    while (!reader.AtEnd()) {
        switch (reader.ReadNext()) {
        case QXmlStreamReader::StartElement: {
            const QStringView name = reader.QualifiedName();
            if (depth == 0 && name != u"UserMain")
                throw EQzError(QStringLiteral("Documento dei parametri utente non valido: elemento principale \"%1\" "
                                              "invece di \"UserMain\"")
                                   .arg(name));
            if (depth == 1 && name == u"User") {
                const QString id = reader.Attribute(QLatin1String("Id"));
                if (userIds.count(id.toUpper()) != 0) {
                    reader.SkipCurrentElement();
                    break;
                }
                userIds.insert(id.toUpper());
                applCodes.clear();
                for (MetUser& m : met)
                    if (!m.met && id.compare(m.user->key, Qt::CaseInsensitive) == 0) {
                        m.met = true;
                        user = &m;
                        break;
                    }
            } else if (depth == 2 && name == u"UserAppl") {
                const QString code = reader.Attribute(QLatin1String("Code"));
                if (applCodes.count(code.toUpper()) != 0) {
                    reader.SkipCurrentElement();
                    break;
                }
                applCodes.insert(code.toUpper());
                if (user)
                    for (MetAppl& m : user->appls)
                        if (!m.met && code.compare(m.appl->code, Qt::CaseInsensitive) == 0) {
                            m.met = true;
                            appl = &m;
                            break;
                        }
            } else if (depth == 3 && appl && name == u"UserParam") {
                const auto found =
                    appl->appl->byName.constFind(reader.Attribute(QLatin1String("Name")).toCaseFolded());
                if (found != appl->appl->byName.cend() && !appl->given[*found]) {
                    appl->given[*found] = true;
                    CopyStartTag(reader, writer);
                    reader.SkipCurrentElement();
                    writer.Text(appl->appl->values[*found].second);
                    writer.EndElement();
                    break;
                }
            }
            CopyStartTag(reader, writer);
            ++depth;
            break;
        }
        case QXmlStreamReader::EndElement:
            if (depth == 3 && appl) {
                for (size_t i = 0; i < appl->given.size(); ++i)
                    if (!appl->given[i])
                        WriteUserParam(appl->appl->values[i], writer);
            } else if (depth == 2 && user) {
                for (const MetAppl& m : user->appls)
                    if (!m.met)
                        WriteUserAppl(*m.appl, writer);
            } else if (depth == 1) {
                for (const MetUser& m : met) {
                    if (m.met)
                        continue;
                    writer.StartElement(u"User");
                    writer.Attribute(u"Id", m.user->key);
                    for (const MetAppl& a : m.appls)
                        WriteUserAppl(*a.appl, writer);
                    writer.EndElement();
                }
            }
            if (depth == 3)
                appl = nullptr;
            else if (depth == 2)
                user = nullptr;
            writer.EndElement();
            --depth;
            break;
        case QXmlStreamReader::Characters:
            if (reader.IsCDATA())
                writer.CData(reader.Text());
            else if (KeptPiece(reader))
                writer.Text(reader.Text());
            break;
        case QXmlStreamReader::Comment: writer.Comment(reader.Text()); break;
        // As XMLDocumentText writes the reference the DOM keeps.
        case QXmlStreamReader::EntityReference: writer.Comment({}); break;
        default: break;
        }
    }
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
    // Written from the document as it stands, with no copy: the save of a large document costs its text only.
    // The document type declaration is left out: its entities are already replaced in the text and the values
    // read nothing else from it, while the DOM writes it back damaged (a name "s:1" as "1"), so that the next load
    // would refuse the whole document. Processing instructions mean nothing to these documents either, and the
    // parser takes some whose names it then refuses once written. A reference to an entity the declaration left
    // unknown holds no text, and without the declaration it would not read: an empty comment stands in its
    // place, keeping the texts on either side apart as they were read.
    TParamDocumentWriter writer;
    std::vector<QDomNode> parents;
    for (QDomNode node = document.firstChild();;) {
        if (node.isNull()) {
            if (parents.empty())
                break;
            if (parents.back().isElement())
                writer.EndElement();
            node = parents.back().nextSibling();
            parents.pop_back();
            continue;
        }
        switch (node.nodeType()) {
        case QDomNode::ElementNode: {
            writer.StartElement(node.nodeName());
            const QDomNamedNodeMap attributes = node.attributes();
            for (int i = 0; i < attributes.count(); ++i) {
                const QDomNode attribute = attributes.item(i);
                writer.Attribute(attribute.nodeName(), attribute.nodeValue());
            }
            parents.push_back(node);
            node = node.firstChild();
            continue;
        }
        case QDomNode::EntityReferenceNode:
            // What one holds, if the parser ever kept any, follows in its place.
            writer.Comment({});
            parents.push_back(node);
            node = node.firstChild();
            continue;
        case QDomNode::TextNode: writer.Text(node.nodeValue()); break;
        case QDomNode::CDATASectionNode: writer.CData(node.nodeValue()); break;
        case QDomNode::CommentNode: writer.Comment(node.nodeValue()); break;
        default: break;
        }
        node = node.nextSibling();
    }
    return writer.Take();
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
    double value = 0;
    if (!ScanParamNumber(text, false, value) || !(std::fabs(value) < 3.0e6))
        return false;
    // The day as the date functions round it (to the millisecond), from 0001-01-01 to 9999-12-31.
    const double date = DateOf(value);
    if (date < -693593.0 || date > 2958465.0)
        return false;
    day = value;
    return true;
}

bool ParamRealValue(const QString& text, double& value)
{
    return ScanParamNumber(text, true, value);
}

QVariant ParamValueAsVariant(const TQzXMLParam& param)
{
    double number = 0;
    switch (param.ParamType) {
    case qptBoolean: return StrToInt(param.Value) != 0;
    case qptInteger: return StrToInt(param.Value);
    case qptReal: return ParamRealValue(param.Value, number) ? number : 0.0;
    case qptDateTime: return ParamDateTimeValue(param.Value, number) ? number : 0.0;
    case qptString:
    case qptEnum: break;
    }
    return param.Value;
}

QString UnsavableParamValue(const TQzXMLParam& param)
{
    double number = 0;
    int whole = 0;
    QString fault;
    switch (param.ParamType) {
    case qptBoolean:
    case qptInteger:
        if (!TryStrToInt(param.Value, whole))
            fault = QStringLiteral("non è un numero intero");
        break;
    case qptReal:
        if (!ParamRealValue(param.Value, number))
            fault = QStringLiteral("non è un numero");
        break;
    case qptDateTime:
        // Empty, it is no date, as the date edit shows it.
        if (!param.Value.isEmpty() && !ParamDateTimeValue(param.Value, number))
            fault = QStringLiteral("non è una data e ora");
        break;
    case qptString:
    case qptEnum: break;
    }
    if (fault.isEmpty() && !TParamDocumentWriter::Writable(param.Value))
        fault = QStringLiteral("contiene caratteri che il documento non può conservare");
    if (fault.isEmpty())
        return {};
    const QString name = param.Caption.isEmpty() ? param.Name
                                                 : QStringLiteral("\"%1\" (%2)").arg(param.Caption, param.Name);
    return QStringLiteral("Il valore \"%1\" del parametro %2 %3: nessun valore è stato salvato")
        .arg(param.Value, name, fault);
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

void TXMLUserParamChanges::Set(const QString& name, const QString& userKey, const QString& value,
                               const QString& appCode)
{
    const QString key = QzAdminUserKey(userKey, appCode);
    auto user = std::find_if(m_users.begin(), m_users.end(),
                             [&](const User& u) { return u.key.compare(key, Qt::CaseInsensitive) == 0; });
    if (user == m_users.end())
        user = m_users.insert(m_users.end(), User{key, {}});
    auto appl = std::find_if(user->appls.begin(), user->appls.end(),
                             [&](const Appl& a) { return a.code.compare(appCode, Qt::CaseInsensitive) == 0; });
    if (appl == user->appls.end())
        appl = user->appls.insert(user->appls.end(), Appl{appCode, {}, {}});
    const QString folded = name.toCaseFolded();
    const auto found = appl->byName.constFind(folded);
    if (found != appl->byName.cend()) {
        appl->values[*found].second = value;
        return;
    }
    appl->byName.insert(folded, appl->values.size());
    appl->values.emplace_back(name, value);
}

QString TXMLUserParamChanges::WriteOver(const QString& text) const
{
    // Room for the text as it stands and the values set, laid out as the writer lays it.
    qsizetype room = text.size() + text.size() / 4 + 256;
    for (const User& user : m_users)
        for (const Appl& appl : user.appls)
            for (const auto& value : appl.values)
                room += value.first.size() + value.second.size() + 64;
    {
        TParamQuickReader quick(text);
        TParamDocumentWriter writer;
        writer.Reserve(room);
        WriteUserChanges(quick, m_users, writer);
        if (!quick.GaveUp())
            return writer.Take();
    }
    TParamDocumentReader reader(text);
    TParamDocumentWriter writer;
    writer.Reserve(room);
    WriteUserChanges(reader, m_users, writer);
    reader.CheckToTheEnd();
    return writer.Take();
}
