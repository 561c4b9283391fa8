// The label report built over a data set, shown in the preview window as the user opens it: the page count, the
// check marks and the barcode bars drawn in the page box. Set TERVALIS_SCREENSHOTS to keep the window's picture.
#include "tests/report/objects/core/LabelReport.h"

#include "report/engine/ui/FR_Preview.h"
#include "report/engine/ui/FR_PreviewDialogs.h"
#include "report/engine/ui/FR_PreviewForm.h"
#include "report/objects/core/FR_ObjStart.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPointer>

namespace {

class LabelPreviewTest : public LabelReportTest {
protected:
    void SetUp() override
    {
        LabelReportTest::SetUp();
        frObjectsStart();
        frInstallPreview();
    }
    void TearDown() override
    {
        delete window;
        frPreviewHook = {};
        frPreviewDialogs = {};
        frObjectsStop();
        LabelReportTest::TearDown();
    }
    QPointer<TfrPreviewForm> window;
};

// Dark pixels of the picture inside `r`.
int Dark(const QImage& image, const QRect& r)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ++n;
    return n;
}

// Dark runs along the row `y` from x0 to x1: the bars a scan line crosses.
int Runs(const QImage& image, int y, int x0, int x1)
{
    int runs = 0;
    bool dark = false;
    for (int x = x0; x <= x1; ++x) {
        const bool d = qGray(image.pixel(x, y)) < 128;
        if (d && !dark)
            ++runs;
        dark = d;
    }
    return runs;
}

TEST_F(LabelPreviewTest, BuiltLabelsShownInThePreviewWindow)
{
    QVariantList outcomes;
    for (int i = 0; i < 15; ++i)
        outcomes.append(i % 2 == 0);
    Pupils(outcomes);
    Labels(QStringLiteral("[cdsAlunni.bPromosso]"));
    report->ModalPreview = false;
    ASSERT_TRUE(report->PrepareReport());
    const int built = report->EMFPages->Count();
    ASSERT_GE(built, 2);
    report->ShowPreparedReport();
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* w = qobject_cast<TfrPreviewForm*>(top))
            window = w;
    ASSERT_TRUE(window);
    ASSERT_TRUE(window->isVisible());
    // A page box of 1000 x 900, the page fitting its width.
    window->resize(1000 + 16, 900 + 18 + 33);
    QCoreApplication::processEvents();
    ASSERT_EQ(window->PBox->size(), QSize(1000, 900));
    window->SetZoom(1);
    EXPECT_EQ(window->PageCount(), built);
    EXPECT_EQ(window->Label1->text(), QStringLiteral("Pagina 1/%1").arg(built));

    const QImage box = window->PBox->grab().toImage();
    const QRect page = (*window->Pages())[0].PreviewRect.translated(window->OffsetX(), window->OffsetY());
    const double scale = window->Layout().Scale;
    // A rectangle of page units on the grabbed box.
    auto at = [&](int x, int y, int w, int h) {
        return QRect(page.left() + qRound(x * scale), page.top() + qRound(y * scale), qRound(w * scale),
                     qRound(h * scale));
    };
    // Each of the first three labels (one band of 80 below the other): the EAN-13's bars, many of them on a scan
    // line through their middle; the mark only in the boxes of promoted pupils; nothing right of the frames.
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const QRect bars = at(302, 30 + 80 * k, 91, 44);
        const int dark = Dark(box, bars);
        EXPECT_GT(dark, bars.width() * bars.height() / 4);
        EXPECT_LT(dark, bars.width() * bars.height() * 3 / 4);
        EXPECT_GE(Runs(box, bars.center().y(), bars.left(), bars.right()), 20);
        const int mark = Dark(box, at(252, 26 + 80 * k, 12, 12));
        if (k % 2 == 0)
            EXPECT_GT(mark, 10);
        else
            EXPECT_EQ(mark, 0);
        EXPECT_EQ(Dark(box, at(470, 26 + 80 * k, 200, 60)), 0);
    }

    const QString shots = qEnvironmentVariable("TERVALIS_SCREENSHOTS");
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        window->grab().save(QDir(shots).filePath(QStringLiteral("preview-labels.png")));
    }
}

}  // namespace
