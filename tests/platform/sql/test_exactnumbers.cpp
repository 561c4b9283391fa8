// Numbers between the data layer and the database: every kind of parameter into every numeric column type, stored
// as itself or refused; fetches the database stops with an error; NUMERIC and DECIMAL read back exactly. The
// stored values are read through the database's own text of them, not through the reading under test.
#include "SqlTestSupport.h"

#include "platform/FormatSettings.h"
#include "platform/Variant.h"
#include "platform/data/DBError.h"
#include "platform/data/Field.h"
#include "platform/sql/SQLQuery.h"

#include <cmath>
#include <limits>

namespace {

class ExactNumbersTest : public SqlTest {
protected:
    void SetUp() override
    {
        SqlTest::SetUp();
        connection->ExecuteDirect(QStringLiteral(
            "CREATE TABLE TNUM (K INTEGER NOT NULL PRIMARY KEY, I INTEGER, S SMALLINT, B BIGINT, N42 NUMERIC(4,2), "
            "N92 NUMERIC(9,2), N184 NUMERIC(18,4), D DOUBLE PRECISION, V VARCHAR(40), T BOOLEAN, DT DATE)"));
    }

    // The column's value in row `key` as the database writes it; empty for no row.
    QString Stored(const QString& column, int key = 1)
    {
        TSQLQuery q;
        q.SetSQLConnection(connection.get());
        q.SetSQL(QStringLiteral("SELECT COALESCE(CAST(%1 AS VARCHAR(40)), 'null') FROM TNUM WHERE K = %2")
                     .arg(column).arg(key));
        q.Open();
        return q.Eof() ? QString() : q.Field(0)->AsString();
    }

    // Runs `sql` with the parameter "v" set; the database's error text, empty when it ran.
    QString Run(const QString& sql, TFieldType type, const QVariant& value)
    {
        TSQLQuery q;
        q.SetSQLConnection(connection.get());
        q.SetSQL(sql);
        TParam& v = q.Params().ParamByName(QStringLiteral("v"));
        v.DataType = type;
        v.Value = value;
        try {
            q.ExecSQL();
        } catch (const EDatabaseError& e) {
            return e.Message();
        }
        return {};
    }

    QString OpenError(TDataSet& ds)
    {
        try {
            ds.Open();
        } catch (const EDatabaseError& e) {
            return e.Message();
        }
        return {};
    }
};

QVariant Money(qint64 scaled) { return VarFromCurrency(Currency{scaled}); }

constexpr const char* kOverflow = "numeric value is out of range";
constexpr const char* kNotNumber = "non ha un valore numerico valido";

// One row per edge value of each column type, through every kind of parameter value.
TEST_F(ExactNumbersTest, ParametersAreStoredAsThemselvesOrRefused)
{
    const double twoTo63 = std::ldexp(1.0, 63);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* column;
        TFieldType type;
        QVariant value;
        const char* stored;  // as the database writes it; or the error's words
    };
    const Case cases[] = {
        // SMALLINT
        {"S", ftSmallint, 32767, "32767"},
        {"S", ftSmallint, -32768, "-32768"},
        {"S", ftSmallint, 32768, kOverflow},
        {"S", ftInteger, 65541, kOverflow},
        {"S", ftSmallint, -32769, kOverflow},
        {"S", ftSmallint, QStringLiteral("40000"), kOverflow},
        {"S", ftUnknown, 40000, kOverflow},
        {"S", ftFloat, 32767.0, "32767"},
        {"S", ftFloat, 32768.0, kOverflow},
        {"S", ftFloat, nan, kNotNumber},
        // INTEGER
        {"I", ftInteger, 2147483647, "2147483647"},
        {"I", ftInteger, -2147483647 - 1, "-2147483648"},
        {"I", ftLargeint, qint64(2147483648), kOverflow},
        {"I", ftFloat, nan, kNotNumber},
        {"I", ftFloat, -inf, kNotNumber},
        {"I", ftCurrency, Money(12345), "1"},
        // BIGINT
        {"B", ftLargeint, std::numeric_limits<qint64>::max(), "9223372036854775807"},
        {"B", ftLargeint, std::numeric_limits<qint64>::min(), "-9223372036854775808"},
        {"B", ftFloat, twoTo63, kOverflow},
        {"B", ftFloat, -twoTo63, "-9223372036854775808"},
        {"B", ftFloat, nan, kNotNumber},
        {"B", ftLargeint, QStringLiteral("9223372036854775808"), kNotNumber},
        // NUMERIC(4,2), a 16-bit scaled integer
        {"N42", ftBCD, QStringLiteral("99.99"), "99.99"},
        {"N42", ftInteger, 328, kOverflow},
        {"N42", ftCurrency, Money(3276700), "327.67"},
        // NUMERIC(9,2)
        {"N92", ftInteger, 2147483647, kOverflow},
        {"N92", ftInteger, 21474836, "21474836.00"},
        {"N92", ftBCD, QStringLiteral("21474836.47"), "21474836.47"},
        {"N92", ftBCD, QStringLiteral("-21474836.48"), "-21474836.48"},
        {"N92", ftBCD, QStringLiteral("21474836.48"), kOverflow},
        {"N92", ftFloat, 1234567.89, "1234567.89"},
        {"N92", ftFloat, nan, kNotNumber},
        // NUMERIC(18,4)
        {"N184", ftCurrency, Money(std::numeric_limits<qint64>::max()), "922337203685477.5807"},
        {"N184", ftCurrency, Money(std::numeric_limits<qint64>::min()), "-922337203685477.5808"},
        {"N184", ftBCD, Money(123456789012345678), "12345678901234.5678"},
        {"N184", ftBCD, QStringLiteral("99999999999999.9999"), "99999999999999.9999"},
        {"N184", ftBCD, QStringLiteral("922337203685477.5807"), "922337203685477.5807"},
        {"N184", ftBCD, QStringLiteral("922337203685477.5808"), kOverflow},
        {"N184", ftFMTBcd, QStringLiteral("-0,0001"), "-0.0001"},
        {"N184", ftLargeint, qint64(922337203685477), "922337203685477.0000"},
        {"N184", ftLargeint, qint64(922337203685478), kOverflow},
        {"N184", ftFloat, 922337203685477.625, kOverflow},
        {"N184", ftFloat, nan, kNotNumber},
        // A text column takes a number declared as text as its text.
        {"V", ftString, 2147483647, "2147483647"},
        {"V", ftString, Money(15000), "1.5"},
        {"V", ftString, 0.1, "0.1"},
        {"V", ftUnknown, qint64(4294967301), "4294967301"},
        // An integer declared as a truth or a day is one.
        {"T", ftBoolean, 1, "TRUE"},
        {"DT", ftDate, 45000, "2023-03-15"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + c.value.toString().toStdString() + " (" + c.value.typeName() + ")");
        const QString column = QString::fromLatin1(c.column);
        const QString error = Run(QStringLiteral("INSERT INTO TNUM (K, %1) VALUES (1, :v)").arg(column), c.type, c.value);
        const QString expected = QString::fromLatin1(c.stored);
        if (expected == QLatin1String(kOverflow) || expected == QLatin1String(kNotNumber)) {
            EXPECT_TRUE(error.contains(expected)) << error.toStdString();
            EXPECT_EQ(Stored(column), QString());  // nothing stored
        } else {
            EXPECT_EQ(error, QString());
            EXPECT_EQ(Stored(column), expected);
        }
        connection->ExecuteDirect(QStringLiteral("DELETE FROM TNUM"));
    }
}

// Reals go as reals, the edge of the 64-bit integers included, and read back as the same real.
TEST_F(ExactNumbersTest, RealsReachARealColumnUnchanged)
{
    const double values[] = {0.1, -1e300, 4.9e-324, std::ldexp(1.0, 63), 922337203685477.625, 9.223372036854775808};
    int key = 0;
    for (double v : values) {
        EXPECT_EQ(Run(QStringLiteral("INSERT INTO TNUM (K, D) VALUES (%1, :v)").arg(++key), ftFloat, v), QString());
    }
    TSQLQuery q;
    q.SetSQLConnection(connection.get());
    q.SetSQL(QStringLiteral("SELECT D FROM TNUM ORDER BY K"));
    q.Open();
    for (double v : values) {
        ASSERT_FALSE(q.Eof());
        EXPECT_EQ(q.Field(0)->AsFloat(), v);
        q.Next();
    }
}

// Compared as themselves: a value beyond the column's type matches no row instead of a wrapped one.
TEST_F(ExactNumbersTest, ParametersCompareAsThemselves)
{
    connection->ExecuteDirect(QStringLiteral(
        "INSERT INTO TNUM (K, S, N92, N184, V) VALUES (1, 5, 5, 12345678901234.5678, 'abc')"));
    struct Case {
        const char* where;
        TFieldType type;
        QVariant value;
        int count;
    };
    const Case cases[] = {
        {"S = :v", ftSmallint, 65541, 0},
        {"S = :v", ftSmallint, 5, 1},
        {"S < :v", ftInteger, 40000, 1},
        {"N92 = :v", ftInteger, 5, 1},
        {"N184 = :v", ftCurrency, Money(123456789012345679), 0},
        {"N184 = :v", ftCurrency, Money(123456789012345678), 1},
        {"N184 = :v", ftBCD, QStringLiteral("12345678901234.5678"), 1},
        {"V = :v", ftString, 5, 0},
        {"V = :v", ftString, QStringLiteral("abc"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.where) + " " + c.value.toString().toStdString());
        TSQLQuery q;
        q.SetSQLConnection(connection.get());
        q.SetSQL(QStringLiteral("SELECT COUNT(*) FROM TNUM WHERE ") + QString::fromLatin1(c.where));
        q.Params()[0].DataType = c.type;
        q.Params()[0].Value = c.value;
        q.Open();
        EXPECT_EQ(q.Field(0)->AsInteger(), c.count);
    }
}

// A fetch the database stops with an error raises it, for the query and for the client data set alike; the rows
// read before it are not shown as if they were all.
TEST_F(ExactNumbersTest, AFetchThatFailsRaisesTheDatabasesError)
{
    for (int k = 1; k <= 57; ++k)
        connection->ExecuteDirect(QStringLiteral("INSERT INTO TNUM (K, N184) VALUES (%1, %1)").arg(k));
    const char* statements[] = {
        "SELECT K, 100 / (K - 5) FROM TNUM ORDER BY K",
        "SELECT K, 1 / 0 FROM TNUM",
        "SELECT K, CAST(K * 1000 AS SMALLINT) FROM TNUM ORDER BY K",
        "SELECT COUNT(*) FROM TNUM WHERE N184 < 922337203685478",
        "SELECT K, N184, 100 / (K - 5) FROM TNUM WHERE K > :FROMK ORDER BY K",
    };
    for (const char* sql : statements) {
        SCOPED_TRACE(sql);
        TSQLQuery q;
        q.SetSQLConnection(connection.get());
        q.SetSQL(QString::fromLatin1(sql));
        if (q.Params().Count() > 0)
            q.Params()[0].SetAsInteger(0);
        EXPECT_TRUE(OpenError(q).contains(QStringLiteral("arithmetic exception")));
        EXPECT_FALSE(q.Active());

        TSQLClientDataSet ds;
        ds.SetDBConnection(connection.get());
        ds.SetCommandText(QString::fromLatin1(sql));
        if (q.Params().Count() > 0)
            ds.Params().CreateParam(ftInteger, QStringLiteral("FROMK")).SetAsInteger(0);
        EXPECT_TRUE(OpenError(ds).contains(QStringLiteral("arithmetic exception")));
        EXPECT_FALSE(ds.Active());
        EXPECT_FALSE(connection->InTransaction());
    }
    // The connection goes on: a sound query reads every row.
    TSQLQuery q;
    q.SetSQLConnection(connection.get());
    q.SetSQL(QStringLiteral("SELECT K, 100 / (K + 1) FROM TNUM"));
    q.Open();
    EXPECT_EQ(q.RecordCount(), 57);

    // Inside the caller's transaction the error reaches the caller too, and the transaction stays the caller's.
    connection->StartTransaction(TTransactionDesc{});
    TSQLQuery inside;
    inside.SetSQLConnection(connection.get());
    inside.SetSQL(QStringLiteral("SELECT 1 / (K - 3) FROM TNUM ORDER BY K"));
    EXPECT_TRUE(OpenError(inside).contains(QStringLiteral("arithmetic exception")));
    EXPECT_TRUE(connection->InTransaction());
    connection->Rollback(TTransactionDesc{});
}

// NUMERIC and DECIMAL columns come back with every decimal, as fields of exact decimals, and go back unchanged.
TEST_F(ExactNumbersTest, NumericColumnsAreReadExactly)
{
    const char* rows[][3] = {
        {"12345678901234.5678", "21474836.47", "327.67"},
        {"12345678901234.5679", "-21474836.48", "-327.68"},
        {"922337203685477.5806", "0.05", "-0.05"},
        {"922337203685477.5807", "-0.01", "0"},
        {"-922337203685477.5808", "1", "1.5"},
    };
    int key = 0;
    for (const auto& row : rows)
        connection->ExecuteDirect(QStringLiteral("INSERT INTO TNUM (K, N184, N92, N42) VALUES (%1, %2, %3, %4)")
                                      .arg(++key).arg(QString::fromLatin1(row[0]), QString::fromLatin1(row[1]),
                                                      QString::fromLatin1(row[2])));
    const char* expected[][3] = {
        {"12345678901234,5678", "21474836,47", "327,67"},
        {"12345678901234,5679", "-21474836,48", "-327,68"},
        {"922337203685477,5806", "0,05", "-0,05"},
        {"922337203685477,5807", "-0,01", "0"},
        {"-922337203685477,5808", "1", "1,5"},
    };
    TSQLQuery q;
    TSQLClientDataSet ds;
    q.SetSQLConnection(connection.get());
    // With parameters, columns of the same name and an order: the names, the order and the binding stay.
    const QString sql = QStringLiteral("SELECT K, N184, N92 AS \"Voto\", N42, K FROM TNUM WHERE K >= :FROMK ORDER BY 1");
    q.SetSQL(sql);
    q.Params()[0].SetAsInteger(1);
    ds.SetDBConnection(connection.get());
    ds.SetCommandText(sql);
    ds.Params().CreateParam(ftInteger, QStringLiteral("FROMK")).SetAsInteger(1);
    for (TDataSet* set : {static_cast<TDataSet*>(&q), static_cast<TDataSet*>(&ds)}) {
        set->Open();
        ASSERT_EQ(set->FieldCount(), 5);
        EXPECT_EQ(set->Field(1)->FieldName(), QStringLiteral("N184"));
        EXPECT_EQ(set->Field(2)->FieldName(), QStringLiteral("Voto"));
        EXPECT_EQ(set->Field(4)->FieldName(), QStringLiteral("K_1"));
        for (int c = 1; c <= 3; ++c)
            EXPECT_EQ(set->Field(c)->DataType(), ftBCD);
        EXPECT_EQ(set->Field(1)->Size(), 4);
        EXPECT_EQ(set->Field(2)->Size(), 2);
        for (int r = 0; r < key; ++r) {
            SCOPED_TRACE(r);
            ASSERT_FALSE(set->Eof());
            EXPECT_EQ(set->Field(0)->AsInteger(), r + 1);
            for (int c = 0; c < 3; ++c) {
                EXPECT_EQ(set->Field(c + 1)->AsString(), QString::fromLatin1(expected[r][c]));
                EXPECT_EQ(set->Field(c + 1)->DisplayText(), QString::fromLatin1(expected[r][c]));
            }
            set->Next();
        }
        EXPECT_EQ(set->Field(1)->Size(), 4);
        set->First();
        EXPECT_EQ(set->Field(1)->AsCurrency().scaled, 123456789012345678);
        set->Close();
    }

    // Written back as read: each value goes into another row and is the same there.
    q.Open();
    for (int r = 0; r < key; ++r) {
        TSQLQuery ins;
        ins.SetSQLConnection(connection.get());
        ins.SetSQL(QStringLiteral("INSERT INTO TNUM (K, N184, N92, N42) VALUES (:K, :A, :B, :C)"));
        ins.Params()[0].SetAsInteger(100 + r);
        for (int c = 0; c < 3; ++c) {
            ins.Params()[c + 1].DataType = q.Field(c + 1)->DataType();
            ins.Params()[c + 1].Value = q.Field(c + 1)->AsVariant();
        }
        ins.ExecSQL();
        EXPECT_EQ(Stored(QStringLiteral("N184"), 100 + r), Stored(QStringLiteral("N184"), r + 1));
        EXPECT_EQ(Stored(QStringLiteral("N92"), 100 + r), Stored(QStringLiteral("N92"), r + 1));
        EXPECT_EQ(Stored(QStringLiteral("N42"), 100 + r), Stored(QStringLiteral("N42"), r + 1));
        q.Next();
    }
}

// Rows for the reading of statement forms: the two largest scaled values a double cannot hold, and text codes that
// read as the same number.
class StatementFormsTest : public ExactNumbersTest {
protected:
    void SetUp() override
    {
        ExactNumbersTest::SetUp();
        connection->ExecuteDirect(QStringLiteral(
            "INSERT INTO TNUM (K, N184, N92, V) VALUES (1, 12345678901234.5678, 21474836.47, '007')"));
        connection->ExecuteDirect(QStringLiteral(
            "INSERT INTO TNUM (K, N184, N92, V) VALUES (2, 922337203685477.5807, -0.01, '7')"));
        connection->ExecuteDirect(QStringLiteral("INSERT INTO TNUM (K, V) VALUES (3, '07')"));
        connection->ExecuteDirect(QStringLiteral("INSERT INTO TNUM (K, V) VALUES (4, 'A01')"));
        connection->ExecuteDirect(QStringLiteral(
            "CREATE PROCEDURE PNUM (FROMK INTEGER) RETURNS (N NUMERIC(18,4)) AS BEGIN "
            "FOR SELECT N184 FROM TNUM WHERE K >= :FROMK AND N184 IS NOT NULL ORDER BY K INTO :N DO SUSPEND; END"));
    }

    // Each open of `sql` (parameter "k" = 1 where the text has it) through the query and the client data set.
    template <typename Check>
    void ForBothDataSets(const QString& sql, Check check)
    {
        TSQLQuery q;
        q.SetSQLConnection(connection.get());
        q.SetSQL(sql);
        if (TParam* k = q.Params().FindParam(QStringLiteral("k")))
            k->SetAsInteger(1);
        TSQLClientDataSet ds;
        ds.SetDBConnection(connection.get());
        ds.SetCommandText(sql);
        if (q.Params().FindParam(QStringLiteral("k")))
            ds.Params().CreateParam(ftInteger, QStringLiteral("k")).SetAsInteger(1);
        for (TDataSet* set : {static_cast<TDataSet*>(&q), static_cast<TDataSet*>(&ds)})
            check(*set);
    }

    // The values of the first column, as the fields give them.
    static QStringList Column(TDataSet& set)
    {
        QStringList out;
        for (set.First(); !set.Eof(); set.Next())
            out.append(set.Field(0)->AsString());
        return out;
    }
};

// Every form of query a caller may write reads its NUMERIC columns exactly, with its parameters bound as they stand.
TEST_F(StatementFormsTest, EveryFormOfQueryReadsNumericExactly)
{
    const QStringList both = {QStringLiteral("12345678901234,5678"), QStringLiteral("922337203685477,5807")};
    const char* forms[] = {
        "-- the largest values\nSELECT N184 FROM TNUM WHERE N184 IS NOT NULL ORDER BY K",
        "/* it's: a comment */ SELECT N184 FROM TNUM WHERE N184 IS NOT NULL ORDER BY K",
        "SELECT N184 FROM TNUM WHERE N184 IS NOT NULL ORDER BY K;",
        "SELECT N184 FROM TNUM WHERE N184 IS NOT NULL ORDER BY K ;\n-- end",
        "SELECT N184 /* :x */ FROM TNUM WHERE N184 IS NOT NULL ORDER BY K -- it's",
        "WITH X AS (SELECT K, N184 FROM TNUM WHERE N184 IS NOT NULL) SELECT N184 FROM X ORDER BY K",
        "  with X (A, B) AS (SELECT K, N184 FROM TNUM) SELECT B FROM X WHERE A >= :k AND B IS NOT NULL ORDER BY A",
        "SELECT N184 FROM TNUM WHERE '12:30' <> '' AND N184 IS NOT NULL ORDER BY K",
        "SELECT N184 FROM TNUM WHERE CAST('10:00' AS TIME) < CAST('12:30' AS TIME) AND N184 IS NOT NULL ORDER BY K",
        "SELECT N184 FROM TNUM WHERE K >= :k AND '12:30' <> '' /* it's :x */ AND N184 IS NOT NULL ORDER BY K",
        "SELECT N184 FROM TNUM WHERE K = 1 UNION ALL SELECT N184 FROM TNUM WHERE K = 2 ORDER BY 1",
        "SELECT FIRST 2 N184 FROM TNUM WHERE N184 IS NOT NULL ORDER BY K",
        "SELECT N FROM PNUM(:k)",
        "SELECT * FROM PNUM(1);",
    };
    for (const char* form : forms) {
        SCOPED_TRACE(form);
        ForBothDataSets(QString::fromUtf8(form), [&](TDataSet& set) {
            set.Open();
            EXPECT_EQ(set.Field(0)->DataType(), ftBCD);
            EXPECT_EQ(Column(set), both);
            set.Close();
        });
    }

    // The stored procedure selected by name reads the same.
    TSQLStoredProc proc;
    proc.SetSQLConnection(connection.get());
    proc.SetStoredProcName(QStringLiteral("PNUM"));
    proc.Params().ParamByName(QStringLiteral("FROMK")).SetAsInteger(1);
    proc.Open();
    EXPECT_EQ(Column(proc), both);
}

// A query that cannot be read exactly says so instead of giving a rounded value.
TEST_F(StatementFormsTest, AQueryThatCannotBeReadExactlyIsRefused)
{
    for (const char* sql : {"SELECT K, N184 FROM TNUM FOR UPDATE", "SELECT N184 FROM TNUM WHERE K = 1 WITH LOCK"}) {
        SCOPED_TRACE(sql);
        ForBothDataSets(QString::fromUtf8(sql), [&](TDataSet& set) {
            EXPECT_TRUE(OpenError(set).contains(QStringLiteral("non si possono leggere esattamente")));
            EXPECT_FALSE(set.Active());
        });
    }
    EXPECT_FALSE(connection->InTransaction());
}

// Columns keep the names and the order the database gives them (as its own client shows them), whatever the
// statement; a name taken twice gets a number.
TEST_F(StatementFormsTest, ColumnsKeepTheDatabasesNames)
{
    struct Case {
        const char* sql;
        QStringList names;
        QStringList firstRow;
    };
    const Case cases[] = {
        {"SELECT -N184, CAST(N184 AS NUMERIC(18,2)) FROM TNUM WHERE K = 1",
         {"", "CAST"}, {"-12345678901234,5678", "12345678901234,57"}},
        {"SELECT CAST(N184 AS NUMERIC(18,2)), -N184 FROM TNUM WHERE K = :k",
         {"CAST", ""}, {"12345678901234,57", "-12345678901234,5678"}},
        {"SELECT K AS \"Qualità\" FROM TNUM WHERE K = 1", {"Qualità"}, {"1"}},
        {"SELECT N92 AS \"Più\", K AS \"perché\" FROM TNUM WHERE K = :k", {"Più", "perché"}, {"21474836,47", "1"}},
        {"SELECT V AS \"Città\", N184 AS \"Età\" FROM TNUM WHERE K = 1;", {"Città", "Età"},
         {"007", "12345678901234,5678"}},
        {"SELECT K, K, -K, -K FROM TNUM WHERE K = 1", {"K", "K_1", "", "_1"}, {"1", "1", "-1", "-1"}},
        {"SELECT N FROM PNUM(:k)", {"N"}, {"12345678901234,5678"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        ForBothDataSets(QString::fromUtf8(c.sql), [&](TDataSet& set) {
            set.Open();
            QStringList names, row;
            for (int i = 0; i < set.FieldCount(); ++i) {
                names.append(set.Field(i)->FieldName());
                row.append(set.Field(i)->AsString());
            }
            EXPECT_EQ(names, c.names);
            EXPECT_EQ(row, c.firstRow);
            // Found by the name as written.
            for (int i = 0; i < set.FieldCount(); ++i)
                EXPECT_EQ(set.FindField(c.names[i]), set.Field(i));
            set.Close();
        });
    }
}

// A value takes the type the database describes for its place where it fits: a number at a text place is compared
// as text (never failing on a code that is no number), an integer at an integer place as itself; beyond the place's
// type the widening of before holds.
TEST_F(StatementFormsTest, ParametersTakeTheirPlacesType)
{
    struct Case {
        const char* where;
        TFieldType type;
        QVariant value;
        QStringList keys;  // or the error's words
    };
    const Case cases[] = {
        {"V = :c", ftInteger, 7, {"2"}},
        {"V = :c", ftUnknown, qint64(7), {"2"}},
        {"V = :c", ftLargeint, QStringLiteral("7"), {"2"}},
        {"V = :c", ftInteger, QStringLiteral("A01"), {"4"}},
        {"V = :c", ftCurrency, Money(70000), {"2"}},
        {"V = :c", ftFloat, 7.0, {"2"}},
        {"V = :c", ftSmallint, 7, {"2"}},
        {"V IN (:c, '07')", ftInteger, 7, {"2", "3"}},
        {"V = :c", ftFloat, std::numeric_limits<double>::quiet_NaN(), {kNotNumber}},
        {"K = :c", ftInteger, 2, {"2"}},
        {"K = :c", ftLargeint, qint64(4294967298), {}},
        {"K < :c", ftLargeint, qint64(4294967298), {"1", "2", "3", "4"}},
        {"K = :c", ftInteger, QStringLiteral("A01"), {kNotNumber}},
        {"K = :c", ftFloat, 2.0, {"2"}},
        {"K = :c", ftFloat, 2.5, {}},
        {"N92 = :c", ftBCD, QStringLiteral("21474836,47"), {"1"}},
        {"N92 = :c", ftFloat, -0.01, {"2"}},
        {"N184 = :c", ftCurrency, Money(9223372036854775807), {"2"}},
        {"N184 = :c", ftCurrency, Money(9223372036854775806), {}},
        {"D = :c OR K = 4", ftFloat, 0.1, {"4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.where) + " " + c.value.toString().toStdString());
        TSQLQuery q;
        q.SetSQLConnection(connection.get());
        q.SetSQL(QStringLiteral("SELECT K FROM TNUM WHERE ") + QString::fromUtf8(c.where) + QStringLiteral(" ORDER BY K"));
        q.Params()[0].DataType = c.type;
        q.Params()[0].Value = c.value;
        const QString error = OpenError(q);
        if (c.keys.size() == 1 && c.keys[0] == QLatin1String(kNotNumber)) {
            EXPECT_TRUE(error.contains(c.keys[0])) << error.toStdString();
            continue;
        }
        ASSERT_EQ(error, QString());
        EXPECT_EQ(Column(q), c.keys);
    }
}

// A text not declared as a number (as the program binds its values) at a number place is read as a number of
// that place, exactly, or refused: never taken for 0 or rounded through a double. A blank text is Null.
TEST_F(ExactNumbersTest, TextsAtNumberPlacesAreReadExactlyOrRefused)
{
    struct Case {
        const char* column;
        TFieldType type;
        const char* text;
        const char* stored;  // as the database writes it; or the error's words
    };
    const Case cases[] = {
        {"N184", ftString, "12345678901234.5678", "12345678901234.5678"},
        {"N184", ftUnknown, "-1234,5678", "-1234.5678"},
        {"N184", ftString, " 12 ", "12.0000"},
        {"N184", ftString, "", "null"},
        {"N184", ftString, "A01", kNotNumber},
        {"N184", ftString, "922337203685477.5808", kOverflow},
        {"N92", ftUnknown, "0.005", "0.01"},
        {"I", ftString, "2147483647", "2147483647"},
        {"I", ftString, "2147483648", kOverflow},
        {"I", ftUnknown, "1234,5", "1235"},
        {"I", ftString, "A01", kNotNumber},
        {"I", ftString, "  ", "null"},
        {"S", ftString, "-32769", kOverflow},
        {"B", ftString, "-9223372036854775808", "-9223372036854775808"},
        {"D", ftString, "0,1", "0.1000000000000000"},
        {"D", ftUnknown, "1e3", "1000.000000000000"},
        {"D", ftString, "x", kNotNumber},
        // Other places take the text as before.
        {"V", ftUnknown, "1234,5", "1234,5"},
        {"DT", ftString, "2023-03-15", "2023-03-15"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " '" + c.text + "'");
        const QString column = QString::fromLatin1(c.column);
        const QString error = Run(QStringLiteral("INSERT INTO TNUM (K, %1) VALUES (1, :v)").arg(column), c.type,
                                  QString::fromUtf8(c.text));
        const QString expected = QString::fromLatin1(c.stored);
        if (expected == QLatin1String(kOverflow) || expected == QLatin1String(kNotNumber)) {
            EXPECT_TRUE(error.contains(expected)) << error.toStdString();
            EXPECT_EQ(Stored(column), QString());
        } else {
            EXPECT_EQ(error, QString());
            EXPECT_EQ(Stored(column), expected);
        }
        connection->ExecuteDirect(QStringLiteral("DELETE FROM TNUM"));
    }

    // Compared as the number it is: the last decimal counts.
    connection->ExecuteDirect(QStringLiteral("INSERT INTO TNUM (K, N184) VALUES (1, 12345678901234.5678)"));
    for (const char* text : {"12345678901234.5678", "12345678901234.5679", "12345678901234.568"}) {
        SCOPED_TRACE(text);
        TSQLQuery q;
        q.SetSQLConnection(connection.get());
        q.SetSQL(QStringLiteral("SELECT COUNT(*) FROM TNUM WHERE N184 = :v"));
        q.Params()[0].SetAsString(QString::fromLatin1(text));
        q.Open();
        EXPECT_EQ(q.Field(0)->AsInteger(), text == std::string("12345678901234.5678") ? 1 : 0);
    }
}

}  // namespace
