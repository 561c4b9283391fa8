// The text export as byte tables: pages fed by hand and a report built over a data set; columns, right-aligned
// texts, overlaps, empty rows, frames in box characters and ASCII, code pages, and the grid growing past its slots.
#include "ExportFixture.h"

#include "report/export/core/FR_E_TXT.h"
#include "tests/report/engine/core/BuildFixtures.h"

namespace {

// One output line handed to the filter: where it is drawn, its text and its object's rectangle and frame bits.
struct TextExportLine {
    int x = 0;
    int y = 0;
    QString text;
    int alignment = 0;
    QRect rect = {};
    int frame = 0;
};

class TextExportTest : public ExportFixture {
protected:
    // The bytes of one page fed by hand.
    QByteArray Page(const std::vector<TextExportLine>& lines) { return Pages({lines}); }
    QByteArray Pages(const std::vector<std::vector<TextExportLine>>& pages)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        filter.Stream = &buffer;
        filter.BeginExport();
        for (const auto& lines : pages) {
            filter.BeginPage();
            for (const TextExportLine& l : lines) {
                memo.Alignment = l.alignment;
                filter.AddText(l.rect, l.x, &memo, l.frame, l.text, l.y);
            }
            filter.EndPage();
        }
        filter.EndExport();
        filter.Stream = nullptr;
        return bytes;
    }
    TfrTextExport filter;
    TfrMemoView memo;
};

QByteArray B(const char* text) { return QByteArray(text); }

TEST_F(TextExportTest, TextsLandInTheirColumns)
{
    struct Case {
        const char* what;
        std::vector<TextExportLine> lines;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"columns 0 and 10", {{0, 0, "A"}, {65, 0, "B"}}, B("A         B\r\n\f\r\n")},
        {"right-aligned from column 17", {{60, 0, "abc", frtaRight, QRect(60, 0, 70, 16)}},
         B("                 abc\r\n\f\r\n")},
        {"overlapping texts one after the other", {{13, 0, "World"}, {0, 0, "Hello"}},
         B("HelloWorld\r\n\f\r\n")},
        {"same row by position, rows by height", {{0, 14, "due"}, {0, 0, "uno"}, {13, 14, "+"}},
         B("uno\r\ndue+\r\n\f\r\n")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Page(c.lines), c.bytes) << c.what;
}

TEST_F(TextExportTest, EmptyRowsAreLeftOutOrKept)
{
    const std::vector<TextExportLine> lines = {{0, 0, "a"}, {0, 14, "b"}, {0, 28, "c"}, {0, 70, "f"}};
    EXPECT_EQ(Page(lines), B("a\r\nb\r\nc\r\nf\r\n\f\r\n"));
    filter.KillEmptyLines = false;
    EXPECT_EQ(Page(lines), B("a\r\nb\r\nc\r\n\r\n\r\nf\r\n\f\r\n"));
    filter.PageBreaks = false;
    EXPECT_EQ(Pages({{{0, 14, "x"}}, {{0, 0, "y"}}}), B("\r\nx\r\ny\r\n"));
}

TEST_F(TextExportTest, FramesInBoxCharactersAndInAscii)
{
    // A text object over cells 2 to 8 with all four sides; its text starts one cell right of the frame.
    const std::vector<TextExportLine> box = {{15, 14, "Ciao", 0, QRect(13, 14, 39, 18), 15}};
    filter.ExportFrames = true;
    filter.UsePseudographic = true;
    EXPECT_EQ(Page(box), B(" \xDA\xC4\xC4\xC4\xC4\xC4\xBF \r\n"
                           " \xB3" "Ciao \xB3 \r\n"
                           " \xC0\xC4\xC4\xC4\xC4\xC4\xD9 \r\n"
                           "\f\r\n"));
    filter.UsePseudographic = false;
    EXPECT_EQ(Page(box), B(" +-----+ \r\n |Ciao | \r\n +-----+ \r\n\f\r\n"));
    filter.ExportFrames = false;
    EXPECT_EQ(Page(box), B("  Ciao\r\n\f\r\n"));
}

TEST_F(TextExportTest, FramesMeetingInACellCombine)
{
    // Two boxes side by side share cell 8: top edges meet there in a T, bottom edges in an upturned one.
    filter.ExportFrames = true;
    filter.UsePseudographic = true;
    const QByteArray bytes = Page({{15, 0, "x", 0, QRect(13, 0, 39, 18), 15}, {58, 0, "y", 0, QRect(52, 0, 39, 18), 15}});
    EXPECT_EQ(bytes, B(" \xDA\xC4\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC4\xC4\xBF \r\n"
                       " \xB3x    \xB3 y   \xB3 \r\n"
                       " \xC0\xC4\xC4\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xC4\xC4\xD9 \r\n"
                       "\f\r\n"));
    filter.UsePseudographic = false;
    EXPECT_EQ(Page({{15, 0, "x", 0, QRect(13, 0, 39, 18), 15}, {58, 0, "y", 0, QRect(52, 0, 39, 18), 15}}),
              B(" +-----+-----+ \r\n |x    | y   | \r\n +-----+-----+ \r\n\f\r\n"));
}

TEST_F(TextExportTest, OnlyFrameCellsBecomeBoxCharacters)
{
    // The report's own control characters (a tab, the codes the frames use inside) stay as they are, also in the
    // cells of a frame's line; the form feed line is written as it is.
    filter.ExportFrames = true;
    filter.UsePseudographic = true;
    filter.ConvertToOEM = true;
    const QString own = QStringLiteral("a\tb") + QChar(3) + QChar(5) + QChar(10) + QChar(12) + QChar(15);
    const QByteArray bytes = Page({{15, 14, own, 0, QRect(13, 14, 100, 18), 8}});
    EXPECT_EQ(bytes, B(" \xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4 \r\n") +
                         QByteArray("  a\tb\x03\x05\x0A\x0C\x0F\r\n") + B("\f\r\n"));
}

TEST_F(TextExportTest, AccentedLettersInWindowsOrDosCodePage)
{
    EXPECT_EQ(Page({{0, 0, QStringLiteral("àèìòù €")}}), B("\xE0\xE8\xEC\xF2\xF9 \x80\r\n\f\r\n"));
    filter.ConvertToOEM = true;
    EXPECT_EQ(Page({{0, 0, QStringLiteral("àèìòù €")}}), B("\x85\x8A\x8D\x95\x97 ?\r\n\f\r\n"));
}

TEST_F(TextExportTest, LinesBelowTheGridSlotsAreKept)
{
    // Row 250 of a tall page (or a large vertical scale) has no slot among the first 201: the grid grows.
    filter.KillEmptyLines = false;
    filter.PageBreaks = false;
    const QByteArray bytes = Page({{0, 0, "primo"}, {0, 14 * 250, "ultimo"}});
    EXPECT_TRUE(bytes.startsWith("primo\r\n"));
    EXPECT_TRUE(bytes.endsWith("\r\nultimo\r\n"));
    EXPECT_EQ(bytes.count("\r\n"), 251);
    filter.KillEmptyLines = true;
    filter.ScaleY = 3;
    EXPECT_EQ(Page({{0, 0, "primo"}, {0, 1000, "ultimo"}}), B("primo\r\nultimo\r\n"));
}

TEST_F(TextExportTest, ScalesChangeColumnsAndRows)
{
    filter.ScaleX = 2;  // a column is 3.25 units
    filter.ScaleY = 0.5;  // a row is 28 units
    EXPECT_EQ(Page({{0, 0, "a"}, {65, 0, "b"}, {0, 28, "c"}}),
              B("a                   b\r\nc\r\n\f\r\n"));
}

// ---- a built report -------------------------------------------------------------------------------------------

class BuiltTextTest : public BuildTest {};

TEST_F(BuiltTextTest, ABuiltReportExportsThroughTheReport)
{
    TClientDataSet* pupils = Table(QStringLiteral("cdsAlunni"), {QStringLiteral("sNome"), QStringLiteral("sVoto")},
                                   {{"Anna Rossi", "otto"}, {"Bruno Verdi", "sette"}, {"Carla Neri", "più che buono"}});
    Source(pupils);
    Band(page, frbtPageHeader, QStringLiteral("Header"), 20, 30);
    Text(page, QStringLiteral("Title"), 24, QStringLiteral("Voti di àèìòù"), 30, 300, 16);
    Band(page, frbtMasterData, QStringLiteral("Data"), 60, 20, QStringLiteral("frDBcdsAlunni"));
    Text(page, QStringLiteral("Name"), 62, QStringLiteral("[cdsAlunni.\"sNome\"]"), 30, 150, 16);
    Text(page, QStringLiteral("Mark"), 62, QStringLiteral("[cdsAlunni.\"sVoto\"]"), 200, 150, 16);
    Build();
    TfrTextExport filter;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("voti.txt"));
    report->ExportTo(&filter, path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const QList<QByteArray> lines = bytes.split('\n');
    // Texts at X 32 and 202 (their gap inside the object) give columns 5 and 31.
    ASSERT_GE(lines.size(), 5) << bytes.toStdString();
    EXPECT_EQ(lines[0], B("     Voti di \xE0\xE8\xEC\xF2\xF9\r"));
    EXPECT_EQ(lines[1], B("     Anna Rossi                otto\r"));
    EXPECT_EQ(lines[2], B("     Bruno Verdi               sette\r"));
    EXPECT_EQ(lines[3], B("     Carla Neri                pi\xF9 che buono\r"));
    EXPECT_EQ(lines[4], B("\f\r"));
}

}  // namespace
