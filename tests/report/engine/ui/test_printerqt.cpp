// The Qt backend of the printer wrapper on a PDF-format printer, and the window-control routines.
#include "platform/Color.h"
#include "platform/Exceptions.h"
#include "platform/FormatSettings.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_Prntr.h"
#include "report/engine/ui/FR_PrntrQt.h"
#include "report/engine/ui/FR_UtilsUi.h"

#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Each test gets a freshly started engine, so printer settings made through frPrinter in one test
// do not reach the next.
class QtPrinterTest : public testing::Test {
protected:
    void SetUp() override { frEngineStart(); }
    void TearDown() override { frEngineStop(); }

    // The backend takes ownership of the QPrinter. Tests either keep the backend to look at the
    // device directly or move it into frPrinter with AttachPrinter. The null device as output name
    // keeps a run from leaving a PDF behind.
    static std::unique_ptr<TfrQtPrinterBackend> PdfBackend()
    {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(QStringLiteral("/dev/null"));
        printer->setPageSize(QPageSize(QPageSize::A4));
        return std::make_unique<TfrQtPrinterBackend>(std::move(printer));
    }
};

TEST_F(QtPrinterTest, PdfPrinterGivesA4MetricsOfItsResolution)
{
    auto backend = PdfBackend();
    EXPECT_EQ(backend->PrinterNames(), QStringList{QStringLiteral("PDF")});
    TfrDeviceSettings s;
    ASSERT_TRUE(backend->ReadSettings(s));
    EXPECT_EQ(s.PaperSize, 9);
    EXPECT_EQ(s.Orientation, 0);
    EXPECT_EQ(s.Bin, -1);

    const TfrDeviceMetrics m = backend->Metrics();
    // The resolution is asked for, not assumed, and the expected sizes follow from it. At 1200
    // dpi, for example, the width would be 595 / 72 * 1200, about 9917 pixels.
    const int dpi = backend->Printer()->resolution();
    EXPECT_GE(dpi, 300);
    EXPECT_EQ(m.LogPixelsX, dpi);
    // PDF pages are whole points: A4 is 595 x 842 points.
    EXPECT_NEAR(m.PhysicalWidth, 595 / 72.0 * dpi, 1.0);
    EXPECT_NEAR(m.PhysicalHeight, 842 / 72.0 * dpi, 1.0);
    EXPECT_GE(m.PhysicalOffsetX, 0);
    EXPECT_LE(m.PhysicalOffsetX + m.PrintWidth, m.PhysicalWidth);
    EXPECT_LE(m.PhysicalOffsetY + m.PrintHeight, m.PhysicalHeight);

    // Through the wrapper: A4 in report units whatever the resolution.
    frPrinter->AttachPrinter(std::move(backend));
    // The move leaves backend null, so from here on only the copies m and dpi can be used.
    EXPECT_EQ(frPrinter->Printers, (QStringList{QStringLiteral("PDF"), QStringLiteral("Stampante virtuale")}));
    EXPECT_FALSE(frPrinter->IsVirtual());
    EXPECT_EQ(frPrinter->PaperSize, 9);
    // Paper sizes are in tenths of a millimetre. 595 points are 595 / 72 * 254, about 2099, and
    // 842 points about 2970, so the whole-point page stays within the tolerance of 1.
    EXPECT_NEAR(frPrinter->PaperWidth, 2100, 1);  // read back from the device's pixels
    EXPECT_NEAR(frPrinter->PaperHeight, 2970, 1);
    EXPECT_EQ(frPrinter->PaperSizes.back(), 256);
    EXPECT_EQ(frPrinter->PaperNames.last(), QStringLiteral("Personalizzata"));
    EXPECT_EQ(frPrinter->PaperSizes[frPrinter->IndexOfPaperSize(8)], 8);
    EXPECT_EQ(frPrinter->BinNames, QStringList{QStringLiteral("Default")});
    TfrPageMetrics pm;
    frPrinter->GetPageMetrics(pm);
    EXPECT_NEAR(pm.PageWidth, 758, 1);
    EXPECT_NEAR(pm.PageHeight, 1071, 1);
    // The page width must match the rounded conversion exactly. The printable width below is only
    // held to half a unit.
    EXPECT_EQ(pm.PageWidth, static_cast<int>(Round(m.PhysicalWidth * frUnitsPerInch / dpi)));
    EXPECT_EQ(pm.DevPageWidth, m.PhysicalWidth);
    EXPECT_NEAR(pm.PrintWidth, m.PrintWidth * frUnitsPerInch / dpi, 0.5);
}

TEST_F(QtPrinterTest, SettingsAppliedToAPdfPrinter)
{
    frPrinter->AttachPrinter(PdfBackend());
    // Width and height are passed as 0, so the size comes from the code. Landscape swaps the
    // sides: 11 inches become the width, 2794, and 8.5 inches the height, 2159.
    frPrinter->SetPageSettings(1, 0, 0, -1, 1, false);  // Letter landscape
    EXPECT_EQ(frPrinter->PaperSize, 1);
    EXPECT_EQ(frPrinter->Orientation, 1);
    EXPECT_NEAR(frPrinter->PaperWidth, 2794, 1);
    EXPECT_NEAR(frPrinter->PaperHeight, 2159, 1);
    TfrPageMetrics pm;
    frPrinter->GetPageMetrics(pm);
    EXPECT_NEAR(pm.PageWidth, 1008, 1);
    EXPECT_NEAR(pm.PageHeight, 779, 1);

    frPrinter->SetPageSettings(256, 1500, 2000, -1, 0, false);
    EXPECT_EQ(frPrinter->PaperSize, 256);
    EXPECT_NEAR(frPrinter->PaperWidth, 1500, 1);
    EXPECT_NEAR(frPrinter->PaperHeight, 2000, 1);

    // A code Qt does not know is refused and the wrapper keeps what the device holds; the page takes the custom
    // size instead.
    EXPECT_THROW(frPrinter->SetPageSettings(48, 0, 0, -1, 0, false), EInvalidOperation);
    EXPECT_EQ(frPrinter->PaperSize, 256);
    TfrPage page(48, 1200, 1800, -1, 0);
    EXPECT_EQ(page.pgSize, 256);
    EXPECT_NEAR(page.pgWidth, 1200, 1);
    EXPECT_NEAR(page.pgHeight, 1800, 1);
    // The bin -1 is read back as its low 16 bits, 0xFFFF.
    EXPECT_EQ(page.pgBin, 0xFFFF);
}

TEST(ReportControls, ControlAtPointAndEnabling)
{
    QWidget form;
    form.resize(300, 200);
    auto* panel = new QWidget(&form);
    panel->setGeometry(10, 10, 200, 100);
    auto* edit = new QLineEdit(panel);
    edit->setGeometry(20, 20, 100, 24);
    auto* label = new QLabel(QStringLiteral("Nome"), &form);
    label->setGeometry(10, 150, 80, 20);
    auto* over = new QLabel(QStringLiteral("Sopra"), &form);  // created last: on top of the panel's corner
    over->setGeometry(180, 90, 60, 40);

    // Points are in the form's coordinates. The edit sits at (20, 20) inside a panel at (10, 10),
    // so it starts at (30, 30) on the form and contains (35, 35), while (15, 15) meets only the
    // panel.
    EXPECT_EQ(frFindControlAtPoint(&form, QPoint(35, 35)), edit);
    EXPECT_EQ(frFindControlAtPoint(&form, QPoint(15, 15)), panel);
    EXPECT_EQ(frFindControlAtPoint(&form, QPoint(200, 100)), over);
    // The panel ends at x = 209, so no child lies here, and the answer is null rather than the
    // form itself.
    EXPECT_EQ(frFindControlAtPoint(&form, QPoint(250, 20)), nullptr);
    // The form is never shown, so isVisible is false for every child. The lookup must still tell
    // this hidden label from the others.
    over->hide();
    EXPECT_EQ(frFindControlAtPoint(&form, QPoint(200, 100)), panel);

    frEnableControls({label, edit}, false);
    EXPECT_FALSE(label->isEnabled());
    EXPECT_FALSE(edit->isEnabled());
    // A label shows its state in the text colour, an edit in its background, hence the different
    // palette roles.
    EXPECT_EQ(label->palette().color(QPalette::Disabled, QPalette::WindowText), ColorToQColor(clGrayText));
    EXPECT_EQ(edit->palette().color(QPalette::Disabled, QPalette::Base), ColorToQColor(clBtnFace));
    frEnableControls({label, edit}, true);
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_EQ(label->palette().color(QPalette::WindowText), ColorToQColor(clWindowText));
    EXPECT_EQ(edit->palette().color(QPalette::Base), ColorToQColor(clWindow));
}

}  // namespace
