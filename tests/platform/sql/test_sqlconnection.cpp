// The connection on a real embedded database: parameters, transactions, error texts, direct statements, column
// lists and stored procedures.
#include "SqlTestSupport.h"

#include "platform/Variant.h"
#include "platform/data/DBError.h"
#include "platform/data/Field.h"
#include "platform/data/RecordStore.h"
#include "platform/sql/SQLQuery.h"

#include <limits>

namespace {

// Runs the connection, query and stored procedure classes against a live database through the
// SqlTest fixture. CountRows is the shared probe: it counts TNOT_NOTE rows through whichever
// connection it is given, so the working connection shows its own uncommitted rows while a second
// one shows what has been committed. Its condition is pasted into the statement as it stands, and
// a caller without one passes 1=1. The exact counts expect TNOT_NOTE to be empty when a test
// begins.
int CountRows(TSQLConnection& c, const QString& where)
{
    TSQLQuery q;
    q.SetSQLConnection(&c);
    q.SetSQL(QStringLiteral("SELECT COUNT(*) FROM TNOT_NOTE WHERE ") + where);
    q.Open();
    return q.Field(0)->AsInteger();
}

TEST_F(SqlTest, ParametersBindByNameWithoutRegardToCase)
{
    TSQLQuery ins;
    ins.SetSQLConnection(connection.get());
    ins.SetSQL(QStringLiteral("INSERT INTO TNOT_NOTE (INOTID, SNOTTESTO) VALUES (:iNotId, :sTesto)"));
    // SetSQL has already made the parameters from the markers, without taking a type from the
    // columns they are meant for.
    ASSERT_EQ(ins.Params().Count(), 2);
    EXPECT_EQ(ins.Params()[0].DataType, ftUnknown);
    ins.Params().ParamByName(QStringLiteral("INOTID")).SetAsInteger(1);
    ins.Params().ParamByName(QStringLiteral("stesto")).SetAsString(QStringLiteral("uno: 'due'"));
    EXPECT_EQ(ins.ExecSQL(), 1);
    // The same statement runs again with new values, so ExecSQL has to read the parameters at the
    // time of the call.
    ins.Params().ParamByName(QStringLiteral("iNotId")).SetAsInteger(2);
    ins.Params().ParamByName(QStringLiteral("sTesto")).Clear();  // Null
    EXPECT_EQ(ins.ExecSQL(), 1);

    // A repeated name is one parameter bound at every place; a colon inside quotes is text.
    TSQLQuery q;
    q.SetSQLConnection(connection.get());
    // With :k and :K sharing the value 1, the condition reads INOTID = 1 OR INOTID = 101. Of the
    // rows 1 and 2 that exist, one matches.
    q.SetSQL(QStringLiteral("SELECT INOTID, ':x' AS LIT FROM TNOT_NOTE WHERE INOTID = :k OR INOTID = :K + 100 "
                            "ORDER BY INOTID"));
    ASSERT_EQ(q.Params().Count(), 1);
    q.Params()[0].SetAsInteger(1);
    q.Open();
    EXPECT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName(QStringLiteral("LIT"))->AsString(), QStringLiteral(":x"));
    q.Close();

    // Null reaches the database as a null, and a changed text keeps the values of the names that stay.
    EXPECT_EQ(CountRows(*connection, QStringLiteral("SNOTTESTO IS NULL")), 1);
    q.SetSQL(QStringLiteral("SELECT SNOTTESTO FROM TNOT_NOTE WHERE INOTID = :K"));
    // No value is set before this Open. The 1 given to :k carries over to :K, so row 1's text
    // comes back.
    q.Open();
    EXPECT_EQ(q.Field(0)->AsString(), QStringLiteral("uno: 'due'"));
    q.Close();
    // IS NOT DISTINCT FROM treats two nulls as equal. With a plain "=", a null parameter would
    // match no row and the count would be 0 instead of 1.
    q.SetSQL(QStringLiteral("SELECT COUNT(*) FROM TNOT_NOTE WHERE SNOTTESTO IS NOT DISTINCT FROM :t"));
    q.Params()[0].Value = VarNull();
    q.Open();
    EXPECT_EQ(q.Field(0)->AsInteger(), 1);
}

TEST_F(SqlTest, AMarkerWithoutParameterRunsNothing)
{
    TParams params;
    params.CreateParam(ftInteger, QStringLiteral("a")).SetAsInteger(7);
    try {
        TFieldDefs defs;
        TRecordStore rows;
        // The marker :a has a value and :b has none. The error must name the one that is missing.
        connection->Fetch(QStringLiteral("SELECT * FROM TNOT_NOTE WHERE INOTID = :a OR INOTID = :b"), params, -1,
                          defs, rows);
        // FAIL also leaves the test function, so the remaining checks do not run if Fetch raised
        // nothing.
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Parameter 'b' not found"));
    }
    TSQLQuery q;
    q.SetSQLConnection(connection.get());
    q.SetSQL(QStringLiteral("INSERT INTO TNOT_NOTE (INOTID) VALUES (:a)"));
    // Takes away the parameter that SetSQL made, leaving :a in the text without a partner. The
    // count of 0 below shows that the insert did not go through with a null in its place.
    q.Params().Clear();
    EXPECT_THROW(q.ExecSQL(), EDatabaseError);
    EXPECT_EQ(CountRows(*connection, QStringLiteral("1=1")), 0);
}

TEST_F(SqlTest, TransactionsCommitAndRollBack)
{
    // A separate connection sees committed rows alone, which makes it the witness for what Commit,
    // Rollback and Close really did.
    auto other = SecondConnection();
    TTransactionDesc desc;
    // The number serves to recognise the descriptor when TransactionDesc() hands it back.
    desc.TransactionID = 44;
    desc.IsolationLevel = xilReadCommitted;
    EXPECT_FALSE(connection->InTransaction());

    connection->StartTransaction(desc);
    EXPECT_TRUE(connection->InTransaction());
    EXPECT_EQ(connection->TransactionDesc().TransactionID, 44u);
    // The refused start must leave the first transaction running, because the insert and the
    // Rollback below still belong to it.
    EXPECT_THROW(connection->StartTransaction(desc), EDatabaseError);  // one at a time
    connection->ExecuteDirect(QStringLiteral("INSERT INTO TNOT_NOTE (INOTID) VALUES (1)"));
    EXPECT_EQ(CountRows(*connection, QStringLiteral("INOTID = 1")), 1);
    EXPECT_EQ(CountRows(*other, QStringLiteral("INOTID = 1")), 0);  // not yet committed
    connection->Rollback(desc);
    EXPECT_FALSE(connection->InTransaction());
    EXPECT_EQ(CountRows(*connection, QStringLiteral("INOTID = 1")), 0);

    // The same descriptor starts a new transaction once the former one has ended.
    connection->StartTransaction(desc);
    connection->ExecuteDirect(QStringLiteral("INSERT INTO TNOT_NOTE (INOTID) VALUES (2)"));
    connection->Commit(desc);
    EXPECT_FALSE(connection->InTransaction());
    EXPECT_EQ(CountRows(*other, QStringLiteral("INOTID = 2")), 1);

    // Outside a transaction every statement commits at once; closing rolls back a running transaction.
    connection->ExecuteDirect(QStringLiteral("INSERT INTO TNOT_NOTE (INOTID) VALUES (3)"));
    EXPECT_EQ(CountRows(*other, QStringLiteral("INOTID = 3")), 1);
    connection->StartTransaction(desc);
    connection->ExecuteDirect(QStringLiteral("INSERT INTO TNOT_NOTE (INOTID) VALUES (4)"));
    // Closed with row 4 still uncommitted and no Rollback call, so the row must be gone for both
    // connections.
    connection->Close();
    EXPECT_FALSE(connection->InTransaction());
    EXPECT_EQ(CountRows(*other, QStringLiteral("INOTID = 4")), 0);
    // Rows 2 and 3 remain: 1 was rolled back and 4 was lost on closing.
    EXPECT_EQ(CountRows(*connection, QStringLiteral("1=1")), 2);  // reconnects by itself
}

TEST_F(SqlTest, FailuresCarryTheDatabasesText)
{
    struct Case {
        const char* sql;
        // A fragment looked for inside the message, since the database's full text says more than
        // this.
        const char* expected;
    };
    // This row makes the third case fail: inserting key 1 a second time breaks the primary key.
    connection->ExecuteDirect(QStringLiteral("INSERT INTO TNOT_NOTE (INOTID) VALUES (1)"));
    const Case cases[] = {
        {"SELECT * FROM NOTHERE", "Table unknown"},
        {"SELECT NOCOLUMN FROM TNOT_NOTE", "Column unknown"},
        {"INSERT INTO TNOT_NOTE (INOTID) VALUES (1)", "violation of PRIMARY or UNIQUE KEY constraint"},
        {"SELEKT 1 FROM RDB$DATABASE", "Token unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        try {
            connection->ExecuteDirect(QString::fromLatin1(c.sql));
            // Unlike FAIL, ADD_FAILURE lets the loop go on, so one statement that wrongly succeeds
            // does not hide the other cases.
            ADD_FAILURE() << "no error";
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromLatin1(c.expected))) << e.Message().toStdString();
        }
        // A statement that fails outside a transaction must not leave one open behind it, or a
        // later StartTransaction would be refused.
        EXPECT_FALSE(connection->InTransaction());
    }
    // The connection goes on working after the failures.
    EXPECT_EQ(CountRows(*connection, QStringLiteral("1=1")), 1);

    TSQLConnection missing;
    // The suffix makes a path where no database is expected. Open must fail with the file name in
    // its message, and the connection must not count as connected afterwards.
    missing.Params().SetValues(QStringLiteral("Database"), db->FileName() + QStringLiteral(".none"));
    missing.Params().SetValues(QStringLiteral("User_Name"), QStringLiteral("SYSDBA"));
    try {
        missing.Open();
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral(".none"))) << e.Message().toStdString();
    }
    EXPECT_FALSE(missing.Connected());
}

TEST_F(SqlTest, FieldNamesOfATableInTheirOrder)
{
    TStringList names;
    // Must be gone afterwards: GetFieldNames replaces the list's content and does not append to
    // it.
    names.Add(QStringLiteral("stale"));
    connection->GetFieldNames(QStringLiteral("tnot_note"), names);
    EXPECT_EQ(names.Lines(), (QStringList{"INOTID", "SNOTTESTO", "DINSERT", "DDELETE", "DEND"}));
    connection->GetFieldNames(QStringLiteral("VDow_DataOwner"), names);
    EXPECT_EQ(names.Count(), 6);
    // A table that is not found empties the list without an error, so the six names from the call
    // before must not linger.
    connection->GetFieldNames(QStringLiteral("\"tnot_note\""), names);  // quoted: as written, so no table
    EXPECT_EQ(names.Count(), 0);
}

TEST_F(SqlTest, StoredProcedureTakesItsDeclaredParametersAndRunsBothWays)
{
    TSQLStoredProc proc;
    proc.SetSQLConnection(connection.get());
    // Naming the procedure is enough to fill Params() from its declaration in the database: two
    // inputs, then the output, with upper-case names although the name was given in mixed case.
    proc.SetStoredProcName(QStringLiteral("PYSetGetId"));
    ASSERT_EQ(proc.Params().Count(), 3);
    EXPECT_EQ(proc.Params()[0].Name, QStringLiteral("STABLENAME"));
    EXPECT_EQ(proc.Params()[0].ParamType, ptInput);
    EXPECT_EQ(proc.Params()[0].DataType, ftString);
    EXPECT_EQ(proc.Params()[1].Name, QStringLiteral("ICNTID"));
    EXPECT_EQ(proc.Params()[1].DataType, ftInteger);
    EXPECT_EQ(proc.Params()[2].Name, QStringLiteral("L_ICNTID"));
    EXPECT_EQ(proc.Params()[2].ParamType, ptOutput);

    proc.Params().ParamByName(QStringLiteral("STABLENAME")).SetAsString(QStringLiteral("TNOT_NOTE"));
    proc.Params().ParamByName(QStringLiteral("ICNTID")).SetAsInteger(0);
    // ExecProc writes the result into the output parameter of the same list and leaves the inputs
    // set. The second call therefore needs no new values and moves the counter from 1 to 2.
    proc.ExecProc();
    EXPECT_EQ(proc.Params().ParamByName(QStringLiteral("L_ICNTID")).AsInteger(), 1);
    proc.ExecProc();
    EXPECT_EQ(proc.Params().ParamByName(QStringLiteral("L_ICNTID")).AsInteger(), 2);

    TSQLQuery q;
    q.SetSQLConnection(connection.get());
    q.SetSQL(QStringLiteral("SELECT L_ICNTID FROM PYSETGETID(:t, 0)"));
    // The lower-case name continues the same counter, giving 3 and not a fresh 1.
    q.Params()[0].SetAsString(QStringLiteral("tnot_note"));
    q.Open();
    EXPECT_EQ(q.Field(0)->AsInteger(), 3);
    q.Close();
    // Opening runs the procedure once more with the inputs set above, so the counter goes from 3
    // to 4.
    proc.Open();  // selectable as well
    EXPECT_EQ(proc.FieldByName(QStringLiteral("L_ICNTID"))->AsInteger(), 4);

    // The counter was committed: another connection sees it.
    auto other = SecondConnection();
    TSQLQuery seen;
    seen.SetSQLConnection(other.get());
    seen.SetSQL(QStringLiteral("SELECT ICNTVALORE FROM TYCNT_CONTATORE"));
    seen.Open();
    // Four runs, two by ExecProc and two by Open, and their last value is visible from outside.
    EXPECT_EQ(seen.Field(0)->AsInteger(), 4);

    TSQLStoredProc missing;
    missing.SetSQLConnection(connection.get());
    missing.SetStoredProcName(QStringLiteral("NOPROC"));
    // An unknown name is accepted quietly with no parameters; the error comes when the procedure
    // is run.
    EXPECT_EQ(missing.Params().Count(), 0);
    EXPECT_THROW(missing.ExecProc(), EDatabaseError);
}

TEST_F(SqlTest, QueriesAreReadOnlyAndNeedACursor)
{
    TSQLQuery q;
    EXPECT_THROW(q.Open(), EDatabaseError);  // no connection
    q.SetSQLConnection(connection.get());
    // A DELETE yields no rows to read, so Open must refuse it and leave the query inactive.
    q.SetSQL(QStringLiteral("DELETE FROM TNOT_NOTE"));
    EXPECT_THROW(q.Open(), EDatabaseError);
    EXPECT_FALSE(q.Active());
    // The same object is used again after two failed opens, which must not spoil it.
    q.SetSQL(QStringLiteral("SELECT * FROM RDB$DATABASE"));
    q.Open();
    EXPECT_FALSE(q.CanModify());
    EXPECT_THROW(q.Edit(), EDatabaseError);
}

// A number reaches the database as the number it is, whatever the place's type: stored where it fits, refused
// with the database's overflow error (and nothing stored) where it does not, compared as itself.
TEST_F(SqlTest, NumbersAreStoredAndComparedAsThemselvesOrRefused)
{
    struct Case {
        const char* name;
        const char* column;  // of TTIP_TIPI
        TFieldType type;
        QVariant value;
        const char* stored;  // as the database writes it back; empty: refused
    };
    // IID holds 32 bits. 2^32 + 5 cut to 32 bits would be 5, a believable but wrong key, so it has
    // to be refused. Scaled columns overflow earlier than their digits suggest: 30000000 with two
    // decimals is 3000000000, past 2147483647. With four decimals, 922337203685477 becomes
    // 9223372036854770000 and fits 64 bits, while 922337203685478 becomes 9223372036854780000 and
    // exceeds 9223372036854775807.
    const Case cases[] = {
        {"integer 2^32 + 5", "IID", ftLargeint, qint64(4294967301), ""},
        {"integer max + 1", "IID", ftLargeint, qint64(2147483648), ""},
        {"integer min - 1", "IID", ftLargeint, qint64(-2147483649), ""},
        {"integer max", "IID", ftLargeint, qint64(2147483647), "2147483647"},
        {"integer min", "IID", ftLargeint, qint64(-2147483647 - 1), "-2147483648"},
        {"integer from a 32-bit value", "IID", ftInteger, 7, "7"},
        {"integer from a real beyond", "IID", ftFloat, 4294967301.0, ""},
        {"integer from an unsigned beyond", "IID", ftUnknown, quint32(4294967295U), ""},
        {"smallint beyond", "SPICCOLO", ftLargeint, qint64(70000), ""},
        {"decimal(4,2) real beyond", "NVOTO", ftFloat, 30000000.0, ""},
        {"decimal(4,2) integer beyond", "NVOTO", ftLargeint, qint64(30000000), ""},
        {"decimal(4,2) real", "NVOTO", ftFloat, 99.99, "99.99"},
        {"numeric(18,4) largest whole", "NIMPORTO", ftLargeint, qint64(922337203685477), "922337203685477.0000"},
        {"numeric(18,4) beyond", "NIMPORTO", ftLargeint, qint64(922337203685478), ""},
        {"bigint max", "IGRANDE", ftLargeint, std::numeric_limits<qint64>::max(), "9223372036854775807"},
        {"bigint from an unsigned beyond", "IGRANDE", ftUnknown, std::numeric_limits<quint64>::max(), ""},
        {"text from a 64-bit integer", "SNOME", ftLargeint, qint64(4294967301), "4294967301"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString column = QString::fromLatin1(c.column);
        // IID is the key. When it is the column under test, the value goes there; otherwise the
        // row takes the fixed key 1 and the value goes into the other column.
        const bool key = column == QLatin1String("IID");
        TSQLQuery ins;
        ins.SetSQLConnection(connection.get());
        ins.SetSQL(key ? QStringLiteral("INSERT INTO TTIP_TIPI (IID) VALUES (:v)")
                       : QStringLiteral("INSERT INTO TTIP_TIPI (IID, %1) VALUES (1, :v)").arg(column));
        // A reference into the query's own list, so the two assignments below reach the statement.
        // Setting type and value separately allows pairs such as ftUnknown with an unsigned
        // number.
        TParam& v = ins.Params().ParamByName(QStringLiteral("v"));
        v.DataType = c.type;
        v.Value = c.value;
        TSQLQuery read;
        read.SetSQLConnection(connection.get());
        // The cast lets the database write the number as text, so the check does not depend on how
        // the client converts numeric columns, and the decimals show: 922337203685477.0000.
        read.SetSQL(QStringLiteral("SELECT CAST(%1 AS VARCHAR(40)) FROM TTIP_TIPI").arg(column));
        if (*c.stored == 0) {
            try {
                ins.ExecSQL();
                ADD_FAILURE() << "stored";
            } catch (const EDatabaseError& e) {
                EXPECT_TRUE(e.Message().contains(QStringLiteral("numeric overflow"))) << e.Message().toStdString();
            }
            read.Open();
            // An error alone is not enough: the table must also be empty, with no cut-off value
            // left in it.
            EXPECT_TRUE(read.Eof());
        } else {
            EXPECT_EQ(ins.ExecSQL(), 1);
            read.Open();
            // Stops here if there is no row, because the field read next needs one.
            ASSERT_FALSE(read.Eof());
            EXPECT_EQ(read.Field(0)->AsString(), QString::fromLatin1(c.stored));
        }
        read.Close();
        // Empties the table for the next case, which may insert key 1 again and expects to read
        // back its own row.
        connection->ExecuteDirect(QStringLiteral("DELETE FROM TTIP_TIPI"));
    }

    // Compared as themselves: the notes are 1, 2 and 3.
    for (int n = 1; n <= 3; ++n)
        connection->ExecuteDirect(QStringLiteral("INSERT INTO TNOT_NOTE (INOTID) VALUES (%1)").arg(n));
    struct Comparison {
        const char* where;
        QVariant value;
        int count;
    };
    // The values are chosen so that cutting them to 32 bits would change the count. Both
    // 4294967297 and -4294967295 would become 1 and match a note. 2147483648 would become
    // -2147483648, turning the "<" count from 3 to 0 and the ">" count from 0 to 3. The last row
    // is an ordinary match as a control.
    const Comparison comparisons[] = {
        {"INOTID = :v", qint64(4294967297), 0},
        {"INOTID = :v", qint64(-4294967295), 0},
        {"INOTID < :v", qint64(2147483648), 3},
        {"INOTID > :v", qint64(-2147483649), 3},
        {"INOTID > :v", qint64(2147483648), 0},
        {"INOTID < :v", 4294967297.5, 3},
        {"INOTID = :v", qint64(2), 1},
    };
    for (const Comparison& c : comparisons) {
        SCOPED_TRACE(std::string(c.where) + " " + c.value.toString().toStdString());
        TSQLQuery q;
        q.SetSQLConnection(connection.get());
        q.SetSQL(QStringLiteral("SELECT COUNT(*) FROM TNOT_NOTE WHERE ") + QString::fromLatin1(c.where));
        // DataType stays ftUnknown here, so the kind of number has to come from the value itself.
        q.Params()[0].Value = c.value;
        q.Open();
        EXPECT_EQ(q.Field(0)->AsInteger(), c.count);
    }
}

}  // namespace
