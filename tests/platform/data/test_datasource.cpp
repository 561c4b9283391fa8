// Data sources and data links: what the controls are told, and when.
#include "DataTestSupport.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// Logs each notification a data link receives as a short string, so the tests can check exactly
// what arrives and in which order. The fixture chains a data set to a source and the source to
// this link. A test acts on the data set or the source, then compares the whole log, so an extra,
// missing or reordered call fails. Later tests hook the callbacks of the source and of a field
// link instead, and the last ones replace or destroy parts of the chain.
class RecordingLink : public TDataLink {
public:
    QStringList log;

protected:
    void ActiveChanged() override { log.append(Active() ? QStringLiteral("active") : QStringLiteral("inactive")); }
    void CheckBrowseMode() override { log.append(QStringLiteral("checkBrowse")); }
    void DataSetChanged() override { log.append(QStringLiteral("dataSetChanged")); }
    void DataSetScrolled(int distance) override { log.append(QStringLiteral("scrolled %1").arg(distance)); }
    void EditingChanged() override { log.append(Editing() ? QStringLiteral("editing") : QStringLiteral("notEditing")); }
    void LayoutChanged() override { log.append(QStringLiteral("layout")); }
    void RecordChanged(TField* field) override
    {
        log.append(field ? QStringLiteral("recordChanged ") + field->FieldName() : QStringLiteral("recordChanged"));
    }
    void UpdateData() override { log.append(QStringLiteral("updateData")); }
};

class DataLinkTest : public testing::Test {
protected:
    // Members are destroyed in reverse order, so the link, source and data set are gone before the
    // directory holding their file is removed.
    QTemporaryDir dir;
    TClientDataSet ds;
    TDataSource source;
    RecordingLink link;

    // Leaves the data set closed, so each test decides when the first notifications come.
    void SetUp() override
    {
        ds.SetFileName(DataTest::WriteFile(dir, QStringLiteral("ClsVot.xml"), DataTest::GradesPacket()));
        source.SetDataSet(&ds);
        link.SetDataSource(&source);
    }
    // Empties the log as it returns it, so each comparison covers only what happened since the
    // previous call. Called alone, it discards earlier entries.
    QStringList Take()
    {
        QStringList l = link.log;
        link.log.clear();
        return l;
    }
};

TEST_F(DataLinkTest, NotificationsOfTheDataSet)
{
    ds.Open();
    EXPECT_EQ(Take(), QStringList{"active"});
    EXPECT_TRUE(link.Active());
    ds.MoveBy(2);
    EXPECT_EQ(Take(), (QStringList{"checkBrowse", "scrolled 2"}));
    ds.Edit();
    // A null field means the whole record may have changed, hence no name after recordChanged.
    // Setting a single field below does give its name.
    EXPECT_EQ(Take(), (QStringList{"editing", "recordChanged"}));
    ds.FieldByName(QStringLiteral("iValId"))->SetAsInteger(5);
    EXPECT_EQ(Take(), (QStringList{"recordChanged iValId"}));
    ds.Post();
    // updateData must come first: it is the controls' chance to write their values into the record
    // before it is posted.
    EXPECT_EQ(Take(), (QStringList{"updateData", "checkBrowse", "notEditing", "dataSetChanged"}));
    ds.Append();
    EXPECT_EQ(Take(), (QStringList{"checkBrowse", "editing", "dataSetChanged"}));
    ds.Cancel();
    EXPECT_EQ(Take(), (QStringList{"checkBrowse", "notEditing", "dataSetChanged"}));
    ds.SetIndexFieldNames(QStringLiteral("iValId"));
    EXPECT_EQ(Take(), (QStringList{"checkBrowse", "dataSetChanged"}));
    ds.Close();  // writing the changed packet checks for a pending edit first
    EXPECT_EQ(Take(), (QStringList{"checkBrowse", "inactive"}));
    EXPECT_FALSE(link.Active());
}

TEST_F(DataLinkTest, DisabledControlsHearNothingUntilEnabled)
{
    ds.Open();
    Take();
    ds.DisableControls();
    // Disabling nests: after two calls, the first EnableControls still leaves the controls
    // disabled and the log empty.
    ds.DisableControls();
    EXPECT_TRUE(ds.ControlsDisabled());
    ds.Next();
    ds.Last();
    ds.Edit();
    ds.FieldByName(QStringLiteral("iValId"))->SetAsInteger(1);
    ds.Post();
    ds.EnableControls();
    EXPECT_TRUE(ds.ControlsDisabled());
    EXPECT_TRUE(Take().isEmpty());
    ds.EnableControls();
    EXPECT_FALSE(ds.ControlsDisabled());
    // Two moves, an edit, a field change and a post collapse into one refresh.
    EXPECT_EQ(Take(), QStringList{"dataSetChanged"});
    // Closed and opened again while disabled: a layout change when enabled.
    ds.DisableControls();
    ds.Close();
    ds.Open();
    ds.EnableControls();
    EXPECT_EQ(Take(), QStringList{"layout"});
}

TEST_F(DataLinkTest, DataSourceStateEventsAndAutoEdit)
{
    QStringList events;
    // The state is logged as its number: here 1 is dsBrowse and 2 is dsEdit.
    source.OnStateChange = [&](TDataSource* s) { events.append(QStringLiteral("state %1").arg(static_cast<int>(s->State()))); };
    source.OnDataChange = [&](TDataSource*, TField* f) {
        events.append(f ? QStringLiteral("data ") + f->FieldName() : QStringLiteral("data"));
    };
    source.OnUpdateData = [&](TDataSource*) { events.append(QStringLiteral("update")); };
    ds.Open();
    EXPECT_EQ(events, (QStringList{"state 1", "data"}));
    events.clear();
    source.Edit();
    EXPECT_EQ(ds.State(), dsEdit);
    ds.FieldByName(QStringLiteral("sValSDesc"))->SetAsString(QStringLiteral("x"));
    ds.Post();
    // Edit gives "state 2" and "data", setting the field gives "data sValSDesc", and Post gives
    // the last three.
    EXPECT_EQ(events, (QStringList{"state 2", "data", "data sValSDesc", "update", "state 1", "data"}));
    // With AutoEdit off, a request through the source leaves the data set browsing.
    source.AutoEdit = false;
    source.Edit();
    EXPECT_EQ(ds.State(), dsBrowse);
    // A disabled data source is inactive for its links.
    Take();
    source.SetEnabled(false);
    EXPECT_EQ(source.State(), dsInactive);
    EXPECT_EQ(Take(), QStringList{"inactive"});
    ds.Next();
    EXPECT_TRUE(Take().isEmpty());
    // The move made while disabled is not reported separately; the link just becomes active again.
    source.SetEnabled(true);
    EXPECT_EQ(Take(), QStringList{"active"});
}

TEST_F(DataLinkTest, FieldDataLinkFollowsItsField)
{
    TFieldDataLink fl;
    QStringList events;
    fl.OnActiveChange = [&] { events.append(QStringLiteral("active")); };
    fl.OnDataChange = [&] { events.append(QStringLiteral("data ") + (fl.Field() ? fl.Field()->AsString() : QStringLiteral("-"))); };
    fl.OnEditingChange = [&] { events.append(QStringLiteral("editing")); };
    fl.OnUpdateData = [&] { fl.Field()->SetAsString(QStringLiteral("dal controllo")); };
    fl.SetDataSource(&source);
    // The name can be set while the data set is closed; the field is only found on opening.
    fl.SetFieldName(QStringLiteral("sValSDesc"));
    EXPECT_EQ(fl.Field(), nullptr);
    ds.Open();
    ASSERT_NE(fl.Field(), nullptr);
    // The field's value arrives before the active notice.
    EXPECT_EQ(events, (QStringList{"data 6", "active"}));
    events.clear();
    ds.Next();
    ds.FieldByName(QStringLiteral("iValId"));  // another field's change is not this control's business
    EXPECT_EQ(events, QStringList{"data 7+"});
    events.clear();
    EXPECT_TRUE(fl.Edit());
    EXPECT_EQ(events, (QStringList{"editing", "data 7+"}));
    // The count stays at the two events from Edit, because this link follows sValSDesc only.
    ds.FieldByName(QStringLiteral("iValId"))->SetAsInteger(3);
    EXPECT_EQ(events.size(), 2);
    // Marks the control's value as not yet written; Post then runs OnUpdateData, which stores the
    // text, and the mark is cleared.
    fl.Modified();
    ds.Post();  // the control writes its value first
    EXPECT_EQ(ds.FieldByName(QStringLiteral("sValSDesc"))->AsString(), QStringLiteral("dal controllo"));
    EXPECT_FALSE(fl.IsModified());
    ds.Close();
    EXPECT_EQ(fl.Field(), nullptr);
}

TEST_F(DataLinkTest, SwappingOpenDataSetsTellsTheLinks)
{
    ds.Open();
    TClientDataSet other;
    other.SetFileName(DataTest::WriteFile(dir, QStringLiteral("Altro.xml"), DataTest::GradesPacket()));
    other.Open();
    TFieldDataLink fl;
    fl.SetFieldName(QStringLiteral("sValSDesc"));
    // The source is already open, so the field is found on attaching, without waiting for a later
    // Open.
    fl.SetDataSource(&source);
    ASSERT_EQ(fl.Field(), ds.FieldByName(QStringLiteral("sValSDesc")));
    Take();
    source.SetDataSet(&other);
    // The link left the old data set and met the new one: a control shows the new data set's field.
    EXPECT_EQ(Take(), (QStringList{"inactive", "active"}));
    // Both data sets have a field of this name, so comparing pointers is what proves the link
    // switched.
    EXPECT_EQ(fl.Field(), other.FieldByName(QStringLiteral("sValSDesc")));
}

TEST_F(DataLinkTest, LinksDetachWhenTheirPartnersGo)
{
    // Allocated on the heap so that it can be destroyed while the source still refers to it.
    auto* other = new TClientDataSet;
    source.SetDataSet(other);
    delete other;
    EXPECT_EQ(source.DataSet(), nullptr);
    {
        TDataSource temporary;
        link.SetDataSource(&temporary);
    }
    EXPECT_EQ(link.DataSource(), nullptr);
}

}  // namespace
