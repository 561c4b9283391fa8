// What the built-in objects look like on a page, in the designer and in output. Set TERVALIS_SHOT_DIR to keep the
// pictures as PNG files.
#include "EngineFixture.h"

#include "platform/Canvas.h"
#include "platform/Jpeg.h"
#include "report/engine/core/FR_ClassBand.h"
#include "report/engine/core/FR_ClassDesigner.h"
#include "tests/support/NullDesigner.h"
#include "report/engine/core/FR_ClassLine.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "report/engine/core/FR_ClassPicture.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_ClassSubReport.h"

#include <QDir>
#include <QImage>

namespace {

// Draws a small page with one set of objects twice, as the designer shows it and as output, and
// checks chosen pixels. The sample points in the test come from the bounds given in SetUp, so
// moving or resizing an object there means moving its points too.
class LookTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        page = report.Pages.Add();
        page->pgWidth = 1700;  // a narrow sheet that fits the picture
        page->pgHeight = 1300;
        page->ApplyPaperMetrics();
        page->LeftMargin = 20;

        // Both bands start with a width of 0. The test expects the header to be as wide as
        // PrnInfo.PageWidth once the page has been drawn in design mode.
        header = Add<TfrBandView>(QStringLiteral("PageHeader1"), 0, 40, 0, 50);
        header->SetBandType(frbtPageHeader);
        data = Add<TfrBandView>(QStringLiteral("MasterData1"), 0, 150, 0, 200);
        data->SetBandType(frbtMasterData);
        data->FormatText = QStringLiteral("frDBDataSet1");

        framed = Add<TfrMemoView>(QStringLiteral("Memo1"), 30, 50, 230, 30);
        framed->Memo = QStringList{QStringLiteral("Scheda dei voti - Classe 3A")};
        framed->FrameTyp = frftLeft | frftTop | frftRight | frftBottom;
        framed->FrameWidth = 2;
        // Colours here keep red in the low byte, while QImage pixels keep it in the high one:
        // 0xE0FFFF is red FF, green FF, blue E0, which the test reads back as 0xFFFFE0.
        framed->FillColor = 0xE0FFFF;
        framed->Alignment = frtaCenter | frtaMiddle;
        framed->Font.Style = fsBold;

        body = Add<TfrMemoView>(QStringLiteral("Memo2"), 30, 165, 230, 120);
        body->Memo = QStringList{QStringLiteral("Il consiglio di classe propone per l'alunno i voti che seguono, "
                                                "con le note e i debiti formativi.")};
        body->Alignment = frtaJustify;
        body->FrameTyp = frftBottom;

        rotated = Add<TfrMemoView>(QStringLiteral("Memo3"), 280, 165, 40, 170);
        rotated->Memo = QStringList{QStringLiteral("Scrutinio finale")};
        rotated->Alignment = frtaVertical | frtaCenter;
        rotated->Flags = 1;
        rotated->FrameTyp = frftLeft | frftRight;
        rotated->Font.Color = clNavy;
        rotated->Font.SetSize(12);

        picture = Add<TfrPictureView>(QStringLiteral("Picture1"), 340, 165, 120, 90);
        // Over the photo red runs from 40 to 198 (40 + 79 * 2), green from 120 to 179, and blue
        // stays at 200. JPEG is lossy, so the test checks ranges that hold for the whole photo but
        // fail on white, where red is 255.
        QImage photo(80, 60, QImage::Format_RGB32);
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 80; ++x)
                photo.setPixel(x, y, qRgb(40 + x * 2, 120 + y, 200));
        picture->Picture.SetData(frikJPEG, Jpeg::Encode(photo, 90));
        picture->Flags = 1 | flPictRatio | flPictCenter;
        picture->FrameTyp = frftLeft | frftTop | frftRight | frftBottom;

        empty = Add<TfrPictureView>(QStringLiteral("Picture2"), 480, 165, 100, 60);

        // The thickness of 2 here and of 1 for the vertical line is deliberate: the test expects
        // drawing to bring both down to 0.
        hline = Add<TfrLineView>(QStringLiteral("Line1"), 30, 300, 230, 2);
        hline->FrameWidth = 2;
        vline = Add<TfrLineView>(QStringLiteral("Line2"), 600, 160, 1, 180);
        vline->FrameStyle = frpsDash;

        designer.Page = page;
    }

    // Creates the object and hands it to the page. The fixture keeps the returned pointer just to
    // set up and inspect the object, and does not delete it.
    template <typename T>
    T* Add(const QString& name, int l, int t, int w, int h)
    {
        auto* v = new T;
        v->Name = name;
        v->SetBounds(l, t, w, h);
        page->Add(v);
        return v;
    }

    // Mode 0 draws as the designer does, with bands and with frDesigner set; another value draws
    // output without bands. Draw takes no such argument, so the mode, designer and page are passed
    // in globals.
    QImage DrawPage(int mode)
    {
        QImage image(640, 380, QImage::Format_RGB32);
        // A new QImage has undefined pixels. Without this fill the checks for white and the Ink
        // scans would depend on leftover memory.
        image.fill(Qt::white);
        frOutputMode = mode;
        frDesigner = mode == 0 ? &designer : nullptr;
        frActivePage = page;
        {
            // The block ends the canvas before the image is saved and returned.
            TCanvas canvas(&image);
            for (TfrView* v : page->Objects()) {
                // Building never draws band objects; the designer draws them first, under the others.
                if (mode != 0 && v->ObjectType == gtBand)
                    continue;
                v->Draw(canvas);
            }
        }
        // The globals outlive this fixture, so they are cleared here; otherwise frDesigner and
        // frActivePage would still point into it during later tests.
        frDesigner = nullptr;
        frActivePage = nullptr;
        frOutputMode = 0;
        const QString dir = qEnvironmentVariable("TERVALIS_SHOT_DIR");
        if (!dir.isEmpty())
            image.save(QDir(dir).filePath(mode == 0 ? QStringLiteral("objects_design.png")
                                                    : QStringLiteral("objects_output.png")));
        return image;
    }

    // True as soon as one pixel in the area is darker than maxGray. QRect's bottom and right are
    // inclusive, hence the <=: QRect(4, 133, 90, 14) covers rows 133 to 146 and columns 4 to 93.
    static bool Ink(const QImage& image, const QRect& area, int maxGray = 128)
    {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (qGray(image.pixel(x, y)) < maxGray)
                    return true;
        return false;
    }

    class Designer : public NullDesigner {
    public:
        Designer() : NullDesigner(true) {}
        bool GetModified() override { return false; }
        void SetModified(bool) override {}
        int ShowModal() override { return 1; }
    };

    // Members are destroyed in reverse order, so the designer, which points at the page, goes
    // before the report that made the page.
    TfrReport report;
    TfrPage* page = nullptr;
    Designer designer;
    TfrBandView *header = nullptr, *data = nullptr;
    TfrMemoView *framed = nullptr, *body = nullptr, *rotated = nullptr;
    TfrPictureView *picture = nullptr, *empty = nullptr;
    TfrLineView *hline = nullptr, *vline = nullptr;
};

TEST_F(LookTest, DesignAndOutput)
{
    const QImage design = DrawPage(0);
    // Bands span the page with a checker fill (silver where x + y is odd) and a title tab above them.
    EXPECT_EQ(header->Width, page->PrnInfo.PageWidth);
    // 591 + 300 is odd and 590 + 300 is even, so these neighbours hit both checker colours. They
    // lie in the gap between the empty picture, which ends near x = 580, and the dashed line at
    // 600.
    EXPECT_EQ(design.pixel(591, 300) & 0xFFFFFF, 0xC0C0C0u);
    EXPECT_EQ(design.pixel(590, 300) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(design.pixel(50, 135) & 0xFFFFFF, uint(ColorToQColor(clBtnFace).rgb() & 0xFFFFFF));
    EXPECT_TRUE(Ink(design, QRect(4, 133, 90, 14)));  // "Dati master"
    // The framed text: its frame and fill, and bold ink in the middle.
    EXPECT_LT(qGray(design.pixel(30, 65)), 60);
    EXPECT_EQ(design.pixel(35, 53) & 0xFFFFFF, 0xFFFFE0u);
    // The area stays well inside the box from (30, 50) to (260, 80), so the dark frame cannot pass
    // for text.
    EXPECT_TRUE(Ink(design, QRect(60, 58, 170, 14)));
    // The rotated text is drawn up the narrow column; the picture shows its colours inside its frame.
    EXPECT_TRUE(Ink(design, QRect(285, 180, 30, 140)));
    // The centre of the picture's box: 340 + 120 / 2 and 165 + 90 / 2.
    const QRgb photo = design.pixel(400, 210);
    EXPECT_GT(qBlue(photo), 150);
    EXPECT_LT(qRed(photo), 200);
    // The empty picture says so in the designer only; the lines settle as horizontal and vertical.
    EXPECT_TRUE(Ink(design, QRect(500, 168, 60, 12)));
    EXPECT_EQ(hline->Height, 0);
    EXPECT_EQ(vline->Width, 0);
    EXPECT_LT(qGray(design.pixel(100, 300)), 60);

    const QImage output = DrawPage(1);
    EXPECT_EQ(output.pixel(591, 300) & 0xFFFFFF, 0xFFFFFFu);  // no bands
    EXPECT_LT(qGray(output.pixel(30, 65)), 60);
    EXPECT_TRUE(Ink(output, QRect(60, 58, 170, 14)));
    EXPECT_TRUE(Ink(output, QRect(285, 180, 30, 140)));
    // With the limit at 250 even pale grey counts as ink, so a faint placeholder or frame would
    // fail here.
    EXPECT_FALSE(Ink(output, QRect(482, 167, 96, 56), 250));  // empty picture: nothing
    EXPECT_EQ(output.pixel(400, 210), design.pixel(400, 210));
}

}  // namespace
