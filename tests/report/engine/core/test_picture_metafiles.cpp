// Pictures holding a metafile drawn by our player: a picture object's metafile, and a prepared report of the
// old picture form (one metafile per page) shown by the preview's drawing and printed.
#include "TemplateFixtures.h"
#include "tests/platform/MetafileBytes.h"
#include "tests/platform/SuitePictures.h"

#include "platform/Canvas.h"
#include "platform/Metafile.h"
#include "report/engine/core/FR_ClassEMFPages.h"
#include "report/engine/core/FR_ClassPicture.h"
#include "report/engine/core/FR_Utils.h"
#include "report/engine/core/FR_PrntrRecord.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <iostream>

namespace {

// 200 x 100 pixels: the left half red, a blue frame line along the bottom of the right half.
QByteArray RedLeftHalf()
{
    MetafileBytes::Emf e(200, 100);
    e.Rec(39, {1, 0, 0x0000FF, 0}).Rec(37, {1}).Rec(38, {2, 5, 1, 0, 0}).Rec(37, {2}).Rec(43, {0, 0, 100, 100});
    e.Rec(38, {3, 0, 3, 0, 0xFF0000}).Rec(37, {3}).Rec(27, {110, 90}).Rec(54, {190, 90});
    return e.Bytes();
}

bool IsRed(QRgb p) { return qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60; }
bool IsBlue(QRgb p) { return qBlue(p) > 200 && qRed(p) < 60 && qGreen(p) < 60; }
bool IsWhite(QRgb p) { return qRed(p) > 230 && qGreen(p) > 230 && qBlue(p) > 230; }

class PictureMetafileTest : public TemplateTest {
protected:
    void SetUp() override
    {
        frPrinterBackendFactory = [] { return std::make_unique<TfrRecordingPrinterBackend>(); };
        TemplateTest::SetUp();
        frActiveReport = report;
        report->ShowProgress = false;
    }
    void TearDown() override
    {
        TemplateTest::TearDown();
        frPrinterBackendFactory = nullptr;
    }
    TfrRecordingPrinterBackend& Printer() { return *static_cast<TfrRecordingPrinterBackend*>(frPrinter->Backend()); }
};

TEST_F(PictureMetafileTest, APictureObjectDrawsItsEnhancedAndWindowsMetafiles)
{
    MetafileBytes::Wmf w(200, 100);
    QByteArray brush;
    MetafileBytes::Append16(brush, 0);
    MetafileBytes::Append32(brush, 0x0000FF);
    MetafileBytes::Append16(brush, 0);
    w.Raw(0x02FC, brush).Rec(0x012D, {0}).Rec(0x041B, {100, 100, 0, 0});
    for (const QByteArray& bytes : {RedLeftHalf(), w.Bytes()}) {
        TfrPictureView view;
        view.Picture.SetData(frikMetafile, bytes);
        EXPECT_EQ(view.Picture.Size(), QSize(200, 100));
        view.Flags = 1;  // stretched over the object
        view.SetBounds(10, 10, 400, 200);
        QImage image(420, 220, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            TCanvas canvas(&image);
            frOutputMode = 1;
            view.Draw(canvas);
            frOutputMode = 0;
        }
        EXPECT_TRUE(IsRed(image.pixel(100, 100)));
        EXPECT_TRUE(IsWhite(image.pixel(300, 100)));
    }
}

// Drawings saved by an office suite, shown by a picture object the size of the suite's own picture of them,
// look as that picture does.
TEST_F(PictureMetafileTest, DrawingsOfAnOfficeSuiteShowAsTheSuiteDrawsThem)
{
    const QImage theirs = SuitePictures::Theirs();
    ASSERT_FALSE(theirs.isNull());
    for (const char* name : {"drawing.emf", "drawing.wmf"}) {
        SCOPED_TRACE(name);
        TfrPictureView view;
        view.Picture.SetData(frikMetafile, SuitePictures::Bytes(name));
        view.Flags = 1;  // stretched over the object
        view.SetBounds(0, 0, theirs.width(), theirs.height());
        QImage image(theirs.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            TCanvas canvas(&image);
            frOutputMode = 1;
            view.Draw(canvas);
            frOutputMode = 0;
        }
        const double share = SuitePictures::Differing(image, theirs);
        std::cout << name << " through a picture object: " << share * 100 << "% of the pixels differ\n";
        EXPECT_LT(share, 0.02);
    }
}

TEST_F(PictureMetafileTest, APictureFormPreparedReportPreviewsAndPrints)
{
    const QByteArray picture = RedLeftHalf();
    // The old form: the printer's name as an old line list, the page count, the block head and the picture.
    QByteArray file = QByteArray("Registratore") + Hex("00") + Hex("01000000");
    const qint64 at = file.size();
    file += Written([&](QIODevice& s) {
        frWriteStreamInteger(s, static_cast<qint32>(at + 16 + picture.size()));
        frWriteStreamWord(s, 9);
        frWriteStreamInteger(s, 2100);
        frWriteStreamInteger(s, 2970);
        frWriteStreamByte(s, 0);
        frWriteStreamByte(s, 1);
    });
    file += picture;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vecchio.frp"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(file);
    }
    report->LoadPreparedReportFromFile(path);
    TfrEMFPages& pages = *report->EMFPages;
    ASSERT_EQ(pages.Count(), 1);

    // The preview's drawing: the picture keeps its proportions across the page's width.
    const TfrPageMetrics& m = pages.Pages(0).PrnInfo;
    QImage shown(m.PageWidth, m.PageHeight, QImage::Format_RGB32);
    shown.fill(Qt::white);
    {
        TCanvas canvas(&shown);
        pages.Pages(0).Visible = true;
        pages.Draw(0, canvas, QRect(0, 0, m.PageWidth, m.PageHeight));
    }
    const int h = m.PageWidth / 2;  // the picture's height on the page
    EXPECT_TRUE(IsRed(shown.pixel(m.PageWidth / 4, h / 2)));
    EXPECT_TRUE(IsWhite(shown.pixel(m.PageWidth * 3 / 4, h / 2)));
    EXPECT_TRUE(IsBlue(shown.pixel(m.PageWidth * 3 / 4, h * 9 / 10)));
    EXPECT_TRUE(IsWhite(shown.pixel(m.PageWidth / 4, h + 40)));

    // Printed: the job's page holds the same picture.
    report->PrintPreparedReport(QString(), 1, 0, true);
    ASSERT_EQ(Printer().Jobs.size(), 1u);
    ASSERT_EQ(Printer().Jobs[0].Pages.size(), 1u);
    const TfrRecordedPage& printed = Printer().Jobs[0].Pages[0];
    QImage paper(printed.Target.size() / 4, QImage::Format_RGB32);
    paper.fill(Qt::white);
    {
        TCanvas canvas(&paper);
        printed.Page->PlayInto(canvas, QRect(QPoint(0, 0), paper.size()));
    }
    EXPECT_TRUE(IsRed(paper.pixel(paper.width() / 4, paper.width() / 4)));
    EXPECT_TRUE(IsWhite(paper.pixel(paper.width() * 3 / 4, paper.width() / 4)));
}

}  // namespace
