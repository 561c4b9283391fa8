// A cross-tab report with subtotals built over a data set and shown in the preview window as the user opens it:
// one page, the table's grey total rows and columns drawn in the page box. Set TERVALIS_SCREENSHOTS to keep the
// window's picture.
#include "tests/report/engine/core/BuildFixtures.h"
#include "tests/report/objects/core/CrossFixture.h"

#include "report/engine/ui/FR_Preview.h"
#include "report/engine/ui/FR_PreviewDialogs.h"
#include "report/engine/ui/FR_PreviewForm.h"
#include "report/objects/core/FR_Cross.h"
#include "report/objects/core/FR_ObjStart.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPointer>

namespace {

// Feeds generated marks through the report build and the preview, then judges the result by the
// window's page label and by counting pixels of two exact colours. The fixture starts the report
// objects and installs the preview after the base SetUp. The test looks the window up among the
// application's top-level widgets and keeps it in the fixture, whose TearDown deletes it and
// empties the two preview hooks before the objects stop.
class CrossPreviewTest : public BuildTest {
protected:
    void SetUp() override
    {
        BuildTest::SetUp();
        frObjectsStart();
        frInstallPreview();
    }
    void TearDown() override
    {
        // The pointer is null when the test stopped before it found a window, and deleting null
        // does nothing.
        delete window;
        frPreviewHook = {};
        frPreviewDialogs = {};
        frObjectsStop();
        BuildTest::TearDown();
    }
    QPointer<TfrPreviewForm> window;
};

TEST_F(CrossPreviewTest, SubtotalsShownInThePreviewWindow)
{
    std::vector<QVariantList> rows;
    static const char* const classes[] = {"1A", "1B", "2A"};
    static const char* const subjects[] = {"Italiano", "Matematica", "Storia", "Inglese"};
    // Three classes of four pupils with four subjects give 48 rows. Marks run from 5.0 to 9.0: for
    // k = 2, p = 3, s = 3 the sum 8 % 5 is 3, so Alunno 3d gets 8.0.
    for (int k = 0; k < 3; ++k)
        for (int p = 0; p < 4; ++p)
            for (int s = 0; s < 4; ++s)
                rows.push_back({classes[k], QStringLiteral("Alunno %1%2").arg(k + 1).arg(QChar(u'a' + p)), subjects[s],
                                5.0 + (k + p + s) % 5});
    CrossTable(form.get(), QStringLiteral("cdsVoti"), {"sClasse", "sAlunno", "sMateria", "rVoto"}, rows);
    frActiveReport = report;
    auto* view = new TfrCrossView;
    view->Name = QStringLiteral("Cross1");
    view->SetBounds(20, 900, 348, 94);
    view->Memo = QStringList{"cdsVoti", "sClasse+;sAlunno;", "sMateria;", "rVoto+avg;rVoto+count;"};
    view->Dictionary = QStringList{"sClasse=Classe", "sAlunno=Alunno", "sMateria=Materia", "rVoto+avg=Media",
                                   "rVoto+count=Voti"};
    page->Add(view);
    // The test has to get control back from ShowPreparedReport to find and examine the window.
    report->ModalPreview = false;
    ASSERT_TRUE(report->PrepareReport()) << report->LastErrorText.toStdString();
    ASSERT_EQ(report->EMFPages->Count(), 1);
    report->ShowPreparedReport();
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* w = qobject_cast<TfrPreviewForm*>(top))
            window = w;
    ASSERT_TRUE(window);
    window->resize(1000 + 16, 900 + 18 + 33);
    QCoreApplication::processEvents();
    window->SetZoom(1);
    EXPECT_EQ(window->Label1->text(), QStringLiteral("Pagina 1/1"));
    const QImage box = window->PBox->grab().toImage();
    // The grand-total fill (silver) and the subtotal fill (light grey) are both on the page.
    int silver = 0, light = 0;
    for (int y = 0; y < box.height(); ++y)
        for (int x = 0; x < box.width(); ++x) {
            // The mask drops the alpha byte, so an opaque 0xFFC0C0C0 compares equal to 0xC0C0C0.
            // Blended shades are not counted.
            const QRgb c = box.pixel(x, y) & 0xFFFFFF;
            silver += c == 0xC0C0C0;
            light += c == 0xF5F5F5;
        }
    EXPECT_GT(silver, 500);
    EXPECT_GT(light, 500);
    const QString shots = qEnvironmentVariable("TERVALIS_SCREENSHOTS");
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        window->grab().save(QDir(shots).filePath(QStringLiteral("preview-crosstab.png")));
    }
}

}  // namespace
