// A client data set over a query: typed fields, texts with accents both ways, exact decimals, fields only, refresh.
#include "SqlTestSupport.h"

#include "platform/FormatSettings.h"
#include "platform/Variant.h"
#include "platform/data/DBError.h"
#include "platform/data/Field.h"
#include "platform/sql/SQLQuery.h"

namespace {

// Checks what TSQLClientDataSet gives back from a real database: field types, texts, exact
// decimals, Nulls and record counts. Rows are written to TTIP_TIPI by a separate query on the
// connection that SqlTest opens afresh for each test, and a data set on that same connection then
// reads them through a SELECT, a bare table name or a stored procedure. Writing past the data set
// keeps its own reading as the thing under test.
class ClientDataSetSqlTest : public SqlTest {
protected:
    // The values follow the column list after IID: values[0] goes to :SNOME, values[12] to :BDATI.
    // Callers pass all 13, with VarNull() for a column left empty, because the binding goes by
    // position and a skipped value would shift the later ones.
    void Insert(int id, const QVariantList& values)
    {
        TSQLQuery ins;
        ins.SetSQLConnection(connection.get());
        ins.SetSQL(QStringLiteral("INSERT INTO TTIP_TIPI (IID, SNOME, CSIGLA, NIMPORTO, NVOTO, FPESO, DDATA, TORA, "
                                  "TSREG, BATTIVO, IGRANDE, SPICCOLO, MNOTA, BDATI) VALUES (:IID, :SNOME, :CSIGLA, "
                                  ":NIMPORTO, :NVOTO, :FPESO, :DDATA, :TORA, :TSREG, :BATTIVO, :IGRANDE, :SPICCOLO, "
                                  ":MNOTA, :BDATI)"));
        ins.Params()[0].SetAsInteger(id);
        for (int i = 0; i < values.size(); ++i)
            ins.Params()[i + 1].Value = values[i];
        ins.ExecSQL();
    }
};

TEST_F(ClientDataSetSqlTest, ColumnsBecomeTypedFields)
{
    const TDateTime stamp = EncodeDate(2024, 5, 6) + EncodeTime(7, 8, 9, 123);
    // The amount is passed as text so that its four decimals never go through a double. The bytes
    // are given with their length, since they begin with a zero byte that would otherwise end them
    // at once.
    Insert(1, {QStringLiteral("Perché è così"), QStringLiteral("ab"), QStringLiteral("1234.5678"), 7.5, 0.1,
               VarFromDateTime(EncodeDate(2024, 2, 29)), VarFromDateTime(EncodeTime(23, 59, 58, 0)),
               VarFromDateTime(stamp), true, qlonglong(1) << 40, 12, QStringLiteral("Nota: è più lunga"),
               QByteArray("\x00\xff\x10", 3)});
    Insert(2, {VarNull(), VarNull(), VarNull(), VarNull(), VarNull(), VarNull(), VarNull(), VarNull(), VarNull(),
               VarNull(), VarNull(), VarNull(), VarNull()});

    TSQLClientDataSet ds;
    ds.SetDBConnection(connection.get());
    ds.SetCommandText(QStringLiteral("SELECT * FROM TTIP_TIPI WHERE IID >= :FROMID ORDER BY IID"));
    // Written FromId here and :FROMID in the statement, so the two must be matched without regard
    // to case. Left unbound, the condition would compare with Null and select no row.
    ds.Params().CreateParam(ftInteger, QStringLiteral("FromId")).SetAsInteger(1);
    ds.Open();
    ASSERT_EQ(ds.RecordCount(), 2);

    struct Expect {
        const char* name;
        TFieldType type;
        const char* text;
    };
    // Texts are in display form, with a decimal comma and the day first. The fixed-width CSIGLA
    // comes back padded, "ab" as "ab ", and the time stamp's text leaves out the milliseconds. A
    // null text marks the binary column, whose bytes are compared further down.
    const Expect expected[] = {
        {"IID", ftInteger, "1"},
        {"SNOME", ftString, "Perché è così"},
        {"CSIGLA", ftFixedChar, "ab "},
        {"NIMPORTO", ftBCD, "1234,5678"},
        {"NVOTO", ftBCD, "7,5"},
        {"FPESO", ftFloat, "0,1"},
        {"DDATA", ftDate, "29/02/2024"},
        {"TORA", ftTime, "23:59:58"},
        {"TSREG", ftTimeStamp, "06/05/2024 07:08:09"},
        {"BATTIVO", ftBoolean, "True"},
        {"IGRANDE", ftLargeint, "1099511627776"},
        {"SPICCOLO", ftSmallint, "12"},
        {"MNOTA", ftMemo, "Nota: è più lunga"},
        {"BDATI", ftBlob, nullptr},
    };
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.name);
        TField* f = ds.FieldByName(QString::fromLatin1(e.name));
        EXPECT_EQ(f->DataType(), e.type);
        if (e.text) {
            EXPECT_EQ(f->AsString(), QString::fromUtf8(e.text));
        }
    }
    EXPECT_EQ(ds.FieldByName(QStringLiteral("SNOME"))->Size(), 40);
    // For an exact decimal field, Size is the number of decimals, four as in 1234.5678.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NIMPORTO"))->Size(), 4);
    EXPECT_TRUE(dynamic_cast<TBCDField*>(ds.FieldByName(QStringLiteral("NIMPORTO"))));
    EXPECT_TRUE(dynamic_cast<TSQLTimeStampField*>(ds.FieldByName(QStringLiteral("TSREG"))));
    EXPECT_TRUE(dynamic_cast<TMemoField*>(ds.FieldByName(QStringLiteral("MNOTA"))));
    // Compared as a value, so the 123 milliseconds that the text does not show must have survived
    // as well.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("TSREG"))->AsDateTime(), stamp);
    EXPECT_EQ(static_cast<TBlobField*>(ds.FieldByName(QStringLiteral("BDATI")))->AsBytes(),
              QByteArray("\x00\xff\x10", 3));

    ds.Next();
    // Starts at 1 because field 0 is IID, which holds 2 in this record; the other 13 were all
    // inserted as Null.
    for (int i = 1; i < ds.FieldCount(); ++i)
        EXPECT_TRUE(ds.Field(i)->IsNull()) << ds.Field(i)->FieldName().toStdString();
}

TEST_F(ClientDataSetSqlTest, AccentsAndExactDecimalsBothWays)
{
    // These cover the smallest step at four decimals, fifteen digits in one number, 0.29, which
    // binary fractions cannot hold exactly, a whole negative number and zero.
    const char* amounts[] = {"1234.5678", "-0.0001", "99999999999.9999", "0.29", "-42", "0"};
    int id = 0;
    for (const char* amount : amounts)
        Insert(++id, {QStringLiteral("àèéìòù €"), VarNull(), QString::fromLatin1(amount), VarNull(), VarNull(),
                      VarNull(), VarNull(), VarNull(), VarNull(), VarNull(), VarNull(), VarNull(), VarNull()});
    // Found by a parameter with accents, read back unchanged.
    TSQLClientDataSet ds;
    ds.SetDBConnection(connection.get());
    ds.SetCommandText(QStringLiteral("SELECT IID, SNOME, NIMPORTO FROM TTIP_TIPI WHERE SNOME = :n ORDER BY IID"));
    ds.Params().CreateParam(ftString, QStringLiteral("n")).SetAsString(QStringLiteral("àèéìòù €"));
    ds.Open();
    // One record for each amount: adding an amount means changing this count. The loop below
    // relies on it, stepping through the records in IID order alongside the array.
    ASSERT_EQ(ds.RecordCount(), 6);
    for (const char* amount : amounts) {
        SCOPED_TRACE(amount);
        // The exact decimal text the field keeps.
        EXPECT_EQ(ds.FieldByName(QStringLiteral("NIMPORTO"))->CanonicalValue(), QString::fromLatin1(amount));
        EXPECT_EQ(ds.FieldByName(QStringLiteral("SNOME"))->AsString(), QStringLiteral("àèéìòù €"));
        ds.Next();
    }
    // A character outside the column's character set is refused with the database's words, nothing stored.
    EXPECT_THROW(Insert(99, {QStringLiteral("→"), VarNull(), VarNull(), VarNull(), VarNull(), VarNull(), VarNull(),
                             VarNull(), VarNull(), VarNull(), VarNull(), VarNull(), VarNull()}),
                 EDatabaseError);
}

TEST_F(ClientDataSetSqlTest, PacketRecordsZeroRefreshAndTable)
{
    Insert(1, {QStringLiteral("uno"), VarNull(), VarNull(), VarNull(), VarNull(), VarNull(), VarNull(), VarNull(),
               VarNull(), VarNull(), VarNull(), VarNull(), VarNull()});
    TSQLClientDataSet ds;
    ds.SetDBConnection(connection.get());
    ds.SetCommandText(QStringLiteral("SELECT IID, SNOME FROM TTIP_TIPI ORDER BY IID"));
    // Zero asks for the fields alone: the names are known after opening, but the row already in
    // the table is not fetched.
    ds.SetPacketRecords(0);
    ds.Open();
    EXPECT_EQ(ds.FieldNames(), (QStringList{"IID", "SNOME"}));
    EXPECT_EQ(ds.RecordCount(), 0);
    ds.Close();

    // With -1 every record is fetched. The data set was closed first, so this opening runs the
    // query again.
    ds.SetPacketRecords(-1);
    ds.Open();
    EXPECT_EQ(ds.RecordCount(), 1);
    // Goes in behind the open data set, so Refresh has to query the database again to find it.
    Insert(2, {QStringLiteral("due"), VarNull(), VarNull(), VarNull(), VarNull(), VarNull(), VarNull(), VarNull(),
               VarNull(), VarNull(), VarNull(), VarNull(), VarNull()});
    int refreshes = 0;
    ds.AfterRefresh = [&](TDataSet*) { ++refreshes; };
    ds.Refresh();
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(ds.Active());
    ASSERT_EQ(ds.RecordCount(), 2);
    // The order by IID puts the new row last.
    ds.Last();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("SNOME"))->AsString(), QStringLiteral("due"));

    TSQLClientDataSet table;
    table.SetDBConnection(connection.get());
    // With ctTable the command text is just the table's name, and all its columns come back: IID
    // and the 13 that Insert fills.
    table.SetCommandType(ctTable);
    table.SetCommandText(QStringLiteral("TTIP_TIPI"));
    table.Open();
    EXPECT_EQ(table.RecordCount(), 2);
    EXPECT_EQ(table.FieldCount(), 14);

    TSQLClientDataSet proc;
    proc.SetDBConnection(connection.get());
    proc.SetCommandType(ctStoredProc);
    proc.SetCommandText(QStringLiteral("PYSETGETID"));
    proc.Params().CreateParam(ftString, QStringLiteral("STABLENAME")).SetAsString(QStringLiteral("TTIP_TIPI"));
    proc.Params().CreateParam(ftInteger, QStringLiteral("ICNTID")).SetAsInteger(0);
    proc.Open();
    // The procedure's output is read as a field of the opened data set, just like a column of a
    // query.
    EXPECT_EQ(proc.FieldByName(QStringLiteral("L_ICNTID"))->AsInteger(), 1);
}

}  // namespace
