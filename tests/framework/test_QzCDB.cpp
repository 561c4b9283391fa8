// Query collections on the test database: the statements they generate and run (keys, rows, where the cursor
// lands), configured statements in one transaction, a database locked by another user, confirmations, the
// end-of-validity date, the kept single statement, key lookup, bookmarks, database kinds and profiles.
#include "FakeDataControl.h"
#include "QueryCollFixture.h"

#include "framework/QzCSQLConnection.h"
#include "framework/QzFDisableTime.h"
#include "framework/QzUMessages.h"
#include "platform/data/DBError.h"
#include "platform/ui/DatePicker.h"
#include "tests/support/TestHelpers.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace {

// What a statement showed its exec events.
struct Seen {
    QString text;
    // Minus one matches none of the kinds used here, which run from 0 to 6, so an entry that was
    // never filled in cannot pass for an update, whose kind is 0.
    int kind = -1;
    QString table;
    int currentId = 0;  // in QzAfterExec
    int newKeyId = 0;   // in QzAfterExec
};

// Records the statements a collection runs.
struct Recorder {
    // One entry for each statement offered to QzBeforeExec, in the order they came up.
    QList<Seen> seen;
    // Both handlers keep a pointer to this recorder, and the second also a reference to the
    // collection, so the recorder has to live for as long as the collection may still run
    // statements. Attaching takes over both events and replaces handlers set earlier.
    void Attach(TQzCustomQueryColl& c)
    {
        // The two flags are left alone, so recording neither skips nor changes a statement. The
        // ids are entered as 0 and filled in by the event after the run.
        c.QzBeforeExec = [this](TQzQueryProp& p, bool&, bool&) {
            seen.append({p.Query->SQL(), p.Kind, p.TableName, 0, 0});
        };
        // Completes the entry made by the event before the run, which works because the two events
        // come in pairs. For a statement that fails or is skipped the ids would stay 0.
        c.QzAfterExec = [this, &c](TQzQueryProp&) {
            // The ids have to be copied here: once the operation is over NewKeyId is 0 again, and
            // CurrentId too unless it was an insert.
            seen.last().currentId = c.CurrentId();
            seen.last().newKeyId = c.NewKeyId();
        };
    }
};

// The date dialog answered with a date.
TestSupport::ModalRunRecorder::Driver ChooseDate(QDate date)
{
    // The date is captured by value, because the driver runs later, when the dialog is up and the
    // argument of ChooseDate is gone. It answers 1 for an accepted dialog and 2 for anything else,
    // a window of another class included.
    return [date](QObject* window) {
        auto* dialog = qobject_cast<TfmQzDateForTrash*>(window);
        if (!dialog)
            return 2;
        // The date goes in before the click, since the click on Button1 closes the dialog with
        // whatever the picker holds.
        dialog->DateTimePicker1->setDate(date);
        QTest::mouseClick(dialog->Button1, Qt::LeftButton);
        return dialog->result() == QDialog::Accepted ? 1 : 2;
    };
}

// The order of the items matters: the column lists of the generated statements follow it, and the
// tests compare those texts character by character.
TQzFieldValue Values(std::initializer_list<std::pair<const char*, QVariant>> items)
{
    TQzFieldValue map;
    for (const auto& [name, value] : items)
        map.SetValue(QString::fromLatin1(name), value);
    return map;
}

// A row that is trashed or disabled drops out of this list at the next read, so the cursor has to
// go to a neighbour. The tests that look at that movement open this text.
const QString kPeopleLive = QStringLiteral(
    "SELECT IANAID, SANANOME, SANACITTA, DINSERT, DDELETE, DEND, ILOCKED FROM TANA_ANAGRAFICA "
    "WHERE DDELETE IS NULL AND DEND IS NULL ORDER BY IANAID");
// Trashed and disabled rows stay visible here, which untrash and enable need in order to have such
// a row as the current one.
const QString kPeopleAll = QStringLiteral(
    "SELECT IANAID, SANANOME, SANACITTA, DINSERT, DDELETE, DEND, ILOCKED FROM TANA_ANAGRAFICA ORDER BY IANAID");
// Serves twice: as the command text of a collection and as the query that reads the table back for
// comparison.
const QString kSubjectsAll = QStringLiteral("SELECT IMTRID, SMATNOME FROM TMAT_MATERIA ORDER BY IMTRID");

// ---- generated statements ----------------------------------------------------------------------------------------

TEST_F(QueryCollTest, GeneratedStatementsRunOnTheRows)
{
    struct Case {
        const char* name;
        QString select;
        // The keys of the four people are 1 to 4 in order, so this number is the row and its key
        // at once.
        int start;                          // the row the cursor is on
        // Null when the case needs no preparation. It runs before the collection is opened, so the
        // collection already reads the changed rows.
        const char* before;                 // run on the table first
        std::function<void(TQzQueryCollection&)> run;
        QString text;                       // the statement generated
        // The numbers are 0 update, 1 insert, 2 delete, 3 trash, 4 untrash, 5 disable and 6
        // enable.
        int kind;
        // The key of the row concerned, the new key for an insert, and -1 when the statement has
        // no condition on the current key.
        int currentId;                      // inside QzAfterExec
        int newKeyId;                       // inside QzAfterExec
        QStringList people;                 // TANA_ANAGRAFICA afterwards (empty: not looked at)
        QStringList subjects;               // TMAT_MATERIA afterwards (empty: not looked at)
        int cursor;                         // key of the current row afterwards
    };
    // Each text is key, name, city, DINSERT, DDELETE and DEND. A dash is Null, and "ts" stands for
    // a time stamp whose value cannot be known beforehand.
    const QStringList untouched{"1|Rossi|Roma|-|-|-", "2|Bianchi|Milano|-|-|-", "3|Verdi|Napoli|-|-|-",
                                "4|Neri|Torino|-|-|-"};
    // The row number counts from 1 like the keys, so with(3, ...) replaces element 2. It works on
    // a copy and leaves the untouched list as it is for the other cases.
    auto with = [&](int row, const QString& text) {
        QStringList rows = untouched;
        rows[row - 1] = text;
        return rows;
    };
    // The expected texts are exact, down to the two blanks before WHERE and the blank at the end
    // of some statements. A change of spacing in the generator shows up here even when the SQL
    // means the same.
    const Case cases[] = {
        {"insert with dinsert", kPeopleLive, 2, nullptr,
         [](TQzQueryCollection& c) {
             // The lower case name must come out as SANANOME in the statement. The apostrophes
             // need no doubling, because the values travel as parameters and reach the table as
             // D'Angelo and L'Aquila.
             TQzFieldValue v = Values({{"sananome", QStringLiteral("D'Angelo")}, {"SANACITTA", QStringLiteral("L'Aquila")}});
             TQzExecResult r;
             c.InsertRecord(v, r);
             EXPECT_EQ(r.Inserted, 1);
             // The key generated for :QZGENID comes back to the caller in the result, and the
             // cursor ends on that new row.
             EXPECT_EQ(r.Key, 101);
         },
         QStringLiteral("INSERT INTO TANA_ANAGRAFICA (SANANOME,SANACITTA,IANAID,DINSERT) VALUES (:SANANOME, "
                        ":SANACITTA, :QZGENID, current_timestamp)"),
         1, 101, 101, untouched + QStringList{"101|D'Angelo|L'Aquila|ts|-|-"}, {}, 101},
        {"insert without dinsert", kSubjectsAll, 1, nullptr,
         [](TQzQueryCollection& c) {
             // The SELECT of the subjects has no DINSERT, so the generator must not add the
             // insertion date. Compare the people's insert, where the column is added although the
             // map does not name it.
             TQzFieldValue v = Values({{"SMATNOME", QStringLiteral("Latino")}});
             TQzExecResult r;
             c.InsertRecord(v, r);
         },
         QStringLiteral("INSERT INTO TMAT_MATERIA (SMATNOME,IMTRID) VALUES (:SMATNOME, :QZGENID)"), 1, 11, 11, {},
         {"1|Italiano", "2|Storia", "11|Latino"}, 11},
        {"update of the current row (where mode 1)", kPeopleLive, 3, nullptr,
         [](TQzQueryCollection& c) {
             TQzFieldValue v = Values({{"SANANOME", QStringLiteral("Verdini")}});
             TQzExecResult r;
             // The row is picked by the bound :QZCURRID, so only row 3 changes, and the result
             // names that key.
             c.UpdateRecord(v, wmCurrentKey, r);
             EXPECT_EQ(r.Updated, 1);
             EXPECT_EQ(r.Key, 3);
         },
         QStringLiteral("UPDATE TANA_ANAGRAFICA SET SANANOME=:SANANOME  WHERE (IANAID=:QZCURRID) "), 0, 3, 0,
         with(3, QStringLiteral("3|Verdini|Napoli|-|-|-")), {}, 3},
        {"update without where (mode 0)", kPeopleLive, 3, nullptr,
         [](TQzQueryCollection& c) {
             TQzFieldValue v = Values({{"SANACITTA", QStringLiteral("Firenze")}});
             TQzExecResult r;
             // Without a condition all four rows get the new city. The event sees -1 as the
             // current id, yet the cursor stays on row 3.
             c.UpdateRecord(v, wmNone, r);
         },
         QStringLiteral("UPDATE TANA_ANAGRAFICA SET SANACITTA=:SANACITTA "), 0, -1, 0,
         {"1|Rossi|Firenze|-|-|-", "2|Bianchi|Firenze|-|-|-", "3|Verdi|Firenze|-|-|-", "4|Neri|Firenze|-|-|-"}, {},
         3},
        {"update with where text (mode 2, no text given)", kPeopleLive, 3, nullptr,
         [](TQzQueryCollection& c) {
             TQzFieldValue v = Values({{"SANACITTA", QStringLiteral("Bari")}});
             TQzExecResult r;
             // Text mode with an empty text adds no WHERE at all, so this updates the whole table
             // exactly as mode 0 does.
             c.UpdateRecord(v, wmText, r);
         },
         QStringLiteral("UPDATE TANA_ANAGRAFICA SET SANACITTA=:SANACITTA "), 0, -1, 0,
         {"1|Rossi|Bari|-|-|-", "2|Bianchi|Bari|-|-|-", "3|Verdi|Bari|-|-|-", "4|Neri|Bari|-|-|-"}, {}, 3},
        {"delete", kPeopleLive, 3, nullptr,
         [](TQzQueryCollection& c) {
             TQzExecResult r;
             // The cursor moves to the row before the deleted one: from key 3 to key 2, not on to
             // 4.
             c.DeleteRecord(wmCurrentKey, r);
             EXPECT_EQ(r.Deleted, 1);
         },
         QStringLiteral("DELETE FROM TANA_ANAGRAFICA  WHERE (IANAID=:QZCURRID) "), 2, 3, 0,
         {"1|Rossi|Roma|-|-|-", "2|Bianchi|Milano|-|-|-", "4|Neri|Torino|-|-|-"}, {}, 2},
        {"trash", kPeopleLive, 3, nullptr, [](TQzQueryCollection& c) { c.TrashRecord(wmCurrentKey); },
         QStringLiteral("UPDATE TANA_ANAGRAFICA SET DDELETE=current_timestamp  WHERE IANAID = :QZCURRID"), 3, 3, 0,
         with(3, QStringLiteral("3|Verdi|Napoli|-|ts|-")), {}, 2},
        {"untrash", kPeopleAll, 3, "UPDATE TANA_ANAGRAFICA SET DDELETE = CURRENT_TIMESTAMP WHERE IANAID = 3",
         [](TQzQueryCollection& c) { c.UntrashRecord(wmCurrentKey); },
         QStringLiteral("UPDATE TANA_ANAGRAFICA SET DDELETE=Null  WHERE IANAID = :QZCURRID"), 4, 3, 0, untouched, {},
         3},
        {"disable on the chosen date", kPeopleLive, 3, nullptr,
         [](TQzQueryCollection& c) { c.DisableRecord(wmCurrentKey); },
         QStringLiteral("UPDATE TANA_ANAGRAFICA SET DEND='2026-06-30 00:00:00.000'  WHERE IANAID = :QZCURRID"), 5,
         3, 0, with(3, QStringLiteral("3|Verdi|Napoli|-|-|2026-06-30")), {}, 2},
        {"enable", kPeopleAll, 3, "UPDATE TANA_ANAGRAFICA SET DEND = '2026-01-31' WHERE IANAID = 3",
         [](TQzQueryCollection& c) { c.EnableRecord(wmCurrentKey); },
         QStringLiteral("UPDATE TANA_ANAGRAFICA SET DEND=Null  WHERE IANAID = :QZCURRID"), 6, 3, 0, untouched, {}, 3},
    };
    TestSupport::ModalRunRecorder dialogs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The expected rows and the generated keys 101 and 11 presume the same starting data for
        // each case, whatever the case before it wrote.
        Reset();
        if (c.before)
            Exec(QString::fromLatin1(c.before));
        TQzQueryCollection& coll = Open(c.select, c.start);
        // Checked before anything runs, since a cursor on the wrong row would send the statement
        // to another person and make the later differences hard to read.
        ASSERT_EQ(Key(coll), c.start);
        Recorder recorder;
        recorder.Attach(coll);
        // DisableRecord asks for the date in a modal dialog, so the driver has to be in place
        // before the call. The other cases open no dialog.
        if (c.kind == skDisable)
            dialogs.Drive(ChooseDate(QDate(2026, 6, 30)));
        c.run(coll);
        // Stops the test here when the count is wrong, because the next lines read element 0.
        ASSERT_EQ(recorder.seen.size(), 1);
        EXPECT_EQ(recorder.seen[0].text, c.text);
        EXPECT_EQ(recorder.seen[0].kind, c.kind);
        EXPECT_EQ(recorder.seen[0].currentId, c.currentId);
        EXPECT_EQ(recorder.seen[0].newKeyId, c.newKeyId);
        EXPECT_EQ(coll.CurrentId(), c.kind == skInsert ? c.currentId : 0);  // the new key stays for the caller
        // Back to 0 after an insert as well: there CurrentId keeps 101 or 11, while NewKeyId has
        // already been cleared.
        EXPECT_EQ(coll.NewKeyId(), 0);
        if (!c.people.isEmpty()) {
            EXPECT_EQ(PeopleRows(), c.people);
        }
        if (!c.subjects.isEmpty()) {
            EXPECT_EQ(Rows(kSubjectsAll), c.subjects);
        }
        EXPECT_EQ(Key(coll), c.cursor);
        // Whatever the operation did, it must hand the collection back with its controls enabled
        // and no transaction left open.
        EXPECT_FALSE(coll.ControlsDisabled());
        EXPECT_FALSE(connection->InTransaction());
    }
}

// BuildStatement only returns text, so nothing is run here. The call with true as last argument
// expects placeholders, and the update with false expects the values of the map written into the
// text.
TEST_F(QueryCollTest, BuiltStatementsFromTheSelectList)
{
    TQzQueryCollection& c = People();
    // Without a map the SELECT list gives the columns.
    EXPECT_EQ(c.BuildStatement(skInsert, nullptr, QString(), wmCurrentKey, true),
              QStringLiteral("INSERT INTO TANA_ANAGRAFICA (IANAID,SANANOME,SANACITTA,DINSERT,DDELETE,DEND,ILOCKED) "
                             "VALUES (:QZGENID, :SANANOME, :SANACITTA, current_timestamp, :DDELETE, :DEND, "
                             ":ILOCKED)"));
    // A text condition goes in as given, without the parentheses that surround the condition on
    // the current key.
    EXPECT_EQ(c.BuildStatement(skDelete, nullptr, QStringLiteral("IANAID > 3"), wmText, false),
              QStringLiteral("DELETE FROM TANA_ANAGRAFICA  WHERE IANAID > 3"));
    // Literals: quotes doubled, dates as time stamps of the database kind, raw values as they stand.
    TQzFieldValue v;
    // Both apostrophes are doubled, giving 'O''Brien''; DROP TABLE X --', so the semicolon and
    // what follows remain part of the one string.
    v.SetValue(QStringLiteral("SANANOME"), QStringLiteral("O'Brien'; DROP TABLE X --"));
    // The date and the time are added as parts of one value: 30 June 2026 plus 08:05 becomes the
    // time stamp 2026-06-30 08:05:00.000 inside a CAST.
    v.SetValue(QStringLiteral("DEND"), VarFromDateTime(EncodeDate(2026, 6, 30) + EncodeTime(8, 5, 0, 0)));
    v.SetValue(QStringLiteral("ILOCKED"), 1);
    // With the raw tag the text is written without quotes. Without it the column would be compared
    // to, or set to, the words themselves instead of the database function.
    v.SetValue(QStringLiteral("DDELETE"), QStringLiteral("current_timestamp"), QzRawValueTag);
    // Even with literal values the key stays the placeholder :QZCURRID, so the text still needs
    // that parameter bound before it can run.
    EXPECT_EQ(c.BuildStatement(skUpdate, &v, QString(), wmCurrentKey, false),
              QStringLiteral("UPDATE TANA_ANAGRAFICA SET SANANOME='O''Brien''; DROP TABLE X --', "
                             "DEND=CAST('2026-06-30 08:05:00.000' AS TIMESTAMP), ILOCKED=1, "
                             "DDELETE=current_timestamp  WHERE (IANAID=:QZCURRID) "));
    // Kinds end at 6. An unknown one gives an empty text and no exception, so a caller has to
    // check for an empty statement.
    EXPECT_EQ(c.BuildStatement(7, &v, QString(), wmNone, false), QString());
    // Without a connection the key table cannot be looked up. The builder answers with an empty
    // text, whereas asking such a collection for its key field raises an error.
    TQzQueryCollection none;
    none.SetCommandText(QString::fromLatin1(kPeople));
    EXPECT_EQ(none.BuildStatement(skDelete, nullptr, QString(), wmNone, false), QString());
}

// The parser works on the text alone and needs no collection. Keywords count in either case and
// only as whole words outside strings, and the table name comes back in capitals, as t4 becomes
// T4.
TEST_F(QueryCollTest, StatementTargets)
{
    struct Case {
        const char* text;
        int kind;
        const char* table;
    };
    // COMMIT yields kind 0 just as an update does, so the kind alone does not prove an update: the
    // empty table name tells them apart. A SELECT yields kind 2, because its table follows FROM as
    // in a delete.
    const Case cases[] = {
        {"UPDATE T1 SET X=1", 0, "T1"},
        {"DELETE FROM T2 WHERE X=1", 2, "T2"},
        {"INSERT INTO T3 (A) VALUES (1)", 1, "T3"},
        {"insert into t4(a) values (1)", 1, "T4"},
        {"UPDATE RESET_T SET X=1", 0, "RESET_T"},               // SET inside a name is no keyword
        {"UPDATE T5\r\n   SET X='INTO' WHERE Y=1", 0, "T5"},     // nor inside a string
        {"SELECT 1 FROM RDB$DATABASE", 2, "RDB$DATABASE"},
        {"COMMIT", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Filled with a mark first, so the COMMIT case proves that the parser really writes an
        // empty name and does not merely leave the argument alone.
        QString table = QStringLiteral("?");
        EXPECT_EQ(TQzCustomQueryColl::ParseStatementTarget(QString::fromLatin1(c.text), &table), c.kind);
        EXPECT_EQ(table, QString::fromLatin1(c.table));
    }
}

// While the controls are disabled the operations write to the table but keep the rows already
// read. The collection and the table drift apart until someone calls Refresh.
TEST_F(QueryCollTest, ControlsDisabledMeanNoRefreshAndNoAfterDelete)
{
    TQzQueryCollection& c = LivePeople(2);
    int afterDelete = 0, afterTrash = 0;
    c.QzAfterDelete = [&](TDataSet*) { ++afterDelete; };
    c.QzAfterTrash = [&](TDataSet*) { ++afterTrash; };
    c.DisableControls();
    TQzExecResult r;
    c.DeleteRecord(wmCurrentKey, r);
    EXPECT_EQ(Key(c), 1);  // on the neighbour, found among the rows read before
    // Row 3 is found among the rows in memory, where row 2 is also still present although the
    // table has lost it.
    c.Locate(QStringLiteral("IANAID"), 3);
    c.TrashRecord(wmCurrentKey);
    // Enabling the controls does not make up for the missed refresh, as the count of 4 below
    // shows.
    c.EnableControls();
    // The two events differ: the one after a delete is held back while the controls are disabled,
    // the one after a trash is not.
    EXPECT_EQ(afterDelete, 0);
    EXPECT_EQ(afterTrash, 1);
    EXPECT_EQ(c.RecordCount(), 4);  // not read again
    EXPECT_EQ(PeopleRows(), (QStringList{"1|Rossi|Roma|-|-|-", "3|Verdi|Napoli|-|ts|-", "4|Neri|Torino|-|-|-"}));
    EXPECT_EQ(Key(c), 2);  // the neighbour of the trashed row, still shown
    c.Refresh();
    // Of the four people, row 2 was deleted and row 3 trashed, which leaves 1 and 4 in the live
    // list.
    EXPECT_EQ(c.RecordCount(), 2);
    EXPECT_EQ(Key(c), 1);  // the current row went: the refresh leaves the cursor where the data set puts it
}

// A generated statement may be used again only while its columns are the same. If the text for
// SANANOME alone served the third call, the new city would be dropped without any error.
TEST_F(QueryCollTest, GeneratedStatementFollowsItsColumnsAndWhereMode)
{
    TQzQueryCollection& c = LivePeople(1);
    Recorder recorder;
    recorder.Attach(c);
    TQzExecResult r;
    TQzFieldValue a = Values({{"SANANOME", QStringLiteral("Russo")}});
    c.UpdateRecord(a, wmCurrentKey, r);
    // Moving to another row does not change the text, because the key is a parameter that is bound
    // for each run.
    c.Locate(QStringLiteral("IANAID"), 2);
    TQzFieldValue b = Values({{"SANANOME", QStringLiteral("Bruno")}});
    c.UpdateRecord(b, wmCurrentKey, r);  // the same statement again
    TQzFieldValue both = Values({{"SANANOME", QStringLiteral("Conti")}, {"SANACITTA", QStringLiteral("Como")}});
    c.UpdateRecord(both, wmCurrentKey, r);  // another column: nothing of it may be lost
    ASSERT_EQ(recorder.seen.size(), 3);
    EXPECT_EQ(recorder.seen[0].text, recorder.seen[1].text);
    EXPECT_EQ(recorder.seen[2].text,
              QStringLiteral("UPDATE TANA_ANAGRAFICA SET SANANOME=:SANANOME, SANACITTA=:SANACITTA  WHERE "
                             "(IANAID=:QZCURRID) "));
    // Row 2 was written twice, first Bruno and then Conti, so only the last name is left beside
    // the new city.
    EXPECT_EQ(PeopleRows().mid(0, 2), (QStringList{"1|Russo|Roma|-|-|-", "2|Conti|Como|-|-|-"}));
}

// ---- configured statements -------------------------------------------------------------------------------------

TEST_F(QueryCollTest, ConfiguredStatementsRunInOneTransaction)
{
    TQzQueryCollection& c = LivePeople(3);
    // Statements placed in this list run in place of the generated update. The date macro appears
    // twice on purpose, in different case, to show which occurrence is replaced.
    c.SQLUpdate().Add()->SetSQL(QStringLiteral(
        "UPDATE TANA_ANAGRAFICA SET SANANOME = :SANANOME, DINSERT = :qzcurrdate,\r\n DEND = :QZCURRDATE "
        "WHERE IANAID = :QZCURRID"));
    // The second statement draws on the same map as the first: the name that goes to the person
    // also becomes the subject's name, under a newly generated key.
    c.SQLUpdate().Add()->SetSQL(
        QStringLiteral("INSERT INTO TMAT_MATERIA (IMTRID, SMATNOME) VALUES (:QZGENID, :SANANOME)"));
    c.SQLUpdate().Add()->SetSQL(QStringLiteral("DELETE FROM TMAT_MATERIA WHERE IMTRID = 1"));
    QList<std::tuple<int, int, QString>> before;  // index, kind, table
    QList<int> currentIds;
    // The third argument decides whether the statement runs. The event has already fired by then,
    // so a skipped statement still appears in the list of those announced.
    c.QzBeforeExec = [&](TQzQueryProp& p, bool&, bool& go) {
        before.append({p.Index, p.Kind, p.TableName});
        go = p.Index != 2;  // the last one is skipped
    };
    // Collects the id that each statement worked with: 3 for the update of the current row, then
    // 11, the key generated for the insert.
    c.QzAfterExec = [&](TQzQueryProp&) { currentIds.append(c.CurrentId()); };
    TQzFieldValue v = Values({{"SANANOME", QStringLiteral("Verdoni")}});
    TQzExecResult r;
    c.UpdateRecord(v, wmCurrentKey, r);

    EXPECT_EQ(before, (QList<std::tuple<int, int, QString>>{{0, 0, QStringLiteral("TANA_ANAGRAFICA")},
                                                             {1, 1, QStringLiteral("TMAT_MATERIA")},
                                                             {2, 2, QStringLiteral("TMAT_MATERIA")}}));
    EXPECT_EQ(currentIds, (QList<int>{3, 11}));
    // The counts are kept by what each statement does, not by the method called, so one
    // UpdateRecord reports an update and an insert.
    EXPECT_EQ(r.Updated, 1);
    EXPECT_EQ(r.Inserted, 1);
    EXPECT_EQ(r.Deleted, 0);  // skipped: not run, not counted
    // Only the first date macro became the date function; the second stayed a parameter (Null).
    EXPECT_EQ(c.SQLUpdate().Items(0)->SQLText(),
              QStringLiteral("UPDATE TANA_ANAGRAFICA SET SANANOME = :SANANOME, DINSERT = current_date,\r\n DEND = "
                             ":QZCURRDATE WHERE IANAID = :QZCURRID\r\n"));
    // DINSERT got the current date from the replaced macro, while DEND is Null because the second
    // macro remained a parameter without a value.
    EXPECT_EQ(PeopleRows()[2], QStringLiteral("3|Verdoni|Napoli|ts|-|-"));
    // Subject 1 is still there, since the delete was the skipped statement.
    EXPECT_EQ(Rows(kSubjectsAll), (QStringList{"1|Italiano", "2|Storia", "11|Verdoni"}));
    EXPECT_FALSE(connection->InTransaction());
}

// The list stands or falls as a whole. The first statement is valid and the second names a table
// that does not exist, so row 3 must still read Verdi afterwards.
TEST_F(QueryCollTest, FailingStatementRollsEverythingBack)
{
    TQzQueryCollection& c = LivePeople(3);
    c.SQLUpdate().Add()->SetSQL(
        QStringLiteral("UPDATE TANA_ANAGRAFICA SET SANANOME = :SANANOME WHERE IANAID = :QZCURRID"));
    c.SQLUpdate().Add()->SetSQL(QStringLiteral("UPDATE TNOPE_NESSUNA SET X = 1"));
    int after = 0, before = 0;
    c.QzAfterUpdate = [&](TDataSet*) { ++after; };
    c.QzBeforeUpdate = [&](TDataSet*) { ++before; };
    TQzExecResult r;
    TQzFieldValue v = Values({{"SANANOME", QStringLiteral("Verdoni")}});
    EXPECT_THROW(c.UpdateRecord(v, wmCurrentKey, r), EDatabaseError);
    // The event before the update has already fired when the error comes, and the one after it
    // must not follow. Code that pairs the two cannot count on the second.
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(PeopleRows()[2], QStringLiteral("3|Verdi|Napoli|-|-|-"));
    EXPECT_FALSE(connection->InTransaction());
    EXPECT_FALSE(c.ControlsDisabled());
    // The wait cursor has to be taken back on the error path too, or the application would keep
    // showing it.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // Posted through a data source: the error reaches it, which stays in edit with the control's text.
    connection->UserProfile = 448;
    TQzDataSource source;
    source.SetDataSet(&c);
    FakeDataControl name(&source, QStringLiteral("SANANOME"));
    source.Edit();
    // An assertion, because the Post calls below only mean something if the source really went
    // into edit.
    ASSERT_EQ(source.EditState(), esEdit);
    name.setText(QStringLiteral("Verdoni"));
    EXPECT_THROW(source.Post(), EDatabaseError);
    EXPECT_EQ(source.EditState(), esEdit);
    EXPECT_EQ(name.text(), QStringLiteral("Verdoni"));
    EXPECT_EQ(after, 0);
    EXPECT_EQ(PeopleRows()[2], QStringLiteral("3|Verdi|Napoli|-|-|-"));
    // The statements stay prepared: once the table exists the same list runs.
    Exec(QStringLiteral("CREATE TABLE TNOPE_NESSUNA (X INTEGER)"));
    // No second Edit is needed: the failed Post left the source in edit with the text Verdoni, so
    // posting again simply repeats the attempt.
    source.Post();
    EXPECT_EQ(source.EditState(), esBrowse);
    EXPECT_EQ(PeopleRows()[2], QStringLiteral("3|Verdoni|Napoli|-|-|-"));
    // One call in all, from the Post that worked. The two failed attempts added nothing.
    EXPECT_EQ(after, 1);
    // The source is local and goes away at the end of the test, while the collection belongs to
    // the fixture, so the link is cut while both exist.
    source.SetDataSet(nullptr);
}

// A framework connection whose transaction never starts, as with a database locked by another user.
class LockedConnection : public TQzSQLConnection {
public:
    // No login prompt, as the test has nobody to answer it.
    LockedConnection() { LoginPrompt = false; }
    int starts = 0;
    // Collected over all cases, unlike the number of starts, which is set back for each one.
    QList<quint32> ids;
    // Returns without an error and without starting anything, so the connection never reports an
    // open transaction. That is the condition the collection answers with another attempt.
    void StartTransaction(const TTransactionDesc& desc) override
    {
        ++starts;
        ids.append(desc.TransactionID);
    }
};

// The setting counts the retries after the first attempt: 0 gives one start and 2 gives three. A
// text that is no number gives two starts, that is one retry.
TEST_F(QueryCollTest, LockedDatabaseRefusesAfterTheRetries)
{
    LockedConnection locked;
    db->Configure(locked);
    locked.UserProfile = 448;
    struct Case {
        // A variant, because the setting can hold a text instead of a number.
        QVariant tries;
        int starts;
    };
    const Case cases[] = {{0, 1}, {2, 3}, {QStringLiteral("molti"), 2}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.tries.toString().toStdString());
        locked.starts = 0;
        // These values are shared by the whole program, not held by the collection, so each case
        // writes both before it runs.
        QzGlobalValues().SetValue(QStringLiteral("QZP_TransTry"), k.tries);
        QzGlobalValues().SetValue(QStringLiteral("QZP_TransTryTime"), 250);
        QList<int> pauses;
        // Takes the place of the real pause: the test notes how long each wait would have been and
        // goes on at once.
        SetRetryWaitPause([&](int ms) { pauses.append(ms); });
        TQzQueryCollection& c = Open(kPeopleLive, 3, &locked);
        int ran = 0;
        c.QzBeforeExec = [&](TQzQueryProp&, bool&, bool&) { ++ran; };
        TQzExecResult r;
        TQzFieldValue v = Values({{"SANANOME", QStringLiteral("Verdoni")}});
        try {
            c.UpdateRecord(v, wmCurrentKey, r);
            ADD_FAILURE() << "no error";
        } catch (const EDatabaseError& e) {
            // The message carries the transaction id, the same 74 that each start attempt was
            // given.
            EXPECT_EQ(e.Message(), QStringLiteral("Database bloccato da un altro utente (ID transazione 74)"));
        }
        EXPECT_EQ(locked.starts, k.starts);
        // Pauses lie only between attempts, never after the last: three starts give two pauses of
        // 250, and a single start gives an empty list.
        EXPECT_EQ(pauses, QList<int>(k.starts - 1, 250));
        // Without a transaction not even the event before the statement may fire.
        EXPECT_EQ(ran, 0);
        EXPECT_EQ(PeopleRows()[2], QStringLiteral("3|Verdi|Napoli|-|-|-"));
        EXPECT_FALSE(c.ControlsDisabled());
    }
    EXPECT_EQ(QSet<quint32>(locked.ids.begin(), locked.ids.end()), QSet<quint32>{74});
    // The collections opened here refer to the local connection, so they have to go before it is
    // destroyed at the end of this test.
    collections.clear();
}

// ---- confirmations, the date dialog and the kept statement -----------------------------------------------------

TEST_F(QueryCollTest, ConfirmationsAskWithTheirDefaults)
{
    struct Case {
        const char* name;
        TQzConfirmation confirmation;
        QString select;
        const char* before;
        std::function<void(TQzQueryCollection&)> run;
        QString text;
        // Yes is the default only for untrash. The other four questions default to No, so pressing
        // Enter by habit changes nothing.
        int defaultButton;
    };
    const Case cases[] = {
        {"delete", xcoDelete, kPeopleLive, nullptr,
         [](TQzQueryCollection& c) {
             TQzExecResult r;
             c.DeleteRecord(wmCurrentKey, r);
         },
         QStringLiteral("Confermi la cancellazione dello/degli elemento/i selezionato/i?"), MessageBoxes::mrNo},
        {"trash", xcoTrash, kPeopleLive, nullptr, [](TQzQueryCollection& c) { c.TrashRecord(wmCurrentKey); },
         QStringLiteral("Spostare gli elementi selezionati nel cestino?"), MessageBoxes::mrNo},
        {"untrash", xcoUnTrash, kPeopleAll, "UPDATE TANA_ANAGRAFICA SET DDELETE = CURRENT_TIMESTAMP",
         [](TQzQueryCollection& c) { c.UntrashRecord(wmCurrentKey); },
         QStringLiteral("Annullare la cancellazione degli elementi selezionati?"), MessageBoxes::mrYes},
        {"disable", xcoDisable, kPeopleLive, nullptr, [](TQzQueryCollection& c) { c.DisableRecord(wmCurrentKey); },
         QStringLiteral("Confermi la storicizzare degli elementi selezionati?"), MessageBoxes::mrNo},
        {"enable", xcoEnable, kPeopleAll, "UPDATE TANA_ANAGRAFICA SET DEND = CURRENT_DATE",
         [](TQzQueryCollection& c) { c.EnableRecord(wmCurrentKey); },
         QStringLiteral("Confermi l'attivazione delgi elementi selezionati?"), MessageBoxes::mrNo},
    };
    TestSupport::ModalRunRecorder dialogs;
    for (const Case& k : cases) {
        // Each question is answered both ways, and the data is reset in between, because the Yes
        // run changes the rows.
        for (const int answer : {int(MessageBoxes::mrNo), int(MessageBoxes::mrYes)}) {
            SCOPED_TRACE(std::string(k.name) + (answer == MessageBoxes::mrYes ? " yes" : " no"));
            Reset();
            if (k.before)
                Exec(QString::fromLatin1(k.before));
            // Taken after the preparing statement, so the No answer is compared with what the
            // operation actually found.
            const QStringList rows = PeopleRows();
            TQzQueryCollection& c = Open(k.select, 2);
            // Only the confirmation under test is switched on, so exactly one message box is
            // expected.
            c.Confirmations = {k.confirmation};
            int ran = 0;
            c.QzBeforeExec = [&](TQzQueryProp&, bool&, bool&) { ++ran; };
            TestSupport::MessageBoxRecorder boxes;
            boxes.Answer(answer);
            // The recorder counts over all the cases, so only the difference from this point tells
            // whether this run opened the date dialog.
            const int runs = dialogs.Count();
            const bool asksDate = answer == MessageBoxes::mrYes && k.confirmation == xcoDisable;
            if (asksDate)
                dialogs.Drive(ChooseDate(QDate(2026, 7, 1)));
            k.run(c);
            ASSERT_EQ(boxes.Count(), 1);
            EXPECT_EQ(boxes.Last().text, k.text);
            EXPECT_EQ(boxes.Last().caption, QStringLiteral("Conferma"));
            EXPECT_EQ(boxes.Last().buttons, (QList<int>{MessageBoxes::mrYes, MessageBoxes::mrNo}));
            EXPECT_EQ(boxes.Last().defaultButton, k.defaultButton);
            // A No must stop the operation before any statement is announced, not just before it
            // is written.
            EXPECT_EQ(ran, answer == MessageBoxes::mrYes ? 1 : 0);
            if (answer == MessageBoxes::mrNo) {
                EXPECT_EQ(PeopleRows(), rows);
            }
            // The date is asked only after a Yes to the disable question.
            EXPECT_EQ(dialogs.Count() - runs, asksDate ? 1 : 0);
        }
    }
    // Without the confirmation nothing is asked.
    TestSupport::MessageBoxRecorder boxes;
    TQzQueryCollection& c = Open(kPeopleLive, 2);
    c.Confirmations = {};
    c.TrashRecord(wmCurrentKey);
    // An empty set of confirmations lets the trash go straight through, and the row is written
    // without a question.
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_EQ(PeopleRows()[1], QStringLiteral("2|Bianchi|Milano|-|ts|-"));
}

// Cancelling the date dialog abandons the operation: no event before the disable and no change to
// the row. The same collection can then be disabled normally.
TEST_F(QueryCollTest, DateDialogConfirmedOrCancelled)
{
    TestSupport::ModalRunRecorder dialogs;
    TQzQueryCollection& c = LivePeople(2);
    int before = 0;
    c.QzBeforeDisable = [&](TDataSet*) { ++before; };
    dialogs.Drive([](QObject* window) {
        auto* dialog = qobject_cast<TfmQzDateForTrash*>(window);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Data di fine validità del dato"));
        EXPECT_EQ(dialog->Kind(), 0);
        QTest::mouseClick(dialog->Button2, Qt::LeftButton);
        return dialog->result() == QDialog::Accepted ? 1 : 2;
    });
    c.DisableRecord(wmCurrentKey);
    EXPECT_EQ(dialogs.Count(), 1);
    // The event before the disable comes after the dialog, so a cancelled date never reaches it.
    EXPECT_EQ(before, 0);
    EXPECT_EQ(PeopleRows()[1], QStringLiteral("2|Bianchi|Milano|-|-|-"));

    dialogs.Drive(ChooseDate(QDate(2027, 8, 31)));
    c.DisableRecord(wmCurrentKey);
    EXPECT_EQ(before, 1);
    EXPECT_EQ(PeopleRows()[1], QStringLiteral("2|Bianchi|Milano|-|-|2027-08-31"));
    EXPECT_EQ(Key(c), 1);  // on the neighbour
}

// Untrash and enable have a text that stays the same from row to row, so their prepared statement
// is kept. A disable holds its date in the text, and after it, as after a trash, the tag is 0.
TEST_F(QueryCollTest, SingleStatementKeptForUntrashAndEnableOnly)
{
    // All the rows start out trashed and ended, so any row can be untrashed or enabled.
    Exec(QStringLiteral("UPDATE TANA_ANAGRAFICA SET DDELETE = CURRENT_TIMESTAMP, DEND = CURRENT_DATE"));
    TestSupport::ModalRunRecorder dialogs;
    TQzQueryCollection& c = People(1);
    QStringList texts;
    c.QzBeforeExec = [&](TQzQueryProp& p, bool&, bool&) { texts.append(p.Query->SQL()); };
    // The tag before each run: 1000 + the kind means the prepared statement runs again as it is.
    QList<int> tags;
    // Notes the tag before the operation, so each entry shows what the previous one left behind.
    auto run = [&](const std::function<void()>& op) {
        tags.append(c.SingleStatementTag());
        op();
    };
    run([&] { c.UntrashRecord(wmCurrentKey); });
    c.Locate(QStringLiteral("IANAID"), 2);
    run([&] { c.UntrashRecord(wmCurrentKey); });  // the key comes with the row
    // The tag is still 1004 from the untrash. It does not match the 1006 of an enable, so a new
    // statement is prepared.
    run([&] { c.EnableRecord(wmCurrentKey); });
    c.Locate(QStringLiteral("IANAID"), 1);
    run([&] { c.EnableRecord(wmCurrentKey); });
    dialogs.Drive(ChooseDate(QDate(2026, 9, 1)));
    run([&] { c.DisableRecord(wmCurrentKey); });
    EXPECT_EQ(c.SingleStatementTag(), 0);  // the date is in the text: never kept
    EXPECT_EQ(Key(c), 2);                  // on the neighbour, even with the row still shown
    dialogs.Drive(ChooseDate(QDate(2026, 9, 2)));
    // Works on row 2, where the previous disable left the cursor, and sends it back to row 1.
    run([&] { c.DisableRecord(wmCurrentKey); });
    EXPECT_EQ(c.SingleStatementTag(), 0);
    // Trashes row 1, which is why that row ends with a time stamp again although the first step
    // had cleared it. The cursor moves on to row 2.
    run([&] { c.TrashRecord(wmCurrentKey); });
    EXPECT_EQ(c.SingleStatementTag(), 0);
    run([&] { c.UntrashRecord(wmCurrentKey); });
    EXPECT_EQ(tags, (QList<int>{0, 1004, 1004, 1006, 1006, 0, 0, 0}));
    ASSERT_EQ(texts.size(), 8);
    EXPECT_EQ(texts[0], texts[1]);
    EXPECT_NE(texts[4], texts[5]);  // each date its own text
    const QStringList rows = PeopleRows();
    EXPECT_EQ(rows[0], QStringLiteral("1|Rossi|Roma|-|ts|2026-09-01"));
    EXPECT_EQ(rows[1], QStringLiteral("2|Bianchi|Milano|-|-|2026-09-02"));
    // Row 3 was never the current row, so it keeps the values given to all rows at the start.
    EXPECT_EQ(rows[2], QStringLiteral("3|Verdi|Napoli|-|ts|") + QDate::currentDate().toString(u"yyyy-MM-dd"));
}

// A kept statement names a table and is prepared on one connection. Both a new command text and a
// new connection must therefore forget it, together with the key table that was looked up.
TEST_F(QueryCollTest, NewCommandTextOrConnectionDropsTheKeptStatement)
{
    TQzQueryCollection& c = People(1);
    Exec(QStringLiteral("UPDATE TANA_ANAGRAFICA SET DDELETE = CURRENT_TIMESTAMP"));
    c.Refresh();
    c.UntrashRecord(wmCurrentKey);
    ASSERT_EQ(c.SingleStatementTag(), 1004);
    // The same collection over another table: its untrash must write there, not to the old key table.
    c.Close();
    c.SetCommandText(QStringLiteral("SELECT IARCID, SARCNOME, DDELETE FROM TARC_ARCHIVIO"));
    EXPECT_EQ(c.SingleStatementTag(), 0);
    // The key table is empty until it is looked up again, which happens when the collection is
    // next opened or asked for it.
    EXPECT_EQ(c.KeyTableName(), QString());
    c.Open();
    c.UntrashRecord(wmCurrentKey);
    EXPECT_EQ(Rows(QStringLiteral("SELECT IARCID, DDELETE FROM TARC_ARCHIVIO")), QStringList{"1|-"});
    EXPECT_EQ(c.GetKeyTable(), QStringLiteral("TARC_ARCHIVIO"));
    ASSERT_EQ(c.SingleStatementTag(), 1004);
    TQzSQLConnection other;
    other.LoginPrompt = false;
    db->Configure(other);
    c.SetDBConnection(&other);
    EXPECT_EQ(c.SingleStatementTag(), 0);
    EXPECT_EQ(c.KeyTableName(), QString());
}

// ---- key table, bookmarks, kinds and profiles ------------------------------------------------------------------

TEST_F(QueryCollTest, KeyLookupAndItsErrors)
{
    TQzQueryCollection closed;
    closed.SetDBConnection(connection.get());
    closed.SetCommandText(QString::fromLatin1(kSubjects));
    EXPECT_EQ(closed.GetKeyTable(), QStringLiteral("TMAT_MATERIA"));  // looked up on the structure alone
    EXPECT_EQ(closed.GetKeyField(), QStringLiteral("IMTRID"));
    // The lookup must leave no trace: the collection is closed as before and its packet size is
    // still 25.
    EXPECT_FALSE(closed.Active());
    EXPECT_EQ(closed.PacketRecords(), 25);
    EXPECT_TRUE(closed.HasTrashColumn() == false && closed.HasDisableColumn() == false);

    struct Case {
        const char* select;
        const char* message;
    };
    const Case cases[] = {
        {"SELECT SNOME FROM TSEN_SENZACHIAVE", "La colonna SNOME non è stata inserita nella struttura di sistema"},
        // The name is bound, never pasted: a quote in it is just a character.
        {"SELECT 1 AS \"A'B\" FROM RDB$DATABASE", "La colonna A'B non è stata inserita nella struttura di sistema"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.select);
        TQzQueryCollection c;
        c.SetDBConnection(connection.get());
        c.SetCommandText(QString::fromLatin1(k.select));
        try {
            c.GetKeyTable();
            ADD_FAILURE() << "no error";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(k.message));
        }
        // The same holds when the lookup fails: the error must not leave the collection open or
        // with another packet size.
        EXPECT_FALSE(c.Active());
        EXPECT_EQ(c.PacketRecords(), 25);
        // Opening needs the key as well.
        EXPECT_THROW(c.Open(), EDatabaseError);
    }
    TQzQueryCollection loose;
    loose.SetCommandText(QString::fromLatin1(kSubjects));
    try {
        loose.GetKeyField();
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("SQLConnection property required for this operation"));
    }
    // Without a connection this question is answered with false, while asking for the key field
    // just above raises an error.
    EXPECT_FALSE(loose.HasTrashColumn());

    TQzQueryCollection& people = People(1);
    EXPECT_TRUE(people.HasTrashColumn());
    EXPECT_TRUE(people.HasDisableColumn());
    EXPECT_FALSE(people.IsTrashed());
    EXPECT_FALSE(people.IsRowLocked());
    people.Locate(QStringLiteral("IANAID"), 4);
    EXPECT_TRUE(people.IsRowLocked());
    TQzFieldValue keys;
    // A foreign entry put in first, to show that the map is emptied before the current key is
    // written into it.
    keys.SetValue(QStringLiteral("OTHER"), 1);
    people.GetCurrentKeyValues(&keys);
    EXPECT_EQ(keys.GetNamesText(), QStringLiteral("IANAID"));
    EXPECT_EQ(keys.GetValue(0).toInt(), 4);
}

// The stack holds key values, not row positions, so a row is found again after the data has been
// read anew.
TEST_F(QueryCollTest, BookmarksFindTheirRowsAgain)
{
    TQzQueryCollection& c = People(1);
    EXPECT_EQ(c.Bookmarks().KeyFieldName, QStringLiteral("IANAID"));  // set when first opened
    // The neighbour is the row before the current one, and only on the first row the one after it.
    // Deleting, trashing and disabling move the cursor by the same rule.
    EXPECT_EQ(c.NeighbourKey(), 2);  // on the first row: the next one
    c.Locate(QStringLiteral("IANAID"), 3);
    EXPECT_EQ(c.NeighbourKey(), 2);
    EXPECT_EQ(Key(c), 3);  // the cursor did not move
    EXPECT_EQ(c.PushBookmark(), 3);
    // A key can be given outright. It goes on the stack without the cursor having to be on that
    // row.
    EXPECT_EQ(c.PushBookmark(1), 1);
    c.Last();
    EXPECT_EQ(c.PopBookmark(), 1);
    EXPECT_EQ(Key(c), 1);
    EXPECT_EQ(c.PopBookmark(), 3);
    EXPECT_EQ(Key(c), 3);
    // An empty stack answers -1 and leaves the cursor where it is.
    EXPECT_EQ(c.PopBookmark(), -1);
    EXPECT_EQ(Key(c), 3);
    c.Bookmarks().PushBookmark(2);
    c.Close();
    EXPECT_EQ(c.PopBookmark(), 2);  // closed: popped without moving
    // This one has a data set but no key field name, so the push is refused with -1 and nothing is
    // stored.
    TQzBookmark none;
    none.DataSet = &c;
    EXPECT_EQ(none.PushBookmark(5), -1);
    EXPECT_EQ(none.Count(), 0);
    EXPECT_EQ(none.PopBookmark(), -1);
    // A refresh stays on the row; a row that is gone leaves nothing on the stack.
    c.Open();
    c.Locate(QStringLiteral("IANAID"), 3);
    Exec(QStringLiteral("UPDATE TANA_ANAGRAFICA SET SANANOME = 'Verdoni' WHERE IANAID = 3"));
    c.Refresh();
    EXPECT_EQ(Key(c), 3);
    EXPECT_EQ(c.FieldByName(QStringLiteral("SANANOME"))->AsString(), QStringLiteral("Verdoni"));
    // The refresh puts its own bookmark on the stack and has to take it off again, or later pops
    // would return a key nobody pushed.
    EXPECT_EQ(c.Bookmarks().Count(), 0);
}

// An unsupported kind brings a warning but is set all the same, so the message informs and does
// not refuse.
TEST_F(QueryCollTest, DatabaseKindsAndTheirWarning)
{
    TestSupport::MessageBoxRecorder boxes;
    TQzQueryCollection& c = People(1);
    EXPECT_EQ(c.RDBMS(), rdbmsInterbase);
    EXPECT_EQ(c.GetCurrentTimestampText(), QStringLiteral("current_timestamp"));
    c.SetRDBMS(rdbmsInformix);
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_EQ(c.RDBMS(), rdbmsInformix);
    c.SetRDBMS(rdbmsDB2);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, QStringLiteral("Il database selezionato non è supportato"));
    EXPECT_EQ(boxes.Last().caption, QStringLiteral("Avviso"));
    EXPECT_EQ(boxes.Last().buttons, QList<int>{MessageBoxes::mrOk});
    EXPECT_EQ(c.RDBMS(), rdbmsDB2);
    // Setting the kind that is already set does not warn again, and neither does going back to a
    // supported one.
    c.SetRDBMS(rdbmsDB2);
    c.SetRDBMS(rdbmsInterbase);
    EXPECT_EQ(boxes.Count(), 1);
    c.SetRDBMS(rdbmsSybase);
    EXPECT_EQ(boxes.Count(), 2);
}

// Two conditions have to hold: the profile of the framework connection must allow changes, and the
// data set must not be read-only. The last case shows that a sufficient profile does not outweigh
// read-only.
TEST_F(QueryCollTest, CanModifyNeedsTheProfileOnAFrameworkConnection)
{
    struct Case {
        qint32 profile;
        bool readOnly;
        bool canModify;
    };
    const Case cases[] = {{448, false, true}, {4032, false, true}, {192, false, false}, {0, false, false},
                          {448, true, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.profile);
        connection->UserProfile = k.profile;
        TQzQueryCollection& c = People(1);
        c.SetReadOnly(k.readOnly);
        EXPECT_EQ(c.CanModify(), k.canModify);
    }
    // On a plain connection only the data set's own test counts.
    TSQLConnection plain;
    db->Configure(plain);
    TQzQueryCollection& c = Open(kPeopleAll, 1, &plain);
    EXPECT_TRUE(c.CanModify());
    c.Close();
    // A closed collection cannot be modified, whatever its connection.
    EXPECT_FALSE(c.CanModify());
}

}  // namespace
