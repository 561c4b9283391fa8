#include "framework/QzUConnParams.h"

#include "platform/Files.h"
#include "platform/FormatSettings.h"
#include "platform/Win1252.h"

#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QScopeGuard>

namespace {

const QString kName = QStringLiteral("Name");
const QString kValue = QStringLiteral("Value");

// "Name=Value" per "Param" child of the element's "Params"; a missing "Value" gives "Name=".
QStringList ParamLines(const QDomElement& owner)
{
    QStringList lines;
    const QDomElement params = owner.firstChildElement(QStringLiteral("Params"));
    for (QDomElement p = params.firstChildElement(QStringLiteral("Param")); !p.isNull();
         p = p.nextSiblingElement(QStringLiteral("Param")))
        lines.append(p.attribute(kName) + u'=' + p.attribute(kValue));
    return lines;
}

// The last child element of that tag whose "Name" equals the name.
QDomElement LastNamed(const QDomElement& root, const QString& tag, const QString& name)
{
    QDomElement found;
    for (QDomElement e = root.firstChildElement(tag); !e.isNull(); e = e.nextSiblingElement(tag))
        if (e.attribute(kName) == name)
            found = e;
    return found;
}

QStringList NamesOf(const QDomElement& root, const QString& tag)
{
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
    if (!QFileInfo(m_fileName).isFile())
        throw EXMLDocError(QStringLiteral("File XML Non trovato ") + m_fileName);
    return true;
}

void TCustomDBX::WithRoot(const QString& rootName, const std::function<void(QDomElement& root)>& work)
{
    auto close = qScopeGuard([this] { m_document.clear(); });
    QFile file(m_fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EXMLDocError(QStringLiteral("File XML Non trovato ") + m_fileName);
    QString message;
    int line = 0;
    int column = 0;
    if (!m_document.setContent(&file, &message, &line, &column))
        throw EXMLDocError(QStringLiteral("%1 (riga %2, colonna %3): %4")
                               .arg(m_fileName, QString::number(line), QString::number(column), message));
    QDomElement root = m_document.documentElement();
    if (root.tagName() != rootName)
        throw EXMLDocError(QString::fromLatin1(m_className) + QStringLiteral(" Non Trovato Nodo Root: ") + rootName
                           + u' ');
    work(root);
}

void TCustomDBX::Save()
{
    QString error;
    if (!Files::AtomicWrite(m_fileName, m_document.toByteArray(2), &error))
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
    // The codes are of the Windows code page the files were written under.
    QByteArray bytes;
    for (qsizetype i = 0; i + 3 <= text.size(); i += 3)
        bytes.append(static_cast<char>(StrToInt(text.mid(i, 3)) & 0xFF));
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
    WithRoot(QStringLiteral("Drivers"),
             [&](QDomElement& root) { value = FindDriver(root, driverName).attribute(attribute); });
    return value;
}

int TDBXDrivers::GetPort(const QString& driverName)
{
    const QString port = DriverAttribute(driverName, QStringLiteral("Port"));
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
    if (QFileInfo::exists(FileName()))
        return;
    QString error;
    if (!Files::AtomicWrite(FileName(), QByteArray(kDefaultFile), &error))
        throw EXMLDocError(error);
}

void TDBXConnections::WithConnections(const std::function<void(QDomElement& root)>& work)
{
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
        driver = FindConnection(root, connectionName).firstChildElement(QStringLiteral("Driver")).attribute(kName);
    });
    return driver;
}

QStringList TDBXConnections::GetConnectionParams(const QString& connectionName)
{
    QStringList lines;
    WithConnections([&](QDomElement& root) {
        lines = ParamLines(FindConnection(root, connectionName).firstChildElement(QStringLiteral("Driver")));
    });
    return lines;
}

void TDBXConnections::AddConnection(const QString& connectionName, const QString& driverName,
                                    const QStringList& params)
{
    WithConnections([&](QDomElement& root) {
        QDomDocument document = root.ownerDocument();
        QDomElement connection = document.createElement(QStringLiteral("Connection"));
        connection.setAttribute(kName, connectionName);
        QDomElement driver = document.createElement(QStringLiteral("Driver"));
        driver.setAttribute(kName, driverName);
        QDomElement list = document.createElement(QStringLiteral("Params"));
        for (const QString& line : params) {
            const QString name = line.section(u'=', 0, 0);
            // The value of the first line of that name, as a name=value list reads.
            QString value;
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
    WithConnections([&](QDomElement& root) {
        for (QDomElement e = root.lastChildElement(QStringLiteral("Connection")); !e.isNull();) {
            QDomElement previous = e.previousSiblingElement(QStringLiteral("Connection"));
            if (e.attribute(kName) == connectionName) {
                root.removeChild(e);
                Save();
            }
            e = previous;
        }
    });
}
