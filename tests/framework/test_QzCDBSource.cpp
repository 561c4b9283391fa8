// The framework data source over query collections and registered controls: its own edit state, Post through
// the collection with the controls' values and checks, and the record actions whose enabling follows it.
#include "FakeDataControl.h"
#include "QueryCollFixture.h"

#include "framework/QzCActions.h"
#include "framework/QzCSQLConnection.h"
#include "framework/QzFDisableTime.h"
#include "framework/QzUMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DBError.h"
#include "tests/support/TestHelpers.h"

#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Fixture for a data source on a form. Controls made by AddControl register themselves with the
// source, and the two state handlers write to events, so a test can check both the order of calls
// and the EditState seen at each one. Tests open a data set, add controls, then drive the source
// and compare the rows in the database.
class QzDataSourceTest : public QueryCollTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first, because the connection used on the next line belongs to
        // it.
        QueryCollTest::SetUp();
        // With this profile the tests may insert, edit and delete; they switch to 192 where
        // changes must be refused.
        connection->UserProfile = 448;
        form.resize(300, 200);
        // The layout installs itself on the form, which then owns it; AddControl reaches it
        // through form.layout().
        new QVBoxLayout(&form);
        // Each handler reads EditState at the moment it is called, so "before" carries the old
        // state and "after" the new one. Insert from browse gives "before 0" and "after 1"; edit
        // shows as 2.
        source.BeforeStateChange = [this](QObject*) { events.append(QStringLiteral("before %1").arg(source.EditState())); };
        source.AfterStateChange = [this](QObject*) { events.append(QStringLiteral("after %1").arg(source.EditState())); };
    }
    void TearDown() override
    {
        // The controls go while the source and the form still exist, then the source lets go of
        // its data set before the base fixture tears down.
        controls.clear();
        source.SetDataSet(nullptr);
        QueryCollTest::TearDown();
    }

    // Creates a control that is a child of the form and registers with the source through its
    // constructor. The order of calls matters twice: it sets the registration order, which Post
    // follows, and the form's tab order, which FirstControl follows.
    FakeDataControl* AddControl(const QString& field, const QString& text = QString())
    {
        auto* control = new FakeDataControl(&source, field, &form);
        control->setText(text);
        form.layout()->addWidget(control);
        // The control has both a Qt parent and this owner. Deleting it here takes it off the
        // form's child list, so it is not deleted twice as long as this vector is emptied before
        // the form dies.
        controls.push_back(std::unique_ptr<FakeDataControl>(control));
        return control;
    }
    void Show()
    {
        form.show();
        form.activateWindow();
        // A failed ASSERT leaves only this helper, not the test that called it. Focus checks need
        // the form shown and active, so those tests call Show first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }

    // Declared before source and controls, so it is destroyed after them; the other order would
    // let the form delete its child controls while the vector still points to them.
    QWidget form;
    TQzDataSource source;
    QStringList events;
    std::vector<std::unique_ptr<FakeDataControl>> controls;
};

// ---- the state machine

TEST_F(QzDataSourceTest, InsertEditCancelAndTheirEvents)
{
    // The argument is the IANAID the collection is placed on, here the row of Bianchi in Milano.
    TQzQueryCollection& c = People(2);
    source.SetDataSet(&c);
    FakeDataControl* name = AddControl(QStringLiteral("SANANOME"));
    FakeDataControl* city = AddControl(QStringLiteral("SANACITTA"));
    name->DefaultValue = QStringLiteral("Nuovo");
    EXPECT_EQ(source.EditState(), esBrowse);

    // One state change gives one pair of events, and each control is asked once for its default:
    // name takes "Nuovo" from DefaultValue.
    source.Insert();
    EXPECT_EQ(events, (QStringList{"before 0", "after 1"}));
    EXPECT_EQ(name->Log, QStringList{"default"});
    EXPECT_EQ(city->Log, QStringList{"default"});
    EXPECT_EQ(name->text(), QStringLiteral("Nuovo"));
    EXPECT_EQ(c.State(), dsBrowse);  // the data set's own state never changes
    events.clear();
    source.Insert();  // only from browse
    source.Edit();
    EXPECT_TRUE(events.isEmpty());

    source.Cancel();
    EXPECT_EQ(events, (QStringList{"before 1", "after 0"}));
    EXPECT_EQ(name->text(), QStringLiteral("Bianchi"));  // shows the field again
    events.clear();
    name->Log.clear();
    source.Cancel();  // in browse: no event, the controls still reload
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(name->Log, QStringList{"reload"});

    source.MarkModified();  // a control's text changed: editing starts
    EXPECT_EQ(source.EditState(), esEdit);
    EXPECT_TRUE(source.Modified());
    EXPECT_EQ(events, (QStringList{"before 0", "after 2"}));
    source.Insert();  // not from edit
    EXPECT_EQ(source.EditState(), esEdit);
    source.Cancel();
    EXPECT_FALSE(source.Modified());

    // No edit on a locked row, nor when the collection cannot be modified.
    c.Locate(QStringLiteral("IANAID"), 4);
    // Row 4 is the locked one, so Edit returns without an error and without leaving browse.
    source.Edit();
    EXPECT_EQ(source.EditState(), esBrowse);
    c.First();
    // Back on an unlocked row, so only the profile can be what refuses Edit and Insert here.
    connection->UserProfile = 192;
    source.Edit();
    source.Insert();
    EXPECT_EQ(source.EditState(), esBrowse);
    c.SetReadOnly(true);
    source.MarkModified();  // a read-only data set is not marked at all
    EXPECT_FALSE(source.Modified());
}

TEST_F(QzDataSourceTest, PostWritesTheControlsValues)
{
    TQzQueryCollection& c = People(3);
    source.SetDataSet(&c);
    FakeDataControl* name = AddControl(QStringLiteral("SANANOME"));
    FakeDataControl* city = AddControl(QStringLiteral("SANACITTA"));
    AddControl(QString(), QStringLiteral("not bound"));  // contributes nothing
    source.Edit();
    name->setText(QStringLiteral("Verdini"));
    city->setText(QStringLiteral("Pisa"));
    // Drops the events of Edit, leaving only those that Post raises.
    events.clear();
    source.Post();
    EXPECT_EQ(events, (QStringList{"before 2", "after 0"}));
    // The fields are id, name, city and then three columns that are filled by an insert, by the
    // trash and by disabling; "-" stands for one not set.
    EXPECT_EQ(PeopleRows()[2], QStringLiteral("3|Verdini|Pisa|-|-|-"));
    EXPECT_EQ(Key(c), 3);
    EXPECT_FALSE(source.Modified());

    // A later control bound to the same field replaces the value.
    FakeDataControl* again = AddControl(QStringLiteral("sananome"));
    // Two controls now supply SANANOME, since field names match without regard to case. Values are
    // gathered in registration order, so "Gialli" from name is overwritten by "Verdoni" from
    // again.
    source.Insert();
    name->setText(QStringLiteral("Gialli"));
    again->setText(QStringLiteral("Verdoni"));
    city->setText(QStringLiteral("Lecce"));
    source.Post();
    EXPECT_EQ(PeopleRows().last(), QStringLiteral("101|Verdoni|Lecce|ts|-|-"));
    EXPECT_EQ(Key(c), 101);
    // The default comes at Insert; during Post the control is validated before its value is read.
    EXPECT_EQ(again->Log, (QStringList{"default", "validate", "value"}));

    // In browse state Post is refused.
    try {
        // The Post above succeeded and returned the source to browse, so this one has nothing to
        // write and throws.
        source.Post();
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Dataset not in edit or insert mode"));
    }
}

// The controls are name, city and last, in that order, and the middle one is invalid. This shows
// that Post stops there, focuses it and writes nothing, not even the valid value gathered before
// it.
TEST_F(QzDataSourceTest, InvalidValueStopsThePost)
{
    TQzQueryCollection& c = People(2);
    source.SetDataSet(&c);
    FakeDataControl* name = AddControl(QStringLiteral("SANANOME"));
    FakeDataControl* city = AddControl(QStringLiteral("SANACITTA"), QStringLiteral("Milano"));
    FakeDataControl* last = AddControl(QStringLiteral("ILOCKED"), QStringLiteral("0"));
    Show();
    struct Case {
        const char* message;
        const char* shown;
    };
    // An empty message gives the bare sentence; any other is added to it in parentheses.
    const Case cases[] = {{"", "Il valore inserito non risulta valido"},
                          {"città sconosciuta", "Il valore inserito non risulta valido (città sconosciuta)"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.shown);
        // Starts editing in the first round only. In the second the source is still in edit from
        // the failed Post, and the call changes nothing.
        source.Edit();
        name->setText(QStringLiteral("Bianco"));
        city->Valid = false;
        // The literal holds an accented letter, so both message and expected text are decoded as
        // UTF-8.
        city->Message = QString::fromUtf8(k.message);
        last->Log.clear();
        // Focus is put on another control first, so finding it on city afterwards proves that Post
        // moved it.
        name->setFocus();
        events.clear();
        try {
            source.Post();
            ADD_FAILURE() << "no error";
        } catch (const EQzError& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(k.shown));
        }
        EXPECT_EQ(source.EditState(), esEdit);  // the user corrects and posts again
        EXPECT_FALSE(source.Posting());
        // BeforeStateChange has already run when validation fails, so a "before" may come without
        // its "after".
        EXPECT_EQ(events, QStringList{"before 2"});
        EXPECT_TRUE(city->hasFocus());
        EXPECT_TRUE(last->Log.isEmpty());  // the first invalid control stops the collection
        EXPECT_EQ(PeopleRows()[1], QStringLiteral("2|Bianchi|Milano|-|-|-"));
    }
    // No new Edit is needed: the state and the text "Bianco" survived both failures, and the same
    // Post now goes through.
    city->Valid = true;
    source.Post();
    EXPECT_EQ(source.EditState(), esBrowse);
    EXPECT_EQ(PeopleRows()[1], QStringLiteral("2|Bianco|Milano|-|-|-"));
}

TEST_F(QzDataSourceTest, PostEdgeCases)
{
    TQzQueryCollection& c = People(4);
    source.SetDataSet(&c);
    // Insert with no control: nothing written, still browse with both events.
    source.Insert();
    events.clear();
    source.Post();
    EXPECT_EQ(events, (QStringList{"before 1", "after 0"}));
    // Controls without a field write nothing either.
    AddControl(QString(), QStringLiteral("x"));
    // The only control has an empty field name, so no values are collected and no empty row is
    // inserted: the table keeps its four rows.
    source.Insert();
    source.Post();
    EXPECT_EQ(PeopleRows().size(), 4);

    // A Post from within BeforeStateChange of a running Post does nothing.
    FakeDataControl* name = AddControl(QStringLiteral("SANANOME"), QStringLiteral("Nerone"));
    c.Locate(QStringLiteral("IANAID"), 1);
    source.Edit();
    int nested = 0;
    // Replaces the logging handler of the fixture. If the inner Post were not ignored it would
    // raise this event again, so a count of exactly 1 shows that it returned early.
    source.BeforeStateChange = [&](QObject*) {
        ++nested;
        source.Post();
    };
    source.Post();
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(PeopleRows()[0], QStringLiteral("1|Nerone|Roma|-|-|-"));
    // The handler refers to the local counter and would call Post on the next state change, so it
    // must go before the Edit below.
    source.BeforeStateChange = nullptr;

    // Edit state on a row that got locked meanwhile: nothing written, back to browse.
    source.Edit();
    name->setText(QStringLiteral("Rossini"));
    // Locks the row behind the collection's back; the Refresh that follows makes the collection
    // see it while the source stays in edit.
    Exec(QStringLiteral("UPDATE TANA_ANAGRAFICA SET ILOCKED = 1 WHERE IANAID = 1"));
    c.Refresh();
    source.Post();
    EXPECT_EQ(source.EditState(), esBrowse);
    EXPECT_EQ(PeopleRows()[0], QStringLiteral("1|Nerone|Roma|-|-|-"));

    // A database error leaves the state and the controls as they are.
    c.Locate(QStringLiteral("IANAID"), 2);
    source.Edit();
    name->setText(QString(41, u'x'));  // longer than the column
    // The error reaches the caller, and the long text stays in the control so that the user can
    // shorten it.
    EXPECT_THROW(source.Post(), EDatabaseError);
    EXPECT_EQ(source.EditState(), esEdit);
    EXPECT_EQ(name->text(), QString(41, u'x'));
    source.Cancel();
}

TEST_F(QzDataSourceTest, OtherDataSets)
{
    QTemporaryDir dir;
    TClientDataSet plain;
    plain.FieldDefs().Add(QStringLiteral("iId"), ftInteger);
    plain.FieldDefs().Add(QStringLiteral("sNome"), ftString, 20);
    plain.CreateDataSet();
    plain.Append();
    plain.FieldByName(QStringLiteral("iId"))->SetAsInteger(1);
    plain.FieldByName(QStringLiteral("sNome"))->SetAsString(QStringLiteral("Anna"));
    plain.Post();
    source.SetDataSet(&plain);
    FakeDataControl* name = AddControl(QStringLiteral("sNome"), QStringLiteral("Bea"));
    // Insert on another data set collects nothing and writes nothing.
    source.Insert();
    // Insert has just logged a default, so the log is emptied to leave only what Post asks of the
    // control.
    name->Log.clear();
    source.Post();
    EXPECT_EQ(source.EditState(), esBrowse);
    EXPECT_TRUE(name->Log.isEmpty());
    EXPECT_EQ(plain.RecordCount(), 1);
    // Editing needs a query collection.
    source.Edit();
    EXPECT_EQ(source.EditState(), esBrowse);
    // A collection swapped for another data set while editing: the write is a type error.
    TQzQueryCollection& c = People(1);
    source.SetDataSet(&c);
    source.Edit();
    // Changing the data set does not reset the edit state, so Post still tries to write and fails
    // on the cast to a query collection. Cancel can still leave the state.
    source.SetDataSet(&plain);
    EXPECT_THROW(source.Post(), EInvalidCast);
    source.Cancel();
    // The row operations want a collection too: nothing happens.
    source.Delete();
    source.Trash();
    EXPECT_EQ(plain.RecordCount(), 1);

    // A plain TDataSet has no read-only information the source can use, so the question itself is
    // an error rather than a false.
    TDataSet bare;
    source.SetDataSet(&bare);
    try {
        source.IsDataSetReadOnly();
        ADD_FAILURE() << "no error";
    } catch (const EQzInternalError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Dataset non di tipo TCustomClientDataSet o non assegnato"));
    }
    // Having no data set is treated like an unsuitable one. It also detaches the source, which
    // outlives the local data sets of this test.
    source.SetDataSet(nullptr);
    EXPECT_THROW(source.MarkModified(), EQzInternalError);
}

TEST_F(QzDataSourceTest, RegisteredControlsAndTheFirstOne)
{
    FakeDataControl* a = AddControl(QStringLiteral("SANANOME"));
    FakeDataControl* b = AddControl(QStringLiteral("SANACITTA"));
    FakeDataControl* c = AddControl(QStringLiteral("ILOCKED"));
    QLineEdit notAControl;
    source.RegisterControl(&notAControl);  // only data controls
    source.RegisterControl(a);             // once
    ASSERT_EQ(source.ControlCount(), 3);
    EXPECT_EQ(source.Controls(0), a);
    // Registered again: now the last one, though first in the tab order, which decides among the tab stops.
    source.UnregisterControl(a);
    // The registration order is now b, c, a, while the tab order is still a, b, c. This separates
    // Controls, which uses the first, from FirstControl, which uses the second.
    source.RegisterControl(a);
    EXPECT_EQ(source.Controls(2), a);
    EXPECT_EQ(source.FirstControl(), a);
    a->setFocusPolicy(Qt::NoFocus);
    EXPECT_EQ(source.FirstControl(), b);
    b->setFocusPolicy(Qt::NoFocus);
    c->setFocusPolicy(Qt::NoFocus);
    EXPECT_EQ(source.FirstControl(), b);  // no tab stop: the first registered

    // The vector keeps creation order, so its first element is a, although a is registered last.
    controls.erase(controls.begin());  // a destroyed control drops out
    ASSERT_EQ(source.ControlCount(), 2);
    EXPECT_EQ(source.Controls(0), b);
    source.UnregisterControl(c);
    source.UnregisterControl(c);  // absent: ignored
    EXPECT_EQ(source.ControlCount(), 1);
    {
        // Built without a data source, so it does not register itself; the explicit call does, and
        // its destruction at the end of the block still takes it off the list.
        FakeDataControl unregistered(nullptr, QString());
        source.RegisterControl(&unregistered);
        EXPECT_EQ(source.ControlCount(), 2);
    }
    EXPECT_EQ(source.ControlCount(), 1);
    // An index past the end gives null rather than an error.
    EXPECT_EQ(source.Controls(5), nullptr);
}

// ---- actions

class QzActionsTest : public QzDataSourceTest {
protected:
    // Binds every action to the source, after the base has set it up. From then on the actions
    // follow the source by themselves, and tests read isEnabled without asking for an update.
    void SetUp() override
    {
        QzDataSourceTest::SetUp();
        for (TDataSetAction* a : All())
            a->SetDataSource(&source);
    }
    // The order here fixes the position of each digit in Enabling, so moving an action means
    // rewriting every string in the table. For example "000000011000" has the eighth and ninth
    // set: post and cancel.
    std::vector<TDataSetAction*> All()
    {
        return {&first, &prior, &next, &last, &insert, &del, &edit, &post, &cancel, &refresh, &trash, &disable};
    }
    // first prior next last insert delete edit post cancel refresh trash disable, as 0 and 1.
    QString Enabling()
    {
        QString s;
        for (TDataSetAction* a : All())
            s += a->isEnabled() ? u'1' : u'0';
        return s;
    }

    TQzDataSetFirst first;
    TQzDataSetPrior prior;
    TQzDataSetNext next;
    TQzDataSetLast last;
    TQzDataSetInsert insert;
    TQzDataSetDelete del;
    TQzDataSetEdit edit;
    TQzDataSetPost post;
    TQzDataSetCancel cancel;
    TQzDataSetRefresh refresh;
    TQzDataSetTrash trash;
    TQzDataSetDisable disable;
};

// Each case puts the source in one situation and compares the twelve digits. All cases share one
// source and one set of actions, so whatever a case changes must be undone at the end of the loop.
TEST_F(QzActionsTest, EnablingTable)
{
    TClientDataSet plain;
    plain.FieldDefs().Add(QStringLiteral("iId"), ftInteger);
    plain.CreateDataSet();
    for (int id : {1, 2}) {
        plain.Append();
        plain.FieldByName(QStringLiteral("iId"))->SetAsInteger(id);
        plain.Post();
    }
    // Appending left the cursor on the second row; from the first, first and prior are off while
    // next and last are on.
    plain.First();
    struct Case {
        const char* name;
        std::function<void()> setUp;
        const char* enabled;
    };
    const Case cases[] = {
        {"browse on a middle row", [&] { source.SetDataSet(&People(2)); }, "111111100111"},
        {"browse on the first row", [&] { source.SetDataSet(&People(1)); }, "001111100111"},
        {"insert", [&] { source.SetDataSet(&People(2)); source.Insert(); }, "000000011000"},
        {"edit", [&] { source.SetDataSet(&People(2)); source.Edit(); }, "000000011000"},
        {"locked row (the last)",
         [&] {
             // Being last turns off next and last; being locked turns off delete, edit, trash and
             // disable. That leaves first, prior, insert and refresh: "110010000100".
             TQzQueryCollection& c = People();
             c.Last();
             source.SetDataSet(&c);
         },
         "110010000100"},
        {"empty data set",
         [&] { source.SetDataSet(&Open(QString::fromLatin1(kPeople) + QStringLiteral(" WHERE IANAID > 10"))); },
         "000010000100"},
        {"profile without changes",
         [&] {
             connection->UserProfile = 192;
             source.SetDataSet(&People(2));
         },
         "111100000100"},
        {"no trash or validity columns (enabled; running does nothing)",
         [&] { source.SetDataSet(&Open(QString::fromLatin1(kSubjects) + QStringLiteral(" ORDER BY IMTRID"), 1)); }, "001111100111"},
        {"another data set", [&] { source.SetDataSet(&plain); }, "001111100100"},
        {"data source disabled",
         [&] {
             source.SetDataSet(&People(2));
             source.SetEnabled(false);
         },
         "000000000000"},
        {"closed", [&] { source.SetDataSet(&People(2)); source.DataSet()->Close(); }, "000000000000"},
        {"insert locked",
         [&] {
             source.SetDataSet(&People(2));
             insert.SetLocked(true);
         },
         "111101100111"},
        {"every action locked",
         [&] {
             // Post and cancel are not locked here because in browse they are off anyway.
             source.SetDataSet(&People(2));
             first.SetLocked(true);
             prior.SetLocked(true);
             next.SetLocked(true);
             last.SetLocked(true);
             insert.SetLocked(true);
             del.SetLocked(true);
             edit.SetLocked(true);
             refresh.SetLocked(true);
             trash.SetLocked(true);
             disable.SetLocked(true);
         },
         "000000000000"},
        {"edit with post locked",
         [&] {
             source.SetDataSet(&People(2));
             // Locking post does not stop editing, and leaves cancel as the only action enabled.
             post.SetLocked(true);
             source.Edit();
         },
         "000000001000"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        k.setUp();
        EXPECT_EQ(Enabling(), QString::fromLatin1(k.enabled));
        // Back to the start.
        source.Cancel();
        // A setting left behind would spoil later cases: an insert still locked, for instance,
        // would turn the fifth digit to 0.
        source.SetEnabled(true);
        connection->UserProfile = 448;
        insert.SetLocked(false);
        first.SetLocked(false);
        prior.SetLocked(false);
        next.SetLocked(false);
        last.SetLocked(false);
        del.SetLocked(false);
        edit.SetLocked(false);
        post.SetLocked(false);
        refresh.SetLocked(false);
        trash.SetLocked(false);
        disable.SetLocked(false);
        // The source lets go of the collection before the next line drops it.
        source.SetDataSet(nullptr);
        collections.clear();
    }
}

TEST_F(QzActionsTest, EnablingFollowsEveryChangeAtOnce)
{
    TQzQueryCollection& c = People(1);
    source.SetDataSet(&c);
    AddControl(QStringLiteral("SANANOME"));
    EXPECT_FALSE(first.isEnabled());
    c.Next();
    EXPECT_TRUE(first.isEnabled());
    source.Insert();
    EXPECT_TRUE(post.isEnabled());
    EXPECT_FALSE(next.isEnabled());
    source.Cancel();
    EXPECT_FALSE(post.isEnabled());
    c.Last();  // the locked row
    EXPECT_FALSE(edit.isEnabled());
    EXPECT_FALSE(del.isEnabled());
    // The move to the first row happens while notifications are held back; EnableControls must
    // then bring the actions up to date, since edit was off for the locked row.
    c.DisableControls();
    c.First();
    c.EnableControls();
    EXPECT_TRUE(edit.isEnabled());
    edit.SetLocked(true);
    EXPECT_FALSE(edit.isEnabled());
}

// Setting a lock on an action passes it to its data source, but only when the action's own value
// changes. The two can therefore differ if the source is set directly.
TEST_F(QzActionsTest, LocksReachTheDataSource)
{
    TQzQueryCollection& c = People(1);
    source.SetDataSet(&c);
    insert.SetLocked(true);
    EXPECT_TRUE(source.InsertLocked());
    // Only the source is unlocked; the action still holds true, which makes the next call no
    // change.
    source.SetInsertLocked(false);
    insert.SetLocked(true);  // unchanged: the data source is not written
    EXPECT_FALSE(source.InsertLocked());
    insert.SetLocked(false);
    EXPECT_FALSE(source.InsertLocked());
    edit.SetLocked(true);
    EXPECT_TRUE(source.EditLocked());
    EXPECT_FALSE(source.InsertLocked());
    TQzDataSetEdit loose;
    loose.SetLocked(true);  // no data source: only stored
    EXPECT_TRUE(loose.Locked());
}

TEST_F(QzActionsTest, CommandsRunTheDataSource)
{
    TQzQueryCollection& c = LivePeople(2);
    // Row 1 is the first, 4 the last, and a new row gets 101, which explains the keys expected
    // after each command below.
    source.SetDataSet(&c);
    FakeDataControl* name = AddControl(QStringLiteral("SANANOME"));
    FakeDataControl* city = AddControl(QStringLiteral("SANACITTA"));
    // Registering name again puts it after city, so a choice by registration order would focus
    // city instead.
    source.UnregisterControl(name);
    source.RegisterControl(name);
    Show();
    insert.trigger();
    EXPECT_EQ(source.EditState(), esInsert);
    EXPECT_TRUE(name->hasFocus());  // the data source's first control: first in the tab order
    name->setText(QStringLiteral("Galli"));
    city->setText(QStringLiteral("Asti"));
    post.trigger();
    EXPECT_EQ(source.EditState(), esBrowse);
    EXPECT_EQ(Key(c), 101);
    edit.trigger();
    EXPECT_EQ(source.EditState(), esEdit);
    cancel.trigger();
    EXPECT_EQ(source.EditState(), esBrowse);
    prior.trigger();
    // The cursor was on the new row 101, at the end, so one step back lands on 4.
    EXPECT_EQ(Key(c), 4);
    refresh.trigger();
    EXPECT_EQ(Key(c), 4);
    EXPECT_FALSE(del.isEnabled());  // locked row
    first.trigger();

    // From here on message boxes are recorded and answered by the test; each Answer is given
    // before the command that will ask.
    TestSupport::MessageBoxRecorder boxes;
    // An operation asks only if it is listed here. The set belongs to the collection, so each one
    // opened later gets its own.
    c.Confirmations = {xcoDelete, xcoTrash, xcoUnTrash};
    boxes.Answer(MessageBoxes::mrYes);
    del.trigger();
    EXPECT_EQ(boxes.Count(), 1);
    // After the delete of row 1 the cursor is on the row that followed it.
    EXPECT_EQ(Key(c), 2);
    EXPECT_EQ(PeopleRows().first(), QStringLiteral("2|Bianchi|Milano|-|-|-"));

    // Trash on a row in the trash takes it back out; on one outside it moves it in.
    boxes.Answer(MessageBoxes::mrYes);
    trash.trigger();
    EXPECT_EQ(boxes.Last().text, QStringLiteral("Spostare gli elementi selezionati nel cestino?"));
    EXPECT_EQ(PeopleRows().first(), QStringLiteral("2|Bianchi|Milano|-|ts|-"));
    // Row 2 is now in the trash, so a fresh collection that still includes it is opened to take it
    // back out.
    TQzQueryCollection& all = People(2);
    source.SetDataSet(&all);
    all.Confirmations = {xcoUnTrash};
    boxes.Answer(MessageBoxes::mrYes);
    trash.trigger();
    EXPECT_EQ(boxes.Last().text, QStringLiteral("Annullare la cancellazione degli elementi selezionati?"));
    EXPECT_EQ(PeopleRows().first(), QStringLiteral("2|Bianchi|Milano|-|-|-"));

    // Disable asks the date; a row past its validity is enabled again.
    TestSupport::ModalRunRecorder dialogs;
    // Stands in for the modal run: it clicks the button without touching the date, and the row
    // then gets today's.
    dialogs.Drive([](QObject* window) {
        QTest::mouseClick(qobject_cast<TfmQzDateForTrash*>(window)->Button1, Qt::LeftButton);
        return 1;
    });
    // With no confirmations the date dialog is the only question left.
    all.Confirmations = {};
    disable.trigger();
    EXPECT_EQ(PeopleRows().first(), QStringLiteral("2|Bianchi|Milano|-|-|") + QDate::currentDate().toString(u"yyyy-MM-dd"));
    EXPECT_EQ(Key(all), 3);  // on the neighbour
    // Disabling moved the cursor to row 3, so it has to return to row 2 before the second trigger.
    all.Locate(QStringLiteral("IANAID"), 2);
    disable.trigger();
    EXPECT_EQ(PeopleRows().first(), QStringLiteral("2|Bianchi|Milano|-|-|-"));
    // Enabling the row again did not open the date dialog, so the count stays at one.
    EXPECT_EQ(dialogs.Count(), 1);

    // Without the columns the two actions do nothing.
    TQzQueryCollection& subjects = Open(QString::fromLatin1(kSubjects) + QStringLiteral(" ORDER BY IMTRID"), 1);
    subjects.Confirmations = {xcoTrash, xcoDisable};
    source.SetDataSet(&subjects);
    // Both confirmations are switched on, so an unchanged count shows that the actions stopped
    // before asking, not that asking was off.
    const int asked = boxes.Count();
    ASSERT_TRUE(trash.isEnabled());
    trash.trigger();
    disable.trigger();
    EXPECT_EQ(boxes.Count(), asked);
    EXPECT_EQ(Rows(QStringLiteral("SELECT IMTRID, SMATNOME FROM TMAT_MATERIA ORDER BY IMTRID")),
              (QStringList{"1|Italiano", "2|Storia"}));
}

// Triggering an action shows a database error in a box, whereas calling Post on the source throws
// it. The second half covers targets of the wrong class.
TEST_F(QzActionsTest, ErrorsAndOtherTargets)
{
    TestSupport::MessageBoxRecorder boxes;
    TQzQueryCollection& c = People(2);
    source.SetDataSet(&c);
    FakeDataControl* name = AddControl(QStringLiteral("SANANOME"));
    edit.trigger();
    name->setText(QString(41, u'x'));
    post.trigger();  // the database refuses the value: shown, nothing thrown
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().icon, MessageBoxes::Icon::Error);
    EXPECT_FALSE(boxes.Last().text.isEmpty());
    // As with a direct Post, the failure keeps the source in edit.
    EXPECT_EQ(source.EditState(), esEdit);
    source.Cancel();

    // A data source of the platform is no target: a type-cast error when asked directly, disabled when bound.
    TDataSource platformSource;
    platformSource.SetDataSet(&c);
    try {
        next.UpdateTarget(&platformSource);
        ADD_FAILURE() << "no error";
    } catch (const EInvalidCast& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid class typecast"));
    }
    EXPECT_THROW(trash.ExecuteTarget(&platformSource), EInvalidCast);
    TQzDataSetRefresh loose;
    // While bound, the action turns the failed cast into being disabled, so a form with a wrong
    // source does not throw on each update; Execute still lets the error out.
    loose.SetDataSource(&platformSource);
    EXPECT_FALSE(loose.isEnabled());
    EXPECT_THROW(loose.Execute(), EInvalidCast);
}

}  // namespace
