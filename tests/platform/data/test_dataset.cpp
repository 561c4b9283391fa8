// The data set's model: moves, states and their events, editing rules, filters, locate, sort order, bookmarks.
#include "DataTestSupport.h"

#include "platform/Variant.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DBError.h"
#include "platform/data/Field.h"
#include "platform/data/PacketReadScope.h"
#include "platform/data/RecordStore.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace {

// Drives TClientDataSet through its public calls and checks cursor, states, events, field values
// and files. The first fixture writes a grades packet of ten records into a temporary directory
// and points a closed data set at it, so a test opens it when its own settings are in place. The
// second builds a data set from field definitions and keeps a plain list of rows beside it; a test
// changes both in step and then compares them. Expected lists are mostly iPkId values in the order
// the cursor meets them, which checks filtering, sorting and moves in one comparison.
class DataSetTest : public testing::Test {
protected:
    QTemporaryDir dir;
    TClientDataSet ds;
    QString path;

    void SetUp() override
    {
        path = DataTest::WriteFile(dir, QStringLiteral("ClsVot.xml"), DataTest::GradesPacket());
        ds.SetFileName(path);
    }

    // Walks the visible records in the current order and leaves the cursor past the last one. A
    // test that goes on to edit a certain record has to move there again first, as the later calls
    // to First do.
    QList<int> Ids(const char* field = "iPkId")
    {
        QList<int> ids;
        for (ds.First(); !ds.Eof(); ds.Next())
            ids.append(ds.FieldByName(QString::fromLatin1(field))->AsInteger());
        return ids;
    }

    // Names of the events in the order they fired; it stays empty unless Record was called.
    QStringList log;
    // Puts a logging handler on the data set's events. It must run before Open, or BeforeOpen,
    // AfterOpen and the first AfterScroll are missed.
    void Record()
    {
        // Builds one handler per name. The name is kept as a bare pointer, which is fine for
        // string literals because they outlive the data set.
        auto hook = [this](const char* name) { return [this, name](TDataSet*) { log.append(QString::fromLatin1(name)); }; };
        ds.BeforeOpen = hook("BeforeOpen");
        ds.AfterOpen = hook("AfterOpen");
        ds.BeforeClose = hook("BeforeClose");
        ds.AfterClose = hook("AfterClose");
        ds.BeforeInsert = hook("BeforeInsert");
        ds.AfterInsert = hook("AfterInsert");
        ds.BeforeEdit = hook("BeforeEdit");
        ds.AfterEdit = hook("AfterEdit");
        ds.BeforePost = hook("BeforePost");
        ds.AfterPost = hook("AfterPost");
        ds.BeforeCancel = hook("BeforeCancel");
        ds.AfterCancel = hook("AfterCancel");
        ds.BeforeDelete = hook("BeforeDelete");
        ds.AfterDelete = hook("AfterDelete");
        ds.BeforeScroll = hook("BeforeScroll");
        ds.AfterScroll = hook("AfterScroll");
        ds.OnNewRecord = hook("OnNewRecord");
    }
};

TEST_F(DataSetTest, MovesFollowTheClassLibrary)
{
    ds.Open();
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(ds.RecordCount(), 10);
    EXPECT_TRUE(ds.Bof());
    EXPECT_FALSE(ds.Eof());
    EXPECT_EQ(ds.RecNo(), 1);
    // Prior on the first record is no error: the cursor stays and Bof remains set.
    ds.Prior();
    EXPECT_TRUE(ds.Bof());
    EXPECT_EQ(ds.RecNo(), 1);
    // MoveBy returns the distance really travelled: from record 1 by 3 to record 4.
    EXPECT_EQ(ds.MoveBy(3), 3);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("iPkId"))->AsInteger(), 4);
    EXPECT_FALSE(ds.Bof());
    // From record 4 only six records are left, so 6 comes back instead of 100, and running into
    // the end sets Eof.
    EXPECT_EQ(ds.MoveBy(100), 6);  // stops on the last record
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.RecNo(), 10);
    ds.Last();
    EXPECT_TRUE(ds.Eof());
    ds.SetRecNo(5);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("ipkid"))->AsInteger(), 5);  // names without regard to case
    EXPECT_EQ(Ids(), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(ds.FindField(QStringLiteral("nope")), nullptr);
    // A try block instead of EXPECT_THROW because the text of the message is checked too; FAIL
    // ends the test if nothing was thrown.
    try {
        ds.FieldByName(QStringLiteral("nope"));
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Field 'nope' not found"));
    }
}

TEST_F(DataSetTest, FieldsFoundByAnySpellingOnlyWhileTheyExist)
{
    // Fields come into being on Open, so before it even a right name finds nothing.
    EXPECT_EQ(ds.FindField(QStringLiteral("iPkId")), nullptr);
    ds.Open();
    TField* id = ds.FindField(QStringLiteral("iPkId"));
    ASSERT_NE(id, nullptr);
    // Case and surrounding blanks do not count, and each spelling must give the very same object.
    // The first spelling is asked again at the end, after the others have been looked up.
    for (const char* spelling : {"iPkId", "IPKID", " ipkid ", "iPkId"})
        EXPECT_EQ(ds.FindField(QString::fromLatin1(spelling)), id) << spelling;
    // Closing frees the fields: no spelling asked before may find one.
    ds.Close();
    // The pointer in id is dangling from here on; only the results of new lookups may be used.
    for (const char* spelling : {"iPkId", "IPKID", " ipkid "})
        EXPECT_EQ(ds.FindField(QString::fromLatin1(spelling)), nullptr) << spelling;
    ds.Open();
    ds.SetRecNo(3);
    // This spelling has just failed while the data set was closed; that miss must not be
    // remembered after reopening.
    TField* again = ds.FindField(QStringLiteral("IPKID"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(ds.FindField(QStringLiteral("iPkId")), again);
    EXPECT_EQ(again->AsInteger(), 3);
}

TEST_F(DataSetTest, EmptyDataSet)
{
    ds.Open();
    // No record has this key. The ten records are still stored, so IsEmpty, Bof and Eof are shown
    // to judge by the visible records.
    ds.SetFilter(QStringLiteral("iPkId = 99"));
    ds.SetFiltered(true);
    EXPECT_TRUE(ds.IsEmpty());
    EXPECT_TRUE(ds.Bof());
    EXPECT_TRUE(ds.Eof());
    // With no current record the number is -1, not 0, and reading a field gives Null instead of
    // throwing.
    EXPECT_EQ(ds.RecNo(), -1);
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("iPkId"))->IsNull());
    EXPECT_THROW(ds.Delete(), EDatabaseError);
    ds.Edit();  // editing an empty data set inserts
    EXPECT_EQ(ds.State(), dsInsert);
}

TEST_F(DataSetTest, EventsInOrder)
{
    // The handlers go on first so that opening is logged as well.
    Record();
    ds.Open();
    ds.Next();
    ds.Edit();
    ds.FieldByName(QStringLiteral("iValId"))->SetAsInteger(9);
    ds.Post();
    // An insert given up at once: entering the new record and going back to the old one both count
    // as scrolling.
    ds.Insert();
    ds.Cancel();
    ds.Append();
    ds.FieldByName(QStringLiteral("iPkId"))->SetAsInteger(11);
    ds.Post();
    // The cursor is still on the record just appended, so this removes iPkId 11.
    ds.Delete();
    ds.Close();
    // Row by row: Open; Next; Edit and Post; Insert; Cancel; Append and Post; Delete; Close.
    // Posting adds no scroll events here, while Cancel of an insert fires BeforeScroll ahead of
    // BeforeCancel. OnNewRecord comes between BeforeInsert and AfterInsert, when the new record
    // can already be filled.
    const QStringList expected = {
        "BeforeOpen", "AfterOpen", "AfterScroll",
        "BeforeScroll", "AfterScroll",
        "BeforeEdit", "AfterEdit", "BeforePost", "AfterPost",
        "BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll",
        "BeforeScroll", "BeforeCancel", "AfterCancel", "AfterScroll",
        "BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll", "BeforePost", "AfterPost",
        "BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll",
        "BeforeClose", "AfterClose",
    };
    EXPECT_EQ(log, expected);
}

TEST_F(DataSetTest, StatesAndEditingRules)
{
    ds.Open();
    TField* val = ds.FieldByName(QStringLiteral("iValId"));
    // Assigning a value does not start editing by itself; Edit, Insert or Append must come first.
    EXPECT_THROW(val->SetAsInteger(1), EDatabaseError);  // browse state
    ds.Edit();
    EXPECT_EQ(ds.State(), dsEdit);
    // Entering the edit state is no change yet; the first assignment sets Modified.
    EXPECT_FALSE(ds.Modified());
    val->SetAsInteger(42);
    EXPECT_TRUE(ds.Modified());
    EXPECT_EQ(val->AsInteger(), 42);
    // Cancel brings back the packet's value, 3 for the first record.
    ds.Cancel();
    EXPECT_EQ(val->AsInteger(), 3);
    // Moving posts a changed record.
    ds.Edit();
    val->SetAsInteger(42);
    ds.Next();
    EXPECT_EQ(ds.State(), dsBrowse);
    ds.Prior();
    EXPECT_EQ(val->AsInteger(), 42);

    // OnValidate refuses a value: the old one stays.
    val->OnValidate = [](TField* f) {
        // During validation the field already reads as the proposed value: -1 is seen here, not
        // the stored 42. Throwing is how the handler refuses it.
        if (f->AsInteger() < 0)
            throw EDatabaseError(QStringLiteral("negativo"));
    };
    ds.Edit();
    EXPECT_THROW(val->SetAsInteger(-1), EDatabaseError);
    EXPECT_EQ(val->AsInteger(), 42);
    ds.Cancel();

    // Required fields are checked on Post; read-only fields refuse values; a read-only data set refuses editing.
    TField* pk = ds.FieldByName(QStringLiteral("iPkId"));
    // Set only now, so the earlier edits were not subject to it. The record appended next has a
    // Null key, which makes Post throw.
    pk->Required = true;
    ds.Append();
    EXPECT_THROW(ds.Post(), EDatabaseError);
    // A failed Post keeps the record in the insert state, so the missing key can be filled in and
    // Post called again.
    EXPECT_EQ(ds.State(), dsInsert);
    pk->SetAsInteger(77);
    ds.Post();
    EXPECT_EQ(ds.RecordCount(), 11);
    // A read-only field blocks its own assignment only: Edit still succeeds and other fields could
    // be changed.
    pk->ReadOnly = true;
    ds.Edit();
    EXPECT_THROW(pk->SetAsInteger(1), EDatabaseError);
    ds.Cancel();
    // Set while browsing an open data set. It closes all three ways in, Edit, Append and Delete,
    // before any state change.
    ds.SetReadOnly(true);
    EXPECT_FALSE(ds.CanModify());
    EXPECT_THROW(ds.Edit(), EDatabaseError);
    EXPECT_THROW(ds.Append(), EDatabaseError);
    EXPECT_THROW(ds.Delete(), EDatabaseError);
}

TEST_F(DataSetTest, InsertAppendAndDeletePositions)
{
    ds.Open();
    ds.SetRecNo(3);
    // Insert puts the new record at the cursor's place: it becomes number 3 and the old third
    // record moves to 4.
    ds.Insert();
    ds.FieldByName(QStringLiteral("iPkId"))->SetAsInteger(50);
    ds.Post();
    EXPECT_EQ(ds.RecNo(), 3);
    // Append ignores the cursor and goes to the end: eleven records are there, so the new one is
    // number 12.
    ds.Append();
    ds.FieldByName(QStringLiteral("iPkId"))->SetAsInteger(60);
    ds.Post();
    EXPECT_EQ(ds.RecNo(), 12);
    EXPECT_EQ(Ids(), (QList<int>{1, 2, 50, 3, 4, 5, 6, 7, 8, 9, 10, 60}));
    // Deleting the last record leaves the cursor at the end; deleting all of them empties the data set.
    ds.Last();
    ds.Delete();
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.FieldByName(QStringLiteral("iPkId"))->AsInteger(), 10);
    // Record 3 is the inserted 50. After the delete the cursor stands on the record that followed
    // it, iPkId 3.
    ds.SetRecNo(3);
    ds.Delete();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("iPkId"))->AsInteger(), 3);
    ds.First();
    // There is no Next in the loop: Delete already brings the following record under the cursor,
    // and a Next would skip every second one.
    while (!ds.Eof())
        ds.Delete();
    EXPECT_TRUE(ds.IsEmpty());
}

TEST_F(DataSetTest, NewRecordDefaultsAndOnNewRecord)
{
    // One default for each of three kinds. The text default carries its own quotes inside the
    // attribute.
    const QByteArray fields =
        "<FIELD attrname=\"iA\" fieldtype=\"i4\" default=\"7\"/>"
        "<FIELD attrname=\"sB\" fieldtype=\"string\" WIDTH=\"5\" default=\"'x'\"/>"
        "<FIELD attrname=\"bC\" fieldtype=\"boolean\" default=\"TRUE\"/>";
    // Replaces the fixture's file name before the first Open; this packet has columns but no rows.
    ds.SetFileName(DataTest::WriteFile(dir, QStringLiteral("d.xml"), DataTest::Packet(fields, "")));
    // Sets a field that also has a default. The final value comes from here, so the handler runs
    // after the defaults are filled in.
    ds.OnNewRecord = [](TDataSet* d) { d->FieldByName(QStringLiteral("sB"))->SetAsString(QStringLiteral("abcdefgh")); };
    ds.Open();
    ds.Append();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("iA"))->AsInteger(), 7);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("sB"))->AsString(), QStringLiteral("abcde"));  // cut to the width
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("bC"))->AsBoolean());
    EXPECT_FALSE(ds.Modified());  // what OnNewRecord sets is no change of the user
}

// A filter text and the iPkId values that must stay visible, in the packet's order.
struct FilterCase {
    const char* filter;
    QList<int> ids;
};

TEST_F(DataSetTest, FilterExpressions)
{
    // A text ending in an asterisk matches by its beginning: '6*' takes records 1 and 5, whose
    // texts differ, and <> takes the other eight. In the case with parentheses, iSitId leaves 1,
    // 2, 9 and 10, then iValId <> 3 drops record 1. The empty filter lets all ten through.
    const FilterCase cases[] = {
        {"iSitId = 101", {3, 4}},
        {"iSitId = 101 AND iClsSesMatId = 12", {4}},
        {"iSitId=101 and iClsSesMatId=12", {4}},
        {"iSitId = 100 OR iSitId = 104", {1, 2, 9, 10}},
        {"NOT (iClsSesMatId = 11)", {2, 4, 6, 8, 10}},
        {"iValId <> 3 AND (iSitId < 101 OR iSitId >= 104)", {2, 9, 10}},
        {"iValId > 4", {2, 4, 9}},
        {"iValId <= 1", {5, 7}},
        {"sValSDesc = '7+'", {2}},
        {"sValSDesc = '6*'", {1, 5}},
        {"sValSDesc <> '6*'", {2, 3, 4, 6, 7, 8, 9, 10}},
        {"sValSDesc = 'SEI'", {}},
        {"sValSDesc > '8'", {6, 10}},
        {"iPkId = -1 OR iPkId = 1.0", {1}},
        {"sValSDesc = NULL", {}},
        {"sValSDesc IS NOT NULL AND iPkId < 3", {1, 2}},
        {"[iPkId] = 2", {2}},
        {"", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    };
    ds.Open();
    ds.SetFiltered(true);
    // Filtering is already on, so each SetFilter takes effect at once, without reopening.
    for (const FilterCase& c : cases) {
        ds.SetFilter(QString::fromLatin1(c.filter));
        EXPECT_EQ(Ids(), c.ids) << c.filter;
    }
    // The same comparison found nothing above; ignoring case it finds record 10.
    ds.SetFilterOptions(foCaseInsensitive);
    ds.SetFilter(QStringLiteral("sValSDesc = 'SEI'"));
    EXPECT_EQ(Ids(), (QList<int>{10}));
    // Filtered: false shows everything again; the filter stays.
    ds.SetFiltered(false);
    EXPECT_EQ(ds.RecordCount(), 10);
}

TEST_F(DataSetTest, FilterWithNullsAndEdits)
{
    ds.Open();
    ds.SetRecNo(2);
    ds.Edit();
    // Clear stores Null, which IS NULL must tell apart from ordinary text.
    ds.FieldByName(QStringLiteral("sValSDesc"))->Clear();
    ds.Post();
    ds.SetFilter(QStringLiteral("sValSDesc IS NULL"));
    ds.SetFiltered(true);
    EXPECT_EQ(Ids(), (QList<int>{2}));
    // A record edited out of the filter leaves the visible ones.
    ds.SetFilter(QStringLiteral("iSitId = 100"));
    EXPECT_EQ(Ids(), (QList<int>{1, 2}));
    // Ids has left the cursor at the end, so the edit needs a move back to iPkId 1.
    ds.First();
    ds.Edit();
    ds.FieldByName(QStringLiteral("iSitId"))->SetAsInteger(999);
    ds.Post();
    EXPECT_EQ(Ids(), (QList<int>{2}));
    // A record appended outside the filter is stored but not shown.
    ds.Append();
    ds.FieldByName(QStringLiteral("iSitId"))->SetAsInteger(5);
    ds.Post();
    // RecordCount counts visible records: only iPkId 2 is left with iSitId 100, out of eleven
    // stored.
    EXPECT_EQ(ds.RecordCount(), 1);
    ds.SetFiltered(false);
    EXPECT_EQ(ds.RecordCount(), 11);
}

TEST_F(DataSetTest, FilterErrorsAreClear)
{
    // Covers a missing operand, an open parenthesis, text against a number and the reverse, a
    // missing operator, an open quote and an unknown field.
    const char* bad[] = {"iPkId = ", "iPkId = 1 AND", "(iPkId = 1", "iPkId = 'abc'", "sValSDesc = 3",
                         "iPkId 1", "iPkId = 'x", "nope = 1"};
    ds.Open();
    ds.SetFiltered(true);
    for (const char* f : bad) {
        // On an open data set the filter is checked as it is set, so the error comes from
        // SetFilter and not from a later move.
        EXPECT_THROW(ds.SetFilter(QString::fromLatin1(f)), EDatabaseError) << f;
        EXPECT_EQ(ds.Filter(), QString()) << f;  // the old filter stays
        EXPECT_EQ(ds.RecordCount(), 10);
    }
    // A bad filter set while closed is reported when opening; the data set stays closed.
    ds.Close();
    // Accepted without complaint because there are no fields to check the name against yet; the
    // check waits for Open.
    ds.SetFilter(QStringLiteral("nope = 1"));
    EXPECT_THROW(ds.Open(), EDatabaseError);
    EXPECT_FALSE(ds.Active());
}

// Several field names are separated by semicolons and take a list with one value for each; a
// single field takes the plain value.
struct LocateCase {
    const char* fields;
    QVariant values;
    TLocateOptions options;
    int expectedPk;  // 0: not found
};

TEST_F(DataSetTest, LocateWithAndWithoutIndex)
{
    // The expected record must not depend on the sort order, since each case runs under all of
    // them. The text "7" is converted to find integer key 7, but 2.5 is not rounded to find 2.
    // With loPartialKey "1" finds the text "10" of record 7; without it the whole text must match.
    const LocateCase cases[] = {
        {"iPkId", 7, {}, 7},
        {"IPKID", QStringLiteral("7"), {}, 7},
        {"iPkId", 70, {}, 0},
        {"iSitId;iClsSesMatId", QVariantList{102, 12}, {}, 6},
        {"iSitId;iClsSesMatId", QVariantList{102, 13}, {}, 0},
        {"sValSDesc", QStringLiteral("SEI"), {}, 0},
        {"sValSDesc", QStringLiteral("SEI"), loCaseInsensitive, 10},
        {"sValSDesc", QStringLiteral("7"), {}, 9},
        {"sValSDesc", QStringLiteral("1"), loPartialKey, 7},
        {"sValSDesc", QStringLiteral("1"), {}, 0},
        {"sValSDesc", QStringLiteral("s"), loPartialKey, 10},
        {"sValSDesc", QStringLiteral("S"), loPartialKey | loCaseInsensitive, 10},
        {"iValId;sValSDesc", QVariantList{6, QStringLiteral("7")}, {}, 9},
        {"iPkId", VarNull(), {}, 0},
        {"iPkId", 2.5, {}, 0},
    };
    // The empty entry is the packet's own order. The others sort by fields that match some of the
    // searches and not others, so a search is tried both with and without a fitting order.
    const char* orders[] = {"", "iPkId", "iSitId;iClsSesMatId", "sValSDesc", "iValId;sValSDesc"};
    ds.Open();
    for (const char* order : orders) {
        ds.SetIndexFieldNames(QString::fromLatin1(order));
        for (const LocateCase& c : cases) {
            // Starting from a known place makes it visible whether a failed search moved the
            // cursor.
            ds.SetRecNo(1);
            const bool found = ds.Locate(QString::fromLatin1(c.fields), c.values, c.options);
            EXPECT_EQ(found, c.expectedPk != 0) << c.fields << " order " << order;
            if (found)
                EXPECT_EQ(ds.FieldByName(QStringLiteral("iPkId"))->AsInteger(), c.expectedPk) << c.fields << " order " << order;
            else
                EXPECT_EQ(ds.RecNo(), 1);  // a failed Locate does not move
        }
    }
    // A Null key finds a Null value.
    ds.SetIndexFieldNames(QString());
    // Record number 4 is iPkId 4 only because the sort order was taken off just before.
    ds.SetRecNo(4);
    ds.Edit();
    ds.FieldByName(QStringLiteral("sValSDesc"))->Clear();
    ds.Post();
    ds.First();
    EXPECT_TRUE(ds.Locate(QStringLiteral("sValSDesc"), VarNull()));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("iPkId"))->AsInteger(), 4);
    // An unknown field is an error, not a search without result.
    EXPECT_THROW(ds.Locate(QStringLiteral("nope"), 1), EDatabaseError);
}

TEST_F(DataSetTest, LookupDoesNotMove)
{
    ds.Open();
    ds.SetRecNo(2);
    // One result field gives the plain value; several give a list in the order the result fields
    // are named.
    EXPECT_EQ(ds.Lookup(QStringLiteral("iPkId"), 9, QStringLiteral("sValSDesc")).toString(), QStringLiteral("7"));
    const QVariant both = ds.Lookup(QStringLiteral("iSitId;iClsSesMatId"), QVariantList{103, 11},
                                    QStringLiteral("iPkId;sValSDesc"));
    EXPECT_EQ(both.toList(), (QVariantList{7, QStringLiteral("10")}));
    // No match gives Null, where Locate would return false.
    EXPECT_TRUE(VarIsNull(ds.Lookup(QStringLiteral("iPkId"), 99, QStringLiteral("sValSDesc"))));
    EXPECT_EQ(ds.RecNo(), 2);
}

TEST_F(DataSetTest, SortOrderByIndex)
{
    ds.Open();
    ds.SetRecNo(4);  // iPkId 4 stays current through the change of order
    // Records with the same iValId are ordered by iPkId, so the expected list has no ties left
    // open.
    ds.SetIndexFieldNames(QStringLiteral("iValId;iPkId"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("iPkId"))->AsInteger(), 4);
    EXPECT_EQ(Ids(), (QList<int>{7, 5, 3, 10, 1, 8, 6, 4, 2, 9}));
    TIndexDef& byDesc = ds.IndexDefs().Add(QStringLiteral("ByDesc"), QStringLiteral("sValSDesc;iPkId"));
    // Only the text runs downwards; iPkId, not named here, still rises among equal texts.
    byDesc.DescFields = QStringLiteral("sValSDesc");
    ds.SetIndexName(QStringLiteral("ByDesc"));
    // An index name and a list of index fields exclude each other: choosing the name empties the
    // list.
    EXPECT_EQ(ds.IndexFieldNames(), QString());
    EXPECT_EQ(Ids(), (QList<int>{10, 6, 3, 2, 9, 5, 1, 4, 8, 7}));
    // The option turns the whole key round: iSitId 104 comes first, with 9 still before 10.
    ds.IndexDefs().Add(QStringLiteral("Sit"), QStringLiteral("iSitId"), ixDescending);
    ds.SetIndexName(QStringLiteral("Sit"));
    EXPECT_EQ(Ids(), (QList<int>{9, 10, 7, 8, 5, 6, 3, 4, 1, 2}));  // equal keys keep the packet's order
    // A posted record takes its place in the order; the cursor follows it.
    ds.First();
    ds.Edit();
    ds.FieldByName(QStringLiteral("iSitId"))->SetAsInteger(1);
    ds.Post();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("iPkId"))->AsInteger(), 9);
    EXPECT_EQ(ds.RecNo(), 10);
    // In a sorted data set the place of the insert does not last: on Post, iSitId 102 puts record
    // 30 behind 5 and 6, which have the same key.
    ds.Insert();
    ds.FieldByName(QStringLiteral("iPkId"))->SetAsInteger(30);
    ds.FieldByName(QStringLiteral("iSitId"))->SetAsInteger(102);
    ds.Post();
    EXPECT_EQ(Ids(), (QList<int>{10, 7, 8, 5, 6, 30, 3, 4, 1, 2, 9}));
    EXPECT_THROW(ds.SetIndexName(QStringLiteral("Missing")), EDatabaseError);
    // A refused index name leaves the former order in force.
    EXPECT_EQ(ds.IndexName(), QStringLiteral("Sit"));
    EXPECT_THROW(ds.SetIndexFieldNames(QStringLiteral("nope")), EDatabaseError);
    // Case-insensitive text order.
    ds.IndexDefs().Add(QStringLiteral("Ci"), QStringLiteral("sValSDesc"), ixCaseInsensitive);
    ds.SetIndexName(QStringLiteral("Ci"));
    ds.First();
    EXPECT_TRUE(ds.Locate(QStringLiteral("sValSDesc"), QStringLiteral("SEI"), loCaseInsensitive));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("iPkId"))->AsInteger(), 10);
}

TEST_F(DataSetTest, Bookmarks)
{
    ds.Open();
    ds.SetRecNo(6);
    TBookmark six = ds.GetBookmark();
    ds.SetRecNo(2);
    const TBookmark two = ds.GetBookmark();
    // Bookmarks compare by place in the current order, not by key or age: a negative result means
    // the first stands earlier.
    EXPECT_LT(ds.CompareBookmarks(two, six), 0);
    ds.SetIndexFieldNames(QStringLiteral("iValId"));  // 6 has iValId 4, 2 has iValId 6
    EXPECT_GT(ds.CompareBookmarks(two, six), 0);
    EXPECT_EQ(ds.CompareBookmarks(six, six), 0);
    // A bookmark taken under one order still leads to its record under another.
    ds.GotoBookmark(six);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("iPkId"))->AsInteger(), 6);
    // A record hidden by the filter, or deleted, cannot be reached.
    ds.SetFilter(QStringLiteral("iClsSesMatId = 11"));
    ds.SetFiltered(true);
    EXPECT_FALSE(ds.BookmarkValid(six));
    EXPECT_THROW(ds.GotoBookmark(six), EDatabaseError);
    ds.SetFiltered(false);
    // Once visible again, the record is reached with the same bookmark; only the delete below
    // makes it invalid for good.
    ds.GotoBookmark(six);
    ds.Delete();
    EXPECT_FALSE(ds.BookmarkValid(six));
    // Freeing resets the caller's variable, which is why six is not const while two is.
    ds.FreeBookmark(six);
    EXPECT_FALSE(six.IsValid());
}

TEST_F(DataSetTest, ClosingDropsAnUnpostedRecord)
{
    ds.Open();
    ds.Edit();
    ds.FieldByName(QStringLiteral("iValId"))->SetAsInteger(99);
    // Unlike a move, Close does not post the pending change.
    ds.Close();
    EXPECT_EQ(DataTest::ReadFile(path), DataTest::GradesPacket());  // nothing posted, nothing written
}

// Inside a read scope a second data set on the same file gets the rows read first; what one of them writes, or
// what changes the file on disk, is what the next one reads; the kept copy is the other's own (edits do not leak),
// and a data set opened from the kept copy writes the file back byte for byte.
TEST_F(DataSetTest, ReadScopeKeepsAPacketUntilItsFileChanges)
{
    // Leaves the data set open and on the record found. The edit further down relies on that, and
    // callers close it before they ask for a fresh read.
    const auto descOf = [](TClientDataSet& d, int pk) {
        d.Open();
        const bool found = d.Locate(QStringLiteral("iPkId"), pk);
        const QString text = found ? d.FieldByName(QStringLiteral("sValSDesc"))->AsString() : QStringLiteral("?");
        return text;
    };
    // Lives to the end of the test, so the kept packet spans all the opens below.
    TPacketReadScope scope;
    {
        // Ends before the next open: leaving an inner scope must not drop what the outer one
        // keeps.
        TPacketReadScope nested;
        EXPECT_EQ(descOf(ds, 2), QStringLiteral("7+"));
    }
    // Still kept after the nested scope: the second reader's edit stays its own until written.
    TClientDataSet other;
    other.SetFileName(path);
    EXPECT_EQ(descOf(other, 2), QStringLiteral("7+"));
    other.Edit();
    other.FieldByName(QStringLiteral("sValSDesc"))->SetAsString(QStringLiteral("8-"));
    other.Post();
    ds.Close();
    // The other data set has posted its edit but not written it, so this fresh open must still see
    // the old text.
    EXPECT_EQ(descOf(ds, 2), QStringLiteral("7+"));
    const QString fromCopy = dir.filePath(QStringLiteral("fromCopy.xml"));
    ds.SaveToFile(fromCopy);
    ds.Close();
    // Neither closing an unchanged data set nor saving to another name may touch the source file.
    EXPECT_EQ(DataTest::ReadFile(path), DataTest::GradesPacket());

    other.Close();  // writes the edit
    EXPECT_EQ(descOf(ds, 2), QStringLiteral("8-"));
    ds.Close();

    // Changed on disk behind the data sets' back (another size): read again.
    QByteArray changed = DataTest::GradesPacket();
    // Built from the original packet, so the "8-" written above disappears as well and the new
    // text is one character shorter.
    changed.replace("sValSDesc=\"7+\"", "sValSDesc=\"7\"");
    DataTest::WriteFile(dir, QStringLiteral("ClsVot.xml"), changed);
    EXPECT_EQ(descOf(ds, 2), QStringLiteral("7"));
    ds.Close();

    // The copy wrote what a data set that parsed the file itself writes.
    DataTest::WriteFile(dir, QStringLiteral("ClsVot.xml"), DataTest::GradesPacket());
    TClientDataSet fresh;
    fresh.SetFileName(path);
    fresh.Open();
    const QString fromFile = dir.filePath(QStringLiteral("fromFile.xml"));
    fresh.SaveToFile(fromFile);
    // Both files come from the same content, one through the kept copy and one through the file
    // put back above, so any loss in copying would show as a difference.
    EXPECT_EQ(DataTest::ReadFile(fromCopy), DataTest::ReadFile(fromFile));
}

// A data set made in memory, checked against a plain list of the rows it should hold, after appends, edits, inserts
// and deletes at the places where its columns' storage grows (rows 16, 32, 64), and after a round trip through its
// file.
class DataSetRowsTest : public testing::Test {
protected:
    // One expected record. An empty amount stands for Null; the other columns are filled for each
    // row.
    struct Row {
        int id = 0;
        QString name;
        std::optional<double> amount;
        bool flag = false;
        qint64 big = 0;
        QByteArray blob;
    };
    QTemporaryDir dir;
    TClientDataSet ds;
    // Kept in the data set's order: element i is record number i + 1, hence the + 1 in the calls
    // to SetRecNo.
    std::vector<Row> model;

    // CreateDataSet builds the columns from the definitions and leaves the data set open, ready
    // for Append. The file name is needed for the later close and reopen.
    void SetUp() override
    {
        ds.SetFileName(dir.filePath(QStringLiteral("rows.xml")));
        TFieldDefs& defs = ds.FieldDefs();
        defs.Add(QStringLiteral("iId"), ftInteger);
        defs.Add(QStringLiteral("sName"), ftString, 30);
        defs.Add(QStringLiteral("rAmount"), ftFloat);
        defs.Add(QStringLiteral("bFlag"), ftBoolean);
        defs.Add(QStringLiteral("nBig"), ftLargeint);
        defs.Add(QStringLiteral("xBlob"), ftBlob);
        ds.CreateDataSet();
    }
    // Looks the field up anew on each call, so no pointer is held across a Close, which frees the
    // fields.
    TField* F(const char* name) { return ds.FieldByName(QString::fromLatin1(name)); }

    // Gives the same row for the same number, with variety in Nulls, flags and blob lengths.
    // Made(6) has amount -1.5, flag true, two blob bytes of value 6 and a big number of 2^40 + 6,
    // which does not fit in 32 bits. Multiples of five get no amount.
    static Row Made(int i)
    {
        Row r;
        r.id = i;
        r.name = QStringLiteral("Alunno %1 è").arg(i);
        if (i % 5 != 0)
            r.amount = i * 0.25 - 3;
        r.flag = i % 3 == 0;
        r.big = (qint64(1) << 40) + i;
        r.blob = QByteArray(i % 4, static_cast<char>(i));
        return r;
    }
    // Fills all six columns of the current record, which must be in the edit or insert state. It
    // neither starts nor posts the edit.
    void Write(const Row& r)
    {
        F("iId")->SetAsInteger(r.id);
        F("sName")->SetAsString(r.name);
        // The Clear is needed when an existing row is rewritten, or its old amount would survive.
        if (r.amount)
            F("rAmount")->SetAsFloat(*r.amount);
        else
            F("rAmount")->Clear();
        F("bFlag")->SetAsBoolean(r.flag);
        F("nBig")->SetAsLargeInt(r.big);
        static_cast<TBlobField*>(F("xBlob"))->SetAsBytes(r.blob);
    }
    // Compares the whole data set with the model and leaves the cursor at the end. A failed ASSERT
    // leaves only this function; the calling test goes on.
    void ExpectRowsAsModelled(const char* when)
    {
        // Checked first because the loop uses the record's position as an index into the model.
        ASSERT_EQ(ds.RecordCount(), static_cast<int>(model.size())) << when;
        int i = 0;
        for (ds.First(); !ds.Eof(); ds.Next(), ++i) {
            const Row& r = model[static_cast<size_t>(i)];
            ASSERT_EQ(F("iId")->AsInteger(), r.id) << when << ", record " << i;
            ASSERT_EQ(F("sName")->AsString(), r.name) << when << ", record " << i;
            ASSERT_EQ(F("rAmount")->IsNull(), !r.amount) << when << ", record " << i;
            if (r.amount) {
                // Exact comparison is right here: the amounts are multiples of a quarter, which a
                // double holds without rounding.
                ASSERT_EQ(F("rAmount")->AsFloat(), *r.amount) << when << ", record " << i;
            }
            ASSERT_EQ(F("bFlag")->AsBoolean(), r.flag) << when << ", record " << i;
            ASSERT_EQ(F("nBig")->AsLargeInt(), r.big) << when << ", record " << i;
            ASSERT_EQ(static_cast<TBlobField*>(F("xBlob"))->AsBytes(), r.blob) << when << ", record " << i;
        }
    }
};

TEST_F(DataSetRowsTest, EditsInsertsAndDeletesWhereTheStorageGrowsKeepEveryOtherRow)
{
    // 120 rows carry the storage past all three growth points.
    for (int i = 0; i < 120; ++i) {
        model.push_back(Made(i));
        ds.Append();
        Write(model.back());
        ds.Post();
    }
    ExpectRowsAsModelled("appended");

    // Edits on both sides of each growth point; one cancelled edit changes nothing.
    for (int pos : {15, 16, 31, 32, 63, 64, 119}) {
        ds.SetRecNo(pos + 1);
        ds.Edit();
        // A reference, so the model changes in place before Write copies it to the data set. Odd
        // positions become Null and even ones a number: 15 loses its amount, 16 gets -24.
        Row& r = model[static_cast<size_t>(pos)];
        r.name = QStringLiteral("cambiato %1").arg(pos);
        r.amount = pos % 2 ? std::optional<double>() : std::optional<double>(-pos * 1.5);
        r.blob = "nuovo";
        Write(r);
        ds.Post();
    }
    // Record 32 is position 31, edited just above; the model is left alone because the Cancel must
    // undo both assignments.
    ds.SetRecNo(32);
    ds.Edit();
    F("sName")->SetAsString(QStringLiteral("annullato"));
    F("iId")->SetAsInteger(-1);
    ds.Cancel();
    ExpectRowsAsModelled("edited");

    // Deletes at the growth points, an insert before one, and an append given up: its slot is given back.
    for (int pos : {64, 32, 16}) {
        ds.SetRecNo(pos + 1);
        ds.Delete();
        model.erase(model.begin() + pos);
    }
    ds.SetRecNo(16);
    ds.Insert();
    Row inserted = Made(500);
    Write(inserted);
    ds.Post();
    // The insert was made at record 16, which is position 15 in the model.
    model.insert(model.begin() + 15, inserted);
    // Taken after the insert is posted, so the comparison below covers just the append that is
    // given up.
    const int slotCount = ds.Store().SlotCount();
    ds.Append();
    Write(Made(600));
    ds.Cancel();
    EXPECT_EQ(ds.Store().SlotCount(), slotCount);
    ds.Append();  // the next append takes the slot given back, Null in every column
    // The slot last held the values of Made(600); a column not reset would show them here.
    EXPECT_TRUE(F("iId")->IsNull());
    EXPECT_TRUE(F("sName")->IsNull());
    EXPECT_TRUE(F("xBlob")->IsNull());
    Row last = Made(700);
    Write(last);
    ds.Post();
    model.push_back(last);
    ExpectRowsAsModelled("deleted and inserted");

    // Closing writes the rows to the file and opening parses them again, so the last check covers
    // the stored form too.
    ds.Close();
    ds.Open();
    ExpectRowsAsModelled("read back from the file");
}

// Values set through the typed setters are stored as the canonical value of the column's kind, the same that the
// general road (a canonical QVariant) stores; a refused value leaves the old one.
TEST_F(DataSetRowsTest, TypedSettersStoreTheCanonicalValues)
{
    // The fixture's columns are replaced for this test; Write, which expects the old ones, cannot
    // be used here.
    ds.Close();
    TFieldDefs& defs = ds.FieldDefs();
    defs.Clear();
    defs.Add(QStringLiteral("iSmall"), ftSmallint);
    defs.Add(QStringLiteral("bFlag"), ftBoolean);
    defs.Add(QStringLiteral("dDay"), ftDate);
    defs.Add(QStringLiteral("tTime"), ftTime);
    defs.Add(QStringLiteral("rAmount"), ftFloat);
    defs.Add(QStringLiteral("sCode"), ftString, 4);
    defs.Add(QStringLiteral("nBig"), ftLargeint);
    ds.CreateDataSet();
    // A call to a setter and the value it must leave. Examples: 12.5 in an integer column is cut
    // to 12, a date drops its time of day, the time of -2.25 is 0.25, and a text column of width 4
    // cuts 123456 to "1234".
    struct Case {
        const char* field;
        std::function<void(TField*)> set;
        QVariant canonical;
    } cases[] = {
        {"iSmall", [](TField* f) { f->SetAsInteger(-32768); }, QVariant(-32768)},
        {"iSmall", [](TField* f) { f->SetAsFloat(12.5); }, QVariant(12)},
        {"bFlag", [](TField* f) { f->SetAsInteger(5); }, QVariant(true)},
        {"bFlag", [](TField* f) { f->SetAsFloat(0.0); }, QVariant(false)},
        {"dDay", [](TField* f) { f->SetAsDateTime(45000.75); }, QVariant(45000.0)},
        {"dDay", [](TField* f) { f->SetAsInteger(45001); }, QVariant(45001.0)},
        {"tTime", [](TField* f) { f->SetAsDateTime(-2.25); }, QVariant(0.25)},
        {"rAmount", [](TField* f) { f->SetAsInteger(7); }, QVariant(7.0)},
        {"rAmount", [](TField* f) { f->SetAsBoolean(true); }, QVariant(1.0)},
        {"rAmount", [](TField* f) { f->SetAsString(QStringLiteral("-0,5")); }, QVariant(-0.5)},
        {"sCode", [](TField* f) { f->SetAsString(QStringLiteral("ABCDEF")); }, QVariant(QStringLiteral("ABCD"))},
        {"sCode", [](TField* f) { f->SetAsInteger(123456); }, QVariant(QStringLiteral("1234"))},
        {"nBig", [](TField* f) { f->SetAsLargeInt(-(qint64(1) << 62)); }, QVariant(-(qlonglong(1) << 62))},
    };
    ds.Append();
    for (const Case& c : cases) {
        TField* field = F(c.field);
        c.set(field);
        const QVariant typed = field->CanonicalValue();
        // The type is compared apart from the value because QVariant finds an int and a double of
        // equal value equal.
        EXPECT_EQ(typed.typeId(), c.canonical.typeId()) << c.field << " " << c.canonical.toString().toStdString();
        EXPECT_EQ(typed, c.canonical) << c.field << " " << c.canonical.toString().toStdString();
        // Cleared in between, so the second comparison cannot succeed on what the typed setter
        // left behind.
        field->Clear();
        field->SetCanonicalValue(c.canonical);
        EXPECT_EQ(field->CanonicalValue(), c.canonical) << c.field;
    }
    // The record keeps the last value set in each column; sCode stays "1234", which the end of the
    // test relies on.
    ds.Post();

    // A refused value (out of range, refused by OnValidate) leaves the one there; so does a read-only field.
    ds.Edit();
    F("iSmall")->SetAsInteger(9);
    // A smallint ends at 32767; the value is refused, not wrapped round or clipped.
    EXPECT_THROW(F("iSmall")->SetAsInteger(40000), EDatabaseError);
    F("rAmount")->OnValidate = [](TField* f) {
        if (f->AsFloat() < 0)
            throw EDatabaseError(QStringLiteral("negativo"));
    };
    F("rAmount")->SetAsFloat(2);
    EXPECT_THROW(F("rAmount")->SetAsFloat(-1), EDatabaseError);
    F("sCode")->ReadOnly = true;
    EXPECT_THROW(F("sCode")->SetAsString(QStringLiteral("X")), EDatabaseError);
    // The refusals do not end the edit: Post still succeeds and stores the last accepted values, 9
    // and 2.
    ds.Post();
    EXPECT_EQ(F("iSmall")->AsInteger(), 9);
    EXPECT_EQ(F("rAmount")->AsFloat(), 2.0);
    EXPECT_EQ(F("sCode")->AsString(), QStringLiteral("1234"));
    EXPECT_THROW(F("iSmall")->SetAsInteger(1), EDatabaseError);  // not editing
}

}  // namespace
