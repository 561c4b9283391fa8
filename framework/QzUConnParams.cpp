/*
 * Reads and writes two XML settings files, one of database drivers and one of connections. Each
 * public call opens its file anew through WithRoot, which parses it, checks the root tag, hands
 * the root to a callback and empties the document afterwards; nothing is cached between calls.
 * Callbacks copy out what they need, and those that change something call Save before they return.
 * Save turns the document into bytes with the local helpers, which keep a fixed attribute order
 * and, where possible, the declared encoding. A missing drivers file is an error, a missing
 * connections file is created.
 */
#include "framework/QzUConnParams.h"

#include "platform/Files.h"
#include "platform/FormatSettings.h"
#include "platform/Win1252.h"

#include <QDomProcessingInstruction>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QObject>
#include <QScopeGuard>

#include <algorithm>
#include <iterator>
#include <optional>
#include <vector>

namespace {

const QString kName = QStringLiteral("Name");
const QString kValue = QStringLiteral("Value");

// "Name=Value" per "Param" child of the element's "Params"; a missing "Value" gives "Name=".
QStringList ParamLines(const QDomElement& owner)
{
    QStringList lines;
    // A null owner, as LastNamed gives for an unknown name, yields null children here and so an
    // empty list.
    const QDomElement params = owner.firstChildElement(QStringLiteral("Params"));
    for (QDomElement p = params.firstChildElement(QStringLiteral("Param")); !p.isNull();
         p = p.nextSiblingElement(QStringLiteral("Param")))
        lines.append(p.attribute(kName) + u'=' + p.attribute(kValue));
    return lines;
}

// The last child element of that tag whose "Name" equals the name.
QDomElement LastNamed(const QDomElement& root, const QString& tag, const QString& name)
{
    // Names compare with case. The search goes on after a hit, so among duplicates the last one
    // wins, which lets a connection appended later take precedence. Without a hit the null element
    // is returned, whose attributes read as empty.
    QDomElement found;
    for (QDomElement e = root.firstChildElement(tag); !e.isNull(); e = e.nextSiblingElement(tag))
        if (e.attribute(kName) == name)
            found = e;
    return found;
}

// ---- writing: fixed attribute order, the encoding the declaration names

// Attributes of the two files in the order they are written; any other follows in the order of its name.
int AttributeRank(const QString& name)
{
    static const char* const order[] = {"Name",        "Value",     "Port",        "GetDriverFunc",
                                        "LibraryName", "VendorLib", "ConnectUser", "ConnectPw"};
    // An attribute's place in the table is its rank: "Name" gives 0, "Port" 2, and one that is not
    // listed 8, behind the rest.
    for (int i = 0; i < int(std::size(order)); ++i)
        if (name == QLatin1String(order[i]))
            return i;
    return int(std::size(order));
}

enum class TFileEncoding { Utf8, Win1252, Latin1 };

// The encoding the declaration names; none of these three: no encoding the file can be written back in.
std::optional<TFileEncoding> DeclaredEncoding(const QDomDocument& document)
{
    const QDomNode first = document.firstChild();
    // QDom keeps the XML declaration as a processing instruction named "xml". Without one, or
    // without an encoding in it, XML's default of UTF-8 holds.
    if (!first.isProcessingInstruction() || first.nodeName() != QLatin1String("xml"))
        return TFileEncoding::Utf8;
    const QString data = first.toProcessingInstruction().data();
    const qsizetype at = data.indexOf(QLatin1String("encoding"));
    if (at < 0)
        return TFileEncoding::Utf8;
    // Skips the eight letters of "encoding" and looks for the opening quote of either kind; the
    // same kind must close it. For encoding='UTF-8' the name comes out as "utf-8".
    qsizetype open = at + 8;
    while (open < data.size() && data[open] != u'"' && data[open] != u'\'')
        ++open;
    const qsizetype close = open < data.size() ? data.indexOf(data[open], open + 1) : -1;
    if (close < 0)
        return std::nullopt;
    const QString name = data.mid(open + 1, close - open - 1).trimmed().toLower();
    if (name == QLatin1String("utf-8") || name == QLatin1String("utf8"))
        return TFileEncoding::Utf8;
    if (name == QLatin1String("windows-1252") || name == QLatin1String("cp1252"))
        return TFileEncoding::Win1252;
    if (name == QLatin1String("iso-8859-1") || name == QLatin1String("latin1") || name == QLatin1String("latin-1"))
        return TFileEncoding::Latin1;
    return std::nullopt;
}

bool CanHold(TFileEncoding encoding, char32_t c)
{
    switch (encoding) {
    case TFileEncoding::Utf8: return true;
    // The euro sign, 0x20AC, fits Windows-1252 but not this.
    case TFileEncoding::Latin1: return c <= 0xFF;
    case TFileEncoding::Win1252: {
        const QChar one(static_cast<char16_t>(c));
        return c <= 0xFFFF && Win1252::CanEncode(QStringView(&one, 1));
    }
    }
    return false;
}

// Character data and attribute values: markup escaped, a character the encoding cannot hold as a reference.
void AppendEscaped(QString& out, QStringView text, TFileEncoding encoding, bool attribute)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        // A surrogate pair is one character and has to become one reference: U+1F600 is written as
        // &#128512; and not as two halves, which XML does not allow.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            c = QChar::surrogateToUcs4(text[i].unicode(), text[i + 1].unicode());
            ++i;
        }
        switch (c) {
        case u'&': out += QLatin1String("&amp;"); continue;
        case u'<': out += QLatin1String("&lt;"); continue;
        case u'>': out += QLatin1String("&gt;"); continue;
        case u'"':
            // AppendNode puts attribute values in double quotes, so only there would a bare quote
            // end the value.
            out += attribute ? QLatin1String("&quot;") : QLatin1String("\"");
            continue;
        case u'\n':
        case u'\r':
        case u'\t':
            // Kept as they are inside an attribute only as references.
            if (attribute) {
                out += QStringLiteral("&#%1;").arg(uint(c));
                continue;
            }
            if (c == u'\r') {  // a bare carriage return would read back as a line feed
                out += QLatin1String("&#13;");
                continue;
            }
            break;
        default: break;
        }
        // Example: U+0142 under Latin-1 becomes &#322; which reads back as the same character.
        if (!CanHold(encoding, c))
            out += QStringLiteral("&#%1;").arg(uint(c));
        else
            out += QString::fromUcs4(&c, 1);
    }
}

// Elements are indented one per line, except where text stands beside elements: there every character counts,
// so nothing is added below that element.
void AppendNode(QString& out, const QDomNode& node, int depth, TFileEncoding encoding, bool indent = true)
{
    const QString margin = indent ? QString(depth * 2, u' ') : QString();
    const QString end = indent ? QStringLiteral("\n") : QString();
    if (node.isElement()) {
        const QDomElement element = node.toElement();
        out += margin + u'<' + element.tagName();
        const QDomNamedNodeMap map = element.attributes();
        std::vector<std::pair<int, QString>> names;
        for (int i = 0; i < map.count(); ++i) {
            const QString name = map.item(i).nodeName();
            names.emplace_back(AttributeRank(name), name);
        }
        // QDom does not promise an order of attributes; sorting by rank and then by name makes
        // repeated saves write the same text.
        std::sort(names.begin(), names.end());
        for (const auto& [rank, name] : names) {
            out += u' ' + name + QStringLiteral("=\"");
            AppendEscaped(out, element.attribute(name), encoding, true);
            out += u'"';
        }
        const QDomNode first = element.firstChild();
        if (first.isNull()) {
            out += QStringLiteral("/>") + end;
            return;
        }
        bool text = false;
        for (QDomNode child = first; !child.isNull() && !text; child = child.nextSibling())
            text = child.isText() || child.isCDATASection() || child.isEntityReference();
        // Once off, the indentation stays off for the whole subtree, since the value is handed
        // down to each child.
        const bool childIndent = indent && !text;
        out += u'>';
        if (childIndent)
            out += u'\n';
        for (QDomNode child = first; !child.isNull(); child = child.nextSibling())
            AppendNode(out, child, depth + 1, encoding, childIndent);
        out += (childIndent ? margin : QString()) + QStringLiteral("</") + element.tagName() + u'>' + end;
    } else if (node.isCDATASection()) {
        // A CDATA section also answers isText, so it is tested first; otherwise its content would
        // be written escaped, as plain text.
        out += margin + QStringLiteral("<![CDATA[") + node.nodeValue() + QStringLiteral("]]>") + end;
    } else if (node.isText()) {
        out += margin;
        AppendEscaped(out, node.nodeValue(), encoding, false);
        out += end;
    } else if (node.isComment()) {
        out += margin + QStringLiteral("<!--") + node.nodeValue() + QStringLiteral("-->") + end;
    } else if (node.isProcessingInstruction() && depth == 0 && node.nodeName() == QLatin1String("xml")) {
        // The declaration only: other instructions mean nothing to these files, and the parser takes some whose
        // names it refuses once written.
        out += QStringLiteral("<?xml ") + node.toProcessingInstruction().data() + QStringLiteral("?>") + end;
    }
}

// The document's bytes in the encoding its declaration names. What that encoding cannot hold outside character
// data and attribute values (a name, a comment), or an encoding of another name, makes the file UTF-8 with a
// declaration that says so: a file is never written in bytes other than the ones it declares.
QByteArray DocumentBytes(const QDomDocument& document)
{
    const std::optional<TFileEncoding> declared = DeclaredEncoding(document);
    // Writes the top-level nodes at depth 0, where AppendNode accepts the XML declaration. With
    // declareUtf8 the declaration is written here instead, its encoding part replaced.
    const auto text = [&document](TFileEncoding encoding, bool declareUtf8) {
        QString out;
        for (QDomNode node = document.firstChild(); !node.isNull(); node = node.nextSibling()) {
            if (declareUtf8 && node.isProcessingInstruction() && node.nodeName() == QLatin1String("xml")) {
                // In place and in the parser's own form, so that the next save writes the same declaration.
                QString data = node.toProcessingInstruction().data();
                static const QRegularExpression encodingPart(QStringLiteral("encoding\\s*=\\s*(\"[^\"]*\"|'[^']*')"));
                // Turns version='1.0' encoding='windows-1252' into version='1.0' encoding='UTF-8';
                // the rest of the declaration stays.
                data.replace(encodingPart, QStringLiteral("encoding='UTF-8'"));
                out += QStringLiteral("<?xml ") + data + QStringLiteral("?>\n");
                continue;
            }
            AppendNode(out, node, 0, encoding);
        }
        return out;
    };
    if (declared == TFileEncoding::Utf8)
        return text(TFileEncoding::Utf8, false).toUtf8();
    if (declared) {
        // Values already carry references for what the encoding lacks, so what can still fail the
        // tests below is a name, a comment or a CDATA section. A comment with U+0142 in a
        // Windows-1252 file, for instance, leads to the UTF-8 form at the end.
        const QString out = text(*declared, false);
        if (*declared == TFileEncoding::Win1252 && Win1252::CanEncode(out))
            return Win1252::Encode(out);
        if (*declared == TFileEncoding::Latin1 &&
            std::all_of(out.cbegin(), out.cend(), [](QChar c) { return c.unicode() <= 0xFF; }))
            return out.toLatin1();
    }
    // The text is built again rather than reused, because in UTF-8 the characters need no
    // references.
    return text(TFileEncoding::Utf8, true).toUtf8();
}

QStringList NamesOf(const QDomElement& root, const QString& tag)
{
    // Elements without a "Name" add an empty entry, and duplicates are kept, in file order.
    QStringList names;
    for (QDomElement e = root.firstChildElement(tag); !e.isNull(); e = e.nextSiblingElement(tag))
        names.append(e.attribute(kName));
    return names;
}

}  // namespace

// ---- the base ------------------------------------------------------------------------------------------------

TCustomDBX::TCustomDBX(QObject* owner, const char* className) : m_owner(owner), m_className(className)
{
    if (!owner)
        throw EXMLDocError(QString::fromLatin1(className) + QStringLiteral(" Owner non assegnato"));
}

TCustomDBX::~TCustomDBX() = default;

bool TCustomDBX::CheckFileExists() const
{
    // Returns true or throws, so callers need not look at the result. A folder of that name counts
    // as missing.
    if (!QFileInfo(m_fileName).isFile())
        throw EXMLDocError(QStringLiteral("File XML Non trovato ") + m_fileName);
    return true;
}

void TCustomDBX::WithRoot(const QString& rootName, const std::function<void(QDomElement& root)>& work)
{
    // Empties the document on each way out, exceptions included. The root is meant for use inside
    // the callback, and a Save called after it would have no content to write.
    auto close = qScopeGuard([this] { m_document.clear(); });
    QFile file(m_fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EXMLDocError(QStringLiteral("File XML Non trovato ") + m_fileName);
    QString message;
    int line = 0;
    int column = 0;
    // A parse failure is reported with file, line and column, and the callback does not run.
    if (!m_document.setContent(&file, &message, &line, &column))
        throw EXMLDocError(QStringLiteral("%1 (riga %2, colonna %3): %4")
                               .arg(m_fileName, QString::number(line), QString::number(column), message));
    QDomElement root = m_document.documentElement();
    // Compared with case; this stops a drivers file from being read as a connections file and the
    // reverse.
    if (root.tagName() != rootName)
        throw EXMLDocError(QString::fromLatin1(m_className) + QStringLiteral(" Non Trovato Nodo Root: ") + rootName
                           + u' ');
    work(root);
}

void TCustomDBX::Save()
{
    // Works on the document WithRoot has loaded, so it is to be called from within a callback. A
    // failed write raises the error text the writer gave.
    QString error;
    if (!Files::AtomicWrite(m_fileName, DocumentBytes(m_document), &error))
        throw EXMLDocError(error);
}

// ---- drivers -------------------------------------------------------------------------------------------------

TDBXDrivers::TDBXDrivers(QObject* owner) : TCustomDBX(owner, "TDBXDrivers") {}

QDomElement TDBXDrivers::FindDriver(const QDomElement& root, const QString& name)
{
    return LastNamed(root, QStringLiteral("Driver"), name);
}

QString TDBXDrivers::DecodeNumericText(const QString& text)
{
    // The codes are of the Windows code page the files were written under; a group that is no code of it would be
    // some other character without a word, so the file is refused.
    QByteArray bytes;
    // Three digits make one byte: "065066" gives 65 and 66, which decode to "AB". One or two
    // characters left over at the end are not read.
    for (qsizetype i = 0; i + 3 <= text.size(); i += 3) {
        const QStringView group = QStringView(text).mid(i, 3);
        int code = 0;
        // A character that is no digit sets 1000, and further digits only make it larger: "1x2"
        // runs 1, 1000, 10002. The test below thus refuses it just like 256.
        for (const QChar c : group)
            code = c >= u'0' && c <= u'9' ? code * 10 + (c.unicode() - u'0') : 1000;
        if (code > 255)
            throw EConvertError(QStringLiteral("Testo numerico non valido: \"%1\" non è un codice da 000 a 255")
                                    .arg(group));
        bytes.append(static_cast<char>(code));
    }
    return Win1252::Decode(bytes);
}

QStringList TDBXDrivers::GetDriverNames()
{
    CheckFileExists();
    QStringList names;
    WithRoot(QStringLiteral("Drivers"), [&](QDomElement& root) { names = NamesOf(root, QStringLiteral("Driver")); });
    return names;
}

QStringList TDBXDrivers::GetDriverParams(const QString& driverName)
{
    CheckFileExists();
    QStringList lines;
    WithRoot(QStringLiteral("Drivers"), [&](QDomElement& root) { lines = ParamLines(FindDriver(root, driverName)); });
    return lines;
}

QString TDBXDrivers::DriverAttribute(const QString& driverName, const QString& attribute)
{
    CheckFileExists();
    QString value;
    // An unknown driver and a missing attribute look the same here: both give an empty text.
    WithRoot(QStringLiteral("Drivers"),
             [&](QDomElement& root) { value = FindDriver(root, driverName).attribute(attribute); });
    return value;
}

int TDBXDrivers::GetPort(const QString& driverName)
{
    const QString port = DriverAttribute(driverName, QStringLiteral("Port"));
    // StrToInt sees only non-empty text; a missing driver or port counts as 0.
    return port.isEmpty() ? 0 : StrToInt(port);
}

QString TDBXDrivers::GetDriverFunc(const QString& driverName)
{
    return DriverAttribute(driverName, QStringLiteral("GetDriverFunc"));
}

QString TDBXDrivers::GetLibraryName(const QString& driverName)
{
    return DriverAttribute(driverName, QStringLiteral("LibraryName"));
}

QString TDBXDrivers::GetVendorLib(const QString& driverName)
{
    return DriverAttribute(driverName, QStringLiteral("VendorLib"));
}

QString TDBXDrivers::GetConnectUser(const QString& driverName)
{
    // The attribute holds three-digit codes; a group that is not one raises EConvertError out of
    // this call.
    return DecodeNumericText(DriverAttribute(driverName, QStringLiteral("ConnectUser")));
}

QString TDBXDrivers::GetConnectPw(const QString& driverName)
{
    return DecodeNumericText(DriverAttribute(driverName, QStringLiteral("ConnectPw")));
}

// ---- connections ---------------------------------------------------------------------------------------------

const char TDBXConnections::kDefaultFile[] =
    "<?xml version=\"1.0\"?>\r\n<Connections>\r\n  <LastConnection Name=\"\"/>\r\n  <LastLoginUser Name=\"\"/>\r\n"
    "</Connections>";

TDBXConnections::TDBXConnections(QObject* owner) : TCustomDBX(owner, "TDBXConnections") {}

void TDBXConnections::CreateDefaultFile()
{
    // An existing file is left alone. The new one carries both "Last" elements because SetLastName
    // changes only elements that are already there.
    if (QFileInfo::exists(FileName()))
        return;
    QString error;
    if (!Files::AtomicWrite(FileName(), QByteArray(kDefaultFile), &error))
        throw EXMLDocError(error);
}

void TDBXConnections::WithConnections(const std::function<void(QDomElement& root)>& work)
{
    // Even a plain read creates the file when it is missing, so the parse that follows finds a
    // valid root.
    CreateDefaultFile();
    WithRoot(QStringLiteral("Connections"), work);
}

QDomElement TDBXConnections::FindConnection(const QDomElement& root, const QString& name)
{
    return LastNamed(root, QStringLiteral("Connection"), name);
}

QString TDBXConnections::LastName(const QString& tag)
{
    QString name;
    WithConnections([&](QDomElement& root) { name = root.firstChildElement(tag).attribute(kName); });
    return name;
}

void TDBXConnections::SetLastName(const QString& tag, const QString& name)
{
    WithConnections([&](QDomElement& root) {
        QDomElement element = root.firstChildElement(tag);
        // A file without the element stays as it is: nothing is added, saved or reported.
        if (element.isNull())
            return;
        element.setAttribute(kName, name);
        Save();
    });
}

QString TDBXConnections::GetLastConnection()
{
    return LastName(QStringLiteral("LastConnection"));
}

QString TDBXConnections::GetLastLoginUser()
{
    return LastName(QStringLiteral("LastLoginUser"));
}

void TDBXConnections::SetLastConnection(const QString& name)
{
    SetLastName(QStringLiteral("LastConnection"), name);
}

void TDBXConnections::SetLastLoginUser(const QString& name)
{
    SetLastName(QStringLiteral("LastLoginUser"), name);
}

QStringList TDBXConnections::GetConnectionNames()
{
    QStringList names;
    WithConnections([&](QDomElement& root) { names = NamesOf(root, QStringLiteral("Connection")); });
    return names;
}

QString TDBXConnections::GetConnectionDriver(const QString& connectionName)
{
    QString driver;
    WithConnections([&](QDomElement& root) {
        // The lookup goes from the connection to its "Driver" child; a missing step gives a null
        // element and in the end an empty text.
        driver = FindConnection(root, connectionName).firstChildElement(QStringLiteral("Driver")).attribute(kName);
    });
    return driver;
}

QStringList TDBXConnections::GetConnectionParams(const QString& connectionName)
{
    QStringList lines;
    WithConnections([&](QDomElement& root) {
        // The parameters hang under "Driver", not under the connection itself, matching what
        // AddConnection writes.
        lines = ParamLines(FindConnection(root, connectionName).firstChildElement(QStringLiteral("Driver")));
    });
    return lines;
}

void TDBXConnections::AddConnection(const QString& connectionName, const QString& driverName,
                                    const QStringList& params)
{
    // Builds Connection, Driver, Params and one Param per line, nested in that order. An existing
    // connection of the same name is not replaced: the new one goes last, where FindConnection
    // prefers it.
    WithConnections([&](QDomElement& root) {
        QDomDocument document = root.ownerDocument();
        QDomElement connection = document.createElement(QStringLiteral("Connection"));
        connection.setAttribute(kName, connectionName);
        QDomElement driver = document.createElement(QStringLiteral("Driver"));
        driver.setAttribute(kName, driverName);
        QDomElement list = document.createElement(QStringLiteral("Params"));
        for (const QString& line : params) {
            // Only the first "=" separates: "Key=a=b" gives the name "Key" and the value "a=b". A
            // line without one is all name, with an empty value.
            const QString name = line.section(u'=', 0, 0);
            // The value of the first line of that name, as a name=value list reads.
            QString value;
            // Lines "A=1" and "A=2" thus give two Param elements, both with the value 1.
            for (const QString& other : params)
                if (other.section(u'=', 0, 0) == name) {
                    value = other.section(u'=', 1);
                    break;
                }
            QDomElement param = document.createElement(QStringLiteral("Param"));
            param.setAttribute(kName, name);
            param.setAttribute(kValue, value);
            list.appendChild(param);
        }
        driver.appendChild(list);
        connection.appendChild(driver);
        root.appendChild(connection);
        Save();
    });
}

void TDBXConnections::DeleteConnection(const QString& connectionName)
{
    // Removes every connection of that name, not just the one FindConnection would return, or an
    // older duplicate would come to light again.
    WithConnections([&](QDomElement& root) {
        for (QDomElement e = root.lastChildElement(QStringLiteral("Connection")); !e.isNull();) {
            // Taken before the removal, because a removed element no longer has siblings to go on
            // from.
            QDomElement previous = e.previousSiblingElement(QStringLiteral("Connection"));
            if (e.attribute(kName) == connectionName) {
                root.removeChild(e);
                // Each removal is saved at once; when no name matches, the document is not written
                // back.
                Save();
            }
            e = previous;
        }
    });
}
