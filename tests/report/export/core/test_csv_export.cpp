// The CSV export as byte tables: fields by position, leading and missing delimiters, quoting that readers agree
// on, empty rows, and a built report read back by a strict reader.
#include "ExportFixture.h"

#include "report/export/core/FR_E_CSV.h"
#include "tests/report/engine/core/BuildFixtures.h"

namespace {

// One text for the filter: its left and top in page units. Page gives each of them the same box of
// 60 by 16.
struct Field {
    int x = 0;
    int y = 0;
    QString text;
};

// Drives the filter by hand, without a report, so that each case controls the exact position of
// its texts.
class CsvExportTest : public ExportFixture {
protected:
    // Makes the calls of an export of one page in their order and returns the bytes written. The
    // fields go in as listed, not sorted, so putting them in order is left to the filter.
    QByteArray Page(const std::vector<Field>& fields)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        filter.Stream = &buffer;
        filter.BeginExport();
        filter.BeginPage();
        for (const Field& f : fields)
            filter.AddText(QRect(f.x, f.y, 60, 16), f.x, &memo, 0, f.text, f.y);
        filter.EndPage();
        filter.EndExport();
        // The stream is a local buffer, so the filter must let go of it before the function
        // returns.
        filter.Stream = nullptr;
        return bytes;
    }
    // Kept for the whole test: a setting changed between two calls of Page stays in force for the
    // later ones.
    TfrCSVExport filter;
    TfrMemoView memo;
};

// Records of an RFC 4180 text: fields split on the delimiter outside quotes, "" inside quotes a quotation mark,
// CR LF ending a record. Unbalanced quotes or text after a closing quote fail the test.
std::vector<QStringList> ReadRfc4180(const QString& text, QChar delimiter)
{
    std::vector<QStringList> records;
    QStringList record;
    QString field;
    // quoted means the reader is between quotes now; wasQuoted means the current field has had
    // quotes, and holds until the next delimiter or record end.
    bool quoted = false, wasQuoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // The pair is tested before the closing quote. In """" the first quote opens, the
            // middle two add one quotation mark and the last closes.
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                // Delimiters and line breaks inside quotes are plain text here.
                field += c;
            }
        } else if (c == u'"') {
            EXPECT_TRUE(field.isEmpty() && !wasQuoted) << "quote inside a field at " << i;
            quoted = wasQuoted = true;
        } else if (c == delimiter) {
            record.append(field);
            field.clear();
            // Only CR and LF together end a record. Either one alone outside quotes is taken as
            // text of the field.
            wasQuoted = false;
        } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            record.append(field);
            records.push_back(record);
            record.clear();
            field.clear();
            wasQuoted = false;
            ++i;
        } else {
            EXPECT_FALSE(wasQuoted) << "text after a closing quote at " << i;
            field += c;
        }
    }
    EXPECT_FALSE(quoted) << "unbalanced quotes";
    // Text after the last CR LF is not returned, so a record without its ending shows up as a
    // wrong count in the caller.
    return records;
}

TEST_F(CsvExportTest, FieldsByPosition)
{
    struct Case {
        const char* what;
        std::vector<Field> fields;
        QByteArray bytes;
    };
    // A field is 64 units wide, and the delimiters before a text follow from its column: 64 is
    // column 1 and 192 is column 3, so "B" and "C" stand two delimiters apart. Texts at 0 and 20
    // share column 0 and are joined.
    const Case cases[] = {
        {"fields at 0, 64 and 192", {{0, 0, "A"}, {192, 0, "C"}, {64, 0, "B"}}, "A;B;;C\r\n"},
        {"a first text at 128 has two leading delimiters", {{128, 0, "X"}}, ";;X\r\n"},
        {"equal fields without a delimiter", {{0, 0, "a"}, {20, 0, "b"}, {64, 0, "c"}}, "ab;c\r\n"},
        {"rows by height, no form feed", {{0, 14, "giù"}, {0, 0, "su"}}, "su\r\ngi\xF9\r\n"},
        {"a field holding the delimiter", {{0, 0, "1;5"}, {64, 0, "x"}}, "\"1;5\";x\r\n"},
        {"a lone quotation mark", {{0, 0, "\""}}, "\"\"\"\"\r\n"},
        {"quotation marks and the delimiter", {{0, 0, "a\"b;c"}}, "\"a\"\"b;c\"\r\n"},
        {"quotation marks alone", {{0, 0, "il \"7\""}}, "\"il \"\"7\"\"\"\r\n"},
        {"line breaks inside a field", {{0, 0, "uno\ndue"}}, "\"uno\ndue\"\r\n"},
        {"nothing on the page", {}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Page(c.fields), c.bytes) << c.what;
}

TEST_F(CsvExportTest, EmptyRowsDelimiterAndCodePage)
{
    // Rows are 14 units apart, so 42 is the fourth row: two empty rows lie between the texts,
    // dropped by default and written once KillEmptyLines is off.
    const std::vector<Field> fields = {{0, 0, "a"}, {0, 42, "d"}};
    EXPECT_EQ(Page(fields), QByteArray("a\r\nd\r\n"));
    filter.KillEmptyLines = false;
    EXPECT_EQ(Page(fields), QByteArray("a\r\n\r\n\r\nd\r\n"));

    // With a comma as delimiter "1,5" needs quotes and "x;y" no longer does. In the OEM code page
    // é is the byte 82 instead of E9.
    filter.Delimiter = u',';
    filter.ConvertToOEM = true;
    EXPECT_EQ(Page({{0, 0, "perché"}, {64, 0, "1,5"}, {128, 0, "x;y"}}), QByteArray("perch\x82,\"1,5\",x;y\r\n"));
    // 64 / 32 = 2, hence two delimiters before "b". The comma set above still applies.
    filter.ScaleX = 2;  // a field is 32 units
    EXPECT_EQ(Page({{0, 0, "a"}, {64, 0, "b"}}), QByteArray("a,,b\r\n"));
}

class BuiltCsvTest : public BuildTest {};

TEST_F(BuiltCsvTest, ABuiltReportReadsBackAsTheSameTable)
{
    // The values hold the delimiter, quotation marks and an accented letter, so the table survives
    // only if quoting and code page both agree with the reader.
    const std::vector<QVariantList> rows = {{"Rossi; Anna", "8"}, {"Verdi \"Bruno\"", "7"}, {"Neri", "più \"che\"; buono"}};
    TClientDataSet* pupils = Table(QStringLiteral("cdsAlunni"), {QStringLiteral("sNome"), QStringLiteral("sVoto")}, rows);
    Source(pupils);
    Band(page, frbtMasterData, QStringLiteral("Data"), 60, 20, QStringLiteral("frDBcdsAlunni"));
    // Unwrapped names, so that each record is one row.
    Text(page, QStringLiteral("Name"), 62, QStringLiteral("[cdsAlunni.\"sNome\"]"), 0, 60, 16)->Flags = 0;
    Text(page, QStringLiteral("Mark"), 62, QStringLiteral("[cdsAlunni.\"sVoto\"]"), 62, 200, 16);
    Build();
    TfrCSVExport filter;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("voti.csv"));
    report->ExportTo(&filter, path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const std::vector<QStringList> records = ReadRfc4180(Win1252::Decode(f.readAll()), u';');
    // Stops the test on a wrong count, since the loop below indexes records by row number.
    ASSERT_EQ(records.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(records[i], (QStringList{rows[i][0].toString(), rows[i][1].toString()})) << i;
}

}  // namespace
