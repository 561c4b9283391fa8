// The database utilities: the clause parser, the templates per database kind, the transaction wrapper with
// retries, and (on a real embedded database) key columns, new keys, column tests, lists and archived XML.
#include "FrameworkDbTest.h"

#include "framework/QzUFieldValue.h"
#include "platform/StringList.h"
#include "platform/Variant.h"
#include "platform/data/DBError.h"
#include "platform/data/Field.h"
#include "platform/data/Params.h"
#include "platform/sql/SQLQuery.h"
#include "PrintQString.h"

#include <ostream>

namespace {

class QzSQLParserTest : public FrameworkTest {};

TEST_F(QzSQLParserTest, ClausesAreReadBetweenWholeKeywordsOutsideQuotes)
{
    struct Case {
        const char* text;
        // As the cases show, 0 is the column list, 1 FROM, 2 WHERE, 3 GROUP BY, 4 HAVING and 6
        // ORDER BY. An index without a clause, such as 9, reads empty and is not an error.
        int index;
        const char* clause;
    };
    // Keywords count only as whole words, so DATEFROM and DATE_FROM do not start a FROM clause.
    // Quoted keywords and those of a subselect in parentheses do not end a clause either, but a
    // UNION does. Line breaks inside a clause come back as single spaces.
    const Case cases[] = {
        {"SELECT A, B FROM T WHERE X=1", 0, "A, B"},
        {"SELECT A, B FROM T WHERE X=1", 1, "T"},
        {"SELECT A, B FROM T WHERE X=1", 2, "X=1"},
        {"SELECT A, B FROM T WHERE X=1", 6, ""},
        {"SELECT DATEFROM, A FROM T", 0, "DATEFROM, A"},
        {"SELECT DATEFROM, A FROM T", 1, "T"},
        {"SELECT DATE_FROM FROM T", 1, "T"},
        {"SELECT A FROM T WHERE S = 'WHERE' ORDER BY A", 2, "S = 'WHERE'"},
        {"SELECT A FROM T WHERE S = ' ORDER BY ' ORDER BY A", 6, "A"},
        {"SELECT A\r\nFROM T\r\nWHERE X = 1\r\nAND Y = 2", 2, "X = 1 AND Y = 2"},
        {"SELECT A FROM T GROUP BY A HAVING COUNT(*) > 1 ORDER BY A", 3, "A"},
        {"SELECT A FROM T GROUP BY A HAVING COUNT(*) > 1 ORDER BY A", 4, "COUNT(*) > 1"},
        {"SELECT A FROM T WHERE X IN (SELECT Y FROM U WHERE Z = 1)", 2, "X IN (SELECT Y FROM U WHERE Z = 1)"},
        {"select a from t where x = 1 union select b from u", 2, "x = 1"},
        {"UPDATE T SET A = 1 WHERE K = 2", 2, "K = 2"},
        {"DELETE FROM T WHERE K = 2", 2, "K = 2"},
        {"", 0, ""},
        {"SELECT A FROM T", 9, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " / " << c.index);
        EXPECT_EQ(TQzSQLParser(QString::fromLatin1(c.text)).GetClause(c.index), QString::fromLatin1(c.clause));
    }
    TQzSQLParser rows(QStringLiteral("SELECT A FROM T ROWS 10"));
    // Index 7 takes its keyword from the caller, matched without regard to case: "rows" finds
    // ROWS.
    EXPECT_EQ(rows.GetClause(7, QStringLiteral("rows")), QStringLiteral("10"));
    // The select list ends where FROM begins. "SELECT A " is nine characters long, so the end is
    // 9.
    EXPECT_EQ(rows.ClauseEnd(0), 9);
    // Zero means that the clause is absent, whether the statement cannot have it, as here, or
    // merely lacks it, as in the next check.
    EXPECT_EQ(TQzSQLParser(QStringLiteral("INSERT INTO T VALUES (1)")).ClauseEnd(2), 0);
    EXPECT_EQ(TQzSQLParser(QStringLiteral("SELECT A FROM T")).ClauseEnd(2), 0);
}

TEST_F(QzSQLParserTest, SetClauseReplacesInsertsAndRemoves)
{
    struct Case {
        const char* text;
        int index;
        const char* clause;
        const char* keyword;
        const char* result;
    };
    // A missing clause goes in before the first clause that must follow it, so WHERE lands ahead
    // of ORDER BY or GROUP BY. A blank text removes the clause along with its keyword. In an
    // UPDATE, index 0 also addresses the WHERE clause. An unknown index, or a statement such as
    // EXECUTE PROCEDURE, leaves the text untouched.
    const Case cases[] = {
        {"SELECT A FROM T ORDER BY A", 2, "X=1", "", "SELECT A FROM T WHERE X=1 ORDER BY A"},
        {"SELECT A FROM T WHERE X=1", 2, "", "", "SELECT A FROM T "},
        {"SELECT A FROM T WHERE X=1 ORDER BY A", 2, "Y=2", "", "SELECT A FROM T WHERE Y=2 ORDER BY A"},
        {"SELECT A FROM T WHERE X=1 ORDER BY A", 2, "  ", "", "SELECT A FROM T ORDER BY A"},
        {"SELECT A FROM T", 6, "A DESC", "", "SELECT A FROM T ORDER BY A DESC "},
        {"SELECT A FROM T GROUP BY A", 2, "X=1", "", "SELECT A FROM T WHERE X=1 GROUP BY A"},
        {"SELECT DATEFROM FROM T", 2, "X=1", "", "SELECT DATEFROM FROM T WHERE X=1 "},
        {"SELECT A FROM T WHERE S = 'ORDER BY'", 6, "A", "", "SELECT A FROM T WHERE S = 'ORDER BY' ORDER BY A "},
        {"UPDATE T SET A = 1 WHERE K = 2", 2, "K = 3", "", "UPDATE T SET A = 1 WHERE K = 3 "},
        {"UPDATE T SET A = 1 WHERE K = 2", 0, "K = 3", "", "UPDATE T SET A = 1 WHERE K = 3 "},
        {"DELETE FROM T", 2, "K = 3", "", "DELETE FROM T WHERE K = 3 "},
        {"SELECT A FROM T ORDER BY A", 7, "10", "rows", "SELECT A FROM T ORDER BY A ROWS 10 "},
        {"SELECT A FROM T", 9, "X", "", "SELECT A FROM T"},
        {"EXECUTE PROCEDURE P", 2, "X=1", "", "EXECUTE PROCEDURE P"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " / " << c.index << " / " << c.clause);
        TQzSQLParser parser(QString::fromLatin1(c.text));
        parser.SetClause(c.index, QString::fromLatin1(c.clause), QString::fromLatin1(c.keyword));
        // Spaces are compared exactly. A clause written at the end leaves a trailing space, and
        // removing the last clause keeps the space that stood before its keyword.
        EXPECT_EQ(parser.Text, QString::fromLatin1(c.result));
    }
}

TEST_F(FrameworkTest, TemplatesAndDateFormatsOfTheFourKinds)
{
    struct Case {
        TQzRDBMS kind;
        const char* trash;
        bool dates;
    };
    // Only the trash template and the date support differ between the kinds; the other templates
    // are checked with the same text for all four.
    const Case cases[] = {
        {rdbmsInterbase, "UPDATE %s SET DDelete='NOW' %s", true},
        {rdbmsInformix, "UPDATE %s SET DDelete=CURRENTDAY %s", false},
        {rdbmsSybase, "%s %s", false},
        {rdbmsDB2, "%s %s", false},
    };
    // The 45 milliseconds test the padding: the literal must end in .045, since .45 would mean
    // 450.
    const TDateTime when = EncodeDate(2024, 5, 6) + EncodeTime(7, 8, 9, 45);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        TQzRDBMSConst k(c.kind);
        EXPECT_EQ(k.Kind(), c.kind);
        EXPECT_EQ(k.DeleteTemplate(), QStringLiteral("DELETE FROM %s %s"));
        EXPECT_EQ(k.DisableTemplate(), QStringLiteral("UPDATE %s SET DEnd='%s' %s"));
        EXPECT_EQ(k.EnableTemplate(), QStringLiteral("UPDATE %s SET DEnd=NULL %s"));
        EXPECT_EQ(k.InsertTemplate(), QStringLiteral("INSERT INTO %s (%s) VALUES (%s)"));
        EXPECT_EQ(k.NoTemplate(), QString());
        EXPECT_EQ(k.TrashTemplate(), QString::fromLatin1(c.trash));
        EXPECT_EQ(k.UntrashTemplate(), QStringLiteral("UPDATE %s SET DDelete=NULL %s"));
        EXPECT_EQ(k.UpdateTemplate(), QStringLiteral("UPDATE %s SET %s %s"));
        if (c.dates) {
            EXPECT_EQ(k.DateFormat, QStringLiteral("yyyy-mm-dd"));
            // The colons are quoted inside the format because a bare colon stands for the time
            // separator of the locale when a date is formatted.
            EXPECT_EQ(k.DateTimeFormat, QStringLiteral("yyyy-mm-dd hh\":\"nn\":\"ss.zzz"));
            EXPECT_EQ(k.CurrentDate, QStringLiteral("current_date"));
            EXPECT_EQ(k.CurrentTime, QStringLiteral("current_time"));
            EXPECT_EQ(k.CurrentTimestamp, QStringLiteral("current_timestamp"));
            EXPECT_EQ(k.DateTimeLiteral(when), QStringLiteral("CAST('2024-05-06 07:08:09.045' AS TIMESTAMP)"));
        } else {
            // A fresh object of the other kinds starts with every format empty. The last check of
            // this test shows that this does not hold for an object whose kind is changed later.
            EXPECT_TRUE(k.DateFormat.isEmpty() && k.DateTimeFormat.isEmpty() && k.TimeFormat.isEmpty());
            EXPECT_TRUE(k.CurrentDate.isEmpty() && k.CurrentTime.isEmpty() && k.CurrentTimestamp.isEmpty());
            EXPECT_EQ(k.DateTimeLiteral(when), QString());
        }
    }
    // The time separator of the locale does not reach the literal; another kind keeps the formats it had.
    FormatSettings().TimeSeparator = u'.';
    // Made after the separator was changed to a dot, so a format that followed the locale would
    // give 07.08.09 here.
    TQzRDBMSConst k(rdbmsInterbase);
    EXPECT_EQ(k.DateTimeLiteral(when), QStringLiteral("CAST('2024-05-06 07:08:09.045' AS TIMESTAMP)"));
    k.SetKind(rdbmsDB2);
    // SetKind leaves the old formats in place, but the literal depends on the kind and turns
    // empty. A filled DateFormat therefore does not prove that literals are available.
    EXPECT_EQ(k.DateFormat, QStringLiteral("yyyy-mm-dd"));
    EXPECT_EQ(k.DateTimeLiteral(when), QString());
}

// A connection whose start is refused a number of times, as by a database locked by another user.
class RefusingConnection : public TSQLConnection {
public:
    // Number of first attempts that fail. With 2, the starts numbered 1 and 2 are refused and the
    // third succeeds.
    int refusals = 0;
    int starts = 0;
    int commits = 0;
    int rollbacks = 0;
    // Makes Commit throw while the transaction is still marked as running.
    bool failCommit = false;
    TTransactionDesc desc;
    void StartTransaction(const TTransactionDesc& d) override
    {
        desc = d;
        // A refusal throws nothing; the connection just stays out of a transaction. The wrapper
        // has to look at that state after each attempt to know whether it started.
        if (++starts > refusals)
            SetInTransaction(true);
    }
    void Commit(const TTransactionDesc&) override
    {
        // Counted before the possible error, so failed commits are included.
        ++commits;
        // Leaves before the running mark is cleared, as a deadlock would, so the wrapper still has
        // a transaction to roll back.
        if (failCommit)
            throw EDatabaseError(QStringLiteral("deadlock"));
        SetInTransaction(false);
    }
    void Rollback(const TTransactionDesc&) override
    {
        ++rollbacks;
        SetInTransaction(false);
    }
};

TEST_F(FrameworkTest, TransactionRetriesWithPausesBetweenAttempts)
{
    struct Case {
        // Attempts allowed after the first one, so at most tries + 1 starts. A negative number
        // counts as 0.
        int tries;
        int pause;
        int refusals;
        int starts;
        QList<int> pauses;
        bool started;
    };
    // With 3 tries and 2 refusals, the third start succeeds after two pauses of 200 ms. With 2
    // tries and 5 refusals, starts stop at 1 + 2 = 3 after two pauses, and the error follows.
    // There is no pause after the last failure.
    const Case cases[] = {
        {0, 500, 0, 1, {}, true},
        {0, 500, 1, 1, {}, false},
        {3, 200, 2, 3, {200, 200}, true},
        {2, 100, 5, 3, {100, 100}, false},
        {-1, 100, 1, 1, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tries " << c.tries << " refusals " << c.refusals);
        // Has to come before the wrapper is made, since its constructor already reads the number
        // of tries.
        QzGlobalValues().SetValue(QStringLiteral("QZP_TransTry"), c.tries);
        QzGlobalValues().SetValue(QStringLiteral("QZP_TransTryTime"), c.pause);
        QList<int> pauses;
        // Takes the place of the real wait, so the test runs without delay and can check how often
        // and how long the wrapper would have paused.
        SetRetryWaitPause([&](int ms) { pauses.append(ms); });
        // Declared before the wrapper and so destroyed after it, because the wrapper's destructor
        // may still roll back on this connection.
        RefusingConnection connection;
        connection.refusals = c.refusals;
        TQzTransaction t(&connection);
        EXPECT_EQ(t.TransactionID(), 44);
        if (c.started) {
            EXPECT_TRUE(t.Start());
        } else {
            // A try block instead of EXPECT_THROW, since the message matters too: it must carry
            // the transaction ID. ADD_FAILURE is reached only if Start returns.
            try {
                t.Start();
                ADD_FAILURE() << "no error";
            } catch (const EDatabaseError& e) {
                EXPECT_EQ(e.Message(), QStringLiteral("Database bloccato da un altro utente (ID transazione 44)"));
            }
        }
        EXPECT_EQ(connection.starts, c.starts);
        EXPECT_EQ(pauses, c.pauses);
        EXPECT_EQ(connection.desc.TransactionID, 44u);
        EXPECT_EQ(connection.desc.IsolationLevel, xilReadCommitted);
    }
}

TEST_F(FrameworkTest, TransactionCommitRollbackAndEnd)
{
    RefusingConnection connection;
    {
        // The inner block ends the wrapper's life at a known point, so the counts after it include
        // whatever the destructor did.
        TQzTransaction t(&connection);
        t.Start();
        t.Commit();
    }
    EXPECT_EQ(connection.commits, 1);
    EXPECT_EQ(connection.rollbacks, 0);  // nothing left to roll back at the end

    connection.failCommit = true;
    {
        TQzTransaction t(&connection);
        t.Start();
        // Commit passes the error on to the caller after undoing the work, so a caller need not
        // roll back itself.
        EXPECT_THROW(t.Commit(), EDatabaseError);
        EXPECT_EQ(connection.rollbacks, 1);  // a failed commit is rolled back
    }
    // Same count as inside the block: the destructor finds no running transaction and does not
    // roll back a second time.
    EXPECT_EQ(connection.rollbacks, 1);
    {
        TQzTransaction t(&connection);
        t.Start();
    }
    EXPECT_EQ(connection.rollbacks, 2);  // still running at the end: rolled back

    QzGlobalValues().SetValue(QStringLiteral("QZP_TransTry"), QStringLiteral("molti"));
    // A try count that is not a number is refused by the constructor, before any transaction
    // begins.
    EXPECT_THROW(TQzTransaction{&connection}, Exception);
    // A valid number again, or the next constructor would throw for the same reason and the null
    // connection would not be tested.
    QzGlobalValues().SetValue(QStringLiteral("QZP_TransTry"), 0);
    // A null connection is accepted at construction and reported only by Start.
    TQzTransaction none(nullptr);
    EXPECT_THROW(none.Start(), EDatabaseError);
}

// ---- on the database ---------------------------------------------------------------------------------------------

class QzDBUtilDbTest : public FrameworkDbTest {};

TEST_F(QzDBUtilDbTest, KeyColumnsAndNewKeys)
{
    TStringList columns;
    // An old entry that loading must clear: the count of 2 below leaves no room for it.
    columns.Add(QStringLiteral("stale"));
    LoadTableKeyColumns(connection.get(), QStringLiteral("talm_alunnomateria"), columns);
    ASSERT_EQ(columns.Count(), 2);
    // The object of each line is the column's position in the key, 1 for IALUID and 2 for IMATID.
    // The position is checked by name, so the order of the lines themselves is left open.
    for (int i = 0; i < columns.Count(); ++i)
        EXPECT_EQ(columns.Objects(i), columns.Strings(i) == u"IALUID" ? 1 : 2) << columns.Strings(i).toStdString();
    EXPECT_GE(columns.IndexOf(QStringLiteral("IMATID")), 0);

    // One key column: consecutive new keys from the id procedure.
    TQzFieldValue keys;
    // Left from an earlier use; generating keys must replace the whole content, so a count of 1
    // shows it is gone.
    keys.SetValue(QStringLiteral("OLD"), 1);
    GenerateKeyIds(keys, connection.get(), QStringLiteral("tnot_note"));
    ASSERT_EQ(keys.GetCount(), 1);
    EXPECT_EQ(keys.GetName(0), QStringLiteral("INOTID"));
    EXPECT_EQ(keys.GetValue(0), QVariant(1));
    // The table name is given in another case, yet the key goes on from 1 to 2, so both spellings
    // share one counter.
    GenerateKeyIds(keys, connection.get(), QStringLiteral("TNOT_NOTE"));
    EXPECT_EQ(keys.GetValue(0), QVariant(2));

    // Another connection: the unit's statements switch to it.
    TSQLConnection second;
    db->Configure(second);
    // The counter lives in the database and not in the connection, so the second connection gets
    // 3.
    GenerateKeyIds(keys, &second, QStringLiteral("TNOT_NOTE"));
    EXPECT_EQ(keys.GetValue(0), QVariant(3));

    // Two key columns: both names with Null, and no key made; no key column or no table name: nothing.
    GenerateKeyIds(keys, connection.get(), QStringLiteral("TALM_ALUNNOMATERIA"));
    // The caller gets the names and must fill in the values of a composite key itself.
    ASSERT_EQ(keys.GetCount(), 2);
    EXPECT_TRUE(VarIsNull(keys.GetValue(0)));
    EXPECT_TRUE(VarIsNull(keys.GetValue(1)));
    GenerateKeyIds(keys, connection.get(), QStringLiteral("TSEN_SENZACHIAVE"));
    EXPECT_EQ(keys.GetCount(), 0);
    GenerateKeyIds(keys, connection.get(), QString());
    EXPECT_EQ(keys.GetCount(), 0);
    TStringList counters;
    // The first selected column goes into the objects and the second into the text, so a query for
    // this helper has to put its number first.
    FillStringsFromSQL(connection.get(), counters,
                       QStringLiteral("SELECT ICNTVALORE, SYCNTTABELLA FROM TYCNT_CONTATORE"));
    // The tables with two key columns or none left no counter row. The value 3 matches the three
    // keys made for TNOT_NOTE.
    EXPECT_EQ(counters.Lines(), QStringList{QStringLiteral("TNOT_NOTE")});  // only the one-key table asked
    EXPECT_EQ(counters.Objects(0), 3);
}

TEST_F(QzDBUtilDbTest, TransactionRollsBackNewKeysAndRows)
{
    {
        TQzTransaction t(connection.get());
        ASSERT_TRUE(t.Start());
        TQzFieldValue keys;
        GenerateKeyIds(keys, connection.get(), QStringLiteral("TNOT_NOTE"));
        EXPECT_EQ(keys.GetValue(0), QVariant(1));
        Exec(QStringLiteral("INSERT INTO TNOT_NOTE (INOTID) VALUES (1)"));
        // Undoes the inserted row and the counter's step together. If only the row went, the next
        // block would get key 2; if only the counter did, its insert would collide with the old
        // row.
        t.Rollback();
    }
    {
        TQzTransaction t(connection.get());
        t.Start();
        TQzFieldValue keys;
        GenerateKeyIds(keys, connection.get(), QStringLiteral("TNOT_NOTE"));
        EXPECT_EQ(keys.GetValue(0), QVariant(1));  // the first one was rolled back
        Exec(QStringLiteral("INSERT INTO TNOT_NOTE (INOTID) VALUES (1)"));
        t.Commit();
    }
    {
        // No commit on purpose: leaving the block destroys the wrapper, which must undo the
        // insert.
        TQzTransaction t(connection.get());
        t.Start();
        Exec(QStringLiteral("INSERT INTO TNOT_NOTE (INOTID) VALUES (2)"));
    }  // left running: rolled back
    // Shows that the destructor really ended the transaction, so the count that follows is not
    // read inside one left open.
    EXPECT_FALSE(connection->InTransaction());
    TStringList rows;
    FillStringsFromSQL(connection.get(), rows, QStringLiteral("SELECT INOTID, SNOTTESTO FROM TNOT_NOTE"));
    // Of the three inserts, only the one in the committed block remains.
    EXPECT_EQ(rows.Count(), 1);
}

TEST_F(QzDBUtilDbTest, ColumnTestAndListsFromQueries)
{
    struct Case {
        const char* table;
        const char* column;
        bool has;
    };
    // Names match in any case, and only whole: dEnd_Dwg is not found though DEND exists. An
    // unknown table gives false and no error.
    const Case cases[] = {
        {"TNOT_NOTE", "dDelete", true}, {"tnot_note", "DEND", true}, {"TNOT_NOTE", "dEnd_Dwg", false},
        {"VDow_DataOwner", "iDowId_p", true}, {"NOTABLE", "INOTID", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TableHasColumn(connection.get(), QString::fromLatin1(c.table), QString::fromLatin1(c.column)),
                  c.has)
            << c.table << "." << c.column;

    // Inserted as 20 and then 10, so that the order in the list must come from ORDER BY and not
    // from insertion.
    Exec(QStringLiteral("INSERT INTO TNOT_NOTE (INOTID, SNOTTESTO) VALUES (20, 'Più attenzione')"));
    Exec(QStringLiteral("INSERT INTO TNOT_NOTE (INOTID, SNOTTESTO) VALUES (10, NULL)"));
    TStringList list;
    list.Add(QStringLiteral("stale"), 99);
    // The colon is inside quotes and so is plain text, not the start of a parameter. The IS NULL
    // part is needed because comparing NULL with <> does not select the row.
    FillStringsFromSQL(connection.get(), list,
                       QStringLiteral("SELECT INOTID, SNOTTESTO FROM TNOT_NOTE WHERE SNOTTESTO <> ':x' OR "
                                      "SNOTTESTO IS NULL ORDER BY INOTID"));
    // A NULL text becomes an empty line and is not skipped, which keeps each line beside its own
    // id.
    EXPECT_EQ(list.Lines(), (QStringList{QString(), QStringLiteral("Più attenzione")}));
    EXPECT_EQ(list.Objects(0), 10);
    EXPECT_EQ(list.Objects(1), 20);
    // Unlike the column test, a query on an unknown table raises the database error.
    EXPECT_THROW(FillStringsFromSQL(connection.get(), list, QStringLiteral("SELECT X FROM NOTABLE")),
                 EDatabaseError);

    TSQLClientDataSet ds;
    // Id and :ID are one parameter, since names are compared without case. It keeps the spelling
    // and place of its first use, so three markers give two parameters.
    ds.SetCommandText(QStringLiteral("SELECT * FROM TNOT_NOTE WHERE INOTID = :Id AND SNOTTESTO = :t OR :ID = 0"));
    // Not in the statement, so rebuilding must drop it.
    ds.Params().CreateParam(ftInteger, QStringLiteral("stale"));
    RebuildParamsFromCommandText(&ds);
    ASSERT_EQ(ds.Params().Count(), 2);
    EXPECT_EQ(ds.Params()[0].Name, QStringLiteral("Id"));
    EXPECT_EQ(ds.Params()[1].Name, QStringLiteral("t"));
    // Rebuilding gives names only. Type and value stay unset, and the caller has to fill them in
    // before running the query.
    EXPECT_EQ(ds.Params()[0].DataType, ftUnknown);
    EXPECT_TRUE(VarIsNull(ds.Params()[1].Value));
}

TEST_F(QzDBUtilDbTest, ArchivedDocumentsByVersion)
{
    // The list row comes first, since the "USER" documents below refer to its id 1.
    Exec(QStringLiteral("INSERT INTO TYXLS_XMLLISTA (IYXLSID, SYXLSCODICE) VALUES (1, 'QZ_PARAMS')"));
    struct Row {
        int id;
        const char* code;
        int major, minor, release;
        const char* list;
    };
    // The list is kept as SQL text and inserted without quotes, so "NULL" becomes a real null.
    // "USER" exists both in list 1 and outside it, with the highest version outside, which shows
    // whether the list is respected.
    const Row rows[] = {
        {1, "QZ_IRTF1", 1, 3, 0, "NULL"}, {2, "QZ_IRTF1", 2, 0, 1, "NULL"}, {3, "QZ_IRTF2", 1, 0, 0, "NULL"},
        {4, "QZ_IRTF2", 2, 0, 0, "NULL"}, {5, "USER", 1, 0, 0, "1"},        {6, "USER", 1, 1, 0, "1"},
        {7, "USER", 9, 9, 9, "NULL"},
    };
    // Each arg call fills the lowest numbered marker left, at every place it occurs, so the calls
    // must follow the order of the columns. Markers 3 to 5 occur twice: once as columns and once
    // in the document, which thus states its own version, for example 1.3.0.
    for (const Row& r : rows)
        Exec(QStringLiteral("INSERT INTO TYXAR_XMLARCHIVIO (IYXARID, SYXARCODICE, IYXARMAJOR, IYXARMINOR, "
                            "IYXARRELEASE, IYXLSID, BYXARXMLFILE) VALUES (%1, '%2', %3, %4, %5, %6, "
                            "'<doc v=\"%3.%4.%5\">\r\nè</doc>')")
                 .arg(r.id).arg(QString::fromLatin1(r.code)).arg(r.major).arg(r.minor).arg(r.release)
                 .arg(QString::fromLatin1(r.list)));

    struct Case {
        const char* doc;
        const char* list;
        int major, minor, release;
        const char* loaded;  // version text of the document, empty: nothing loaded
    };
    // Version 0.0.0 asks for the newest. Within QZ_PARAMS, "USER" has 1.0.0 and 1.1.0 and gives
    // 1.1.0. An empty list name selects only documents outside any list, which gives 9.9.9. Codes
    // and list names match in any case.
    const Case cases[] = {
        {"QZ_IRTF1", "", 0, 0, 0, "2.0.1"},   // newest
        {"qz_irtf1", "", 1, 3, 0, "1.3.0"},
        {"QZ_IRTF1", "", 1, 0, 0, ""},        // 2.0.1 shares a number with 1.0.0 but is not that version
        {"QZ_IRTF2", "", 1, 0, 0, "1.0.0"},   // the caller of report management
        {"USER", "qz_params", 0, 0, 0, "1.1.0"},
        {"USER", "QZ_PARAMS", 1, 0, 0, "1.0.0"},
        {"USER", "", 0, 0, 0, "9.9.9"},       // outside any list
        {"USER", "OTHER", 0, 0, 0, ""},
        {"NODOC", "", 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.doc << " " << c.list << " " << c.major << "." << c.minor << "."
                                        << c.release);
        TStringList strings;
        // Must disappear even when no document is found, so that a caller cannot take old content
        // for a loaded one.
        strings.Add(QStringLiteral("stale"));
        ReadArchivedXML(connection.get(), QString::fromLatin1(c.doc), QString::fromLatin1(c.list), c.major, c.minor,
                        c.release, strings);
        if (*c.loaded == 0) {
            EXPECT_EQ(strings.Count(), 0);
        } else {
            // The document has two lines and no final line break; the last CRLF is added by the
            // list when it joins its lines into text.
            EXPECT_EQ(strings.Text(),
                      QStringLiteral("<doc v=\"%1\">\r\nè</doc>\r\n").arg(QString::fromLatin1(c.loaded)));
        }
    }
    TStringList strings;
    // The form without a version loads the newest, here 2.0.0 rather than 1.0.0.
    LoadArchivedXML(connection.get(), QStringLiteral("QZ_IRTF2"), QString(), strings);
    EXPECT_TRUE(strings.Strings(0).contains(QStringLiteral("2.0.0")));
    // The same list is used again without clearing it. The first line must now be that of 1.0.0,
    // so the load replaced the content instead of adding to it.
    LoadArchivedXMLVersion(connection.get(), QStringLiteral("QZ_IRTF2"), QString(), 1, 0, 0, strings);
    EXPECT_TRUE(strings.Strings(0).contains(QStringLiteral("1.0.0")));
}

}  // namespace
