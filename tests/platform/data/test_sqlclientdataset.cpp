// The database side of the client data set (a seam filled by the database layer), Refresh, and the order of the
// field list.
#include "DataTestSupport.h"

#include "platform/FormatSettings.h"
#include "platform/data/DBError.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/data/RecordStore.h"
#include "platform/data/SQLClientDataSet.h"

#include <gtest/gtest.h>

namespace {

// Answers every command with the rows whose iAnsId equals the parameter.
class FakeConnection : public TCustomConnection {
public:
    // Keeps each command text that arrives, so a test can count how often the database side was
    // asked.
    QStringList commands;
    bool Connected() const override { return true; }
    void Fetch(const QString& commandText, const TParams& params, int, TFieldDefs& defs, TRecordStore& rows) override
    {
        commands.append(commandText);
        defs.Add(QStringLiteral("iAnsId"), ftInteger);
        defs.Add(QStringLiteral("sAnnoScol"), ftString, 9);
        // Reset comes after both Add calls because the rows take their columns from the
        // definitions; Column(0) and Column(1) below follow the same order.
        rows.Reset(defs);
        // The parameters are only read; the cast is there to call ParamByName on a const list. An
        // unknown name raises an error, so a command needs an iAnsId parameter.
        const int wanted = const_cast<TParams&>(params).ParamByName(QStringLiteral("iAnsId")).AsInteger();
        // Years 20 to 24 are on offer and at most one matches: 23 gives the text 2023/24, while 30
        // gives the columns and no row.
        for (int year = 20; year < 25; ++year) {
            if (year != wanted)
                continue;
            const int r = rows.AllocateRow();
            rows.Column(0).SetInt32(r, year);
            rows.Column(1).SetText(r, QStringLiteral("20%1/%2").arg(year).arg(year + 1));
            // A row counts as part of the result only once its number is in Order; allocating and
            // filling it is not enough.
            rows.Order().push_back(r);
        }
    }
};

TEST(SQLClientDataSet, CommandTextRunsOnTheConnection)
{
    TSQLClientDataSet ds;
    ds.SetCommandText(QStringLiteral("select iAnsId, sAnnoScol from TANS where iAnsId = :iAnsId"));
    ds.Params().CreateParam(ftInteger, QStringLiteral("iAnsId")).SetAsInteger(23);
    // With a command text but no connection, Open must fail and leave the data set closed, so the
    // same object can be opened below.
    try {
        ds.Open();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("SQLConnection property required for this operation"));
    }
    EXPECT_FALSE(ds.Active());
    FakeConnection connection;
    // The data set gets the address of a local object, so the test keeps ownership of the
    // connection.
    ds.SetDBConnection(&connection);
    ds.Open();
    EXPECT_EQ(connection.commands.size(), 1);
    ASSERT_EQ(ds.RecordCount(), 1);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("sAnnoScol"))->AsString(), QStringLiteral("2023/24"));
    ds.Close();
    EXPECT_THROW(ds.Params().ParamByName(QStringLiteral("nope")), EDatabaseError);
    // Names are matched without regard to case. FindParam gives a result to test, where
    // ParamByName throws for an unknown name.
    EXPECT_TRUE(ds.Params().FindParam(QStringLiteral("IANSID")));
}

TEST(SQLClientDataSet, WithoutCommandTextItIsBoundToItsFile)
{
    QTemporaryDir dir;
    TSQLClientDataSet ds;
    ds.SetFileName(DataTest::WriteFile(dir, QStringLiteral("Ans.xml"),
                                       DataTest::Packet("<FIELD attrname=\"iAnsId\" fieldtype=\"i4\"/>"
                                                        "<FIELD attrname=\"dAnsNorvaInizio\" fieldtype=\"dateTime\"/>",
                                                        "<ROW iAnsId=\"23\" dAnsNorvaInizio=\"20230911T00:00:00000\"/>")));
    // The filter is set while the data set is closed and must hold from Open on; the only row
    // passes it.
    ds.SetFilter(QStringLiteral("iAnsId = 23"));
    ds.SetFiltered(true);
    ds.Open();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("dAnsNorvaInizio"))->AsDateTime(), EncodeDate(2023, 9, 11));
}

TEST(DataSetRefresh, KeepsTheCurrentRecordAndTellsTheControls)
{
    QTemporaryDir dir;
    TClientDataSet ds;
    ds.SetFileName(DataTest::WriteFile(dir, QStringLiteral("ClsVot.xml"), DataTest::GradesPacket()));
    TDataSource source;
    source.SetDataSet(&ds);
    int changes = 0;
    source.OnDataChange = [&](TDataSource*, TField*) { ++changes; };
    QStringList events;
    ds.BeforeRefresh = [&](TDataSet*) { events.append(QStringLiteral("before")); };
    ds.AfterRefresh = [&](TDataSet*) { events.append(QStringLiteral("after")); };
    ds.Open();
    ds.SetRecNo(7);
    ds.Edit();
    ds.FieldByName(QStringLiteral("iValId"))->SetAsInteger(1);
    // Earlier steps may have told the source already, so counting starts again just before
    // Refresh.
    changes = 0;
    ds.Refresh();  // posts the pending change first
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("iPkId"))->AsInteger(), 7);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("iValId"))->AsInteger(), 1);
    EXPECT_EQ(events, (QStringList{"before", "after"}));
    // Only a lower bound, since posting the pending change may notify as well.
    EXPECT_GE(changes, 1);
}

TEST(DataSetFields, MovingAFieldChangesTheListNotThePacket)
{
    QTemporaryDir dir;
    const QString path = DataTest::WriteFile(dir, QStringLiteral("ClsVot.xml"), DataTest::GradesPacket());
    TClientDataSet ds;
    ds.SetFileName(path);
    TDataSource source;
    source.SetDataSet(&ds);
    int changes = 0;
    source.OnDataChange = [&](TDataSource*, TField*) { ++changes; };
    ds.Open();
    changes = 0;
    TField* desc = ds.FieldByName(QStringLiteral("sValSDesc"));
    // Index is the place in the field list, from 0; FieldNo is the place in the packet, from 1.
    // The move makes Index 0, leaves FieldNo at 4 and pushes iPkId from 0 to 1.
    desc->SetIndex(0);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(ds.Field(0), desc);
    EXPECT_EQ(desc->Index(), 0);
    EXPECT_EQ(desc->FieldNo(), 4);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("iPkId"))->Index(), 1);
    EXPECT_EQ(ds.FieldNames(), (QStringList{"sValSDesc", "iPkId", "iSitId", "iValId", "iClsSesMatId"}));
    EXPECT_EQ(desc->AsString(), QStringLiteral("6"));
    ds.Edit();
    desc->SetAsString(QStringLiteral("sei"));
    ds.Post();
    // The filter finds the moved field by name; one of the two matches is the record just posted.
    ds.SetFilter(QStringLiteral("sValSDesc = 'sei'"));
    ds.SetFiltered(true);
    EXPECT_EQ(ds.RecordCount(), 2);
    ds.Close();
    // Read after Close, when the change is in the file. sValSDesc is still the fourth attribute,
    // although it now comes first in the list.
    EXPECT_TRUE(DataTest::ReadFile(path).contains("<ROW iPkId=\"1\" iSitId=\"100\" iValId=\"3\" sValSDesc=\"sei\" iClsSesMatId=\"11\"/>"));
}

}  // namespace

namespace {

TEST(DataSetPeek, FieldsReadAnotherRecordWithoutMoving)
{
    QTemporaryDir dir;
    TClientDataSet ds;
    ds.SetFileName(DataTest::WriteFile(dir, QStringLiteral("ClsVot.xml"), DataTest::GradesPacket()));
    ds.Open();
    ds.SetIndexFieldNames(QStringLiteral("iValId"));  // 7, 5, 3, 10, ...
    // In this order the second record has key 5, which the last checks expect again.
    ds.SetRecNo(2);
    ds.Edit();
    TField* pk = ds.FieldByName(QStringLiteral("iPkId"));
    TField* desc = ds.FieldByName(QStringLiteral("sValSDesc"));
    desc->SetAsString(QStringLiteral("in corso"));
    {
        // While a peek lives, fields read the record with that number in the current order; its
        // end restores the view before it.
        TRecordPeek peek(ds, 1);
        EXPECT_EQ(pk->AsInteger(), 7);
        {
            // Peeks nest and must end in reverse order, which the blocks ensure: after this one,
            // key 7 is read again.
            TRecordPeek inner(ds, 4);
            EXPECT_EQ(pk->AsInteger(), 10);
        }
        EXPECT_EQ(pk->AsInteger(), 7);
        TRecordPeek self(ds, 2);  // the record being edited shows its pending value
        EXPECT_EQ(desc->AsString(), QStringLiteral("in corso"));
    }
    {
        // A number past the last record is no error; the fields read as Null.
        TRecordPeek outside(ds, 99);
        EXPECT_TRUE(pk->IsNull());
    }
    // The edit is still open on record 2: peeking changed neither state nor position.
    EXPECT_EQ(ds.State(), dsEdit);
    EXPECT_EQ(pk->AsInteger(), 5);
    EXPECT_EQ(ds.RecNo(), 2);
}

}  // namespace
