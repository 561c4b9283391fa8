// The printer wrapper: the virtual printer and its paper table, scripted printers through the backend seam,
// page paper through the wrapper, and the start-up without a usable printer.
#include "EngineFixture.h"
#include "FakePrinterBackend.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_Prntr.h"

namespace {

class PrinterTest : public EngineTest {
protected:
    void TearDown() override
    {
        EngineTest::TearDown();
        frPrinterBackendFactory = nullptr;
    }
    // Attaches the office printers to the engine's wrapper; the log starts empty.
    FakePrinterBackend* AttachOffice(int current = 0)
    {
        auto backend = MakeOffice();
        backend->Current = current;
        FakePrinterBackend* raw = backend.get();
        frPrinter->AttachPrinter(std::move(backend));
        raw->Log->clear();
        return raw;
    }
};

TEST_F(PrinterTest, WithoutPrintersOnlyTheVirtualPrinterAndNewPagesGetA4)
{
    ASSERT_TRUE(frPrinterReady);
    EXPECT_EQ(frPrinter->Printers, QStringList{QStringLiteral("Stampante virtuale")});
    EXPECT_TRUE(frPrinter->IsVirtual());
    // The wrapper's own code forces the next settings through; pages still get a real paper.
    EXPECT_EQ(frPrinter->PaperSize, -1);
    EXPECT_EQ(frDefaultPaperSize, 9);

    TfrPages pages;
    TfrPage* page = pages.Add();
    EXPECT_EQ(page->pgSize, 9);
    EXPECT_EQ(page->pgWidth, 2100);
    EXPECT_EQ(page->pgHeight, 2970);
    EXPECT_EQ(page->pgBin, 0xFFFF);
    EXPECT_EQ(page->PrnInfo.PageWidth, 758);
    EXPECT_EQ(page->PrnInfo.PageHeight, 1071);
    EXPECT_EQ(page->PrnInfo.OffsetX, 18);
}

TEST_F(PrinterTest, PaperTableHasItsRowsNamedFromTheEngineStrings)
{
    ASSERT_EQ(frPrinter->PaperSizes.size(), 67u);
    ASSERT_EQ(frPrinter->PaperNames.size(), 67);
    EXPECT_EQ(frPrinter->PaperSizes[0], 1);
    EXPECT_EQ(frPrinter->PaperSizes[46], 47);
    EXPECT_EQ(frPrinter->PaperSizes[47], 50);
    EXPECT_EQ(frPrinter->PaperSizes[65], 68);
    EXPECT_EQ(frPrinter->PaperSizes[66], 256);
    EXPECT_EQ(frPrinter->PaperNames[0], QStringLiteral("Letter, 8 1/2 x 11\""));
    EXPECT_EQ(frPrinter->PaperNames[8], QStringLiteral("A4 210 x 297 mm"));
    EXPECT_EQ(frPrinter->PaperNames[66], QStringLiteral("Personalizzata"));
    for (int i = 0; i < 67; ++i)
        EXPECT_EQ(frPrinter->PaperNames[i], frLoadEngineString(55008 + i)) << i;
    EXPECT_EQ(frPaperInfo[34].X, 1760);  // B6 envelope is wider than high
    EXPECT_EQ(frPaperInfo[34].Y, 1250);
}

TEST_F(PrinterTest, VirtualPrinterMetrics)
{
    struct Case {
        int code, width, height, orientation;
        int pageWidth, pageHeight;
    } cases[] = {
        {9, 0, 0, 0, 758, 1071},      // A4 portrait
        {9, 0, 0, 1, 1071, 758},      // A4 landscape: width and height swapped first
        {1, 0, 0, 0, 779, 1008},      // Letter
        {8, 0, 0, 0, 1071, 1515},     // A3
        {256, 1234, 2345, 0, 445, 846},  // the custom size keeps what was set
        {256, 1234, 2345, 1, 445, 846},
    };
    for (const Case& c : cases) {
        frPrinter->SetPageSettings(c.code, c.width, c.height, -1, c.orientation, true);
        TfrPageMetrics m;
        m.DevPageWidth = 77;  // device fields stay as they were
        frPrinter->GetPageMetrics(m);
        EXPECT_EQ(m.PageWidth, c.pageWidth) << c.code << " " << c.orientation;
        EXPECT_EQ(m.PageHeight, c.pageHeight) << c.code << " " << c.orientation;
        EXPECT_EQ(m.OffsetX, 18);
        EXPECT_EQ(m.OffsetY, 18);
        EXPECT_EQ(m.PrintWidth, c.pageWidth - 36);
        EXPECT_EQ(m.PrintHeight, c.pageHeight - 36);
        EXPECT_EQ(m.DevPageWidth, 77);
    }
    frPrinter->SetPageSettings(9, 0, 0, -1, 0, true);
    TfrPageMetrics m;
    frPrinter->GetPageMetrics(m);
    EXPECT_EQ(m.PrintWidth, 722);
    EXPECT_EQ(m.PrintHeight, 1035);
}

TEST_F(PrinterTest, MatchingPageSettings)
{
    frPrinter->SetPageSettings(256, 1500, 2000, -1, 0, true);
    EXPECT_TRUE(frPrinter->MatchesPageSettings(256, 1501, 2000, 3, 0));  // bin not compared for custom
    EXPECT_TRUE(frPrinter->MatchesPageSettings(256, 1500, 1999, -1, 0));
    EXPECT_FALSE(frPrinter->MatchesPageSettings(256, 1502, 2000, -1, 0));
    EXPECT_FALSE(frPrinter->MatchesPageSettings(256, 1500, 2000, -1, 1));
    EXPECT_FALSE(frPrinter->MatchesPageSettings(9, 1500, 2000, -1, 0));

    frPrinter->SetPageSettings(9, 0, 0, 7, 1, true);
    EXPECT_TRUE(frPrinter->MatchesPageSettings(9, 0, 0, 7, 1));
    EXPECT_TRUE(frPrinter->MatchesPageSettings(9, 0, 0, -1, 1));
    EXPECT_TRUE(frPrinter->MatchesPageSettings(9, 0, 0, 0x1FFFF, 1));  // low 16 bits 0xFFFF: any source
    EXPECT_FALSE(frPrinter->MatchesPageSettings(9, 0, 0, 8, 1));
    EXPECT_FALSE(frPrinter->MatchesPageSettings(9, 0, 0, 7, 0));
    EXPECT_FALSE(frPrinter->MatchesPageSettings(256, 2970, 2100, 7, 1));
}

TEST_F(PrinterTest, IndexesOfMissingCodes)
{
    EXPECT_EQ(frPrinter->IndexOfPaperSize(9), 8);
    EXPECT_EQ(frPrinter->IndexOfPaperSize(49), 66);  // absent: the custom size's row
    EXPECT_EQ(frPrinter->IndexOfBin(-1), 0);
    EXPECT_EQ(frPrinter->IndexOfBin(7), 0);
    EXPECT_EQ(frPrinter->BinNames, QStringList{QStringLiteral("Default")});

    AttachOffice();
    EXPECT_EQ(frPrinter->IndexOfPaperSize(1), 2);
    EXPECT_EQ(frPrinter->IndexOfPaperSize(66), 2);  // the laser has no A2: its last paper
    EXPECT_EQ(frPrinter->IndexOfBin(1), 2);
    EXPECT_EQ(frPrinter->IndexOfBin(99), 0);
}

TEST_F(PrinterTest, ScriptedPrintersReadAndMeasured)
{
    AttachOffice(0);
    EXPECT_EQ(frPrinter->Printers,
              (QStringList{QStringLiteral("Laser"), QStringLiteral("Plotter"), QStringLiteral("Stampante virtuale")}));
    EXPECT_EQ(frPrinter->PrinterIndex, 0);
    EXPECT_EQ(frPrinter->VirtualPrinterIndex, 2);
    EXPECT_EQ(frPrinter->PaperSize, 9);
    EXPECT_EQ(frPrinter->PaperWidth, 2100);  // from the device's physical size and resolution
    EXPECT_EQ(frPrinter->PaperHeight, 2970);
    EXPECT_EQ(frPrinter->Orientation, 0);
    EXPECT_EQ(frPrinter->Bin, 15);
    EXPECT_EQ(frPrinter->PaperSizes, (std::vector<int>{9, 8, 1}));
    EXPECT_EQ(frPrinter->PaperNames,
              (QStringList{QStringLiteral("A4"), QStringLiteral("A3"), QStringLiteral("Letter")}));
    EXPECT_EQ(frPrinter->Bins, (std::vector<int>{-1, 15, 1}));
    EXPECT_EQ(frPrinter->BinNames, (QStringList{QStringLiteral("Default"), QStringLiteral("Automatico"),
                                                QStringLiteral("Cassetto 1")}));

    TfrPageMetrics m;
    frPrinter->GetPageMetrics(m);
    EXPECT_EQ(m.DevPageWidth, 4961);
    EXPECT_EQ(m.DevPageHeight, 7016);
    EXPECT_EQ(m.PageWidth, 758);
    EXPECT_EQ(m.PageHeight, 1071);
    EXPECT_EQ(m.DevOffsetX, 50);
    EXPECT_EQ(m.OffsetX, 8);
    EXPECT_EQ(m.OffsetY, 8);
    EXPECT_EQ(m.DevPrintWidth, 4861);
    EXPECT_EQ(m.PrintWidth, 742);
    EXPECT_EQ(m.PrintHeight, 1056);
}

TEST_F(PrinterTest, ApplySettingsReadsBackWhatTheDeviceAccepted)
{
    FakePrinterBackend* backend = AttachOffice(0);
    frPrinter->SetPageSettings(8, 0, 0, 1, 1, false);  // A3 landscape from source 1
    EXPECT_EQ(backend->Log->first(), QStringLiteral("apply 8 0x0 or 1 bin 1 copies 1"));
    EXPECT_EQ(frPrinter->PaperSize, 8);
    EXPECT_EQ(frPrinter->Orientation, 1);
    EXPECT_EQ(frPrinter->PaperWidth, 4200);
    EXPECT_EQ(frPrinter->PaperHeight, 2970);
    EXPECT_EQ(frPrinter->Bin, 1);

    // The same settings again reach nothing; the default source keeps the device's own.
    backend->Log->clear();
    frPrinter->SetPageSettings(8, 4200, 2970, -1, 1, false);
    EXPECT_TRUE(backend->Log->isEmpty());
    frPrinter->SetPageSettings(9, 0, 0, -1, 0, false);
    EXPECT_EQ(frPrinter->Bin, 1);

    // While a job prints, nothing changes.
    backend->Busy = true;
    backend->Log->clear();
    frPrinter->SetPageSettings(1, 0, 0, -1, 0, true);
    EXPECT_TRUE(backend->Log->isEmpty());
    EXPECT_EQ(frPrinter->PaperSize, 9);
}

TEST_F(PrinterTest, ApplyErrorsReachTheCaller)
{
    AttachOffice(0);
    EXPECT_THROW(frPrinter->SetPageSettings(20, 0, 0, -1, 0, false), EInvalidOperation);
    // The wrapper keeps what the device holds, so the same request is tried (and refused) again.
    EXPECT_EQ(frPrinter->PaperSize, 9);
    EXPECT_FALSE(frPrinter->MatchesPageSettings(20, 0, 0, -1, 0));
    EXPECT_THROW(frPrinter->SetPageSettings(20, 0, 0, -1, 0, false), EInvalidOperation);
}

TEST_F(PrinterTest, ChangePaperRetriesARefusedPaperAsCustomSize)
{
    FakePrinterBackend* backend = AttachOffice(0);
    TfrPage page(20, 1048, 2413, 15, 0);  // #10 envelope: the laser refuses it
    ASSERT_EQ(backend->Log->filter(QStringLiteral("apply")).size(), 2);
    EXPECT_EQ(backend->Log->filter(QStringLiteral("apply"))[0], QStringLiteral("apply 20 0x0 or 0 bin 15 copies 1"));
    EXPECT_EQ(backend->Log->filter(QStringLiteral("apply"))[1],
              QStringLiteral("apply 256 1048x2413 or 0 bin -1 copies 1"));
    EXPECT_EQ(page.pgSize, 256);
    EXPECT_EQ(page.pgWidth, 1048);
    EXPECT_EQ(page.pgHeight, 2413);
    EXPECT_EQ(page.pgBin, 15);  // the device kept its source
    EXPECT_EQ(page.PrnInfo.DevPageWidth, static_cast<int>(Round(1048 / 254.0 * 600)));
    EXPECT_EQ(page.PrnInfo.OffsetX, 8);

    page.ChangePaper(9, 0, 0, -1, 1);
    EXPECT_EQ(page.pgSize, 9);
    EXPECT_EQ(page.pgOr, 1);
    EXPECT_EQ(page.pgWidth, 2970);
    EXPECT_EQ(page.PrnInfo.PageWidth, 1071);
}

TEST_F(PrinterTest, AFailingDeviceSwitchesToTheVirtualPrinter)
{
    FakePrinterBackend* backend = AttachOffice(0);
    backend->Devices[1].FailRead = true;
    frPrinter->SetPrinterIndex(1);
    EXPECT_EQ(*backend->Log, (QStringList{QStringLiteral("select 1"), QStringLiteral("read")}));
    EXPECT_TRUE(frPrinter->IsVirtual());
    EXPECT_EQ(frPrinter->PrinterIndex, 2);
    EXPECT_EQ(frPrinter->PaperSizes.size(), 67u);

    // A device without settings does the same.
    backend->Devices[0].NoDeviceMode = true;
    frPrinter->SetPrinterIndex(0);
    EXPECT_TRUE(frPrinter->IsVirtual());
}

TEST_F(PrinterTest, SelectingTheCurrentIndexAgainTouchesNothing)
{
    FakePrinterBackend* backend = AttachOffice(1);
    EXPECT_EQ(frPrinter->PrinterIndex, 1);
    EXPECT_EQ(frPrinter->PaperSize, 66);
    frPrinter->SetPrinterIndex(1);
    EXPECT_TRUE(backend->Log->isEmpty());
    frPrinter->SetPrinterIndex(0);
    EXPECT_EQ(*backend->Log, (QStringList{QStringLiteral("select 0"), QStringLiteral("read")}));
    backend->Log->clear();
    frPrinter->SetPrinterIndex(0);
    frPrinter->SetPrinterIndex(99);
    EXPECT_TRUE(backend->Log->isEmpty());
    // The virtual printer asks the device nothing.
    frPrinter->SetPrinterIndex(2);
    EXPECT_TRUE(backend->Log->isEmpty());
    frPrinter->ShowPropertiesDialog();
    EXPECT_TRUE(backend->Log->isEmpty());
}

TEST_F(PrinterTest, StartWithAPrinterTakesItsPaper)
{
    frEngineStop();
    frPrinterBackendFactory = [] { return MakeOffice(); };
    frEngineStart();
    ASSERT_TRUE(frPrinterReady);
    EXPECT_EQ(frPrinter->Printers.size(), 3);
    EXPECT_FALSE(frPrinter->IsVirtual());
    EXPECT_EQ(frDefaultPaperSize, 9);
    EXPECT_EQ(frPrinter->PaperSize, 9);
}

TEST_F(PrinterTest, StartWithoutAUsablePrinter)
{
    struct Case {
        const char* what;
        std::function<std::unique_ptr<TfrPrinterBackend>()> factory;
    } cases[] = {
        {"no device settings",
         [] {
             auto b = MakeOffice();
             b->Devices[0].NoDeviceMode = true;
             return std::unique_ptr<TfrPrinterBackend>(std::move(b));
         }},
        {"print system fails", []() -> std::unique_ptr<TfrPrinterBackend> {
             throw EInvalidOperation(QStringLiteral("no answer"));
         }},
    };
    for (const Case& c : cases) {
        frEngineStop();
        frPrinterBackendFactory = c.factory;
        frEngineStart();
        EXPECT_TRUE(frPrinterReady) << c.what;
        EXPECT_TRUE(frPrinter->IsVirtual()) << c.what;
        EXPECT_EQ(frPrinter->PaperSize, -1) << c.what;
        EXPECT_EQ(frDefaultPaperSize, 9) << c.what;
        EXPECT_EQ(frPrinter->Printers.last(), QStringLiteral("Stampante virtuale")) << c.what;
    }
}

// Sources as drivers and printers name them: the platform's code where the name says which source it is, numbers
// from 256 for the rest in the device's order, and never one code twice.
TEST(PaperSourceCodes, FromKeywordsAndNames)
{
    const struct {
        const char* keyword;
        const char* name;
        int code;
    } cases[] = {
        {"Upper", "Upper Tray", 1},
        {"top", "top", 1},
        {"Lower", "Cassetto", 2},  // the keyword says which before the name
        {"bottom", "", 2},
        {"Middle", "Middle Tray", 3},
        {"ManualFeed", "Manual Feed", 4},
        {"manual", "Vassoio bypass", 4},
        {"Envelope", "Envelope Feeder", 5},
        {"EnvManual", "Manual Envelope", 6},
        {"AutoSelect", "Auto Select", 7},
        {"auto", "", 7},
        {"Tractor", "", 8},
        {"SmallFormat", "", 9},
        {"LargeFormat", "", 10},
        {"LargeCapacity", "Large Capacity Tray", 11},
        {"large-capacity", "", 11},
        {"LCT", "", 11},
        {"Cassette", "", 14},
        {"Tray1", "Tray 1", 0},
        {"tray-2", "Tray 2", 0},
        {"Laptop", "Desktop", 0},  // "top" only as a word of its own
        {"", "", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(frStandardBinCode(QString::fromUtf8(c.keyword), QString::fromUtf8(c.name)), c.code)
            << c.keyword << " / " << c.name;

    const auto codes = [](std::initializer_list<const char*> keywords) {
        std::vector<std::pair<QString, QString>> sources;
        for (const char* k : keywords)
            sources.emplace_back(QString::fromUtf8(k), QString());
        return frBinCodes(sources);
    };
    EXPECT_EQ(codes({"Tray1", "Upper", "Tray2", "Manual", "Tray3"}), (std::vector<int>{256, 1, 257, 4, 258}));
    // A second source that says the same standard source gets its own number.
    EXPECT_EQ(codes({"Upper", "top", "Lower"}), (std::vector<int>{1, 256, 2}));
    EXPECT_TRUE(codes({}).empty());
}

// A page on the default source stays there whatever source an earlier page left on the printer; another source
// on a matching paper reaches the device.
TEST_F(PrinterTest, PagesKeepTheirOwnSource)
{
    FakePrinterBackend* backend = AttachOffice(0);
    TfrPage tray(9, 0, 0, 1, 0);
    EXPECT_EQ(tray.pgBin, 1);
    TfrPage byDefault(9, 0, 0, -1, 0);
    EXPECT_EQ(byDefault.pgBin, 0xFFFF);
    TfrPage stored(9, 0, 0, 0xFFFF, 0);
    EXPECT_EQ(stored.pgBin, 0xFFFF);

    backend->Log->clear();
    frPrinter->SetPageSettings(256, 1500, 2000, -1, 0, true);
    frPrinter->SetPageSettings(256, 1500, 2000, 15, 0, false);  // same custom paper, another source
    EXPECT_EQ(backend->Log->filter(QStringLiteral("apply")).size(), 2);
    EXPECT_EQ(frPrinter->Bin, 15);
}

}  // namespace
