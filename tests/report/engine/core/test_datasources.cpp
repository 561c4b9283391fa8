// Record sources: the counted virtual source and its events, the data-set source over a five-row table with
// every range, the return to the starting record, and data sources found by name or number.
#include "DataFixtures.h"
#include "EngineFixture.h"
#include "report/engine/core/FR_ClassData.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_DBRel.h"
#include "report/engine/core/FR_DBSet.h"
#include "report/engine/core/FR_Utils.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <memory>

namespace {

// Runs one iteration as the engine does and returns the ids seen (the virtual source: its record numbers).
QList<int> Iterate(TfrDataset& source, TDataSet* ds)
{
    // A source that fails to report its end is cut off after 20 records, so the test fails on the
    // comparison instead of hanging. The tables and counts used here stay well below that.
    QList<int> seen;
    source.Init();
    source.First();
    while (!source.Eof() && seen.size() < 20) {
        seen.append(ds ? ds->FieldByName(QStringLiteral("iId"))->AsInteger() : source.CurrentRecordNo);
        source.Next();
    }
    source.Exit();
    return seen;
}

// Google Test builds a new fixture object for each test, so the tables in world and the temporary
// folder start afresh and a closed or moved table cannot disturb the next test.
class DataSourceTest : public EngineTest {
protected:
    ComponentWorld world;
    QTemporaryDir dir;
    // A table that can be closed and opened again: bound to a packet file.
    void KeepInFile(TClientDataSet& ds)
    {
        // The file is named after the table, so the table needs its objectName before this call,
        // and two tables of one name would share a file.
        const QString path = dir.filePath(ds.objectName() + QStringLiteral(".xml"));
        // The packet is written before the name is bound, so the file already exists when the
        // table is closed and opened again.
        ds.SaveToFile(path);
        ds.SetFileName(path);
    }
};

TEST_F(DataSourceTest, CountedVirtualSource)
{
    // count is the RangeEndCount given, records the numbers seen and nextEvents the OnNext calls
    // expected. With count 3 the loop calls Next three times but the event fires twice.
    struct Case {
        int count;
        QList<int> records;
        int nextEvents;
    } cases[] = {
        {3, {0, 1, 2}, 2},  // no OnNext for the step that reaches the count
        {0, {}, 0},
        {1, {0}, 0},
    };
    for (const Case& c : cases) {
        TvaViveDataset source;
        source.RangeEnd = reCount;
        source.RangeEndCount = c.count;
        int first = 0, next = 0;
        source.OnFirst = [&](TfrDataset*) { ++first; };
        source.OnNext = [&](TfrDataset*) { ++next; };
        EXPECT_EQ(Iterate(source, nullptr), c.records) << c.count;
        // OnFirst fires once even for count 0, where First is called and the loop body is not
        // entered.
        EXPECT_EQ(first, 1);
        EXPECT_EQ(next, c.nextEvents) << c.count;
        EXPECT_TRUE(source.Eof());
    }
}

TEST_F(DataSourceTest, VirtualSourceEndsOnlyThroughItsEvent)
{
    TvaViveDataset source;  // reLast
    int prior = 0;
    source.OnPrior = [&](TfrDataset*) { ++prior; };
    // The handler sees the record the source has just moved to. At record 4 it reports the end, so
    // the loop collects 0 to 3 and 4 is left out.
    source.OnCheckEOF = [](TfrDataset* s, bool& eof) { eof = s->CurrentRecordNo >= 4; };
    EXPECT_EQ(Iterate(source, nullptr), (QList<int>{0, 1, 2, 3}));
    // Exit leaves the record number where the loop ended, at 4, so one step back gives 3.
    source.Prior();
    EXPECT_EQ(source.CurrentRecordNo, 3);
    EXPECT_EQ(prior, 1);
}

TEST_F(DataSourceTest, RangesOverAFiveRowTable)
{
    // ids is what a run must give when the table stands on record 3 beforehand. rbCurrent starts
    // there, reCurrent stops after it, and count matters to the reCount cases.
    struct Case {
        const char* what;
        TRangeBegin begin;
        TRangeEnd end;
        int count;
        QList<int> ids;
    } cases[] = {
        {"first to last", rbFirst, reLast, 0, {1, 2, 3, 4, 5}},
        {"current to last", rbCurrent, reLast, 0, {3, 4, 5}},
        {"current only", rbCurrent, reCurrent, 0, {3}},
        {"first to current", rbFirst, reCurrent, 0, {1, 2, 3}},
        {"first two", rbFirst, reCount, 2, {1, 2}},
        {"from current, ten asked", rbCurrent, reCount, 10, {3, 4, 5}},
    };
    for (const Case& c : cases) {
        TfrDBDataSet source(&world.form);
        source.setObjectName(QStringLiteral("frdsPupils"));
        source.SetDataSet(world.pupils);
        source.RangeBegin = c.begin;
        source.RangeEnd = c.end;
        source.RangeEndCount = c.count;
        // The table is shared by the cases and the run before may have left it elsewhere, so it is
        // put back on record 3 before each run.
        world.pupils->SetRecNo(3);
        // A count is an upper limit. Ten records asked from record 3 of five give 3, 4 and 5, and
        // the end of the table closes the run.
        EXPECT_EQ(Iterate(source, world.pupils), c.ids) << c.what;
        // A remembered record is where Exit leaves the table.
        if (c.begin == rbCurrent || c.end == reCurrent) {
            EXPECT_EQ(world.pupils->RecNo(), 3) << c.what;
        }
    }
}

TEST_F(DataSourceTest, CheckEofEndsALastRangeEarly)
{
    TfrDBDataSet source;
    source.SetDataSet(world.pupils);
    // The event is asked with the table already on the new row. It answers true on id 3, so that
    // row is not delivered although the range runs to the last record.
    source.OnCheckEOF = [this](TfrDataset*, bool& eof) {
        eof = world.pupils->FieldByName(QStringLiteral("iId"))->AsInteger() == 3;
    };
    EXPECT_EQ(Iterate(source, world.pupils), (QList<int>{1, 2}));
}

TEST_F(DataSourceTest, ThroughADataSourceAndItsEvents)
{
    TClientDataSet plain;
    plain.setObjectName(QStringLiteral("cdsPlain"));
    plain.FieldDefs().Add(QStringLiteral("iId"), ftInteger);
    plain.CreateDataSet();
    // Needs the name set above. From here on the table can be closed and opened again, which the
    // rest of the test relies on.
    KeepInFile(plain);
    TDataSource link;
    link.SetDataSet(&plain);
    TfrDBDataSet source;
    source.SetDataSet(world.pupils);
    source.SetDataSource(&link);  // the data source wins and clears DataSet
    EXPECT_EQ(source.DataSet(), nullptr);
    EXPECT_EQ(source.ResolveDataSet(), &plain);
    QStringList events;
    source.OnOpen = [&](TfrDataset*) { events.append(QStringLiteral("open")); };
    source.OnClose = [&](TfrDataset*) { events.append(QStringLiteral("close")); };
    // The table is closed by hand so that Init has something to open. Otherwise the Active check
    // below would prove nothing.
    plain.Close();
    source.Init();
    EXPECT_TRUE(plain.Active());  // OpenDataSource
    source.Exit();
    // Both events fire once per Init and Exit pair, and OnClose fires even though the table itself
    // stays open. The list is checked here because the second round below adds to it.
    EXPECT_EQ(events, (QStringList{QStringLiteral("open"), QStringLiteral("close")}));
    EXPECT_TRUE(plain.Active());  // CloseDataSource is off
    source.CloseDataSource = true;
    source.Init();
    source.Exit();
    EXPECT_FALSE(plain.Active());

    // The two settings exclude each other in both directions: naming a data set drops the data
    // source, as naming a data source dropped the data set above.
    source.SetDataSet(world.pupils);
    EXPECT_EQ(source.DataSource(), nullptr);
    EXPECT_EQ(source.ResolveDataSet(), world.pupils);
}

TEST_F(DataSourceTest, WithoutADataSet)
{
    TfrDBDataSet source;
    source.setObjectName(QStringLiteral("frdsEmpty"));
    // FAIL leaves the test function at once, so an Init that does not raise is reported here. The
    // message must name the source, the one clue a user gets to the faulty component.
    try {
        source.Init();
        FAIL() << "no error";
    } catch (const EDSError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unable to open dataset frdsEmpty"));
    }
    // A destroyed data set is forgotten.
    auto* temporary = new TClientDataSet;
    source.SetDataSet(temporary);
    // The source does not own its data set. After the deletion it must answer null instead of
    // keeping the old pointer, and First then raises as if no data set had been given.
    delete temporary;
    EXPECT_EQ(source.DataSet(), nullptr);
    EXPECT_THROW(source.First(), EDSError);
    TDataSource empty;
    source.SetDataSource(&empty);
    // A data source that leads to no data set is the same error as having neither of the two.
    EXPECT_THROW(source.Init(), EDSError);
}

TEST_F(DataSourceTest, DataSourcesByNameOrNumber)
{
    TfrReport report(&world.form);
    frActiveReport = &report;

    bool created = false;
    // A name that is a number makes a new virtual source with that many records. created comes
    // back true, which tells the caller to delete it; the unique_ptr does so here.
    std::unique_ptr<TfrDataset> five(frGetDataSource(QStringLiteral("5"), created));
    ASSERT_TRUE(five);
    EXPECT_TRUE(created);
    EXPECT_TRUE(qobject_cast<TvaViveDataset*>(five.get()));
    EXPECT_EQ(Iterate(*five, nullptr), (QList<int>{0, 1, 2, 3, 4}));

    auto* onForm = new TfrDBDataSet(world.frame);
    onForm->setObjectName(QStringLiteral("frdsGrid"));
    onForm->SetDataSet(world.grid);
    int opened = 0;
    onForm->OnOpen = [&](TfrDataset*) { ++opened; };
    // A source inside a frame is found by its path of form, frame and own name. It belongs to the
    // frame, so created turns false and the caller must not delete it.
    EXPECT_EQ(frGetDataSource(QStringLiteral("fmMain.frGrid.frdsGrid"), created), onForm);
    EXPECT_FALSE(created);
    EXPECT_EQ(opened, 1);  // initialised

    auto* own = new TfrDBDataSet(&world.form);
    own->setObjectName(QStringLiteral("frdsPupils"));
    own->SetDataSet(world.pupils);
    // Names are compared without regard to case. A source on the form itself needs no path.
    EXPECT_EQ(frGetDataSource(QStringLiteral("FRDSPUPILS"), created), own);
    // An unknown name and an empty one give null without an error, unlike the name of a component
    // of another class below, which raises.
    EXPECT_EQ(frGetDataSource(QStringLiteral("frdsNone"), created), nullptr);
    EXPECT_EQ(frGetDataSource(QString(), created), nullptr);

    try {
        frGetDataSource(QStringLiteral("cdsPupils"), created);
        FAIL() << "no error";
    } catch (const EInvalidCast& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("cdsPupils"))) << e.Message().toStdString();
    }

    // The default data set of field references: the report's own source when it is a data-set source.
    EXPECT_EQ(frGetDefaultDataSet(), nullptr);
    report.Dataset = own;
    EXPECT_EQ(frGetDefaultDataSet(), world.pupils);
    // A virtual source has no data set behind it, so there is nothing to take fields from and the
    // default is null again.
    report.Dataset = five.get();
    EXPECT_EQ(frGetDefaultDataSet(), nullptr);
    // The report is a local object, so the global pointer is cleared before it goes out of scope.
    frActiveReport = nullptr;
}

TEST_F(DataSourceTest, BlobFieldsAndBookmarks)
{
    TClientDataSet ds;
    ds.FieldDefs().Add(QStringLiteral("mNote"), ftMemo);
    ds.FieldDefs().Add(QStringLiteral("xPic"), ftBlob);
    ds.FieldDefs().Add(QStringLiteral("sName"), ftString, 10);
    ds.CreateDataSet();
    ds.Append();
    ds.FieldByName(QStringLiteral("mNote"))->SetAsString(QStringLiteral("riga 1\r\nriga 2"));
    static_cast<TBlobField*>(ds.FieldByName(QStringLiteral("xPic")))->SetAsBytes(QByteArray("\x01\x02\x03", 3));
    ds.Post();

    EXPECT_TRUE(frIsBlobField(ds.FieldByName(QStringLiteral("mNote"))));
    EXPECT_TRUE(frIsBlobField(ds.FieldByName(QStringLiteral("xPic"))));
    EXPECT_FALSE(frIsBlobField(ds.FieldByName(QStringLiteral("sName"))));
    EXPECT_FALSE(frIsBlobField(nullptr));

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadWrite);
    frCopyBlobField(ds.FieldByName(QStringLiteral("xPic")), buffer);
    // The copy leaves the buffer rewound to its start, so a caller can read the picture at once
    // without seeking.
    EXPECT_EQ(buffer.pos(), 0);
    EXPECT_EQ(bytes, QByteArray("\x01\x02\x03", 3));
    QStringList lines;
    frCopyBlobField(ds.FieldByName(QStringLiteral("mNote")), lines);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("riga 1"), QStringLiteral("riga 2")}));

    // The list starts with an entry of its own to show that the field names are appended and the
    // list is not cleared first.
    QStringList names{QStringLiteral("x")};
    frListFieldNames(&ds, names);
    EXPECT_EQ(names, (QStringList{QStringLiteral("x"), QStringLiteral("mNote"), QStringLiteral("xPic"),
                                  QStringLiteral("sName")}));

    TDataSet& pupils = *world.pupils;
    pupils.SetRecNo(2);
    TBookmark two = frGetBookmark(&pupils);
    pupils.Last();
    TBookmark five = frGetBookmark(&pupils);
    EXPECT_FALSE(frBookmarksEqual(&pupils, two, five));
    frGotoBookmark(&pupils, two);
    EXPECT_EQ(pupils.RecNo(), 2);
    // The second bookmark is taken anew on the same record, so equality means the same position,
    // not the same bookmark object.
    EXPECT_TRUE(frBookmarksEqual(&pupils, two, frGetBookmark(&pupils)));
    frFreeBookmark(&pupils, two);
    // Freeing also resets the caller's variable, so a freed bookmark can be told from a live one.
    EXPECT_FALSE(two.IsValid());
}

}  // namespace
