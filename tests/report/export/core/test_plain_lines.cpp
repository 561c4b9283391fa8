// Text objects of one plain line go from their prepared records straight to a filter that takes them so, without an
// object: every export filter writes the same bytes that way as through the objects, over pages of awkward records.
#include "ExportFixture.h"

#include "platform/Clock.h"
#include "platform/Exceptions.h"
#include "report/engine/core/FR_ClassLine.h"
#include "report/export/core/FR_E_CSV.h"
#include "report/export/core/FR_E_TXT.h"
#include "report/export/core/ZeZA_E_BMP.h"
#include "report/export/core/ZeZA_E_HTML.h"
#include "report/export/core/ZeZA_E_PDF.h"
#include "report/export/core/ZeZA_E_RTF.h"
#include "report/objects/core/FR_ChBox.h"
#include "report/objects/core/FR_Shape.h"

#include <QDir>
#include <QDirIterator>

#include <map>
#include <memory>

namespace {

// The filter kept on the objects' road: every text object is made an object and goes through AddObject and AddText.
template <typename Filter>
class ObjectsRoad : public Filter {
public:
    bool TakesPlainLines() const override { return false; }
};

// The PDF filter counting the objects it takes as plain lines.
class CountingPdf : public TZezaPDFExport {
public:
    int plainLines = 0;
    void AddPlainLine(const TfrPlainLine& line) override
    {
        ++plainLines;
        TZezaPDFExport::AddPlainLine(line);
    }
};

class PlainLinesTest : public ExportFixture {
protected:
    void SetUp() override
    {
        Clock::Set(QDateTime(QDate(2026, 5, 20), QTime(9, 30)));
        ExportFixture::SetUp();
    }
    void TearDown() override
    {
        ExportFixture::TearDown();
        Clock::Reset();
    }

    // A text object below the one before.
    TfrMemoView* Text(TfrPage& p, const QString& name, const QString& text, int width = 300, int height = 20)
    {
        auto* m = Memo(name, {text}, QRect(40 + m_indent, m_top += 24, width, height));
        m->Flags = flWordWrap;
        p.Add(m);
        return m;
    }

    // Every kind of record a list report's page may hold around its plain lines; `taken` marks (and counts) the
    // objects the plain-line road takes.
    void AwkwardPage(TfrPage& p)
    {
        m_top = 20;
        auto taken = [&](TfrMemoView* m) {
            ++m_taken;
            return m;
        };
        taken(Text(p, QStringLiteral("Plain"), QStringLiteral("Nessuna cornice")));
        taken(Text(p, QStringLiteral("Filled"), QStringLiteral("Sfondo (giallo) \\")))->FillColor = clYellow;
        for (int sides : {1, 2, 4, 8, 15, 5}) {
            TfrMemoView* m = taken(Text(p, QStringLiteral("Side%1").arg(sides), QStringLiteral("Lati %1").arg(sides)));
            m->FrameTyp = sides;
            m->FrameWidth = sides == 15 ? 2.5f : sides == 5 ? 12.0f : sides == 2 ? 0.5f : 1.0f;
            m->FrameColor = sides == 2 ? clRed : clBlack;
        }
        TfrMemoView* mono = taken(Text(p, QStringLiteral("Mono"), QStringLiteral("Perché così, € 12")));
        mono->Font.Name = QStringLiteral("Courier New");
        mono->Font.Style = fsUnderline | fsStrikeOut;
        mono->Font.SetSize(9);
        TfrMemoView* bold = taken(Text(p, QStringLiteral("Bold"), QStringLiteral("Grassetto grande")));
        bold->Font.Style = fsBold | fsItalic;
        bold->Font.SetSize(14);
        bold->Font.Color = clBlue;
        taken(Text(p, QStringLiteral("Again"), QStringLiteral("Di nuovo Arial")));
        const struct {
            int alignment, height;
        } aligned[] = {{frtaRight, 20}, {frtaCenter, 20}, {frtaJustify, 20}, {frtaMiddle, 40},
                       {frtaDown | frtaRight, 40}, {frtaMiddle | frtaCenter, 10}};
        for (const auto& a : aligned) {
            TfrMemoView* m = taken(Text(p, QStringLiteral("Al%1").arg(a.alignment), QStringLiteral("Allineato"), 200,
                                        a.height));
            m->Alignment = a.alignment;
        }
        TfrMemoView* spaced = taken(Text(p, QStringLiteral("Spaced"), QStringLiteral("Spaziato")));
        spaced->CharSpacing = 2;
        spaced->LineSpacing = 6;
        spaced->GapX = 9;
        spaced->GapY = 4;
        TfrMemoView* cut = taken(Text(p, QStringLiteral("Cut"), QStringLiteral("Una riga troppo lunga"), 60));
        cut->Flags = 0;
        taken(Text(p, QStringLiteral("Low"), QStringLiteral("Fuori"), 200, 4))->Font.SetSize(30);
        taken(Text(p, QStringLiteral("Empty"), QString()));
        taken(Text(p, QStringLiteral("One"), QStringLiteral("X")))->Alignment = frtaRight;
        taken(Text(p, QStringLiteral("Space"), QStringLiteral(" ")));
        taken(Text(p, QStringLiteral("Tabs"), QStringLiteral("colonna\tdue\ttre\x0b")));
        TfrMemoView* wide = taken(Text(p, QStringLiteral("Wide"), QStringLiteral("Cornice larga")));
        wide->FrameTyp = 15;
        wide->FrameWidth = 30.0f;
        wide->Left = -10;
        // What the objects' road lays out: a line that wraps, several lines, automatic width, rotation, band
        // alignment.
        Text(p, QStringLiteral("Wraps"), QStringLiteral("Una riga che va a capo nel suo oggetto stretto"), 60, 60);
        p.Add(Memo(QStringLiteral("Lines"), {QStringLiteral("uno"), QStringLiteral("due")},
                   QRect(40, m_top += 44, 200, 40)));
        Text(p, QStringLiteral("Auto"), QStringLiteral("Larghezza automatica"))->Flags = flWordWrap | flAutoSize;
        TfrMemoView* turned = Text(p, QStringLiteral("Turned"), QStringLiteral("Ruotato"), 20, 80);
        turned->Alignment = frtaVertical;
        turned->FrameTyp = 15;
        Text(p, QStringLiteral("Banded"), QStringLiteral("A destra"))->BandAlign = baRight;
        Text(p, QStringLiteral("Break"), QStringLiteral("a\rb"));
        Text(p, QStringLiteral("LateBreak"), QStringLiteral("abcdefghijklmnop\nqr"));
        Text(p, QStringLiteral("Marked"), QStringLiteral("abcdefgh") + QChar(frParagraphMark));
        // Objects of other kinds between the texts.
        CheckBox(p, QStringLiteral("Box"), 400, 84);
        Picture(p, QStringLiteral("Pic"), 400, 120, 8, 6);
        taken(Text(p, QStringLiteral("AfterPicture"), QStringLiteral("Dopo la figura")));
        auto* line = new TfrLineView;
        line->Name = QStringLiteral("Linea");
        line->SetBounds(40, m_top += 24, 300, 0);
        line->FrameTyp = frftLeft;
        p.Add(line);
        auto* shape = new TfrShapeView;
        shape->Name = QStringLiteral("Forma");
        shape->SetBounds(400, 160, 40, 20);
        p.Add(shape);
        taken(Text(p, QStringLiteral("Last"), QStringLiteral("Ultima riga")));
    }
    void TwoAwkwardPages()
    {
        // The second page further right: positions and frames differ from the first's, fonts and names do not.
        m_indent = 0;
        Page([&](TfrPage& p) { AwkwardPage(p); });
        m_indent = 7;
        Page([&](TfrPage& p) { AwkwardPage(p); });
    }

    template <typename Filter>
    void ExpectBothRoadsAlike(const QString& file, const std::function<void(TfrExportFilter&)>& options = {})
    {
        Filter plain;
        ObjectsRoad<Filter> objects;
        if (options) {
            options(plain);
            options(objects);
        }
        const auto byLines = ExportInto(plain, QStringLiteral("lines"), file);
        const auto byObjects = ExportInto(objects, QStringLiteral("objects"), file);
        ASSERT_FALSE(byLines.empty()) << file.toStdString();
        EXPECT_EQ(byLines, byObjects) << file.toStdString();
        QDir(Path(QStringLiteral("lines"))).removeRecursively();
        QDir(Path(QStringLiteral("objects"))).removeRecursively();
    }

    int m_taken = 0;
    int m_top = 0;
    int m_indent = 0;
};

TEST_F(PlainLinesTest, PdfWritesTheSameBytesByEitherRoadWithEveryOption)
{
    TwoAwkwardPages();
    const struct {
        bool frames, images;
    } cases[] = {{true, true}, {false, true}, {true, false}, {false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "frames " << c.frames << ", images " << c.images);
        ExpectBothRoadsAlike<TZezaPDFExport>(QStringLiteral("out.pdf"), [&](TfrExportFilter& f) {
            auto& pdf = static_cast<TZezaPDFExport&>(f);
            pdf.ExportFrames = c.frames;
            pdf.ExportImages = c.images;
        });
    }
    // The plain lines did take the road of their own, and only they.
    CountingPdf counting;
    ExportInto(counting, QStringLiteral("counted"), QStringLiteral("out.pdf"));
    EXPECT_EQ(counting.plainLines, m_taken);
}

TEST_F(PlainLinesTest, EveryOtherFilterWritesTheSameBytesByEitherRoad)
{
    TwoAwkwardPages();
    ExpectBothRoadsAlike<TZezaHTMLExport>(QStringLiteral("out.html"));
    ExpectBothRoadsAlike<TZezaRTFExport>(QStringLiteral("out.rtf"));
    ExpectBothRoadsAlike<TfrTextExport>(QStringLiteral("out.txt"));
    ExpectBothRoadsAlike<TfrCSVExport>(QStringLiteral("out.csv"));
    ExpectBothRoadsAlike<TZezaBMPExport>(QStringLiteral("out.bmp"));
}

// A page whose records end inside a plain text object is refused as damaged, as the objects' road refuses it; a
// record the objects' road reads as damage (a gap beyond any paper) is refused the same way.
TEST_F(PlainLinesTest, DamagedRecordsAreRefusedAsByTheObjectsRoad)
{
    Page([&](TfrPage& p) { Text(p, QStringLiteral("Plain"), QStringLiteral("Riga")); });
    const QByteArray whole = report->EMFPages->Pages(0).Stream;
    for (qsizetype cut = whole.size() - 1; cut > 1; cut -= 7) {
        report->EMFPages->Pages(0).Stream = whole.left(cut);
        CountingPdf counting;
        counting.ShowDialog = false;
        EXPECT_THROW(report->ExportTo(&counting, Path(QStringLiteral("cut.pdf"))), EReadError) << cut;
        EXPECT_EQ(counting.plainLines, 0) << cut;
    }
    Page([&](TfrPage& p) { Text(p, QStringLiteral("Gap"), QStringLiteral("Riga"))->GapX = frMaxCoordinate + 1; });
    report->EMFPages->Delete(0);
    CountingPdf counting;
    counting.ShowDialog = false;
    EXPECT_THROW(report->ExportTo(&counting, Path(QStringLiteral("gap.pdf"))), EReadError);
    EXPECT_EQ(counting.plainLines, 0);
}

}  // namespace
