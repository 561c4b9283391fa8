// The two connection definition files: the drivers file read by driver name, the connections file created when
// missing, read, added to, pruned and given the last connection and user, and the errors of a missing file, a
// wrong root and a malformed file (which is never rewritten).
#include "framework/QzUConnParams.h"

#include "FrameworkTest.h"
#include "InstallFixture.h"
#include "framework/QzCSQLConnection.h"

#include <QDir>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>

#include <functional>

namespace {

// Each entry backs a case below. Two drivers share the name "Firebird" with different ports and
// parameters, and the second has no GetDriverFunc and no LibraryName. "Altro" carries the same
// name under another element name, so it must not be read as a driver. "Vecchio" has a port that
// is not a number and no Params. RoleName has no Value attribute.
const char kDrivers[] = R"(<?xml version="1.0"?>
<Drivers>
  <Driver Name="Firebird" Port="3050" GetDriverFunc="getSQLDriverINTERBASE" LibraryName="dbxint.so"
          VendorLib="libfbclient.so.2" ConnectUser="065066067" ConnectPw="06506606">
    <Params>
      <Param Name="Dialect" Value="3"/>
      <Param Name="RoleName"/>
    </Params>
  </Driver>
  <Altro Name="Firebird" Port="1"/>
  <Driver Name="Vecchio" Port="x"/>
  <Driver Name="Firebird" Port="3051" VendorLib="libfbclient.so.2" ConnectUser="083" ConnectPw="">
    <Params><Param Name="Dialect" Value="1"/></Params>
  </Driver>
</Drivers>)";

// The two "Scuola" entries differ in driver and database, so a result shows which one was read.
// "Casa" has a driver without Params, and there is no LastLoginUser element. Adding one here would
// change what the test of a setter that finds no element proves.
const char kConnections[] = R"(<?xml version="1.0"?>
<Connections>
  <LastConnection Name="Scuola"/>
  <Connection Name="Scuola"><Driver Name="Vecchio"><Params><Param Name="Database" Value="a.fdb"/></Params></Driver></Connection>
  <Connection Name="Casa"><Driver Name="Firebird"/></Connection>
  <Connection Name="Scuola"><Driver Name="Firebird"><Params><Param Name="Database" Value="b.fdb"/><Param Name="HostCheck"/></Params></Driver></Connection>
</Connections>)";

class ConnParamsTest : public FrameworkTest {
protected:
    // Truncates, so a test may write the same name again with shorter text and keep no tail of the
    // old one. The QFile closes as the function returns, so the bytes are on disk before the
    // caller hands the path to a reader.
    QString Write(const char* name, const QByteArray& text)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        return path;
    }
    // Returns the raw bytes, untranslated, because the tests compare encodings and line ends. A
    // file that cannot be opened gives "<missing>", which keeps it apart from an empty file in a
    // failed comparison.
    static QByteArray Read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static QString ErrorOf(const std::function<void()>& action)
    {
        try {
            action();
        } catch (const Exception& e) {
            return e.Message();
        }
        return QStringLiteral("<none>");
    }

    // Each test gets a fresh fixture and so a fresh directory, removed with its files at the end.
    // That lets several tests use the same file names without seeing each other's content.
    QTemporaryDir dir;
    // The readers are locals of the test bodies and are destroyed before the fixture, so the owner
    // outlives them.
    QObject owner;
};

TEST_F(ConnParamsTest, DriversAreReadByNameTheLastOfANameCounting)
{
    TDBXDrivers drivers(&owner);
    drivers.SetFileName(Write("DBXDrivers.xml", kDrivers));
    // Names come in document order with duplicates kept. "Firebird" appears twice for the two
    // Driver elements, and the Altro element of that name adds no third.
    EXPECT_EQ(drivers.GetDriverNames(),
              QStringList({QStringLiteral("Firebird"), QStringLiteral("Vecchio"), QStringLiteral("Firebird")}));
    EXPECT_EQ(drivers.GetPort(QStringLiteral("Firebird")), 3051);
    // Parameters come from the last "Firebird" alone and are not merged with the first one's:
    // Dialect is 1, and RoleName does not appear.
    EXPECT_EQ(drivers.GetDriverParams(QStringLiteral("Firebird")), QStringList({QStringLiteral("Dialect=1")}));
    EXPECT_EQ(drivers.GetVendorLib(QStringLiteral("Firebird")), QStringLiteral("libfbclient.so.2"));
    EXPECT_EQ(drivers.GetConnectUser(QStringLiteral("Firebird")), QStringLiteral("S"));
    // A missing driver, or its missing attribute, reads empty.
    EXPECT_EQ(drivers.GetPort(QStringLiteral("Nessuno")), 0);
    // The last "Firebird" has no GetDriverFunc. The first one does, but it is not used as a
    // fallback, so the result is empty.
    EXPECT_EQ(drivers.GetDriverFunc(QStringLiteral("Firebird")), QString());
    EXPECT_EQ(drivers.GetLibraryName(QStringLiteral("Nessuno")), QString());
    EXPECT_TRUE(drivers.GetDriverParams(QStringLiteral("Vecchio")).isEmpty());
    // A port that is present but not a number is an error, unlike a missing driver, whose port
    // reads 0.
    EXPECT_THROW(drivers.GetPort(QStringLiteral("Vecchio")), EConvertError);
    // Nothing of the file changed by reading.
    EXPECT_EQ(Read(drivers.FileName()), QByteArray(kDrivers));

    // The first of two drivers of one name, once the last is gone.
    QByteArray first(kDrivers);
    // The port is part of the searched text, so only the second "Firebird" is renamed. The first
    // becomes the last of its name, and its attributes show up in the reads that follow.
    first.replace("<Driver Name=\"Firebird\" Port=\"3051\"", "<Driver Name=\"Other\" Port=\"3051\"");
    drivers.SetFileName(Write("Primo.xml", first));
    EXPECT_EQ(drivers.GetDriverFunc(QStringLiteral("Firebird")), QStringLiteral("getSQLDriverINTERBASE"));
    // A Param without a Value attribute still gives a line, with nothing after the equals sign.
    EXPECT_EQ(drivers.GetDriverParams(QStringLiteral("Firebird")),
              QStringList({QStringLiteral("Dialect=3"), QStringLiteral("RoleName=")}));
    EXPECT_EQ(drivers.GetConnectUser(QStringLiteral("Firebird")), QStringLiteral("ABC"));
    // The stored text has eight digits: 065 gives A, 066 gives B, and the remaining 06 is not a
    // full group of three and is dropped.
    EXPECT_EQ(drivers.GetConnectPw(QStringLiteral("Firebird")), QStringLiteral("AB"));
}

TEST_F(ConnParamsTest, NumericText)
{
    // Text is cut into groups of three decimal digits, each the code of one character. "048255" is
    // 048, the digit 0, and 255, which is ÿ, or C3 BF in UTF-8. A lone "06" is too short for a
    // group and gives the empty string.
    const struct {
        const char* text;
        const char* decoded;
    } cases[] = {
        {"065066067", "ABC"}, {"06506606", "AB"}, {"06", ""}, {"", ""}, {"048255", "0\xc3\xbf"},
        {"128", "\xe2\x82\xac"},  // the euro sign of the Windows code page
    };
    for (const auto& c : cases)
        EXPECT_EQ(TDBXDrivers::DecodeNumericText(QString::fromLatin1(c.text)), QString::fromUtf8(c.decoded))
            << c.text;
    // Three characters make a full group, so this one is converted and the letter is refused. The
    // shorter "06" in the table is dropped without an error.
    EXPECT_THROW(TDBXDrivers::DecodeNumericText(QStringLiteral("06x")), EConvertError);
    // A group above 255 is no character: the file is refused, not read as another one.
    EXPECT_EQ(ErrorOf([] { TDBXDrivers::DecodeNumericText(QStringLiteral("065402")); }),
              QStringLiteral("Testo numerico non valido: \"402\" non è un codice da 000 a 255"));
}

// A drivers file written by hand: each stored character is the clear one XOR the rolling key's high byte, the key
// rolling on the clear character (key 51382), so that scrambling the stored text gives the clear one back.
TEST_F(ConnParamsTest, TheServiceAccountOfAHandWrittenFileIsTheClearText)
{
    // For example, the first group of the "Accenti" user is 139. The high byte of 51382 is 200,
    // and 139 XOR 200 is 67, the letter C. The five groups give the five letters of Città, so the
    // accented à takes one group, as in a single-byte code page.
    TDBXDrivers drivers(&owner);
    drivers.SetFileName(Write("DBXDrivers.xml", R"(<Drivers>
  <Driver Name="Firebird" ConnectUser="155219033186060116" ConnectPw="165075223129253043239002018"/>
  <Driver Name="Accenti" ConnectUser="139114182050230" ConnectPw="165075402"/>
</Drivers>)"));
    EXPECT_EQ(TQzUserInfo::Unscramble(drivers.GetConnectUser(QStringLiteral("Firebird"))), QStringLiteral("SYSDBA"));
    EXPECT_EQ(TQzUserInfo::Unscramble(drivers.GetConnectPw(QStringLiteral("Firebird"))), QStringLiteral("masterkey"));
    EXPECT_EQ(TQzUserInfo::Unscramble(drivers.GetConnectUser(QStringLiteral("Accenti"))), QStringLiteral("Città"));
    // The first two groups are valid and the third, 402, is above 255. The whole value is refused,
    // and no partly decoded password comes back.
    EXPECT_THROW(drivers.GetConnectPw(QStringLiteral("Accenti")), EConvertError);
}

// Read and saved unchanged, a file keeps its content, its encoding and its bytes from the first save on: the
// declaration names the bytes, and the attributes come in one order whatever the hash seed.
TEST_F(ConnParamsTest, AFileSavedUnchangedKeepsItsEncodingAndBytes)
{
    // Both texts describe the same connections but differ in encoding, line ends and the bytes of
    // "à". Value stands before Name in the Param on purpose, so that a save has an order to
    // change.
    const struct {
        const char* name;
        QByteArray text;
        QByteArray city;  // "Città" in the file's bytes
    } cases[] = {
        {"windows-1252",
         "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<Connections>\r\n  <LastConnection Name=\"Citt\xe0\"/>\r\n"
         "  <LastLoginUser Name=\"\"/>\r\n  <Connection Name=\"Citt\xe0\"><Driver Name=\"Firebird\"><Params>"
         "<Param Value=\"C:\\Citt\xe0.fdb\" Name=\"Database\"/></Params></Driver></Connection>\r\n</Connections>",
         "Citt\xe0"},
        {"utf-8",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Connections>\n  <LastConnection Name=\"Citt\xc3\xa0\"/>\n"
         "  <LastLoginUser Name=\"\"/>\n  <Connection Name=\"Citt\xc3\xa0\"><Driver Name=\"Firebird\"><Params>"
         "<Param Value=\"C:\\Citt\xc3\xa0.fdb\" Name=\"Database\"/></Params></Driver></Connection>\n</Connections>",
         "Citt\xc3\xa0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TDBXConnections connections(&owner);
        connections.SetFileName(Write("DBXConnections.xml", c.text));
        const QString city = QStringLiteral("Città");
        // Reads everything again through the object at each call, so the same lambda serves before
        // and after a save.
        const auto content = [&] {
            return QStringList{connections.GetLastConnection(), connections.GetLastLoginUser(),
                               connections.GetConnectionNames().join(u','), connections.GetConnectionDriver(city),
                               connections.GetConnectionParams(city).join(u',')};
        };
        const QStringList expected{city, QString(), city, QStringLiteral("Firebird"),
                                   QStringLiteral("Database=C:\\Città.fdb")};
        // Fatal within the test, because comparing saved bytes means nothing if the original was
        // not read correctly.
        ASSERT_EQ(content(), expected);
        // Setting the value already there still saves the file, which is how an unchanged document
        // gets written. The first save may alter quotes and attribute order, so the byte
        // comparison starts from its result and not from the original text.
        connections.SetLastConnection(city);
        const QByteArray first = Read(connections.FileName());
        EXPECT_EQ(content(), expected);
        // Lower case on both sides, since the source declares "UTF-8" while the case name is
        // "utf-8". The saved declaration uses single quotes.
        EXPECT_TRUE(first.toLower().contains("encoding='" + QByteArray(c.name) + "'")) << first.constData();
        // Three places hold the city: the last connection, the connection's name and the database
        // path. Counting its bytes in the declared encoding proves that the text was really
        // written in it, not just declared so.
        EXPECT_EQ(first.count(c.city), 3) << first.constData();
        // The source has Value first, so finding Name first shows that the order is the writer's
        // own and not copied from the input.
        EXPECT_TRUE(first.contains("<Param Name=\"Database\" Value=")) << first.constData();
        connections.SetLastConnection(city);
        EXPECT_EQ(Read(connections.FileName()), first);
        // A character the declared encoding cannot hold goes in as a reference.
        connections.SetLastLoginUser(QStringLiteral("Łukasz €"));
        // Windows-1252 has a code for the euro sign but none for Ł, while UTF-8 holds both. The
        // name must read back the same in either case.
        EXPECT_EQ(connections.GetLastLoginUser(), QStringLiteral("Łukasz €"));
    }

    // Text beside elements is written as it stands: saves do not add to it, an unknown encoding becomes UTF-8 and
    // says so.
    TDBXConnections connections(&owner);
    connections.SetFileName(Write("Misto.xml", "<?xml version=\"1.0\" encoding=\"UTF-7\"?>\n<Connections>\n  nota"
                                               "<LastConnection Name=\"\"/><?x`v?>\n</Connections>"));
    // Changes the value from empty to "a", so this first save differs from the source. The second
    // one sets "a" again, and its bytes must match the first save exactly, with the loose text
    // "nota" still in place.
    connections.SetLastConnection(QStringLiteral("a"));
    const QByteArray first = Read(connections.FileName());
    EXPECT_TRUE(first.startsWith("<?xml version='1.0' encoding='UTF-8'?>\n")) << first.constData();
    connections.SetLastConnection(QStringLiteral("a"));
    EXPECT_EQ(Read(connections.FileName()), first);
    EXPECT_EQ(connections.GetLastConnection(), QStringLiteral("a"));
}

TEST_F(ConnParamsTest, ErrorsOfOwnerFileAndRoot)
{
    // Only a path is built here. The file must not exist, or the not-found errors below would not
    // occur.
    const QString missing = dir.filePath(QStringLiteral("DBXDrivers.xml"));
    // A well-formed document whose root is an element name known inside a drivers file but not
    // valid as the root of either kind. It serves both classes.
    const QString wrongRoot = Write("Root.xml", "<?xml version=\"1.0\"?>\n<Driver/>");
    const QString malformed = Write("Rotto.xml", "<?xml version=\"1.0\"?>\n<Connections><LastConnection Name=\"a\">");
    // The error comes from the constructor itself, so no object without an owner ever exists.
    EXPECT_EQ(ErrorOf([] { TDBXDrivers none(nullptr); }), QStringLiteral("TDBXDrivers Owner non assegnato"));
    EXPECT_EQ(ErrorOf([] { TDBXConnections none(nullptr); }), QStringLiteral("TDBXConnections Owner non assegnato"));

    TDBXDrivers drivers(&owner);
    drivers.SetFileName(missing);
    EXPECT_EQ(ErrorOf([&] { drivers.GetDriverNames(); }), QStringLiteral("File XML Non trovato ") + missing);
    EXPECT_EQ(ErrorOf([&] { drivers.GetPort(QStringLiteral("Firebird")); }),
              QStringLiteral("File XML Non trovato ") + missing);
    // Reading a missing drivers file reports an error and creates nothing, whereas the connections
    // class creates its file.
    EXPECT_FALSE(QFile::exists(missing));
    drivers.SetFileName(wrongRoot);
    EXPECT_EQ(ErrorOf([&] { drivers.GetDriverNames(); }), QStringLiteral("TDBXDrivers Non Trovato Nodo Root: Drivers "));

    TDBXConnections connections(&owner);
    connections.SetFileName(wrongRoot);
    EXPECT_EQ(ErrorOf([&] { connections.GetConnectionNames(); }),
              QStringLiteral("TDBXConnections Non Trovato Nodo Root: Connections "));
    // A malformed file: the parser's error, and the file as it was.
    connections.SetFileName(malformed);
    const QByteArray before = Read(malformed);
    // The setter has to parse the file before it can change anything, so the parser's error ends
    // it before the save. The message begins with the path and then gives the line.
    const QString error = ErrorOf([&] { connections.SetLastConnection(QStringLiteral("b")); });
    EXPECT_TRUE(error.startsWith(malformed + QStringLiteral(" (riga "))) << error.toStdString();
    EXPECT_THROW(connections.AddConnection(QStringLiteral("x"), QStringLiteral("y"), {}), EXMLDocError);
    EXPECT_EQ(Read(malformed), before);
}

TEST_F(ConnParamsTest, AMissingConnectionsFileIsCreatedAsTheEmptyDocument)
{
    TDBXConnections connections(&owner);
    connections.SetFileName(dir.filePath(QStringLiteral("DBXConnections.xml")));
    // Even a getter creates the missing file, and it reads empty because the new document has an
    // empty LastLoginUser.
    EXPECT_EQ(connections.GetLastLoginUser(), QString());
    // The exact bytes matter: CRLF line ends, none after the root, and both Last elements present.
    // The setters below rely on those elements being there.
    EXPECT_EQ(Read(connections.FileName()),
              QByteArray("<?xml version=\"1.0\"?>\r\n<Connections>\r\n  <LastConnection Name=\"\"/>\r\n"
                         "  <LastLoginUser Name=\"\"/>\r\n</Connections>"));
    connections.SetLastLoginUser(QStringLiteral("MARIO"));
    connections.SetLastConnection(QStringLiteral("Scuola"));
    // The list tests odd entries: an empty value, a name given twice, and "Vuoto" without an
    // equals sign.
    connections.AddConnection(QStringLiteral("Scuola"), QStringLiteral("Firebird"),
                              {QStringLiteral("Database=/dati/scuola.fdb"), QStringLiteral("HostCheck="),
                               QStringLiteral("Database=altro"), QStringLiteral("Vuoto")});

    // A second object reads what the first one wrote, so these results come from the file and not
    // from state kept in the writer.
    TDBXConnections reader(&owner);
    reader.SetFileName(connections.FileName());
    EXPECT_EQ(reader.GetLastLoginUser(), QStringLiteral("MARIO"));
    EXPECT_EQ(reader.GetLastConnection(), QStringLiteral("Scuola"));
    EXPECT_EQ(reader.GetConnectionNames(), QStringList({QStringLiteral("Scuola")}));
    EXPECT_EQ(reader.GetConnectionDriver(QStringLiteral("Scuola")), QStringLiteral("Firebird"));
    // Each value is looked up by name and the first match counts. The third entry,
    // "Database=altro", is therefore stored with the value of the first, and "Vuoto" gets an empty
    // value.
    EXPECT_EQ(reader.GetConnectionParams(QStringLiteral("Scuola")),
              QStringList({QStringLiteral("Database=/dati/scuola.fdb"), QStringLiteral("HostCheck="),
                           QStringLiteral("Database=/dati/scuola.fdb"), QStringLiteral("Vuoto=")}));
    // No temporary file left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({QStringLiteral("DBXConnections.xml")}));
}

TEST_F(ConnParamsTest, ConnectionsOfOneNameReadAsTheLastAndGoTogether)
{
    TDBXConnections connections(&owner);
    const QString path = Write("DBXConnections.xml", kConnections);
    connections.SetFileName(path);
    // No LastLoginUser element: read empty, set without writing.
    EXPECT_EQ(connections.GetLastLoginUser(), QString());
    // With no element to hold the user, the setter neither adds one nor saves, and the file keeps
    // its original bytes. A value set this way is lost without an error.
    connections.SetLastLoginUser(QStringLiteral("MARIO"));
    EXPECT_EQ(Read(path), QByteArray(kConnections));

    EXPECT_EQ(connections.GetConnectionNames(),
              QStringList({QStringLiteral("Scuola"), QStringLiteral("Casa"), QStringLiteral("Scuola")}));
    EXPECT_EQ(connections.GetConnectionDriver(QStringLiteral("Scuola")), QStringLiteral("Firebird"));
    // The last "Scuola" is the one read, so the database is b.fdb and not a.fdb. HostCheck has no
    // Value and reads as an empty one.
    EXPECT_EQ(connections.GetConnectionParams(QStringLiteral("Scuola")),
              QStringList({QStringLiteral("Database=b.fdb"), QStringLiteral("HostCheck=")}));
    EXPECT_TRUE(connections.GetConnectionParams(QStringLiteral("Casa")).isEmpty());
    EXPECT_EQ(connections.GetConnectionDriver(QStringLiteral("Nessuna")), QString());

    // Removes both connections of the name. Taking away only the last would bring the first, with
    // a.fdb and driver "Vecchio", back into use.
    connections.DeleteConnection(QStringLiteral("Scuola"));
    EXPECT_EQ(connections.GetConnectionNames(), QStringList({QStringLiteral("Casa")}));
    // Deleting does not touch LastConnection, so it can name a connection that no longer exists.
    // Callers must be ready for the empty driver and parameters such a name gives.
    EXPECT_EQ(connections.GetLastConnection(), QStringLiteral("Scuola"));
}

// The connection takes a named connection of the installation's ETC/ files.
class NamedConnectionTest : public InstallTest {};

TEST_F(NamedConnectionTest, ANamedConnectionGivesItsDriverAndParameters)
{
    ASSERT_TRUE(QDir().mkpath(MainDir() + QStringLiteral("ETC")));
    // The ASSERT returns from the lambda only, not from the test, and it requires a function
    // returning void. The files have to be in ETC before the connection is given its name.
    const auto write = [&](const char* name, const char* text) {
        QFile f(MainDir() + QStringLiteral("ETC/") + QString::fromLatin1(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write("DBXDrivers.xml", kDrivers);
    write("DBXConnections.xml", kConnections);
    TQzSQLConnection connection;
    // One call resolves the name through both files: the last "Scuola" gives driver "Firebird" and
    // the parameters, then the last "Firebird" gives the library and the other driver settings.
    connection.SetUserConnName(QStringLiteral("Scuola"));
    EXPECT_EQ(connection.UserConnName(), QStringLiteral("Scuola"));
    EXPECT_EQ(connection.DriverName, QStringLiteral("Firebird"));
    EXPECT_EQ(connection.VendorLib, QStringLiteral("libfbclient.so.2"));
    EXPECT_EQ(connection.GetDriverFunc, QString());  // the last driver of the name has none
    EXPECT_EQ(connection.Params().Lines(),
              QStringList({QStringLiteral("Database=b.fdb"), QStringLiteral("HostCheck=")}));
    EXPECT_EQ(connection.Drivers().GetPort(connection.DriverName), 3051);

    // Switching names replaces the parameters. "Casa" has none, so the database of "Scuola" must
    // not stay behind.
    connection.SetUserConnName(QStringLiteral("Casa"));
    EXPECT_EQ(connection.DriverName, QStringLiteral("Firebird"));
    EXPECT_TRUE(connection.Params().IsEmpty());
    // Choosing a connection does not record it as the last one; the file still names "Scuola".
    EXPECT_EQ(connection.Connections().GetLastConnection(), QStringLiteral("Scuola"));
}

}  // namespace
