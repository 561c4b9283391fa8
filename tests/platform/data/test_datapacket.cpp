// Packets on disk: loading every column kind, writing back whole and deterministically, encodings, change logs,
// and the errors of bad files and failed writes.
#include "DataTestSupport.h"

#include "platform/FormatSettings.h"
#include "platform/Win1252.h"
#include "platform/Variant.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DBError.h"
#include "platform/data/DataPacket.h"
#include "platform/data/Field.h"
#include "platform/data/RecordStore.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using DataTest::Packet;
using DataTest::ReadFile;
using DataTest::WriteFile;

// One column per kind the tests look at, fourteen in all, in the order the rows are expected to be
// written. zOther has a type the field checks name no class for and an attribute of its own, FOO;
// the round trip expects both back as they stand. wDesc declares WIDTH 40 like sDesc, but its size
// is counted differently once loaded.
const QByteArray kAllFields =
    "<FIELD attrname=\"iId\" fieldtype=\"i4\" required=\"true\"/>"
    "<FIELD attrname=\"iSmall\" fieldtype=\"i2\"/>"
    "<FIELD attrname=\"iBig\" fieldtype=\"i8\"/>"
    "<FIELD attrname=\"rVal\" fieldtype=\"r8\"/>"
    "<FIELD attrname=\"nMedia\" fieldtype=\"fixed\" DECIMALS=\"2\" WIDTH=\"10\"/>"
    "<FIELD attrname=\"sDesc\" fieldtype=\"string\" WIDTH=\"40\"/>"
    "<FIELD attrname=\"wDesc\" fieldtype=\"string.uni\" WIDTH=\"40\"/>"
    "<FIELD attrname=\"bFlag\" fieldtype=\"boolean\"/>"
    "<FIELD attrname=\"dDay\" fieldtype=\"date\"/>"
    "<FIELD attrname=\"tHour\" fieldtype=\"time\"/>"
    "<FIELD attrname=\"dStamp\" fieldtype=\"dateTime\"/>"
    "<FIELD attrname=\"mNote\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\"/>"
    "<FIELD attrname=\"xData\" fieldtype=\"bin.hex\" SUBTYPE=\"Binary\"/>"
    "<FIELD attrname=\"zOther\" fieldtype=\"x-custom\" WIDTH=\"9\" FOO=\"bar\"/>";

// The first row fills all fourteen columns, the second just iId, sDesc and bFlag, so Null and
// empty text meet in one record. Times carry seconds and milliseconds without a separator:
// 08:30:15250 is 15 seconds and 250 milliseconds. The accented letters are single Windows-1252
// bytes, and the base64 text AAEC/w== stands for the bytes 00 01 02 FF.
const QByteArray kAllRows =
    "<ROW iId=\"1\" iSmall=\"-5\" iBig=\"9000000000\" rVal=\"7.5\" nMedia=\"6.25\" sDesc=\"Perch\xE8 s\xEC &amp; &lt;no&gt;\" "
    "wDesc=\"caff\xE8\" bFlag=\"TRUE\" dDay=\"20230915\" tHour=\"08:30:15250\" dStamp=\"20240229T23:59:59999\" "
    "mNote=\"riga1&#13;&#10;riga2\" xData=\"AAEC/w==\" zOther=\"qualcosa\"/>"
    "<ROW iId=\"2\" sDesc=\"\" bFlag=\"FALSE\"/>";

// GoogleTest builds a new fixture for each test, so packets with the same name in different tests
// do not meet. The folder belongs to the fixture and is removed with it, after the data sets
// declared in the test body are gone.
class PacketTest : public testing::Test {
protected:
    QTemporaryDir dir;
};

// Goes through one packet in three steps: the class made for each field type, the values of the
// full row, then the Nulls of the nearly empty one. The dynamic casts pin the class itself, which
// code that casts a field to its kind relies on.
TEST_F(PacketTest, LoadsEveryKind)
{
    TClientDataSet ds;
    ds.SetFileName(WriteFile(dir, QStringLiteral("all.xml"), Packet(kAllFields, kAllRows)));
    ds.Open();
    // An assertion rather than an expectation: the lookups below use the returned pointers at
    // once, so there is no point in going on with columns missing.
    ASSERT_EQ(ds.FieldCount(), 14);
    EXPECT_TRUE(dynamic_cast<TIntegerField*>(ds.FieldByName(QStringLiteral("iId"))));
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("iId"))->Required);
    EXPECT_TRUE(dynamic_cast<TSmallintField*>(ds.FieldByName(QStringLiteral("iSmall"))));
    EXPECT_TRUE(dynamic_cast<TLargeintField*>(ds.FieldByName(QStringLiteral("iBig"))));
    EXPECT_TRUE(dynamic_cast<TFloatField*>(ds.FieldByName(QStringLiteral("rVal"))));
    EXPECT_TRUE(dynamic_cast<TBCDField*>(ds.FieldByName(QStringLiteral("nMedia"))));
    EXPECT_TRUE(dynamic_cast<TWideStringField*>(ds.FieldByName(QStringLiteral("wDesc"))));
    EXPECT_TRUE(dynamic_cast<TBooleanField*>(ds.FieldByName(QStringLiteral("bFlag"))));
    EXPECT_TRUE(dynamic_cast<TDateField*>(ds.FieldByName(QStringLiteral("dDay"))));
    EXPECT_TRUE(dynamic_cast<TTimeField*>(ds.FieldByName(QStringLiteral("tHour"))));
    EXPECT_TRUE(dynamic_cast<TDateTimeField*>(ds.FieldByName(QStringLiteral("dStamp"))));
    EXPECT_TRUE(dynamic_cast<TMemoField*>(ds.FieldByName(QStringLiteral("mNote"))));
    EXPECT_TRUE(dynamic_cast<TBlobField*>(ds.FieldByName(QStringLiteral("xData"))));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("sDesc"))->Size(), 40);
    // string.uni gives its WIDTH in bytes, two for each UTF-16 unit, so 40 becomes a size of 20,
    // while the plain string above keeps its 40.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("wDesc"))->Size(), 20);

    // Looks the field up in the data set at each call, and a field reads from the current record.
    // The same lambda therefore gives the second row's values once Next has been called.
    auto f = [&](const char* name) { return ds.FieldByName(QString::fromLatin1(name)); };
    EXPECT_EQ(f("iSmall")->AsInteger(), -5);
    // 9000000000 is beyond the 32-bit limit of 2147483647, so a value that passed through a plain
    // integer on its way would come out different here.
    EXPECT_EQ(f("iBig")->AsLargeInt(), 9000000000LL);
    EXPECT_DOUBLE_EQ(f("rVal")->AsFloat(), 7.5);
    // The packet writes a decimal point, the texts shown to the user a comma: 7.5 in the file is
    // "7,5" here, and 6.25 is "6,25" below.
    EXPECT_EQ(f("rVal")->DisplayText(), QStringLiteral("7,5"));
    EXPECT_EQ(f("nMedia")->AsString(), QStringLiteral("6,25"));
    // Currency is a whole number of ten-thousandths: 6.25 times 10000 is 62500, with no binary
    // fraction in between.
    EXPECT_EQ(f("nMedia")->AsCurrency().scaled, 62500);
    EXPECT_EQ(f("sDesc")->AsString(), QStringLiteral("Perchè sì & <no>"));
    EXPECT_EQ(f("wDesc")->AsString(), QStringLiteral("caffè"));
    EXPECT_TRUE(f("bFlag")->AsBoolean());
    EXPECT_EQ(f("bFlag")->DisplayText(), QStringLiteral("True"));
    EXPECT_EQ(f("dDay")->AsDateTime(), EncodeDate(2023, 9, 15));
    EXPECT_EQ(f("dDay")->DisplayText(), QStringLiteral("15/09/2023"));
    EXPECT_DOUBLE_EQ(f("tHour")->AsDateTime(), EncodeTime(8, 30, 15, 250));
    // 20240229T23:59:59999 is the leap day at 59 seconds and 999 milliseconds. A date-time is the
    // day number plus the fraction of the day, so the two encoded parts are simply added.
    EXPECT_DOUBLE_EQ(f("dStamp")->AsDateTime(), EncodeDate(2024, 2, 29) + EncodeTime(23, 59, 59, 999));
    EXPECT_EQ(f("mNote")->AsString(), QStringLiteral("riga1\r\nriga2"));
    EXPECT_EQ(f("mNote")->DisplayText(), QStringLiteral("(MEMO)"));
    // The length is given because the data begins with a zero byte; without it the constructor
    // would take the literal as ending there and compare with an empty array.
    EXPECT_EQ(static_cast<TBlobField*>(f("xData"))->AsBytes(), QByteArray("\x00\x01\x02\xFF", 4));
    EXPECT_EQ(f("zOther")->AsString(), QStringLiteral("qualcosa"));
    EXPECT_EQ(VarType(f("dDay")->AsVariant()), varDate);

    // Null (attribute missing) and empty text are kept apart.
    ds.Next();
    EXPECT_TRUE(f("iSmall")->IsNull());
    EXPECT_TRUE(VarIsNull(f("iSmall")->AsVariant()));
    // A Null integer reads as 0, so the number alone cannot tell a missing value from a stored
    // zero; IsNull has to be asked.
    EXPECT_EQ(f("iSmall")->AsInteger(), 0);
    EXPECT_FALSE(f("sDesc")->IsNull());
    EXPECT_EQ(f("sDesc")->AsString(), QString());
    EXPECT_TRUE(f("mNote")->IsNull());
    // A memo's display text says whether there is content by its case: capitals for the filled one
    // in the first row, small letters for the Null here.
    EXPECT_EQ(f("mNote")->DisplayText(), QStringLiteral("(memo)"));
    EXPECT_FALSE(f("bFlag")->AsBoolean());
    // FALSE is a stored value: it reads the same as a Null would through AsBoolean, but the column
    // must not count as empty.
    EXPECT_FALSE(f("bFlag")->IsNull());
}

TEST_F(PacketTest, ClosingWithoutChangesWritesNothing)
{
    // Whatever the file looks like, it is not touched.
    const QByteArray odd = "<?xml version=\"1.0\"?>\n<DATAPACKET Version=\"2.0\">\n <METADATA><FIELDS>"
                           "<FIELD attrname=\"a\" fieldtype=\"i4\"/></FIELDS><PARAMS/></METADATA>\n"
                           " <ROWDATA>\n  <ROW a=\"007\"/>\n </ROWDATA>\n</DATAPACKET>\n";
    const QString path = WriteFile(dir, QStringLiteral("odd.xml"), odd);
    // The time is taken before the data set opens, so that a rewrite giving the same bytes can
    // show up too. The bytes themselves are telling as well: an integer column that was written
    // out again would turn 007 into 7 and lose the line breaks.
    const QDateTime stamp = QFileInfo(path).lastModified();
    TClientDataSet ds;
    ds.SetFileName(path);
    ds.Open();
    // The stored text 007 is the number 7 to the filter, so the row stays visible and there is a
    // record to edit below.
    ds.SetFilter(QStringLiteral("a = 7"));
    ds.SetFiltered(true);
    ds.Edit();
    ds.FieldByName(QStringLiteral("a"))->SetAsInteger(8);
    // Cancel drops the 8 before it is posted. Filtering, editing and cancelling together must
    // leave the data set unmodified, or Close would write the file.
    ds.Cancel();
    ds.Close();
    EXPECT_EQ(ReadFile(path), odd);
    EXPECT_EQ(QFileInfo(path).lastModified(), stamp);
}

TEST_F(PacketTest, RoundTripKeepsHiddenRowsUnknownColumnsAndAccents)
{
    // The extra attributes of PARAMS and an element unknown to the data set, with a child of its
    // own, stand in the metadata to check that such parts are carried through a save.
    const QByteArray params = "<PARAMS DEFAULT_ORDER=\"1\" LCID=\"1040\"/><EXTRA who=\"ufficio\"><X/></EXTRA>";
    const QString path = WriteFile(dir, QStringLiteral("ClsVot.xml"), Packet(kAllFields, kAllRows, params));
    {
        TClientDataSet ds;
        ds.SetFileName(path);
        // The filter hides the row with iId 1, so the record edited below is the second of the
        // file. A save that went through the visible rows would lose the hidden one.
        ds.SetFilter(QStringLiteral("iId = 2"));
        ds.SetFiltered(true);
        ds.Open();
        ASSERT_EQ(ds.RecordCount(), 1);
        ds.Edit();
        // Each character takes a different way out: ù and € have a byte in Windows-1252 (F9 and
        // 80), the quotes would end the attribute, a raw tab would be read back as a space by
        // XML's attribute rules, and Ω has no byte in the code page and becomes &#937;.
        ds.FieldByName(QStringLiteral("sDesc"))->SetAsString(QStringLiteral("più € \"citato\"\tΩ"));
        ds.FieldByName(QStringLiteral("iSmall"))->SetAsInteger(3);
        ds.Post();
        ds.Close();
    }
    const QByteArray written = ReadFile(path);
    // Windows-1252 bytes, no declaration; a character outside the code page as a reference.
    EXPECT_TRUE(written.startsWith("<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\">"));
    EXPECT_TRUE(written.contains("sDesc=\"Perch\xE8 s\xEC &amp; &lt;no&gt;\""));
    EXPECT_TRUE(written.contains("sDesc=\"pi\xF9 \x80 &quot;citato&quot;&#9;&#937;\""));
    EXPECT_TRUE(written.contains("<FIELD attrname=\"zOther\" fieldtype=\"x-custom\" WIDTH=\"9\" FOO=\"bar\"/>"));
    EXPECT_TRUE(written.contains("<PARAMS DEFAULT_ORDER=\"1\" LCID=\"1040\"/><EXTRA who=\"ufficio\"><X/></EXTRA>"));
    EXPECT_TRUE(written.contains("zOther=\"qualcosa\""));
    EXPECT_TRUE(written.contains("nMedia=\"6.25\""));
    EXPECT_TRUE(written.contains("tHour=\"08:30:15250\""));
    EXPECT_TRUE(written.contains("dStamp=\"20240229T23:59:59999\""));
    // iSmall was absent from this row and is now 3. It goes to its place in column order, right
    // after iId, and sDesc follows at once because iBig, rVal and nMedia are still Null.
    EXPECT_TRUE(written.contains("<ROW iId=\"2\" iSmall=\"3\" sDesc=")); // Null columns stay absent
    // The space in the searched text keeps the ROWDATA element out of the count.
    EXPECT_EQ(written.count("<ROW "), 2);

    TClientDataSet again;
    again.SetFileName(path);
    again.Open();
    ASSERT_EQ(again.RecordCount(), 2);  // the hidden row is there
    again.Last();
    EXPECT_EQ(again.FieldByName(QStringLiteral("sDesc"))->AsString(), QStringLiteral("più € \"citato\"\tΩ"));
    EXPECT_EQ(again.FieldByName(QStringLiteral("iSmall"))->AsInteger(), 3);
    EXPECT_TRUE(again.FieldByName(QStringLiteral("iBig"))->IsNull());
    // Writing the same data again gives the same bytes.
    again.Edit();
    // The 3 is already there, so the record is edited and posted without its data changing, and
    // the file must end up as it was.
    again.FieldByName(QStringLiteral("iSmall"))->SetAsInteger(3);
    again.Post();
    again.Close();
    EXPECT_EQ(ReadFile(path), written);
}

TEST_F(PacketTest, DeclaredEncodingIsHonoured)
{
    // Each case replaces the declaration of the same small packet and gives the bytes of "è" that
    // go with it. The last two share a declaration without an encoding and differ just in those
    // bytes, so there the reader has to tell the encoding from the content.
    struct Case {
        QByteArray declaration;
        QByteArray accent;  // "è" in that encoding
    } cases[] = {
        {"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>", "\xC3\xA8"},
        {"<?xml version=\"1.0\" encoding=\"windows-1252\" standalone=\"yes\"?>", "\xE8"},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>", "\xE8"},
        // No declaration: Windows-1252 as the client data set library writes it, or UTF-8 as XML means it.
        {"<?xml version=\"1.0\" standalone=\"yes\"?>", "\xE8"},
        {"<?xml version=\"1.0\" standalone=\"yes\"?>", "\xC3\xA8"},
    };
    for (const Case& c : cases) {
        QByteArray bytes = Packet("<FIELD attrname=\"s\" fieldtype=\"string\" WIDTH=\"20\"/>",
                                  "<ROW s=\"caff" + c.accent + "\"/>");
        // The searched text must be exactly the declaration that Packet writes. If the two drifted
        // apart, nothing would be replaced and the cases would run without their encodings.
        bytes.replace("<?xml version=\"1.0\" standalone=\"yes\"?>", c.declaration);
        const QString path = WriteFile(dir, QStringLiteral("enc.xml"), bytes);
        TClientDataSet ds;
        ds.SetFileName(path);
        ds.Open();
        EXPECT_EQ(ds.FieldByName(QStringLiteral("s"))->AsString(), QStringLiteral("caffè")) << c.declaration.constData();
        ds.Append();
        ds.FieldByName(QStringLiteral("s"))->SetAsString(QStringLiteral("città"));
        ds.Post();
        ds.Close();
        const QByteArray written = ReadFile(path);
        // The declaration comes back as it was, also where it names no encoding. A packet without
        // one that was read as UTF-8 therefore has to be written as UTF-8 on what the reader
        // found, not on what is declared.
        EXPECT_TRUE(written.startsWith(c.declaration)) << written.left(80).constData();
        EXPECT_TRUE(written.contains("s=\"caff" + c.accent + "\"")) << c.declaration.constData();
        // The expected "à" is made from the case's "è": C3 A8 becomes C3 A0 in UTF-8, and E8
        // becomes E0 in the single-byte encodings. A case holds just one of the two bytes looked
        // for, so one replacement does nothing.
        EXPECT_TRUE(written.contains("s=\"citt" + QByteArray(c.accent).replace("\xA8", "\xA0").replace("\xE8", "\xE0") + "\""))
            << written.constData();
    }
}

TEST_F(PacketTest, OtherSingleByteCodePagesAreWrittenBackInThemselves)
{
    // The byte E8 is "è" in the first code page and "č" in the second, and A4 in the first is the
    // euro sign, so reading both as Windows-1252 would fail. Each added text ends in a letter its
    // code page lacks, Ω and à, which must come out as a reference. Some literals are split
    // because a following letter such as e or d would be taken into the hexadecimal escape.
    struct Case {
        const char* encoding;
        QByteArray value;     // in the file
        QString read;         // as the data set reads it
        QString added;        // a value appended
        QByteArray written;   // and how it is written (a character the code page lacks as a reference)
    } cases[] = {
        {"ISO-8859-15", "caff\xE8 \xA4", QStringLiteral("caffè €"), QStringLiteral("Œuvre Ω"), "\xBCuvre &#937;"},
        {"windows-1250", "\xE8" "esky", QStringLiteral("česky"), QStringLiteral("Łódź à"), "\xA3\xF3" "d\x9F &#224;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoding);
        // A column whose name holds a letter of the code page keeps it in the rows.
        const QByteArray declaration = QByteArray("<?xml version=\"1.0\" encoding=\"") + c.encoding + "\" standalone=\"yes\"?>";
        // The encoding's first letter picks the name: "Città" for the ISO page, "Obrázek" for
        // windows-1250. Both accented letters have a byte in their page, so the name must appear
        // raw in the rows, not escaped.
        const QByteArray name = QString::fromUtf8(c.encoding).startsWith(u'I') ? QByteArray("Citt\xE0") : QByteArray("Obr\xE1zek");
        QByteArray bytes = Packet("<FIELD attrname=\"" + name + "\" fieldtype=\"string\" WIDTH=\"20\"/>",
                                  "<ROW " + name + "=\"" + c.value + "\"/>");
        bytes.replace("<?xml version=\"1.0\" standalone=\"yes\"?>", declaration);
        const QString path = WriteFile(dir, QStringLiteral("cp.xml"), bytes);
        {
            TClientDataSet ds;
            ds.SetFileName(path);
            ds.Open();
            EXPECT_EQ(ds.Field(0)->AsString(), c.read);
            ds.Append();
            ds.Field(0)->SetAsString(c.added);
            ds.Post();
            ds.Close();
        }
        const QByteArray written = ReadFile(path);
        EXPECT_TRUE(written.startsWith(declaration)) << written.left(80).constData();
        // Both rows are searched for as one run of bytes: the untouched row keeps its original
        // bytes, and the appended one follows directly under the same raw column name.
        EXPECT_TRUE(written.contains("<ROW " + name + "=\"" + c.value + "\"/><ROW " + name + "=\"" + c.written + "\"/>"))
            << written.constData();
        // A second data set reads the file afresh, so the reference written for the missing letter
        // is shown to turn back into that letter.
        TClientDataSet again;
        again.SetFileName(path);
        again.Open();
        again.Last();
        EXPECT_EQ(again.Field(0)->AsString(), c.added);
    }
}

TEST_F(PacketTest, Utf16PacketsAreReadAndWrittenBackAsUtf8)
{
    // The packet is made in UTF-8, its declaration cut off by length and one naming UTF-16 put in
    // front, so that the declaration agrees with the bytes produced below.
    const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\" standalone=\"yes\"?>")
                         + QString::fromUtf8(Packet("<FIELD attrname=\"s\" fieldtype=\"string\" WIDTH=\"20\"/>",
                                                    "<ROW s=\"caff\xC3\xA8\"/>"))
                               .mid(QStringLiteral("<?xml version=\"1.0\" standalone=\"yes\"?>").size());
    // FF FE is the byte order mark for little-endian UTF-16. The text after it is copied in the
    // machine's own byte order, so the two agree on a little-endian machine.
    QByteArray bytes("\xFF\xFE", 2);
    // The size counts UTF-16 units, hence two bytes for each.
    bytes += QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    const QString path = WriteFile(dir, QStringLiteral("u16.xml"), bytes);
    TClientDataSet ds;
    ds.SetFileName(path);
    ds.Open();
    EXPECT_EQ(ds.Field(0)->AsString(), QStringLiteral("caffè"));
    ds.Edit();
    ds.Field(0)->SetAsString(QStringLiteral("città"));
    ds.Post();
    ds.Close();
    const QByteArray written = ReadFile(path);
    // UTF-16 is read but not written: the declaration must change to UTF-8 together with the
    // bytes, or the saved packet would contradict itself. The message prints hexadecimal because
    // UTF-16 bytes hold zeros, which would cut a plain text short.
    EXPECT_TRUE(written.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>")) << written.left(60).toHex().constData();
    EXPECT_TRUE(written.contains("<ROW s=\"citt\xC3\xA0\"/>"));
}

// Loads a packet that still carries its unmerged edits and expects the final state of the rows:
// the inserted row stays, the changed row has its new values, the deleted row is gone. A save then
// writes plain rows with no trace of the log.
TEST_F(PacketTest, ChangeLogIsMergedAndNotWrittenBack)
{
    const QByteArray fields = "<FIELD attrname=\"a\" fieldtype=\"i4\"/><FIELD attrname=\"s\" fieldtype=\"string\" WIDTH=\"9\"/>";
    // The row in state 8 holds the new version of the row before it and names just the changed
    // column: "due" becomes "DUE", while a keeps its 2 from the earlier version. The row in state
    // 2 is the deleted one, which leaves two records of the four.
    const QByteArray rows = "<ROW RowState=\"4\" a=\"1\" s=\"uno\"/>"
                            "<ROW RowState=\"1\" a=\"2\" s=\"due\"/><ROW RowState=\"8\" s=\"DUE\"/>"
                            "<ROW RowState=\"2\" a=\"3\" s=\"tre\"/>";
    // The log reads in threes: 1 0 4, 2 0 1 and 3 2 8. The last says that row 3, in state 8,
    // belongs to row 2.
    const QString path = WriteFile(dir, QStringLiteral("log.xml"), Packet(fields, rows, "<PARAMS CHANGE_LOG=\"1 0 4 2 0 1 3 2 8\"/>"));
    TClientDataSet ds;
    ds.SetFileName(path);
    ds.Open();
    ASSERT_EQ(ds.RecordCount(), 2);
    ds.Last();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("a"))->AsInteger(), 2);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("s"))->AsString(), QStringLiteral("DUE"));
    // A real change is needed for the save to happen: a data set closed without changes leaves its
    // file alone, and the log would still be in it.
    ds.Edit();
    ds.FieldByName(QStringLiteral("a"))->SetAsInteger(20);
    ds.Post();
    ds.Close();
    const QByteArray written = ReadFile(path);
    EXPECT_FALSE(written.contains("RowState"));
    EXPECT_FALSE(written.contains("CHANGE_LOG"));
    // The closing tag belongs to the searched text, so the deleted third value cannot hide in a
    // row after these two.
    EXPECT_TRUE(written.contains("<ROW a=\"1\" s=\"uno\"/><ROW a=\"20\" s=\"DUE\"/></ROWDATA>"));
}

TEST_F(PacketTest, PacketsLaidOutAsTheOfficeToolsWriteThemAreRead)
{
    const QByteArray fields = "<FIELD attrname=\"iId\" fieldtype=\"i4\"/><FIELD attrname=\"sDesc\" fieldtype=\"string\" WIDTH=\"60\"/>"
                              "<FIELD attrname=\"dIns\" fieldtype=\"SQLdateTime\"/><FIELD attrname=\"rMed\" fieldtype=\"r8\"/>";
    // In the case without rows, desc and med are not looked at. The middle case mixes named
    // entities, decimal and hexadecimal references and a raw Windows-1252 byte in one value, and a
    // number with an exponent: 1.5E-1 is 0.15.
    const struct {
        const char* what;
        QByteArray bytes;
        int rows;
        QString desc;   // sDesc of the last row
        double med;     // rMed of the last row
    } cases[] = {
        {"empty ROWDATA element", Packet(fields, "").replace("<ROWDATA></ROWDATA>", "<ROWDATA/>"), 0, {}, 0},
        {"entities and references in Windows-1252",
         Packet(fields, "<ROW iId=\"1\" sDesc=\"l&apos;alunno &#232; &quot;bravo&quot;&#13;&#10;\xE0 &#x20AC;\" rMed=\"1.5E-1\"/>"),
         1, QStringLiteral("l'alunno è \"bravo\"\r\nà €"), 0.15},
        {"attributes in another order, timestamp without milliseconds, line breaks between elements",
         "<?xml version=\"1.0\" standalone=\"yes\"?>\r\n<DATAPACKET Version=\"2.0\">\r\n<METADATA>\r\n<FIELDS>" + fields
             + "</FIELDS>\r\n<PARAMS LCID=\"1040\"/>\r\n</METADATA>\r\n<ROWDATA>\r\n"
               "<ROW rMed=\"7\" dIns=\"20250910T08:00:00\" sDesc=\"x\" iId=\"2\"/>\r\n</ROWDATA>\r\n</DATAPACKET>\r\n",
         1, QStringLiteral("x"), 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TClientDataSet ds;
        ds.SetFileName(WriteFile(dir, QStringLiteral("office.xml"), c.bytes));
        ds.Open();
        ASSERT_EQ(ds.RecordCount(), c.rows);
        // An empty ROWDATA element gives an open data set with no record, so there is nothing to
        // move to or compare.
        if (c.rows == 0)
            continue;
        ds.Last();
        EXPECT_EQ(ds.FieldByName(QStringLiteral("sDesc"))->AsString(), c.desc);
        EXPECT_DOUBLE_EQ(ds.FieldByName(QStringLiteral("rMed"))->AsFloat(), c.med);
    }
}

// Builds a table from definitions alone, with no file to start from, and reads it back with a
// second data set, so the field types, sizes and the required mark have to survive in the packet's
// metadata.
TEST_F(PacketTest, CreatedTableIsWrittenAndReadBack)
{
    const QString path = dir.filePath(QStringLiteral("new.xml"));
    {
        TClientDataSet ds;
        ds.SetFileName(path);
        ds.FieldDefs().Add(QStringLiteral("iId"), ftInteger, 0, true);
        ds.FieldDefs().Add(QStringLiteral("sName"), ftString, 30);
        // For a decimal column the size argument is the number of decimals, written as
        // DECIMALS="2", and Precision is the total number of digits, written as WIDTH="8".
        // Precision is no argument of Add, so it is set through the returned reference.
        TFieldDef& bcd = ds.FieldDefs().Add(QStringLiteral("nAvg"), ftBCD, 2);
        bcd.Precision = 8;
        ds.FieldDefs().Add(QStringLiteral("dWhen"), ftDateTime);
        // The definitions have to be complete by now, since the columns of the new table come from
        // them.
        ds.CreateDataSet();
        ds.Append();
        ds.FieldByName(QStringLiteral("iId"))->SetAsInteger(1);
        ds.FieldByName(QStringLiteral("sName"))->SetAsString(QStringLiteral("Àlfa"));
        ds.FieldByName(QStringLiteral("nAvg"))->SetAsFloat(7.125);  // two decimals: rounded half away from zero
        ds.FieldByName(QStringLiteral("dWhen"))->SetAsDateTime(-1.25);  // 29/12/1899 06:00
        ds.Post();
        ds.Close();
    }
    TClientDataSet ds;
    ds.SetFileName(path);
    ds.Open();
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("iId"))->Required);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("sName"))->AsString(), QStringLiteral("Àlfa"));
    // 7.125 is exact in binary, so the value really lies halfway. Rounding away from zero gives
    // 7.13, where rounding to the even digit would give 7.12.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("nAvg"))->AsString(), QStringLiteral("7,13"));
    // The whole part of a date-time before 30/12/1899 is negative, but its fraction still counts
    // forward in the day: -1 is 29/12/1899 and .25 is six in the morning.
    EXPECT_DOUBLE_EQ(ds.FieldByName(QStringLiteral("dWhen"))->AsDateTime(), -1.25);
    EXPECT_TRUE(ReadFile(path).contains("<FIELD attrname=\"nAvg\" fieldtype=\"fixed\" DECIMALS=\"2\" WIDTH=\"8\"/>"));
}

// One packet that must not open, with what the message has to say about it. An empty reason
// accepts whatever wording comes, as a search for empty text succeeds in any message; the file
// name and the line are still checked.
struct BadPacket {
    const char* name;
    QByteArray bytes;
    const char* reason;  // part of the message
    // Counted from 1 and looked for in the message as "(riga N)".
    int line;
};

// Writes each bad packet to a file and opens it. The refusal must name the file, the line and the
// reason, leave the data set closed and without fields, and leave the file's bytes alone.
TEST_F(PacketTest, MalformedPacketsAreRefusedWithFileLineAndReason)
{
    const QByteArray f = "<FIELD attrname=\"a\" fieldtype=\"i4\"/>\n<FIELD attrname=\"d\" fieldtype=\"date\"/>\n"
                         "<FIELD attrname=\"b\" fieldtype=\"boolean\"/>\n";
    const BadPacket cases[] = {
        {"notxml", "questo non è XML", "", 1},
        {"empty", "", "il file è vuoto", 1},
        {"truncated", Packet(f, "<ROW a=\"1\"/>").left(150), "troncato", 2},
        {"noname", Packet("<FIELD fieldtype=\"i4\"/>", ""), "senza nome", 1},
        {"twice", Packet("<FIELD attrname=\"a\" fieldtype=\"i4\"/><FIELD attrname=\"A\" fieldtype=\"i4\"/>", ""), "compare due volte", 1},
        {"int", Packet(f, "\n<ROW a=\"1\"/>\n<ROW a=\"abc\"/>"), "il valore \"abc\" della colonna a del record 2 non è un numero intero", 6},
        {"date", Packet(f, "\n<ROW d=\"20231301\"/>"), "colonna d del record 1 non è una data", 5},
        {"bool", Packet(f, "\n<ROW b=\"forse\"/>"), "colonna b del record 1 non è un valore logico", 5},
        {"column", Packet(f, "\n<ROW z=\"1\"/>"), "la colonna \"z\" non è fra i campi", 5},
        {"root", "<?xml version=\"1.0\"?><PACKET/>", "<PACKET>", 1},
        {"nested", Packet("<FIELD attrname=\"n\" fieldtype=\"nested\"/>", ""), "annidato", 1},
        {"range", Packet("<FIELD attrname=\"s\" fieldtype=\"i2\"/>", "<ROW s=\"40000\"/>"), "intervallo", 1},
        // Names a save could not write back: the packet would no longer load.
        {"name00", Packet("<FIELD attrname=\"a&#0;b\" fieldtype=\"i4\"/>", ""), "", 1},
        {"name08", Packet("<FIELD attrname=\"a\x08" "b\" fieldtype=\"i4\"/>", ""), "", 1},
        {"name0B", Packet("<FIELD attrname=\"a&#11;b\" fieldtype=\"i4\"/>", ""), "", 1},
        {"name11", Packet("<FIELD attrname=\"a&#x11;b\" fieldtype=\"i4\"/>", ""), "", 1},
        // The XML reader lets control characters through in attribute names; no writer could give them back.
        {"attrctl", Packet(QByteArray("<FIELD attrname=\"a\" f\x01\0\0\x16=\"string\"/>", 36), ""), "non è un nome XML valido", 1},
        // Base64 that is not the writer's own form would be rewritten with bits lost.
        {"base64", Packet("<FIELD attrname=\"x\" fieldtype=\"bin.hex\" SUBTYPE=\"Binary\"/>", "<ROW x=\"00FF10\"/>"),
         "colonna x del record 1 non è un dato binario in base64", 1},
        // Nested without end: refused before the reader runs out of stack.
        {"deep", Packet("", "", "<PARAMS/>" + QByteArray("<a>").repeated(100000) + QByteArray("</a>").repeated(100000)),
         "annidati oltre 200 livelli", 1},
    };
    for (const BadPacket& c : cases) {
        const QString path = WriteFile(dir, QString::fromLatin1(c.name) + QStringLiteral(".xml"), c.bytes);
        TClientDataSet ds;
        ds.SetFileName(path);
        try {
            ds.Open();
            // Reached when no exception came. ADD_FAILURE records the failure and by default does
            // not throw, so the checks after the block still run and show the state the data set
            // was left in.
            ADD_FAILURE() << c.name << " opened";
        } catch (const EDBClient& e) {
            EXPECT_TRUE(e.Message().contains(path)) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QStringLiteral("(riga %1)").arg(c.line))) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.reason))) << e.Message().toStdString();
        }
        EXPECT_FALSE(ds.Active()) << c.name;
        // Fields read before the error was found must be taken away again, also when the fault
        // lies in a row, long after the FIELD elements were accepted.
        EXPECT_EQ(ds.FieldCount(), 0) << c.name;
        EXPECT_EQ(ReadFile(path), c.bytes) << c.name;
    }
    // A file that does not exist is an error of the same class, and trying to open it must not
    // create it.
    TClientDataSet missing;
    missing.SetFileName(dir.filePath(QStringLiteral("ClsSes.xml")));
    try {
        missing.Open();
        ADD_FAILURE();
    } catch (const EDBClient& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("ClsSes.xml")));
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("ClsSes.xml"))));
}

TEST_F(PacketTest, FailedWriteKeepsOldFileAndChanges)
{
    // The packet lies in a folder of its own inside the temporary one, so that the folder can be
    // renamed while the data set is open.
    const QString folder = dir.filePath(QStringLiteral("lavoro"));
    QDir().mkpath(folder);
    const QByteArray original = DataTest::GradesPacket();
    const QString path = WriteFile(dir, QStringLiteral("lavoro/ClsVot.xml"), original);
    TClientDataSet ds;
    ds.SetFileName(path);
    ds.Open();
    ds.Edit();
    ds.FieldByName(QStringLiteral("sValSDesc"))->SetAsString(QStringLiteral("nuovo"));
    // Post changes the rows in memory; the file keeps its old content until the save, which is
    // what the comparison with the original further down relies on.
    ds.Post();
    // The folder goes away and a plain file takes its name: nothing can be written there.
    ASSERT_TRUE(QDir().rename(folder, folder + QStringLiteral(".bak")));
    // A missing folder might be made again by a save; a plain file under its name makes that
    // impossible.
    WriteFile(dir, QStringLiteral("lavoro"), "x");
    try {
        ds.Close();
        ADD_FAILURE() << "closed";
    } catch (const EDBClient& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Impossibile salvare il file \"%1\"").arg(path))) << e.Message().toStdString();
    }
    // A failed save must not close the data set: the changed rows exist nowhere but in memory at
    // this point, and closing would lose them.
    EXPECT_TRUE(ds.Active());
    EXPECT_EQ(ds.FieldByName(QStringLiteral("sValSDesc"))->AsString(), QStringLiteral("nuovo"));
    EXPECT_EQ(ReadFile(folder + QStringLiteral(".bak/ClsVot.xml")), original);
    // Once the folder is back, closing writes the changes.
    QFile::remove(folder);
    // The plain file had to go first, as a rename does not take the place of an existing name.
    ASSERT_TRUE(QDir().rename(folder + QStringLiteral(".bak"), folder));
    ds.Close();
    EXPECT_FALSE(ds.Active());
    EXPECT_TRUE(ReadFile(path).contains("sValSDesc=\"nuovo\""));
    // The listing shows the packet alone, so neither the failed save nor the good one has left a
    // second file behind.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("ClsVot.xml")});  // no temporary left
}

// ---- values the reader refuses are never written

// A value no packet text can say (a day outside years 1 to 9999, a number that is not finite) is refused by the
// save before anything is written: the message names the file, the column, the record and the value as it would
// have been written; the file keeps its bytes, no temporary is left, and the data set keeps its changes.
TEST_F(PacketTest, AValueTheReaderRefusesIsNotWrittenAndTheFileStaysAsItWas)
{
    const QByteArray fields = "<FIELD attrname=\"iId\" fieldtype=\"i4\"/>"
                              "<FIELD attrname=\"dGiorno\" fieldtype=\"date\"/>"
                              "<FIELD attrname=\"dNotData\" fieldtype=\"dateTime\"/>"
                              "<FIELD attrname=\"tOra\" fieldtype=\"time\"/>"
                              "<FIELD attrname=\"rVal\" fieldtype=\"r8\"/>";
    // One good row stands before the bad one, so the refused value is in record 2 and the
    // message's record number is told apart from a fixed 1.
    const QByteArray original =
        Packet(fields, "<ROW iId=\"1\" dGiorno=\"20251114\" dNotData=\"20251114T00:00:00000\" rVal=\"7.5\"/>");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        const char* field;
        double value;
        const char* message;  // after the file's name
    };
    // A date outside the calendar is shown with a zero day, but its time of day is kept where
    // there is one: a day and a half before year 1 gives T12:00. The case of 9999 rounded up adds
    // 0.6 of a millisecond to the last one, which rounds into the first day of year 10000. Values
    // that are not finite are shown as nan or -inf.
    const Case cases[] = {
        {"a day before year 1", "dNotData", EncodeDate(1, 1, 1) - 1,
         "il valore \"00000000T00:00:00000\" della colonna dNotData del record 2 non è una data e ora "
         "(aaaammggThh:nn:ssmmm)"},
        {"a day before year 1 with a time", "dNotData", EncodeDate(1, 1, 1) - 1.5,
         "il valore \"00000000T12:00:00000\" della colonna dNotData del record 2 non è una data e ora "
         "(aaaammggThh:nn:ssmmm)"},
        {"a day after 9999", "dNotData", EncodeDate(9999, 12, 31) + 1,
         "il valore \"00000000T00:00:00000\" della colonna dNotData del record 2 non è una data e ora "
         "(aaaammggThh:nn:ssmmm)"},
        {"the last millisecond of 9999 rounded up", "dNotData",
         EncodeDate(9999, 12, 31) + EncodeTime(23, 59, 59, 999) + 0.6 / 86400000.0,
         "il valore \"00000000T00:00:00000\" della colonna dNotData del record 2 non è una data e ora "
         "(aaaammggThh:nn:ssmmm)"},
        {"a day count no calendar holds", "dNotData", 1e300,
         "il valore \"00000000T00:00:00000\" della colonna dNotData del record 2 non è una data e ora "
         "(aaaammggThh:nn:ssmmm)"},
        {"a date not a number", "dNotData", nan, "il valore \"nan\" della colonna dNotData del record 2 non è una data e ora (aaaammggThh:nn:ssmmm)"},
        {"a date-only day before year 1", "dGiorno", EncodeDate(1, 1, 1) - 1,
         "il valore \"00000000\" della colonna dGiorno del record 2 non è una data (aaaammgg)"},
        {"a time not a number", "tOra", nan, "il valore \"nan\" della colonna tOra del record 2 non è un'ora (hh:nn:ss)"},
        {"an infinite number", "rVal", -inf, "il valore \"-inf\" della colonna rVal del record 2 non è un numero"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder for each case, so that the listing below sees the files of this case and
        // nothing from the ones before.
        QTemporaryDir folder;
        const QString path = WriteFile(folder, QStringLiteral("ClsNot.xml"), original);
        TClientDataSet ds;
        ds.SetFileName(path);
        ds.Open();
        ds.Append();
        ds.FieldByName(QStringLiteral("iId"))->SetAsInteger(2);
        TField* field = ds.FieldByName(QString::fromLatin1(c.field));
        // rVal takes its value as a number, the three date and time columns as a date-time; both
        // are given the same double unchanged.
        if (field->DataType() == ftFloat)
            field->SetAsFloat(c.value);
        else
            field->SetAsDateTime(c.value);
        // The data set itself accepts the value. The refusal comes from the save, which has to
        // look through the rows before it opens anything for writing.
        ds.Post();
        try {
            ds.SaveToFile();
            ADD_FAILURE() << "saved";
        } catch (const EDBClient& e) {
            // The whole message is compared, not a part: the path in quotes, the reason after a
            // colon, and one full stop at the end.
            EXPECT_EQ(e.Message(), QStringLiteral("Impossibile salvare il file \"%1\": %2.").arg(path, QString::fromUtf8(c.message)));
        }
        EXPECT_EQ(ReadFile(path), original);
        // Hidden files are listed too, so a temporary with a leading dot would be noticed.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("ClsNot.xml")});
        EXPECT_TRUE(ds.Active());
        EXPECT_EQ(ds.RecordCount(), 2) << "the row stays for the caller to mend";
        // Closing would write the same refused value: the refusal again, the data set left open.
        EXPECT_THROW(ds.Close(), EDBClient);
        EXPECT_EQ(ReadFile(path), original);
        // The appended row is still the current one, so Delete takes away the refused value and
        // Close has nothing left to object to.
        ds.Delete();
        ds.Close();
        EXPECT_FALSE(ds.Active());
    }
}

// Integers beyond their column's range and decimal texts that are not numbers, however they reached the rows,
// are refused by the writer itself in the reader's words, before a byte is handed on.
TEST_F(PacketTest, TheWriterRefusesRangesAndDecimalsTheReaderRefuses)
{
    const QByteArray fields = "<FIELD attrname=\"iSmall\" fieldtype=\"i2\"/>"
                              "<FIELD attrname=\"wPos\" fieldtype=\"ui2\"/>"
                              "<FIELD attrname=\"nMedia\" fieldtype=\"fixed\" DECIMALS=\"2\" WIDTH=\"10\"/>";
    // The second row leaves wPos and nMedia Null. The comma case fills in nMedia there, so a value
    // put where none was is checked as well.
    const QByteArray packet = Packet(fields, "<ROW iSmall=\"1\" wPos=\"1\" nMedia=\"6.25\"/><ROW iSmall=\"2\"/>");
    // Changes the column's storage directly, going round the field setters, so the writer is
    // tested on values that did not come through a field.
    struct Spoil {
        const char* name;
        int column;
        int record;  // the row spoilt, from 1
        std::function<void(TColumnData&, int row)> spoil;
        const char* message;
    };
    // A small integer ends at 32767, so 40000 fits the 32-bit storage but not the column; an
    // unsigned word starts at 0, so -1 is out as well. Decimals are stored as text with a point,
    // and "7,5" is the form for display, not for the packet.
    const Spoil spoils[] = {
        {"a small integer too large", 0, 2, [](TColumnData& c, int row) { c.SetInt32(row, 40000); },
         "il valore \"40000\" della colonna iSmall del record 2 non è un numero intero nell'intervallo del campo"},
        {"a word below 0", 1, 1, [](TColumnData& c, int row) { c.SetInt32(row, -1); },
         "il valore \"-1\" della colonna wPos del record 1 non è un numero intero nell'intervallo del campo"},
        {"a decimal with a comma", 2, 2, [](TColumnData& c, int row) { c.SetText(row, u"7,5"); },
         "il valore \"7,5\" della colonna nMedia del record 2 non è un numero decimale"},
    };
    for (const Spoil& c : spoils) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, because the spoilt value stays in the rows.
        TFieldDefs defs;
        TRecordStore rows;
        TPacketLayout layout;
        DataPacket::ReadBytes(packet, QStringLiteral("p.xml"), defs, rows, layout);
        // The check finds nothing before the value is spoilt, so what it reports afterwards comes
        // from that value.
        EXPECT_TRUE(DataPacket::RefusedValue(defs, rows).isEmpty());
        // Order lists the store's row numbers in record order. Column values and MarkDeleted go by
        // the row number, the messages by the record's position from 1, hence the one taken off
        // here.
        const int row = rows.Order()[static_cast<size_t>(c.record - 1)];
        c.spoil(rows.Column(c.column), row);
        EXPECT_EQ(DataPacket::RefusedValue(defs, rows), QString::fromUtf8(c.message));
        bool handed = false;
        try {
            // The callback receives the output piece by piece. The flag stays false just when the
            // rows are checked before the first piece goes out, also for a bad value in the last
            // record.
            DataPacket::WriteTo(layout, defs, rows, [&](const char*, qsizetype) { handed = true; });
            ADD_FAILURE() << "written";
        } catch (const EDBValueRefused& e) {
            // No file is known at this level, so the message is the bare reason; the sentence
            // naming the file is put round it by the data set's save.
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.message));
        }
        EXPECT_FALSE(handed);
        EXPECT_THROW(DataPacket::Write(layout, defs, rows), EDBValueRefused);
        // A deleted row is not written, so not refused.
        rows.MarkDeleted(row);
        EXPECT_TRUE(DataPacket::RefusedValue(defs, rows).isEmpty());
    }
}

// Dates and times at the edges of what the packet holds are written and read back as themselves, to the
// millisecond.
TEST_F(PacketTest, DatesAtTheEdgesRoundTrip)
{
    struct Case {
        double value;
        const char* dateTime;  // as a dateTime column writes it
        const char* date;      // as a date column writes its day
    };
    // The subtractions are for dates before day 0: day -1 less a quarter is -1.25, which is
    // 29/12/1899 at 06:00, not the day before. The two dates of 1900 are neighbours, days 60 and
    // 61, since that year has no 29 February.
    const Case cases[] = {
        {EncodeDate(1, 1, 1), "00010101T00:00:00000", "00010101"},
        // Before 30/12/1899 the time of day counts away from zero.
        {EncodeDate(1, 1, 1) - EncodeTime(0, 0, 0, 1), "00010101T00:00:00001", "00010101"},
        {EncodeDate(9999, 12, 31) + EncodeTime(23, 59, 59, 999), "99991231T23:59:59999", "99991231"},
        {EncodeDate(2000, 2, 29) + EncodeTime(12, 30, 15, 250), "20000229T12:30:15250", "20000229"},
        {EncodeDate(2024, 2, 29), "20240229T00:00:00000", "20240229"},
        {EncodeDate(1900, 2, 28) + EncodeTime(23, 59, 59, 999), "19000228T23:59:59999", "19000228"},
        {EncodeDate(1900, 3, 1), "19000301T00:00:00000", "19000301"},
        {EncodeDate(1899, 12, 29) - EncodeTime(6, 0, 0, 0), "18991229T06:00:00000", "18991229"},
        {EncodeDate(1899, 12, 30), "18991230T00:00:00000", "18991230"},
        {EncodeDate(2026, 6, 20) + EncodeTime(0, 0, 0, 999), "20260620T00:00:00999", "20260620"},
    };
    // The order of the two definitions is the order of the attributes searched for in the rows
    // below.
    TFieldDefs defs;
    defs.Add(QStringLiteral("dStamp"), ftDateTime);
    defs.Add(QStringLiteral("dDay"), ftDate);
    const QString path = dir.filePath(QStringLiteral("edges.xml"));
    {
        TClientDataSet ds;
        ds.SetFileName(path);
        ds.FieldDefs() = defs;
        ds.CreateDataSet();
        for (const Case& c : cases) {
            ds.Append();
            ds.FieldByName(QStringLiteral("dStamp"))->SetAsDateTime(c.value);
            // The date column is given the full value and keeps the day: its attribute has no
            // time, and the value read back has no fraction.
            ds.FieldByName(QStringLiteral("dDay"))->SetAsDateTime(c.value);
            ds.Post();
        }
        ds.Close();
    }
    const QByteArray written = ReadFile(path);
    TClientDataSet ds;
    ds.SetFileName(path);
    ds.Open();
    // The loop below takes one record for each case, so the counts must agree before it starts.
    ASSERT_EQ(ds.RecordCount(), static_cast<int>(std::size(cases)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dateTime);
        EXPECT_TRUE(written.contains(QByteArray("<ROW dStamp=\"") + c.dateTime + "\" dDay=\"" + c.date + "\"/>"))
            << written.constData();
        // Compared for equality, without a tolerance: reading the text must build the very double
        // that the encoding functions gave.
        EXPECT_EQ(ds.FieldByName(QStringLiteral("dStamp"))->AsDateTime(), c.value);
        // Cutting towards zero keeps the day for negative values too: -1.25 gives -1, where
        // rounding down would give -2, a day too early.
        EXPECT_EQ(ds.FieldByName(QStringLiteral("dDay"))->AsDateTime(), std::trunc(c.value));
        ds.Next();
    }
}

TEST_F(PacketTest, RepeatedIdsAreData)
{
    // Two rows with the same iPkId and iDebId 0 are two rows.
    const QByteArray fields = "<FIELD attrname=\"iPkId\" fieldtype=\"i4\"/><FIELD attrname=\"iDebId\" fieldtype=\"i4\"/>";
    const QString path = WriteFile(dir, QStringLiteral("ClsDeb.xml"),
                                   Packet(fields, "<ROW iPkId=\"1\" iDebId=\"0\"/><ROW iPkId=\"1\" iDebId=\"0\"/>"));
    TClientDataSet ds;
    ds.SetFileName(path);
    // The index is declared unique, yet it must neither refuse the repeated ids in loading nor
    // stop another one from being posted.
    ds.IndexDefs().Add(QStringLiteral("Pk"), QStringLiteral("iPkId"), ixPrimary | ixUnique);
    ds.SetIndexName(QStringLiteral("Pk"));
    ds.Open();
    EXPECT_EQ(ds.RecordCount(), 2);
    ds.Append();
    ds.FieldByName(QStringLiteral("iPkId"))->SetAsInteger(1);
    ds.FieldByName(QStringLiteral("iDebId"))->SetAsInteger(0);
    ds.Post();
    ds.Close();
    // The two rows of the file and the appended one, all with the same bytes.
    EXPECT_EQ(ReadFile(path).count("<ROW iPkId=\"1\" iDebId=\"0\"/>"), 3);
}

}  // namespace

namespace {

TEST_F(PacketTest, TimeStampsAndFmtDecimalsRoundTrip)
{
    const QByteArray fields = "<FIELD attrname=\"tsWhen\" fieldtype=\"SQLdateTime\"/>"
                              "<FIELD attrname=\"nExact\" fieldtype=\"fixedFMT\" DECIMALS=\"6\" WIDTH=\"24\"/>";
    // The decimal has 18 digits, more than a double holds, so it comes back unchanged just when it
    // is kept as decimal text or digits all the way.
    const QString path = WriteFile(dir, QStringLiteral("ts.xml"),
                                   Packet(fields, "<ROW tsWhen=\"20231231T23:59:59999\" nExact=\"123456789012.123456\"/>"));
    TClientDataSet ds;
    ds.SetFileName(path);
    ds.Open();
    EXPECT_TRUE(dynamic_cast<TSQLTimeStampField*>(ds.FieldByName(QStringLiteral("tsWhen"))));
    EXPECT_TRUE(dynamic_cast<TFMTBCDField*>(ds.FieldByName(QStringLiteral("nExact"))));
    // The display leaves out the milliseconds without rounding them up, while the stored value
    // keeps its 999 for the save.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("tsWhen"))->DisplayText(), QStringLiteral("31/12/2023 23:59:59"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("nExact"))->AsString(), QStringLiteral("123456789012,123456"));
    ds.Append();
    // Entered with a decimal comma and seven decimals for a column of six. The 4 at the end is
    // dropped in rounding, and the packet gets 0.123456 with a point.
    ds.FieldByName(QStringLiteral("nExact"))->SetAsString(QStringLiteral("0,1234564"));
    ds.Post();
    ds.Close();
    const QByteArray written = ReadFile(path);
    EXPECT_TRUE(written.contains("<ROW tsWhen=\"20231231T23:59:59999\" nExact=\"123456789012.123456\"/>")) << written.constData();
    EXPECT_TRUE(written.contains("<ROW nExact=\"0.123456\"/>")) << written.constData();
}

// ---- field names that are not XML names

struct AwkwardName {
    QString field;
    QString in1252;  // its ROW attribute in a Windows-1252 packet
    QString inUtf8;  // and in a UTF-8 one
};

// Pairs of a field name and its form as a ROW attribute. A character not allowed in its place
// becomes _x, its code in four hexadecimal digits (eight above FFFF) and _. The place matters: a
// digit or hyphen is escaped at the start and kept further on. "n_x0041 b" shows why underscores
// need care: escaping just the space gives n_x0041_x0020_b, where _x0041_ would read back as "A".
QList<AwkwardName> AwkwardNames()
{
    return {
        {QStringLiteral("Voto finale.1"), QStringLiteral("Voto_x0020_finale.1"), QStringLiteral("Voto_x0020_finale.1")},
        {QStringLiteral("1a prova"), QStringLiteral("_x0031_a_x0020_prova"), QStringLiteral("_x0031_a_x0020_prova")},
        {QStringLiteral("-meno"), QStringLiteral("_x002D_meno"), QStringLiteral("_x002D_meno")},
        {QStringLiteral("media (%)"), QStringLiteral("media_x0020__x0028__x0025__x0029_"), QStringLiteral("media_x0020__x0028__x0025__x0029_")},
        {QStringLiteral("a:b"), QStringLiteral("a_x003A_b"), QStringLiteral("a_x003A_b")},
        {QStringLiteral("xmlns"), QStringLiteral("_x0078_mlns"), QStringLiteral("_x0078_mlns")},
        {QStringLiteral("a&b\"<c>'"), QStringLiteral("a_x0026_b_x0022__x003C_c_x003E__x0027_"), QStringLiteral("a_x0026_b_x0022__x003C_c_x003E__x0027_")},
        {QStringLiteral("tab\tx"), QStringLiteral("tab_x0009_x"), QStringLiteral("tab_x0009_x")},
        // Underscores that would read back as an escape, also when the closing one comes from the next escape.
        {QStringLiteral("_x0020_"), QStringLiteral("_x005F_x0020_"), QStringLiteral("_x005F_x0020_")},
        {QStringLiteral("n_x0041 b"), QStringLiteral("n_x005F_x0041_x0020_b"), QStringLiteral("n_x005F_x0041_x0020_b")},
        {QStringLiteral("n_x0001F600_"), QStringLiteral("n_x005F_x0001F600_"), QStringLiteral("n_x005F_x0001F600_")},
        // Characters the packet's encoding cannot hold; in UTF-8 they are name characters as they stand.
        {QStringLiteral("Ωmega"), QStringLiteral("_x03A9_mega"), QStringLiteral("Ωmega")},
        {QStringLiteral("voto😀"), QStringLiteral("voto_x0001F600_"), QStringLiteral("voto😀")},
        // Already XML names: unchanged.
        {QStringLiteral("perché€"), QStringLiteral("perché€"), QStringLiteral("perché€")},
        {QStringLiteral("a_xyz_x12_"), QStringLiteral("a_xyz_x12_"), QStringLiteral("a_xyz_x12_")},
    };
}

TEST_F(PacketTest, RowAttributeNamesAreXmlNamesThatDecodeBack)
{
    using Enc = TPacketLayout::Encoding;
    // Checks both directions on the same list: each name gives the expected attribute for the
    // encoding, and both forms lead back to the field's name, whichever encoding they were made
    // for.
    for (const AwkwardName& n : AwkwardNames()) {
        EXPECT_EQ(DataPacket::RowAttributeName(n.field, Enc::Windows1252), n.in1252);
        EXPECT_EQ(DataPacket::RowAttributeName(n.field, Enc::Utf8), n.inUtf8);
        EXPECT_EQ(DataPacket::FieldNameOfRowAttribute(n.in1252), n.field);
        EXPECT_EQ(DataPacket::FieldNameOfRowAttribute(n.inUtf8), n.field);
    }
    // With a third encoding the line falls elsewhere again: "à" exists in Latin-1 and stays, the
    // space and Ω are escaped.
    EXPECT_EQ(DataPacket::RowAttributeName(QStringLiteral("città Ω"), Enc::Latin1), QStringLiteral("città_x0020__x03A9_"));
    // Sequences that only look like escapes are left alone.
    EXPECT_EQ(DataPacket::FieldNameOfRowAttribute(QStringLiteral("a_x12G4_b_x0041")), QStringLiteral("a_x12G4_b_x0041"));
}

TEST_F(PacketTest, AwkwardFieldNamesRoundTrip)
{
    const QList<AwkwardName> names = AwkwardNames();
    struct Kind {
        const char* declaration;
        bool utf8;
    } kinds[] = {{"<?xml version=\"1.0\" standalone=\"yes\"?>", false},
                 {"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>", true}};
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.declaration);
        // Turns expected and input texts into the bytes of the packet's encoding, so one list of
        // names serves both kinds.
        auto bytes = [&](const QString& text) {
            return kind.utf8 ? text.toUtf8() : Win1252::Encode(text);
        };
        // FIELD names as an attribute's value may hold anything; ROW attributes come from the writer.
        QByteArray fields;
        for (const AwkwardName& n : names) {
            // The ampersand is replaced first; done later, it would spoil the entities already put
            // in by the other steps. The apostrophe can stay, as the value stands in double
            // quotes.
            QString value = n.field;
            value.replace(u'&', QStringLiteral("&amp;")).replace(u'"', QStringLiteral("&quot;")).replace(u'<', QStringLiteral("&lt;"))
                .replace(u'>', QStringLiteral("&gt;")).replace(u'\t', QStringLiteral("&#9;"));
            if (!kind.utf8)
                value.replace(QStringLiteral("Ω"), QStringLiteral("&#937;")).replace(QStringLiteral("😀"), QStringLiteral("&#128512;"));
            fields += "<FIELD attrname=\"" + bytes(value) + "\" fieldtype=\"i4\"/>";
        }
        // No rows are given: those read back later come from the writer, with the attribute names
        // it made itself.
        QByteArray packet = Packet(fields, "");
        packet.replace("<?xml version=\"1.0\" standalone=\"yes\"?>", kind.declaration);
        const QString path = WriteFile(dir, QStringLiteral("awkward.xml"), packet);
        {
            TClientDataSet ds;
            ds.SetFileName(path);
            ds.Open();
            ASSERT_EQ(ds.FieldCount(), names.size());
            // The value tells both row and column, such as 103 for the fourth column of the second
            // row, so names that were swapped or fell together show up in the numbers.
            for (int row = 0; row < 2; ++row) {
                ds.Append();
                for (int i = 0; i < names.size(); ++i)
                    ds.FieldByName(names[i].field)->SetAsInteger(row * 100 + i);
                ds.Post();
            }
            ds.Close();
        }
        const QByteArray written = ReadFile(path);
        for (const AwkwardName& n : names) {
            const QString attr = kind.utf8 ? n.inUtf8 : n.in1252;
            // The space before and the equals sign after make this match a whole attribute name,
            // not the end of a longer one or a FIELD's value.
            EXPECT_TRUE(written.contains(" " + bytes(attr) + "=\"")) << attr.toStdString();
        }
        TClientDataSet again;
        again.SetFileName(path);
        ASSERT_NO_THROW(again.Open()) << written.constData();
        ASSERT_EQ(again.RecordCount(), 2);
        again.Last();
        for (int i = 0; i < names.size(); ++i) {
            TField* field = again.Field(i);
            EXPECT_EQ(field->FieldName(), names[i].field);
            EXPECT_EQ(field->AsInteger(), 100 + i) << names[i].field.toStdString();
        }
        // The FIELD names come back exactly, and a second round trip gives the same bytes.
        again.Edit();
        // The last record already holds 100 in its first column (row 1 times 100 plus column 0),
        // so the edit leaves the data as it was.
        again.Field(0)->SetAsInteger(100);
        again.Post();
        again.Close();
        EXPECT_EQ(ReadFile(path), written);
    }
}

TEST_F(PacketTest, RowNamesOfOtherWritersAreRead)
{
    // One writer left a name unescaped that looks like an escape, another escaped a character it need not have.
    const QByteArray fields = "<FIELD attrname=\"a_x0041_b\" fieldtype=\"i4\"/>"
                              "<FIELD attrname=\"\xCE\xA9mega\" fieldtype=\"i4\"/>"
                              "<FIELD attrname=\"Voto finale\" fieldtype=\"i4\"/>";
    // a_x0041_b would decode to "aAb", which is no field here, so the name has to be matched as it
    // stands too. The attributes also come in another order than the fields, so they cannot be
    // taken by position.
    QByteArray packet = Packet(fields, "<ROW _x03A9_mega=\"2\" a_x0041_b=\"1\" Voto_x0020_finale=\"3\"/>");
    // The word occurs just once in the packet, in the declaration, so this adds the encoding
    // there. It is needed because the Ω of the field name is given as its UTF-8 bytes.
    packet.replace("standalone", "encoding=\"UTF-8\" standalone");
    const QString path = WriteFile(dir, QStringLiteral("others.xml"), packet);
    TClientDataSet ds;
    ds.SetFileName(path);
    ds.Open();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("a_x0041_b"))->AsInteger(), 1);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Ωmega"))->AsInteger(), 2);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Voto finale"))->AsInteger(), 3);
}

TEST_F(PacketTest, OrdinaryNamesComeOutByteForByte)
{
    const QByteArray fields = "<FIELD attrname=\"iId\" fieldtype=\"i4\" required=\"true\"/>"
                              "<FIELD attrname=\"s_Nome_x1\" fieldtype=\"string\" WIDTH=\"20\"/>"
                              "<FIELD attrname=\"nMedia.2\" fieldtype=\"fixed\" DECIMALS=\"2\" WIDTH=\"8\"/>"
                              "<FIELD attrname=\"dNascita\" fieldtype=\"date\"/>"
                              "<FIELD attrname=\"b\xE8llo\" fieldtype=\"boolean\"/>";
    const QByteArray rows = "<ROW iId=\"1\" s_Nome_x1=\"Citt\xE0 &amp; co\" nMedia.2=\"7.25\" dNascita=\"20100314\" "
                            "b\xE8llo=\"TRUE\"/><ROW iId=\"2\" b\xE8llo=\"FALSE\"/>";
    const QByteArray packet = Packet(fields, rows);
    TFieldDefs defs;
    TRecordStore store;
    TPacketLayout layout;
    DataPacket::ReadBytes(packet, QStringLiteral("ordinary.xml"), defs, store, layout);
    // The whole packet is compared, so the input has to be in the writer's own form: no breaks
    // between elements, two decimals in nMedia.2, attributes in column order. Names with an
    // underscore, a point, an "_x1" that is no escape and an accent must all stay unescaped.
    EXPECT_EQ(DataPacket::Write(layout, defs, store), packet);
}

TEST_F(PacketTest, Base64WithoutPaddingReadsAndWritesTheSameBytes)
{
    TFieldDefs defs;
    TRecordStore rows;
    TPacketLayout layout;
    DataPacket::ReadBytes(Packet("<FIELD attrname=\"x\" fieldtype=\"bin.hex\" SUBTYPE=\"Binary\"/>", "<ROW x=\"AAEC/w\"/>"),
                          QStringLiteral("b.xml"), defs, rows, layout);
    // The missing padding loses nothing: six characters are 36 bits for four bytes, and the four
    // left over are zero in the final "w". The writer puts the two equals signs back, so the text
    // changes but the bytes do not.
    EXPECT_TRUE(DataPacket::Write(layout, defs, rows).contains("x=\"AAEC/w==\""));
}

// Every packet of the corpus that the reader accepts is written so that it reads back, and writing that again
// gives the same bytes: nothing a save writes can fail to load, nothing read is changed by a save.
TEST_F(PacketTest, WhatIsReadIsWrittenSoThatItReadsBackTheSameOverTheCorpus)
{
    const QDir corpus(QStringLiteral(TERVALIS_FUZZ_CORPUS "/packet"));
    const QStringList files = corpus.entryList(QDir::Files);
    // Without files the loop would check nothing and the test would pass; the count of accepted
    // packets at the end guards in the same way against a reader that refuses them all.
    ASSERT_FALSE(files.isEmpty());
    int accepted = 0;
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        TFieldDefs defs;
        TRecordStore rows;
        TPacketLayout layout;
        try {
            DataPacket::Read(corpus.filePath(name), defs, rows, layout);
        } catch (const EDBClient&) {
            continue;  // refused: nothing to write back
        }
        ++accepted;
        const QByteArray first = DataPacket::Write(layout, defs, rows);
        TFieldDefs defs2;
        TRecordStore rows2;
        TPacketLayout layout2;
        // Fresh objects take the second reading, so nothing left from the first can cover up a
        // loss.
        ASSERT_NO_THROW(DataPacket::ReadBytes(first, name, defs2, rows2, layout2));
        ASSERT_EQ(defs2.Count(), defs.Count());
        for (int i = 0; i < defs.Count(); ++i) {
            EXPECT_EQ(defs2[i].Name, defs[i].Name);
            EXPECT_EQ(defs2[i].DataType, defs[i].DataType);
        }
        // Compared with the first output, not with the corpus file: the file may be laid out in
        // ways the writer does not keep, such as base64 without padding, but after one save the
        // form must be settled.
        EXPECT_EQ(DataPacket::Write(layout2, defs2, rows2), first);
    }
    EXPECT_GT(accepted, 0);
}

}  // namespace
