// The framework connection's profile tests and the data-owner lookup on the global connection.
#include "FrameworkDbTest.h"

#include "framework/QzURptQueryText.h"
#include "platform/Variant.h"
#include "platform/data/DBError.h"
#include "tests/support/TestHelpers.h"

namespace {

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
        ASSERT_EQ(boxes.Count(), c.has ? 0 : 1);
        if (!c.has) {
            EXPECT_EQ(boxes.Last().text, QStringLiteral("Operazione non consentita all'utente MROSSI"));
            EXPECT_EQ(boxes.Last().caption, QStringLiteral("Avviso"));
            EXPECT_EQ(boxes.Last().buttons, QList<int>{MessageBoxes::mrOk});
        }
    }
}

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
    EXPECT_EQ(GetMainDataOwnerGroup(6), 5);
    EXPECT_EQ(GetMainDataOwnerGroup(7), 5);
    EXPECT_EQ(GetMainDataOwnerGroup(5), 5);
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
