// Printing prepared pages: page lists, copies and collation, jobs split by paper, the rectangles pages are drawn
// into, cancelling, and the PDF file printer read back with poppler's tools.
#include "TemplateFixtures.h"
#include "platform/Exceptions.h"
#include "platform/Metafile.h"
#include "report/engine/core/FR_ClassEMFPages.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "report/engine/core/FR_ClassPrint.h"
#include "report/engine/core/FR_Prntr.h"
#include "report/engine/core/FR_PrntrPdf.h"
#include "report/engine/core/FR_PrntrRecord.h"
#include "tests/support/OutsidePrograms.h"
#include "tests/support/PdfWords.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <optional>

namespace {

// Prints small prepared reports and checks what reaches the printer, after first checking how page
// lists and copy counts are read. PrintTest sets the printer factory before the engine fixture
// starts, stores pages holding a known text each, prints through the report and reads the jobs
// back from the recording printer. PdfPrintTest builds on it but swaps in the PDF printer and
// answers the save prompt itself, so its results are files and proposed names. Printer, hooks and
// factory are globals shared by the tests, so what is set must be set before printing and cleared
// afterwards.
QList<int> Range(int from, int to)
{
    QList<int> r;
    for (int i = from; i <= to; ++i)
        r.append(i);
    return r;
}

// One text and what parsing it must give. No value means that parsing throws EConvertError; an
// empty list means that the text is well formed but names no page, as "12-5" does.
struct PageListCase {
    const char* text;
    std::optional<QList<int>> pages;  // none: refused
};

TEST(PageList, TextsOnTwentyPages)
{
    // The report has 20 pages: "5-" runs on to 20, and "18-1000000000" stops there as well. A
    // backward range adds nothing but does not spoil the rest, so "1,12-5" still gives page 1.
    const PageListCase cases[] = {
        {"1,3,5-12", QList<int>{1, 3} + Range(5, 12)},
        {"5-", Range(5, 20)},
        {" 1 , 3 ", QList<int>{1, 3}},
        {"12-5", QList<int>{}},
        {"1,12-5", QList<int>{1}},
        {"", QList<int>{}},
        {"18-1000000000", Range(18, 20)},  // a huge range adds only the report's pages
        {"1,,3", std::nullopt},
        {"-5", std::nullopt},
        {"1;3", std::nullopt},
    };
    for (const PageListCase& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        if (c.pages) {
            EXPECT_EQ(frParsePageList(text, 20), *c.pages);
        } else {
            EXPECT_THROW(frParsePageList(text, 20), EConvertError);
        }
        // What the print dialog accepts: parses and selects a page of the report, or is empty.
        const bool selects = text.isEmpty() || (c.pages && !c.pages->isEmpty());
        // The empty text counts as a selection although it parses to an empty list, because
        // printing takes it as the whole report. "12-5" parses to an empty list too, but selects
        // nothing.
        EXPECT_EQ(frPageListSelects(text, 20), selects);
    }
    // Well-formed numbers past the last page are no parse error, yet they select nothing.
    EXPECT_FALSE(frPageListSelects(QStringLiteral("21,30"), 20));
}

TEST(PageList, CopiesText)
{
    // Leading digits count and the rest is dropped, so "12x" gives 12. Zero, or a text without
    // leading digits, gives one copy.
    const std::pair<const char*, int> cases[] = {{"0", 1}, {"", 1}, {"1", 1}, {"3", 3}, {"12x", 12}, {"x", 1}};
    for (const auto& [text, copies] : cases)
        EXPECT_EQ(frCopiesOf(QString::fromUtf8(text)), copies) << text;
}

// A report whose prepared pages each hold one text "P<n>", printed on the recording printer (600 dpi, a 50-pixel
// unprintable border).
class PrintTest : public TemplateTest {
protected:
    void SetUp() override
    {
        // The factory has to be in place before the base SetUp, since an engine start makes its
        // printer from it. Printer() relies on the result being the recording backend.
        frPrinterBackendFactory = [] { return std::make_unique<TfrRecordingPrinterBackend>(); };
        TemplateTest::SetUp();
        frActiveReport = report;
        report->ShowProgress = false;
    }
    void TearDown() override
    {
        // The factory is global, so it is cleared once the base has finished, and the next test
        // does not inherit the recording printer.
        TemplateTest::TearDown();
        frPrinterBackendFactory = nullptr;
    }
    // The cast is unchecked: it holds only while the recording backend is attached. PdfPrintTest
    // attaches another one, so its tests must not call this.
    TfrRecordingPrinterBackend& Printer() { return *static_cast<TfrRecordingPrinterBackend*>(frPrinter->Backend()); }

    // Appends a prepared page with the text "P<n>", n counting from 1. The defaults give A4
    // portrait (code 9) on the default source (-1). Width and height matter for the custom size
    // and are in tenths of a millimetre.
    void AddPage(int size = 9, int orientation = 0, int width = 0, int height = 0, bool useMargins = true,
                 int bin = -1)
    {
        TfrEMFPages& pages = *report->EMFPages;
        const int n = pages.Count() + 1;
        // This paper carries the source and the margin setting into the page record. The page
        // built further down only carries the content, so it is made with the default source.
        TfrPage paper(size, width, height, bin, orientation);
        paper.UseMargins = useMargins;
        pages.Add(&paper);
        TfrEMFPage& record = pages[n - 1];
        record.Page = std::make_unique<TfrPage>(size, width, height, -1, orientation);
        auto* memo = new TfrMemoView;
        memo->Name = QStringLiteral("Memo%1").arg(n);
        memo->Memo = QStringList{QStringLiteral("P%1").arg(n)};
        memo->SetBounds(92, 92, 200, 30);
        // Without a gap the text starts exactly at the memo's left edge, 92 units from the paper's
        // edge. The PDF test measures that position.
        memo->GapX = memo->GapY = 0;
        record.Page->Add(memo);
        // The page is stored before it is dropped, so printing has to bring the content back from
        // the stored form, as it would for a finished report.
        pages.StorePage(n - 1);
        record.Page.reset();
    }
    void AddPages(int count)
    {
        for (int i = 0; i < count; ++i)
            AddPage();
    }
    // The texts of a job's pages in the order printed.
    static QStringList Printed(const TfrRecordedJob& job)
    {
        // A page's text records are joined into one entry, and a page without text still adds an
        // empty entry, so the list is as long as the job has pages.
        QStringList texts;
        for (const TfrRecordedPage& page : job.Pages) {
            QString text;
            for (const TMetaRecord& r : page.Page->Records())
                if (r.Kind == TMetaRecordKind::Text)
                    text += r.Text;
            texts.append(text);
        }
        return texts;
    }
    static QStringList Texts(std::initializer_list<int> numbers)
    {
        QStringList t;
        for (int n : numbers)
            t.append(QStringLiteral("P%1").arg(n));
        return t;
    }
};

// Collated copies are made by sending the whole page run three times in one job whose own count
// stays 1. Uncollated copies send each page once and leave the multiplying to the job's count.
// Having both at work would give nine copies instead of three.
TEST_F(PrintTest, CopiesCollatedAndNot)
{
    AddPages(3);
    report->PrintPreparedReport(QString(), 3, 0, true);
    ASSERT_EQ(Printer().Jobs.size(), 1u);
    // This refers into the job list, so its checks must come before the list is cleared below.
    const TfrRecordedJob& collated = Printer().Jobs[0];
    EXPECT_TRUE(collated.Ended);
    EXPECT_EQ(collated.Copies, 1);
    EXPECT_TRUE(collated.Collate);
    EXPECT_EQ(collated.Title, QStringLiteral("Senza titolo"));
    EXPECT_EQ(collated.Printer, QStringLiteral("Registratore"));
    EXPECT_EQ(Printed(collated), Texts({1, 2, 3, 1, 2, 3, 1, 2, 3}));

    Printer().Jobs.clear();
    report->Title = QStringLiteral("Voti");
    report->PrintPreparedReport(QString(), 3, 0, false);
    ASSERT_EQ(Printer().Jobs.size(), 1u);
    EXPECT_EQ(Printer().Jobs[0].Copies, 3);
    EXPECT_EQ(Printer().Jobs[0].Title, QStringLiteral("Voti"));
    EXPECT_EQ(Printed(Printer().Jobs[0]), Texts({1, 2, 3}));

    Printer().Jobs.clear();
    // Zero copies still prints one.
    report->PrintPreparedReport(QString(), 0, 0, false);
    ASSERT_EQ(Printer().Jobs.size(), 1u);
    EXPECT_EQ(Printer().Jobs[0].Copies, 1);
}

TEST_F(PrintTest, PageListsAndOddEven)
{
    AddPages(6);
    // Selector 1 keeps the odd pages, 2 the even ones and 0 both, applied on top of the list:
    // "1-4" with 2 leaves P2 and P4, and "1" with 2 leaves nothing.
    struct Case {
        const char* list;
        quint8 selector;
        QStringList printed;  // empty: no job at all
    };
    const Case cases[] = {
        {"1-4", 1, Texts({1, 3})},
        {"1-4", 2, Texts({2, 4})},
        {"", 2, Texts({2, 4, 6})},
        {"5-", 0, Texts({5, 6})},
        {"1,12-5", 0, Texts({1})},
        {"12-5", 0, {}},  // selects nothing: prints nothing, not every page
        {"9", 0, {}},
        {"1", 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 / %2").arg(QString::fromUtf8(c.list)).arg(c.selector).toStdString());
        Printer().Jobs.clear();
        report->PrintPreparedReport(QString::fromUtf8(c.list), 1, c.selector, true);
        if (c.printed.isEmpty()) {
            // With nothing selected no job may be started, not even one without pages.
            EXPECT_TRUE(Printer().Jobs.empty());
        } else {
            ASSERT_EQ(Printer().Jobs.size(), 1u);
            EXPECT_EQ(Printed(Printer().Jobs[0]), c.printed);
        }
    }
    // A list that does not parse prints nothing and says why.
    Printer().Jobs.clear();
    report->PrintPreparedReport(QStringLiteral("1,,3"), 1, 0, true);
    EXPECT_TRUE(Printer().Jobs.empty());
    // The messages are not cleared within this test, so a count of one also shows that the lists
    // selecting nothing raised no message.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, QStringLiteral("Errore"));
}

// Pages are split where the paper changes from one page to the next, not gathered by paper:
// portrait P4 does not join P1 and P2, because landscape P3 lies between them and the page order
// must hold.
TEST_F(PrintTest, OneJobPerRunOfEqualPaperEachWithTheCopies)
{
    AddPage(9, 0);
    AddPage(9, 0);
    AddPage(9, 1);
    AddPage(9, 0);
    AddPage(9, 1);
    AddPage(9, 1);
    report->PrintPreparedReport(QString(), 2, 0, false);
    const std::vector<TfrRecordedJob>& jobs = Printer().Jobs;
    ASSERT_EQ(jobs.size(), 4u);
    const QStringList expected[] = {Texts({1, 2}), Texts({3}), Texts({4}), Texts({5, 6})};
    for (size_t i = 0; i < jobs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(jobs[i].Ended);
        EXPECT_EQ(jobs[i].Copies, 2);  // the count survives every change of paper
        EXPECT_EQ(jobs[i].Paper.Orientation, i % 2 == 0 ? 0 : 1);
        EXPECT_EQ(jobs[i].Paper.Copies, 1);  // the device's own count stays 1
        EXPECT_EQ(Printed(jobs[i]), expected[i]);
    }
    // The second job is landscape, so its metrics must come from the device after the change of
    // paper, not from the portrait job before it.
    EXPECT_GT(jobs[1].Metrics.PhysicalWidth, jobs[1].Metrics.PhysicalHeight);
}

// A job carries one paper source: each run of pages on one source is a job of its own, in page order, and a
// page on the default source after one on a tray goes in a job that names none.
TEST_F(PrintTest, OneJobPerRunOfEqualSource)
{
    for (int bin : {1, 1, 2, -1, -1, 1})
        AddPage(9, 0, 0, 0, true, bin);
    report->PrintPreparedReport(QString(), 1, 0, false);
    const std::vector<TfrRecordedJob>& jobs = Printer().Jobs;
    ASSERT_EQ(jobs.size(), 4u);
    const struct {
        int bin;
        QStringList pages;
    } expected[] = {{1, Texts({1, 2})}, {2, Texts({3})}, {-1, Texts({4, 5})}, {1, Texts({6})}};
    for (size_t i = 0; i < jobs.size(); ++i) {
        SCOPED_TRACE(i);
        // The default source appears as -1 or as 0xFFFF, so only the low 16 bits are compared: -1
        // & 0xFFFF is 0xFFFF.
        EXPECT_EQ(jobs[i].Paper.Bin & 0xFFFF, expected[i].bin & 0xFFFF);
        EXPECT_EQ(Printed(jobs[i]), expected[i].pages);
    }
}

TEST_F(PrintTest, TargetRectanglesWithAndWithoutMargins)
{
    AddPage(9, 0, 0, 0, true);
    AddPage(9, 0, 0, 0, false);
    TfrEMFPage& second = (*report->EMFPages)[1];
    // These margins are in page units, not printer pixels. They count because the second page was
    // added without using the printer's margins.
    second.LeftMargin = 36;
    second.TopMargin = 18;
    second.RightMargin = 54;
    second.BottomMargin = 72;
    report->PrintPreparedReport(QString(), 1, 0, true);
    // Differing margins do not split a job; only paper and source do in these tests.
    ASSERT_EQ(Printer().Jobs.size(), 1u);
    const TfrRecordedJob& job = Printer().Jobs[0];
    ASSERT_EQ(job.Pages.size(), 2u);
    // A4 at 600 dpi: 4961 x 7016 pixels, printable 4861 x 6916 from (50, 50), that is 742 x 1056 units.
    EXPECT_EQ(job.Pages[0].Target, QRect(-50, -50, 4961, 7016));
    // Margins are scaled from units to pixels: left 36 * 4861 / 742 = 236 and top 18 * 6916 / 1056
    // = 118. The right edge is (742 - 54) * 4861 / 742 = 4507 and the bottom edge (1056 - 72) *
    // 6916 / 1056 = 6444. The first page instead covers the whole paper, whose corner lies 50
    // pixels outside the printable area.
    EXPECT_EQ(job.Pages[1].Target, QRect(236, 118, 4507 - 236, 6444 - 118));
    EXPECT_EQ(second.PrnInfo.PrintWidth, 742);
    EXPECT_EQ(second.PrnInfo.DevPrintHeight, 6916);
}

TEST_F(PrintTest, CancelAfterSecondPageAbortsAndPagesAreReleased)
{
    AddPages(5);
    // The stop is only a request: page 2 still ends up in the job, and page 3 is not begun.
    report->OnProgress = [this](int n) {
        if (n == 2)
            report->StopRequested = true;
    };
    report->PrintPreparedReport(QString(), 1, 0, true);
    ASSERT_EQ(Printer().Jobs.size(), 1u);
    EXPECT_TRUE(Printer().Jobs[0].Aborted);
    EXPECT_FALSE(Printer().Jobs[0].Ended);
    EXPECT_EQ(Printed(Printer().Jobs[0]), Texts({1, 2}));
    // Pages loaded for printing must be let go on the abort path too, or a cancelled job would
    // keep them in memory.
    for (int i = 0; i < report->EMFPages->Count(); ++i) {
        EXPECT_FALSE((*report->EMFPages)[i].Page) << i;
        EXPECT_FALSE((*report->EMFPages)[i].Visible) << i;
    }
    EXPECT_FALSE(report->StopRequested && frPrinter->Backend()->Printing());

    // Printing again clears the stop request.
    report->OnProgress = nullptr;
    // The progress handler was removed first, since it would raise the stop again at page 2.
    report->PrintPreparedReport(QString(), 1, 0, true);
    ASSERT_EQ(Printer().Jobs.size(), 2u);
    EXPECT_EQ(Printed(Printer().Jobs[1]).size(), 5);
}

TEST_F(PrintTest, RefusedPaperGoesAsCustomSizeAndAWithdrawnJobPrintsNothing)
{
    AddPage();
    TfrEMFPage& page = (*report->EMFPages)[0];
    // The code is written straight into the record because a TfrPage built with a refused code
    // turns it into the custom size itself, and printing would then never meet the refusal.
    page.pgSize = 200;  // no such paper
    page.pgWidth = 1500;
    page.pgHeight = 2000;
    report->PrintPreparedReport(QString(), 1, 0, true);
    ASSERT_EQ(Printer().Jobs.size(), 1u);
    EXPECT_EQ(Printer().Jobs[0].Paper.PaperSize, frCustomPaperSize);
    EXPECT_EQ(Printer().Jobs[0].Paper.PaperWidth, 1500);
    // 1500 tenths of a millimetre at 600 dpi: 1500 / 254 * 600 = 3543 pixels.
    EXPECT_EQ(Printer().Jobs[0].Metrics.PhysicalWidth, 3543);

    Printer().Jobs.clear();
    // A job the printer turns down ends quietly: no job is recorded and no message is shown.
    Printer().RefuseJobs = true;
    report->PrintPreparedReport(QString(), 1, 0, true);
    EXPECT_TRUE(Printer().Jobs.empty());
    EXPECT_TRUE(messages.empty());
}

// With the dialog switched off the report's defaults go straight to the printer. With it on, the
// same defaults are handed to the dialog as its starting values, and what it leaves in the options
// is printed.
TEST_F(PrintTest, WithDialogUsesTheDefaultsOrTheDialog)
{
    AddPages(2);
    report->DefaultCopies = 2;
    report->DefaultCollate = false;
    report->ShowPrintDialog = false;
    report->PrintPreparedReportWithDialog();
    ASSERT_EQ(Printer().Jobs.size(), 1u);
    EXPECT_EQ(Printer().Jobs[0].Copies, 2);

    report->ShowPrintDialog = true;
    TfrPrintOptions seen;
    frPrintDialogHook.Run = [&seen](TfrReport&, TfrPrintOptions& options) {
        seen = options;
        options.PageNumbers = QStringLiteral("2");
        return true;
    };
    report->PrintPreparedReportWithDialog();
    // The hook is global and holds a reference to the local variable seen, so it must be removed
    // before this test returns.
    frPrintDialogHook.Run = nullptr;
    EXPECT_EQ(seen.Copies, 2);
    EXPECT_FALSE(seen.Collate);
    ASSERT_EQ(Printer().Jobs.size(), 2u);
    EXPECT_EQ(Printed(Printer().Jobs[1]), Texts({2}));
}

// ---- the PDF printer ---------------------------------------------------------------------------------------

QString Tool(const char* name) { return QStandardPaths::findExecutable(QString::fromLatin1(name)); }

QString RunTool(const QString& program, const QStringList& args)
{
    return QString::fromUtf8(TestSupport::RunTool(program, args).out);
}

// Prints to PDF files in a temporary folder. The save prompt is answered by a hook that notes the
// proposed name and then redirects the job to job1.pdf, job2.pdf and so on, so a test can check
// both the proposal and the file. The recording printer is replaced here, which makes Printer()
// unusable.
class PdfPrintTest : public PrintTest {
protected:
    void SetUp() override
    {
        PrintTest::SetUp();
        // This comes after the base SetUp, because the wrapper must exist before another backend
        // can be attached to it.
        frPrinter->AttachPrinter(std::make_unique<TfrPdfPrinterBackend>());
        frUserHook.SaveFile = [this](const QString&, const QString&, QString& fileName) {
            // The proposal is noted before the file is named, so the numbering starts at 1 and
            // job<i + 1>.pdf belongs to proposed[i].
            proposed.append(fileName);
            fileName = dir.filePath(QStringLiteral("job%1.pdf").arg(proposed.size()));
            return true;
        };
    }
    QTemporaryDir dir;
    QStringList proposed;
};

TEST_F(PdfPrintTest, OneFilePerPaperWithExactPageSizes)
{
    if (Tool("pdfinfo").isEmpty() || Tool("pdftotext").isEmpty())
        GTEST_SKIP() << "poppler-utils missing";
    EXPECT_EQ(frPrinter->Printers, (QStringList{QStringLiteral("PDF"), QStringLiteral("Stampante virtuale")}));
    AddPage(9, 0);
    AddPage(9, 1);
    AddPage(1, 0);
    AddPage(8, 0);
    AddPage(frCustomPaperSize, 0, 2000, 1000);
    AddPage(frCustomPaperSize, 0, 2000, 1000);
    report->Title = QStringLiteral("Voti 3A");
    report->PrintPreparedReport(QString(), 1, 0, true);
    EXPECT_TRUE(messages.empty());
    // Six pages give five files, as the two custom pages share one paper and so one job.
    ASSERT_EQ(proposed.size(), 5);
    EXPECT_EQ(QFileInfo(proposed[0]).fileName(), QStringLiteral("Voti 3A.pdf"));
    EXPECT_EQ(proposed[1], dir.filePath(QStringLiteral("Voti 3A.pdf"))) << "the folder of the last printed file";

    // Points per millimetre, for comparison with the sizes pdfinfo prints: A4 is 210 * 72 / 25.4 =
    // 595.3 points wide. Letter is given directly in points.
    const double mm = 72 / 25.4;
    const struct {
        double w, h;
        int pages;
    } expected[] = {{210 * mm, 297 * mm, 1}, {297 * mm, 210 * mm, 1}, {612, 792, 1}, {297 * mm, 420 * mm, 1},
                    {200 * mm, 100 * mm, 2}};
    const QRegularExpression sizeLine(QStringLiteral("Page\\s+\\d+ size:\\s+([\\d.]+) x ([\\d.]+) pts"));
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const QString file = dir.filePath(QStringLiteral("job%1.pdf").arg(i + 1));
        ASSERT_TRUE(QFile::exists(file));
        // Asking for a page range makes pdfinfo print a size line per page. The upper bound 9 is
        // more than any file here holds, so counting those lines counts the pages.
        const QString info = RunTool(Tool("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                   QStringLiteral("9"), file});
        auto it = sizeLine.globalMatch(info);
        int pages = 0;
        while (it.hasNext()) {
            const auto m = it.next();
            ++pages;
            EXPECT_NEAR(m.captured(1).toDouble(), expected[i].w, 0.5);
            EXPECT_NEAR(m.captured(2).toDouble(), expected[i].h, 0.5);
        }
        EXPECT_EQ(pages, expected[i].pages) << info.toStdString();
        EXPECT_TRUE(info.contains(QStringLiteral("Voti 3A")));
    }

    // The text of the first page, without gap, one inch (92 units) from the paper's left edge.
    const QList<TestSupport::PdfWord> words = TestSupport::PdfWords(dir.filePath(QStringLiteral("job1.pdf")));
    const auto p1 = TestSupport::FindPdfWord(words, QStringLiteral("P1"));
    ASSERT_TRUE(p1) << TestSupport::PdfWordsText(words).toStdString();
    // One inch is 72 points in a PDF, so the memo's 92 units must come out as 72.
    EXPECT_NEAR(p1->xMin, 72.0, 1.0);

    // Kept for a look when a screenshot folder is given.
    const QByteArray shots = qgetenv("TERVALIS_SCREENSHOTS");
    // Nothing is copied when the variable is unset or empty. QFile::copy does not overwrite, so
    // files from an earlier run stay as they are.
    for (int i = 1; i <= 5 && !shots.isEmpty(); ++i)
        QFile::copy(dir.filePath(QStringLiteral("job%1.pdf").arg(i)),
                    QDir(QString::fromLocal8Bit(shots)).filePath(QStringLiteral("printed-%1.pdf").arg(i)));
}

// The file a job proposes is never in the program's current folder (the working folder, which goes to the school
// office whole): the user's documents folder, the home folder without one, or the folder last printed to.
TEST_F(PdfPrintTest, TheProposedFileIsOutsideTheCurrentFolder)
{
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
    // The guard puts the environment back even when an ASSERT leaves the test early. A null value
    // means the variable was not set before, so it is removed rather than left empty.
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", oldHome);
        if (oldConfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", oldConfig);
    });
    qputenv("HOME", QFile::encodeName(home.path()));
    // The user's own configuration can name another documents folder. An empty configuration
    // folder keeps the lookup to Documents under the temporary home.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    TfrPdfPrinterBackend backend;
    const QString documents = home.filePath(QStringLiteral("Documents"));

    // No documents folder: the home folder.
    EXPECT_EQ(backend.ProposedFile(QStringLiteral("Registro dei voti - 3A - Matematica")),
              home.filePath(QStringLiteral("Registro dei voti - 3A - Matematica.pdf")));
    // The same backend is asked again after the folder appears, so the place must be looked up at
    // each call and not remembered from the first.
    ASSERT_TRUE(QDir().mkpath(documents));
    // Characters such as "/", ":" and "?" become "-", so a title cannot add a folder level to the
    // path. A blank title falls back to the untitled name.
    const struct {
        const char* title;
        const char* file;
    } cases[] = {
        {"Registro dei voti - 3A - Matematica", "Registro dei voti - 3A - Matematica.pdf"},
        {"Registro delle note - 3A - Italiano/Latino", "Registro delle note - 3A - Italiano-Latino.pdf"},
        {"Voti: 3A?", "Voti- 3A-.pdf"},
        {"  ", "Senza titolo.pdf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const QString proposed = backend.ProposedFile(QString::fromUtf8(c.title));
        EXPECT_EQ(proposed, QDir(documents).filePath(QString::fromUtf8(c.file)));
        EXPECT_NE(QFileInfo(proposed).absolutePath(), QDir::currentPath());
    }

    // After a job the folder it went to.
    AddPages(1);
    // A fresh backend has printed nothing yet, so the first proposal must be the documents folder.
    // The hook then saves into the temporary folder, which the second proposal has to follow.
    frPrinter->AttachPrinter(std::make_unique<TfrPdfPrinterBackend>());
    report->Title = QStringLiteral("Registro dei debiti - 4B");
    report->PrintPreparedReport(QString(), 1, 0, true);
    report->PrintPreparedReport(QString(), 1, 0, true);
    ASSERT_EQ(proposed.size(), 2);
    EXPECT_EQ(proposed[0], QDir(documents).filePath(QStringLiteral("Registro dei debiti - 4B.pdf")));
    EXPECT_EQ(proposed[1], dir.filePath(QStringLiteral("Registro dei debiti - 4B.pdf")));
}

TEST_F(PdfPrintTest, CancelledPromptOrAbortLeavesNoFile)
{
    AddPages(3);
    // Returning false is the user cancelling the prompt.
    frUserHook.SaveFile = [](const QString&, const QString&, QString&) { return false; };
    report->PrintPreparedReport(QString(), 1, 0, true);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());

    frUserHook.SaveFile = [this](const QString&, const QString&, QString& fileName) {
        fileName = dir.filePath(QStringLiteral("out.pdf"));
        return true;
    };
    report->OnProgress = [this](int n) {
        if (n == 2)
            report->StopRequested = true;
    };
    report->PrintPreparedReport(QString(), 1, 0, true);
    // The stop comes when the job already has pages, so an unfinished file must not remain either.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());

    // A folder that cannot take the file is reported, not printed elsewhere.
    report->OnProgress = nullptr;
    frUserHook.SaveFile = [this](const QString&, const QString&, QString& fileName) {
        fileName = dir.filePath(QStringLiteral("missing/out.pdf"));
        return true;
    };
    report->PrintPreparedReport(QString(), 1, 0, true);
    // One message in the whole test: the cancelled prompt and the stopped job before it were
    // silent, and only the path that could not be written is reported.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.contains(QStringLiteral("missing/out.pdf")));
}

}  // namespace
