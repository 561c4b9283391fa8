// The quick packet reader against Qt's XML reader: on every packet of the samples and of the fuzz corpus and on a
// table of awkward documents, both give the same fields, rows and layout, or the same refusal; what the quick
// reader does not handle itself it leaves to Qt's.
#include "DataTestSupport.h"

#include "platform/Exceptions.h"
#include "platform/data/DataPacket.h"
#include "platform/data/FieldDefs.h"
#include "platform/data/RecordStore.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

using DataTest::Packet;

// Everything a read leaves behind, in one text: the refusal, or the fields, the kept elements and the packet
// written back (which holds every row value).
void DumpNode(const TXmlNode& n, QString& out)
{
    // Bars and brackets show where each value begins and ends, so a single blank lost or added by
    // one reader changes the dump.
    out += QStringLiteral("<%1").arg(n.name);
    // Attributes are written in the order they were kept, so a reader that reorders them is caught
    // too. Both texts go into one arg call, because chained calls would also replace a "%2" that
    // came in with the first text.
    for (const auto& a : n.attributes)
        out += QStringLiteral(" %1=[%2]").arg(a.first, a.second);
    out += QStringLiteral("|%1|").arg(n.text);
    // Children are written before the closing mark of their parent, so the same elements nested
    // differently give a different text.
    for (const TXmlNode& c : n.children)
        DumpNode(c, out);
    out += u'>';
}

// One reader's result in a form that can be compared. A refusal counts as handled and has a text
// beginning with "refused: "; a reader that declines leaves handled false and the text empty.
struct Outcome {
    bool handled = true;  // false: the quick reader declined
    QString text;
};

Outcome ReadWith(TPacketParser parser, const QByteArray& bytes)
{
    // Each read gets its own definitions, rows and layout, so nothing left by one reader can show
    // up in the result of the other.
    TFieldDefs defs;
    TRecordStore rows;
    TPacketLayout layout;
    Outcome o;
    try {
        // When this call throws, the assignment does not take place and handled keeps its initial
        // true. A refusal is therefore never mistaken for a document the reader declined.
        o.handled = DataPacket::ReadBytesWith(parser, bytes, QStringLiteral("p.xml"), defs, rows, layout);
    } catch (const Exception& e) {
        // The message becomes part of the compared text, so two readers agree on a refusal only if
        // they word it alike, down to a line number in it.
        o.text = QStringLiteral("refused: ") + e.Message();
        return o;
    }
    if (!o.handled)
        return o;
    o.text = QStringLiteral("encoding %1 [%2]\n").arg(int(layout.encoding)).arg(layout.declaredEncoding);
    // The definitions are dumped one to a line in their own order, with the three flags side by
    // side as 0 or 1: a required field with neither of the other flags gives 100.
    for (int i = 0; i < defs.Count(); ++i) {
        const TFieldDef& d = defs[i];
        o.text += QStringLiteral("field %1 %2 %3 %4 %5%6%7 [%8]\n")
                      .arg(d.Name)
                      .arg(int(d.DataType))
                      .arg(d.Size)
                      .arg(d.Precision)
                      .arg(int(d.Required))
                      .arg(int(d.ReadOnly))
                      .arg(int(d.Currency))
                      .arg(d.DefaultExpression);
    }
    o.text += QStringLiteral("rows %1\n").arg(rows.Order().size());
    DumpNode(layout.root, o.text);
    // Base64 makes plain ASCII of the written bytes, so packets in different encodings are
    // compared byte for byte, with no decoding step that could hide a difference.
    o.text += QStringLiteral("\n") + QString::fromLatin1(DataPacket::Write(layout, defs, rows).toBase64());
    return o;
}

// The reader a program uses gives what Qt's reader gives.
void ExpectSameAsQt(const QByteArray& bytes)
{
    const Outcome qt = ReadWith(TPacketParser::Qt, bytes);
    // The handled flag need not be checked here: if Auto declined, its text would be empty and
    // could not equal the text of a document that Qt's reader read or refused.
    EXPECT_EQ(ReadWith(TPacketParser::Auto, bytes).text, qt.text);
}

TEST(PacketXml, EveryPacketOfTheSamplesAndTheCorpusReadsAsQtReadsIt)
{
    // Both macros must expand to string literals, as they are joined with the folder names at
    // compile time.
    const QStringList folders = {QStringLiteral(TERVALIS_SAMPLES "/school"), QStringLiteral(TERVALIS_FUZZ_CORPUS "/packet")};
    int quick = 0;
    for (const QString& folder : folders) {
        const QDir dir(folder);
        // From the sample folder only *.xml is taken; the corpus is read whole, whatever its files
        // are called.
        const QStringList files = dir.entryList({folder.endsWith(u"/school") ? QStringLiteral("*.xml") : QStringLiteral("*")}, QDir::Files);
        // A wrong path gives an empty list, and the loop below would then pass without reading
        // anything.
        ASSERT_FALSE(files.isEmpty()) << folder.toStdString();
        for (const QString& name : files) {
            SCOPED_TRACE(name.toStdString());
            QFile f(dir.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            // Qt's reader is the reference: its text is what the two other reads are held against,
            // even when that text is a refusal.
            const Outcome qt = ReadWith(TPacketParser::Qt, bytes);
            const Outcome fast = ReadWith(TPacketParser::Quick, bytes);
            if (fast.handled) {
                ++quick;
                EXPECT_EQ(fast.text, qt.text);
            }
            // Done for each file, also where the quick reader declined, because that is where Auto
            // has to fall back on Qt's reader.
            EXPECT_EQ(ReadWith(TPacketParser::Auto, bytes).text, qt.text);
            // The school's own files are what the quick reader is for.
            if (folder.endsWith(u"/school")) {
                EXPECT_TRUE(fast.handled);
            }
        }
    }
    // At least one text of the quick reader must have been compared: outside the school folder a
    // declined file passes the loop without such a comparison.
    EXPECT_GT(quick, 0);
}

// One document with the reader expected to take it. The mark fixes the division of work and says
// nothing about validity: a processing instruction is legal XML and is still left to Qt's reader.
// Whoever teaches the quick reader a new construct has to change the mark of its case too.
struct Tricky {
    const char* name;
    QByteArray bytes;
    bool quick;  // the quick reader reads it itself (else it leaves it to Qt's)
};

// An integer and a text column, shared by most cases: a ROW may carry iId and sNome, while another
// name, such as iZ, is an unknown column.
const QByteArray kFields = "<FIELD attrname=\"iId\" fieldtype=\"i4\"/><FIELD attrname=\"sNome\" fieldtype=\"string\" WIDTH=\"40\"/>";

// The rows go in as raw bytes, unescaped, which is what lets a case hold broken markup.
QByteArray Rows(const QByteArray& rows) { return Packet(kFields, rows); }

QByteArray ManyAttributes(int n)
{
    // For n = 2 this gives a0="0" a1="1", each with a blank before it, so the result can follow a
    // tag name directly. The names are all different, so a long list is declined for its length
    // and not for a repeated attribute.
    QByteArray out;
    for (int i = 0; i < n; ++i)
        out += " a" + QByteArray::number(i) + "=\"" + QByteArray::number(i) + "\"";
    return out;
}

QByteArray Declared(const QByteArray& declaration, const QByteArray& rows)
{
    // The caller supplies all that stands before the root, so version, encoding and the order of
    // the declaration can be varied. The text ends with the root's end tag and no line end:
    // chopping 13 bytes takes off exactly "</DATAPACKET>", on which the unclosed root case relies.
    return declaration + "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>" + kFields
           + "</FIELDS><PARAMS/></METADATA><ROWDATA>" + rows + "</ROWDATA></DATAPACKET>";
}

TEST(PacketXml, AwkwardDocumentsReadAsQtReadsThem)
{
    // Some cases stand in pairs around a border: 500 attributes are read quickly and 600 are not;
    // "a]]b]>c" is good text, while "]]>" is forbidden there. Literals such as "a\x01" "b" are
    // split because a hex escape swallows every hex digit after it, so \x01b would be one escape.
    // The UTF-16 case gives its length, 28, since its zero bytes would end a C string: 2 bytes of
    // mark and 13 characters of 2 bytes each.
    const Tricky cases[] = {
        // Entities and character references, in values and in texts.
        {"entities", Rows("<ROW iId=\"1\" sNome=\"&lt;&gt;&amp;&apos;&quot;\"/>"), true},
        {"charrefs", Rows("<ROW iId=\"1\" sNome=\"&#65;&#x42;&#x0063;&#00100;&#xe8;&#x1F600;\"/>"), true},
        {"refs keep blanks", Rows("<ROW iId=\"1\" sNome=\"a&#9;b&#10;c&#13;d&#32;\"/>"), true},
        {"upper X", Rows("<ROW iId=\"1\" sNome=\"&#X41;\"/>"), false},
        {"ref zero", Rows("<ROW iId=\"1\" sNome=\"&#0;\"/>"), false},
        {"ref surrogate", Rows("<ROW iId=\"1\" sNome=\"&#xD800;\"/>"), false},
        {"ref FFFE", Rows("<ROW iId=\"1\" sNome=\"&#xFFFE;\"/>"), false},
        {"ref too big", Rows("<ROW iId=\"1\" sNome=\"&#x110000;\"/>"), false},
        {"ref huge", Rows("<ROW iId=\"1\" sNome=\"&#99999999999999999999;\"/>"), false},
        {"ref empty", Rows("<ROW iId=\"1\" sNome=\"&#;\"/>"), false},
        {"ref unended", Rows("<ROW iId=\"1\" sNome=\"&#65\"/>"), false},
        {"undeclared entity", Rows("<ROW iId=\"1\" sNome=\"&egrave;\"/>"), false},
        {"bare ampersand", Rows("<ROW iId=\"1\" sNome=\"a & b\"/>"), false},
        {"text entities", Packet(kFields, "", "<PARAMS/><NOTE>a &lt; b &#38; c</NOTE>"), true},
        {"text blank ref", Packet(kFields, "", "<PARAMS/><NOTE> &#32; </NOTE>"), true},
        // Attribute quotes and blanks: line ends and tabs become spaces.
        {"single quotes", Rows("<ROW iId='1' sNome='di\"ce'/>"), true},
        {"quote of the other kind", Rows("<ROW iId=\"1\" sNome=\"l'anno\"/>"), true},
        {"blanks in value", Rows("<ROW iId=\"1\" sNome=\"a\tb\nc\r\nd\re\"/>"), true},
        {"blanks around =", Rows("<ROW iId = \"1\"\n\tsNome\r\n=\r\n'x' />"), true},
        {"gt in value", Rows("<ROW iId=\"1\" sNome=\"a>b]]>c\"/>"), true},
        {"lt in value", Rows("<ROW iId=\"1\" sNome=\"a<b\"/>"), false},
        {"unquoted", Rows("<ROW iId=1/>"), false},
        {"no blank between", Rows("<ROW iId=\"1\"sNome=\"x\"/>"), false},
        {"repeated attribute", Rows("<ROW iId=\"1\" iId=\"2\"/>"), false},
        {"unended value", Rows("<ROW iId=\"1\" sNome=\"x/>"), false},
        {"control in value", Rows("<ROW iId=\"1\" sNome=\"a\x01" "b\"/>"), false},
        {"DEL in value", Rows("<ROW iId=\"1\" sNome=\"a\x7F" "b\"/>"), true},
        // Whitespace and texts between elements.
        {"laid out", Packet(kFields, "\r\n  <ROW iId=\"1\"/>\r\n\t<ROW iId=\"2\" />\n"), true},
        {"text with line ends", Packet(kFields, "", "<PARAMS/><NOTE>\r\n riga\r\nfine\r</NOTE>"), true},
        {"text split by comment", Packet(kFields, "", "<PARAMS/><NOTE> a <!-- c --> b <!-- d -->  </NOTE>"), true},
        {"cdata end in text", Packet(kFields, "", "<PARAMS/><NOTE>a]]>b</NOTE>"), false},
        {"brackets in text", Packet(kFields, "", "<PARAMS/><NOTE>a]]b]>c</NOTE>"), true},
        {"CDATA", Packet(kFields, "", "<PARAMS/><NOTE><![CDATA[a<b]]></NOTE>"), false},
        {"comments", Declared("<?xml version=\"1.0\"?>\n<!-- a -->\n", "<!-- b --><ROW iId=\"1\"/>") + "\n<!-- c -->\n", true},
        {"comment before declaration", "<!-- a -->" + Rows(""), false},
        {"comment with --", Rows("<!-- a -- b --><ROW iId=\"1\"/>"), false},
        {"comment of dashes", Rows("<!-----><ROW iId=\"1\"/>"), false},
        {"unended comment", Rows("<!-- a"), false},
        {"processing instruction", Rows("<?pi x?><ROW iId=\"1\"/>"), false},
        {"DTD", "<?xml version=\"1.0\"?><!DOCTYPE DATAPACKET [<!ENTITY e \"x\">]>"
                "<DATAPACKET><METADATA><FIELDS/></METADATA></DATAPACKET>", false},
        // Empty and self-closing elements, names.
        {"empty elements", Packet(kFields, "<ROW iId=\"1\"></ROW><ROW></ROW>", "<PARAMS></PARAMS><X/><Y a=\"1\"></Y>"), true},
        {"end tag blanks", Packet(kFields, "<ROW iId=\"1\"></ROW\n >"), true},
        {"slash apart", Rows("<ROW iId=\"1\" / >"), false},
        {"mismatched end", Rows("<ROW iId=\"1\"></ROWS>"), false},
        {"names with marks", Packet(kFields, "", "<PARAMS a_b.c-d=\"1\" _e=\"2\"/><_X.y-z/>"), true},
        {"prefixed name", Packet(kFields, "", "<PARAMS/><x:Y xmlns:x=\"u\" x:a=\"1\"/>"), false},
        {"namespace", Packet(kFields, "", "<PARAMS xmlns=\"u\"/>"), false},
        {"name beyond ASCII", Packet(kFields, "", "<PARAMS/><\xC3\xA0 b=\"1\"/>"), false},
        {"name with digit first", Packet(kFields, "", "<PARAMS/><1a/>"), false},
        {"countless attributes", Packet(kFields, "", "<PARAMS" + ManyAttributes(600) + "/>"), false},
        {"many attributes", Packet(kFields, "", "<PARAMS" + ManyAttributes(500) + "/>"), true},
        // Around the root: declaration, marks, what may come before and after.
        {"no declaration", "<DATAPACKET><METADATA><FIELDS/></METADATA><ROWDATA/></DATAPACKET>", true},
        {"blanks before root", "\n\n  <DATAPACKET><METADATA><FIELDS/></METADATA></DATAPACKET>", true},
        {"blank before declaration", " " + Rows(""), false},
        {"declaration laid out", Declared("<?xml version = '1.0'\n encoding = \"windows-1252\"  standalone='no' ?>", ""), true},
        {"version 1.1", Declared("<?xml version=\"1.1\"?>", ""), false},
        {"no version", Declared("<?xml encoding=\"UTF-8\"?>", ""), false},
        {"standalone maybe", Declared("<?xml version=\"1.0\" standalone=\"maybe\"?>", ""), false},
        {"order of declaration", Declared("<?xml version=\"1.0\" standalone=\"yes\" encoding=\"UTF-8\"?>", ""), false},
        {"text after root", Rows("") + "x", false},
        {"element after root", Rows("") + "<X/>", false},
        {"second declaration", Rows("<?xml version=\"1.0\"?>"), false},
        {"empty", "", false},
        {"blanks only", " \n ", false},
        {"truncated", Rows("<ROW iId=\"1\"/>").chopped(10), false},
        {"unclosed root", Declared("<?xml version=\"1.0\"?>", "").chopped(13), false},
        {"lone <", Rows("") + "<", false},
        // Encodings, declared or not, and byte-order marks.
        {"windows-1252 undeclared", Rows("<ROW iId=\"1\" sNome=\"perch\xE8 \x80 \x9C \x81\"/>"), true},
        {"windows-1252 declared", Declared("<?xml version=\"1.0\" encoding=\"windows-1252\"?>",
                                           "<ROW iId=\"1\" sNome=\"citt\xE0 \x93x\x94\"/>"), true},
        {"utf-8 undeclared", Rows("<ROW iId=\"1\" sNome=\"citt\xC3\xA0 \xE2\x82\xAC \xF0\x9F\x98\x80\"/>"), true},
        {"utf-8 declared", Declared("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "<ROW iId=\"1\" sNome=\"\xC3\xA8\"/>"), true},
        {"utf8 lower case", Declared("<?xml version=\"1.0\" encoding=\"utf8\"?>", "<ROW iId=\"1\" sNome=\"\xC3\xA8\"/>"), true},
        {"utf-8 mark", "\xEF\xBB\xBF" + Declared("<?xml version=\"1.0\"?>", "<ROW iId=\"1\" sNome=\"\xC3\xA8\"/>"), true},
        {"utf-8 mark declared", "\xEF\xBB\xBF" + Declared("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "<ROW sNome=\"\xC3\xA8\"/>"), true},
        {"mark against declaration", "\xEF\xBB\xBF" + Declared("<?xml version=\"1.0\" encoding=\"windows-1252\"?>", ""), false},
        {"two marks", "\xEF\xBB\xBF\xEF\xBB\xBF" + Rows(""), false},
        {"bad utf-8", Declared("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "<ROW iId=\"1\" sNome=\"\xC3(\"/>"), false},
        {"overlong utf-8", Declared("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "<ROW iId=\"1\" sNome=\"\xC0\xAF\"/>"), false},
        {"encoded surrogate", Declared("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "<ROW iId=\"1\" sNome=\"\xED\xA0\x80\"/>"), false},
        {"noncharacter FFFF", Declared("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "<ROW iId=\"1\" sNome=\"\xEF\xBF\xBF\"/>"), false},
        {"latin-1", Declared("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", "<ROW iId=\"1\" sNome=\"\xE8\x80\"/>"), true},
        {"latin-15", Declared("<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?>", "<ROW iId=\"1\" sNome=\"\xA4\"/>"), false},
        {"utf-16 with mark", QByteArray("\xFF\xFE<\0D\0A\0T\0A\0P\0A\0C\0K\0E\0T\0/\0>\0", 28), false},
        {"unknown encoding", Declared("<?xml version=\"1.0\" encoding=\"x-nessuno\"?>", ""), false},
        // Faults of content are worded by the packet reader, with Qt's line numbers.
        {"bad integer", Rows("\n<ROW iId=\"x\"/>"), false},
        {"unknown column", Rows("\n\n<ROW iZ=\"1\"/>"), false},
    };
    for (const Tricky& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome qt = ReadWith(TPacketParser::Qt, c.bytes);
        const Outcome fast = ReadWith(TPacketParser::Quick, c.bytes);
        // The mark must hold both ways: taking up a document marked false fails here even if the
        // text would equal Qt's.
        EXPECT_EQ(fast.handled, c.quick);
        // A declined document has an empty text, so comparing it would report a difference where
        // there is only a hand-over.
        if (fast.handled) {
            EXPECT_EQ(fast.text, qt.text);
        }
        // This runs for the declined documents as well: the program's reader must then give Qt's
        // result, or its refusal word for word.
        ExpectSameAsQt(c.bytes);
    }
}

// A long packet, laid out and not, is read the same way (the Qt reader is fed it a piece at a time).
TEST(PacketXml, LongPacketsReadAsQtReadsThem)
{
    QByteArray rows;
    // The number appears in both columns, so a row lost, doubled or cut changes the text. Each row
    // also has an entity and a byte beyond ASCII, which puts these at many different offsets of
    // the long packet.
    for (int i = 0; i < 40000; ++i)
        rows += "<ROW iId=\"" + QByteArray::number(i) + "\" sNome=\"alunno &amp; n\xB0 " + QByteArray::number(i) + "\"/>\r\n";
    const QByteArray bytes = Rows(rows);
    // Guards the length the test is about. 1 << 20 is 1048576; a row takes 40 bytes plus its
    // number twice, at least 42, so 40000 rows come to more than 1.6 million bytes.
    ASSERT_GT(bytes.size(), 1 << 20);
    const Outcome qt = ReadWith(TPacketParser::Qt, bytes);
    const Outcome fast = ReadWith(TPacketParser::Quick, bytes);
    // Length alone must not make the quick reader decline; if it did, the comparison below would
    // only show an empty text against a very long one.
    EXPECT_TRUE(fast.handled);
    EXPECT_EQ(fast.text, qt.text);
}

}  // namespace
