// The framework connection's profile tests and the data-owner lookup on the global connection.
#include "FrameworkDbTest.h"

#include "framework/QzUMessages.h"
#include "framework/QzURptQueryText.h"
#include "platform/Variant.h"
#include "platform/VersionInfo.h"
#include "platform/data/DBError.h"
#include "tests/support/TestHelpers.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

namespace {

// A mask is granted when the profile holds all of its bits: 192 has two of the three bits in 448,
// so it is refused, and mask 0 passes even for profile 0. CheckProfile gives the same answer as
// HasProfile but also shows one message box when it refuses.
TEST_F(FrameworkTest, ProfileMasksAndTheRefusal)
{
    struct Case {
        qint32 profile;
        qint32 mask;
        bool has;
    };
    const Case cases[] = {
        {0, 0, true}, {1984, 0, true}, {4032, 1984, true}, {1984, 448, true}, {1984, 960, true},
        {192, 448, false}, {448, 960, false}, {0, 192, false}, {4032, 4032, true},
    };
    TQzSQLConnection connection;
    connection.UserName = QStringLiteral("MROSSI");
    TestSupport::MessageBoxRecorder boxes;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.profile << " & " << c.mask);
        connection.UserProfile = c.profile;
        boxes.Clear();
        EXPECT_EQ(connection.HasProfile(c.mask), c.has);
        EXPECT_EQ(boxes.Count(), 0);
        EXPECT_EQ(connection.CheckProfile(c.mask), c.has);
        // An assertion rather than an expectation, because Last() below needs a recorded box.
        ASSERT_EQ(boxes.Count(), c.has ? 0 : 1);
        if (!c.has) {
            EXPECT_EQ(boxes.Last().text, QStringLiteral("Operazione non consentita all'utente MROSSI"));
            EXPECT_EQ(boxes.Last().caption, QStringLiteral("Avviso"));
            EXPECT_EQ(boxes.Last().buttons, QList<int>{MessageBoxes::mrOk});
        }
    }
}

// Each part becomes two digits, so plain text comparison orders versions. A longer part keeps its
// first two digits: 100.1.2 gives 10, 01, 02. A version with no dots gives an empty text.
TEST_F(FrameworkTest, VersionsArePaddedToComparableText)
{
    const struct {
        const char* version;
        const char* padded;
    } cases[] = {
        {"1.0.0", "010000"}, {"1.2.0", "010200"}, {"0.9.9", "000909"}, {"2.0.0", "020000"},
        {"100.1.2", "100102"}, {"1.100.0", "011000"}, {"2.1.0.5", "02010005"}, {"1", ""}, {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PadVersion(QString::fromLatin1(c.version)), QString::fromLatin1(c.padded)) << c.version;

    // The program's own file version, cut to major, minor and release.
    VersionInfo::SetProgramBlock({{VersionInfo::StringPath(QStringLiteral("FileVersion")), QStringLiteral("2.0.3.7")}});
    EXPECT_TRUE(IsProgramOlder(QStringLiteral("020100")));
    EXPECT_TRUE(IsProgramOlder(QStringLiteral("020004")));
    EXPECT_FALSE(IsProgramOlder(QStringLiteral("020003")));
    EXPECT_FALSE(IsProgramOlder(QStringLiteral("010900")));
    VersionInfo::Reset();
}

// The probe against a local server; the timeout through a replaced connect.
TEST_F(FrameworkTest, TheServerProbeReportsByCode)
{
    QTcpServer server;
    // With no port given, the system picks a free one, which the probe then reads from the server.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    TQzTcpServiceInfo probe;
    probe.Host = QStringLiteral("127.0.0.1");
    probe.Port = server.serverPort();
    probe.TimeoutMs = 5000;
    EXPECT_NO_THROW(probe.Check());
    // Closing the server leaves its port without a listener, so the same probe is now refused.
    server.close();

    // Turns the outcome into a comparable pair: the connection error's own code, -1 for a plain
    // socket error, -2 when nothing was thrown. The probe is captured by reference, so later
    // changes to Host take effect.
    const auto failure = [&]() -> std::pair<int, QString> {
        try {
            probe.Check();
        } catch (const EQzConnectionError& e) {
            return {e.ErrorCode(), e.Message()};
        } catch (const EQzSocketError& e) {
            return {-1, e.Message()};
        }
        return {-2, QString()};
    };
    EXPECT_EQ(failure(), std::make_pair(3, QStringLiteral("Connesione rifiutata Host: 127.0.0.1 alla porta %1")
                                               .arg(probe.Port)));
    // The .invalid domain is reserved and never resolves.
    probe.Host = QStringLiteral("nohost.invalid");
    EXPECT_EQ(failure(), std::make_pair(1, QStringLiteral("Host sconosciuto: nohost.invalid")));

    int answer = QAbstractSocket::SocketTimeoutError;
    const TQzTcpServiceInfo::TConnect previous =
        TQzTcpServiceInfo::SetConnect([&](const QString&, int, int, QString& text) {
            text = QStringLiteral("Rete non raggiungibile");
            return answer;
        });
    // A timeout shares its message with the unknown host, so only code 2 tells them apart; the
    // text from the replaced connect is not used.
    EXPECT_EQ(failure(), std::make_pair(2, QStringLiteral("Host sconosciuto: nohost.invalid")));
    answer = QAbstractSocket::NetworkError;
    EXPECT_EQ(failure(), std::make_pair(-1, QStringLiteral("Rete non raggiungibile")));
    // The replacement refers to locals of this test and must not outlive it.
    TQzTcpServiceInfo::SetConnect(previous);
}

// Adds nothing to the base fixture, but gives these tests a suite name of their own.
class DataOwnerTest : public FrameworkDbTest {};

TEST_F(DataOwnerTest, MainGroupUnderTheSameParentOwner)
{
    EXPECT_EQ(QzSQLConnection(), nullptr);
    EXPECT_THROW(GetMainDataOwnerGroup(5), EDatabaseError);  // no global connection
    // Owner 100 is the parent of groups 5 (main: no owner id of its own) and 6 and 7; group 8 belongs to
    // another parent whose main group has ended.
    Exec(QStringLiteral("INSERT INTO TDOW_DATAOWNER VALUES (5, NULL, 100, NULL, NULL, NULL)"));
    Exec(QStringLiteral("INSERT INTO TDOW_DATAOWNER VALUES (6, 61, 100, NULL, NULL, NULL)"));
    Exec(QStringLiteral("INSERT INTO TDOW_DATAOWNER VALUES (7, 71, 100, NULL, NULL, NULL)"));
    Exec(QStringLiteral("INSERT INTO TDOW_DATAOWNER VALUES (9, NULL, 200, '2020-01-01', NULL, NULL)"));
    Exec(QStringLiteral("INSERT INTO TDOW_DATAOWNER VALUES (8, 81, 200, NULL, NULL, NULL)"));
    SetQzSQLConnection(connection.get());
    EXPECT_EQ(QzSQLConnection(), connection.get());
    // Group 6 leads to parent owner 100, whose main group is 5; asking for the main group itself
    // gives the same answer.
    EXPECT_EQ(GetMainDataOwnerGroup(6), 5);
    EXPECT_EQ(GetMainDataOwnerGroup(7), 5);
    EXPECT_EQ(GetMainDataOwnerGroup(5), 5);
    // Parent 200 has only the ended group 9 as main, so the lookup yields Null, and the conversion
    // to an integer throws instead of returning a made-up group.
    try {
        GetMainDataOwnerGroup(8);
        FAIL() << "no error";
    } catch (const EVariantTypeCastError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Could not convert variant of type (Null) into type (Integer)"));
    }
    connection.reset();
    EXPECT_EQ(QzSQLConnection(), nullptr);  // a connection that is gone is forgotten
}

}  // namespace
