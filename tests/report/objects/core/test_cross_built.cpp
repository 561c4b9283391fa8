// Cross-tab reports built into prepared pages and read back: the generated text objects' texts, positions and
// frames; the grand totals switched off, one or several cell fields, abbreviated captions, a table wider than the
// page, two views, a view without its four lines, two builds in a row, the errors, and the PDF printer's output.
#include "CrossFixture.h"
#include "ObjectsFixture.h"
#include "tests/report/engine/core/BuildFixtures.h"

#include "platform/Canvas.h"
#include "report/engine/core/FR_Prntr.h"
#include "report/engine/core/FR_PrntrPdf.h"
#include "report/engine/core/FR_PrntrRecord.h"
#include "report/objects/core/FR_Cross.h"
#include "tests/support/OutsidePrograms.h"

#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <map>

namespace {

struct Printed {
    QString name;
    int left, top, width, height;
    int frame;
    QString text;
};

class CrossBuiltTest : public BuildTest {
protected:
    void SetUp() override
    {
        BuildTest::SetUp();
        frObjectsStart();
        frActiveReport = report;
    }
    void TearDown() override
    {
        frObjectsStop();
        BuildTest::TearDown();
    }
    TClientDataSet* Sales()
    {
        return CrossTable(form.get(), QStringLiteral("cdsVendite"), {"sR", "sC", "iV"},
                          {{"a", "x", 1}, {"a", "x", 3}, {"a", "y", 5}, {"b", "x", 7}});
    }
    TfrCrossView* View(TfrPage* p, const QStringList& lines, const QString& name = QStringLiteral("Cross1"))
    {
        frActiveReport = report;
        auto* v = new TfrCrossView;
        v->Name = name;
        v->SetBounds(20, 900, 348, 94);
        v->Memo = lines;
        p->Add(v);
        return v;
    }
    // The generated objects of every prepared page.
    std::vector<std::vector<Printed>> Pages()
    {
        std::vector<std::vector<Printed>> pages;
        for (int i = 0; i < report->EMFPages->Count(); ++i) {
            report->EMFPages->LoadPage(i);
            std::vector<Printed> page;
            for (TfrView* v : report->EMFPages->Pages(i).Page->Objects()) {
                QString text = v->Memo.join(u'|');
                text.remove(QChar(frParagraphMark));
                page.push_back({v->Name, v->Left, v->Top, v->Width, v->Height, v->FrameTyp, text});
            }
            report->EMFPages->Pages(i).Page.reset();
            pages.push_back(std::move(page));
        }
        return pages;
    }
    // The texts of a page's objects named from `prefix`, one line per top position, left to right.
    static QStringList Table(const std::vector<Printed>& page, const QString& prefix = QStringLiteral("CrossMemo"))
    {
        std::map<int, std::vector<const Printed*>> rows;
        for (const Printed& p : page)
            if (p.name.startsWith(prefix))
                rows[p.top].push_back(&p);
        QStringList lines;
        for (auto& [top, cells] : rows) {
            std::stable_sort(cells.begin(), cells.end(), [](auto* a, auto* b) { return a->left < b->left; });
            QStringList texts;
            for (const Printed* p : cells)
                texts.append(p->text);
            lines.append(texts.join(u'|'));
        }
        return lines;
    }
    static const Printed* Find(const std::vector<Printed>& page, const QString& text, int nth = 0)
    {
        for (const Printed& p : page)
            if (p.name.startsWith(QStringLiteral("CrossMemo")) && p.text == text && nth-- == 0)
                return &p;
        return nullptr;
    }
    QImage Rendered(int index)
    {
        TfrEMFPage& info = report->EMFPages->Pages(index);
        info.Visible = true;
        QImage image = ::Page(info.PrnInfo.PageWidth, info.PrnInfo.PageHeight);
        TCanvas canvas(&image);
        frOutputMode = 1;
        report->EMFPages->Draw(index, canvas, QRect(0, 0, image.width(), image.height()));
        return image;
    }
    const QStringList sums{"cdsVendite", "sR;", "sC;", "iV+;"};
};

TEST_F(CrossBuiltTest, TableWithHeadersTotalsAndFrames)
{
    Sales();
    View(page, sums);
    ASSERT_TRUE(report->PrepareReport()) << report->LastErrorText.toStdString();
    const auto pages = Pages();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(Table(pages[0]), (QStringList{"iV+  |     sC", "sR|x|y|Gran totale", "a|4|5|9", "b|7||7",
                                            "Gran totale|11|5|16"}));
    // Columns side by side from the header column's right edge; the header above at the same lefts.
    const Printed* a = Find(pages[0], QStringLiteral("a"));
    const Printed* four = Find(pages[0], QStringLiteral("4"));
    const Printed* five = Find(pages[0], QStringLiteral("5"));
    const Printed* x = Find(pages[0], QStringLiteral("x"));
    ASSERT_TRUE(a && four && five && x);
    EXPECT_EQ(a->left, 20);
    EXPECT_EQ(four->left, a->left + a->width);
    EXPECT_EQ(five->left, four->left + four->width);
    EXPECT_EQ(x->left, four->left);
    EXPECT_EQ(four->top, a->top);
    EXPECT_GE(four->height, 18);
    // Frames: the title open to the left, the first data row closed on top, the row above the grand total closed
    // at the bottom, the grand-total row framed all round, a row caption open to the right.
    const Printed* title = Find(pages[0], QStringLiteral("     sC"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->frame, frftTop | frftBottom | frftRight);
    EXPECT_EQ(title->width, four->width + five->width + Find(pages[0], QStringLiteral("9"))->width);
    EXPECT_EQ(four->frame, frftTop | frftLeft | frftRight);
    EXPECT_EQ(Find(pages[0], QStringLiteral("7"))->frame, frftLeft | frftRight | frftBottom);
    EXPECT_EQ(Find(pages[0], QStringLiteral("16"))->frame, 15);
    EXPECT_EQ(Find(pages[0], QStringLiteral("b"))->frame, frftTop | frftLeft | frftBottom);
    EXPECT_EQ(Find(pages[0], QStringLiteral("sR"))->frame, 15);
    Keep(Rendered(0), QStringLiteral("cross_built_simple"));
}

TEST_F(CrossBuiltTest, GrandTotalsOff)
{
    Sales();
    View(page, sums)->ShowGrandTotal = false;
    ASSERT_TRUE(report->PrepareReport());
    EXPECT_EQ(Table(Pages()[0]), (QStringList{"iV+  |     sC", "sR|x|y", "a|4|5", "b|7|"}));
}

TEST_F(CrossBuiltTest, SubtotalsAndSeveralCellFields)
{
    CrossTable(form.get(), QStringLiteral("cdsVendite"), {"iAnno", "iMese", "sMateria", "iV"},
               {{2001, 1, "ita", 10}, {2001, 2, "ita", 20}, {2002, 1, "mat", 5}, {2001, 1, "mat", 1}});
    TfrCrossView* v = View(page, {"cdsVendite", "iAnno+;iMese;", "sMateria;", "iV+;iV+count;"});
    v->Dictionary = QStringList{"iAnno=Anno", "iV+=Somma", "iV+count=Voti"};
    ASSERT_TRUE(report->PrepareReport()) << report->LastErrorText.toStdString();
    const auto pages = Pages();
    ASSERT_EQ(pages.size(), 1u);
    // A data-captions column; every row two stacked cells.
    EXPECT_EQ(Table(pages[0]), (QStringList{
                                   "|||     sMateria",
                                   "Anno|iMese|Data|ita|mat|Gran totale",
                                   "2001|1|Somma|Voti|10|1|11",
                                   "1|1|2",
                                   "|2|Somma|Voti|20||20",
                                   "1||1",
                                   "Totale||Somma|Voti|30|1|31",
                                   "2|1|3",
                                   "2002|1|Somma|Voti||5|5",
                                   "|1|1",
                                   "Totale||Somma|Voti|0|5|5",
                                   "0|1|1",
                                   "Gran totale||Somma|Voti|30|6|36",
                                   "2|2|4",
                               }));
    Keep(Rendered(0), QStringLiteral("cross_built_subtotals"));
}

TEST_F(CrossBuiltTest, GrandTotalRowPrintsAtItsOwnHeight)
{
    // A large font in the grand-total template makes that row taller than the data rows: its two stacked cells
    // take the measured height one below the other, and the band after the table starts below the row.
    CrossTable(form.get(), QStringLiteral("cdsVendite"), {"sR", "sC", "iV"}, {{"a", "x", 1}, {"b", "y", 2}});
    TfrCrossView* v = View(page, {"cdsVendite", "sR;", "sC;", "iV+;iV+count;"});
    v->Dictionary = QStringList{"iV+=S", "iV+count=N"};
    v->CreateObjects();
    auto* grand = dynamic_cast<TfrMemoView*>(page->FindObject(QStringLiteral("GrandRowTotalMemoCross1")));
    ASSERT_NE(grand, nullptr);
    grand->Font.SetSize(24);
    Band(page, frbtReportSummary, QStringLiteral("Fine"), 1040, 20);
    Text(page, QStringLiteral("Dopo"), 1042, QStringLiteral("dopo"));
    ASSERT_TRUE(report->PrepareReport()) << report->LastErrorText.toStdString();
    const auto pages = Pages();
    ASSERT_EQ(pages.size(), 1u);
    const Printed* b = Find(pages[0], QStringLiteral("b"));
    const Printed* caption = Find(pages[0], QStringLiteral("Gran totale"), 1);  // the first is the column's
    const Printed* sum = Find(pages[0], QStringLiteral("3"));
    ASSERT_TRUE(b && caption && sum);
    const Printed* count = nullptr;  // the grand total's count, below its sum
    for (const Printed& p : pages[0])
        if (p.name.startsWith(QStringLiteral("CrossMemo@1")) && p.left == sum->left && (!count || p.top > count->top))
            count = &p;
    ASSERT_TRUE(count);
    EXPECT_EQ(count->text, QStringLiteral("2"));
    EXPECT_EQ(b->height, 2 * 18);
    const int grandRow = count->height;
    EXPECT_GT(grandRow, 30);
    EXPECT_EQ(caption->top, b->top + b->height);
    EXPECT_EQ(caption->height, 2 * grandRow);
    EXPECT_EQ(sum->top, caption->top);
    EXPECT_EQ(count->top, sum->top + grandRow);
    const auto after = std::find_if(pages[0].begin(), pages[0].end(), [](const Printed& p) { return p.text == "dopo"; });
    ASSERT_NE(after, pages[0].end());
    EXPECT_EQ(after->top, caption->top + caption->height + 2);
    Keep(Rendered(0), QStringLiteral("cross_built_grand_row"));
}

TEST_F(CrossBuiltTest, LongCaptionsAbbreviatedWithTheirFooter)
{
    Sales();
    TfrCrossView* v = View(page, {"cdsVendite", "sR;", "sC;", "iV+;iV+count;iV+max;"});
    v->MaxNameLen = 4;
    ASSERT_TRUE(report->PrepareReport());
    const auto pages = Pages();
    ASSERT_EQ(pages.size(), 1u);
    QStringList footer;
    for (const Printed& p : pages[0])
        if (p.name.startsWith(QStringLiteral("CrossFooterMemo")))
            footer.append(p.text);
    EXPECT_EQ(footer, QStringList{QStringLiteral("* - iV+count|** - iV+max")});
    const QStringList table = Table(pages[0]);
    ASSERT_GE(table.size(), 3);
    EXPECT_TRUE(table[2].startsWith(QStringLiteral("a|iV+|*|**|"))) << table[2].toStdString();
}

TEST_F(CrossBuiltTest, TableWiderThanThePageContinuesOnTheNext)
{
    std::vector<QVariantList> rows;
    for (int m = 1; m <= 24; ++m)
        rows.push_back({"a", QStringLiteral("mese %1").arg(m, 2, 10, QChar(u'0')), m});
    CrossTable(form.get(), QStringLiteral("cdsVendite"), {"sR", "sC", "iV"}, rows);
    for (bool repeat : {false, true}) {
        TfrCrossView* v = View(page, sums);
        v->DataWidth = 100;
        v->RepeatCaptions = repeat;
        ASSERT_TRUE(report->PrepareReport());
        page = report->Pages[0];  // the build put the template back: its page is a new object
        const auto pages = Pages();
        ASSERT_GE(pages.size(), 2u) << repeat;
        const QStringList first = Table(pages[0]), second = Table(pages[1]);
        ASSERT_GE(first.size(), 3);
        ASSERT_GE(second.size(), 2);
        // Page one starts the row; page two goes on with the next months.
        EXPECT_TRUE(first[1].startsWith(QStringLiteral("sR|mese 01|mese 02"))) << first[1].toStdString();
        const int firstCount = static_cast<int>(first[2].count(u'|'));
        EXPECT_TRUE(second.join(u'\n').contains(QStringLiteral("mese %1").arg(firstCount + 1, 2, 10, QChar(u'0'))))
            << second.join(u'\n').toStdString();
        // The title is cut at the page edge: open on the right unless captions repeat, and on page two shown
        // again only when they repeat.
        const Printed* title = Find(pages[0], QStringLiteral("     sC"));
        ASSERT_TRUE(title);
        EXPECT_EQ(bool(title->frame & frftRight), repeat);
        EXPECT_LE(title->left + title->width, page->PrnInfo.PageWidth - 20);
        EXPECT_EQ(Find(pages[1], QStringLiteral("     sC")) != nullptr, repeat) << repeat;
        // The row caption comes again on page two when captions repeat.
        EXPECT_EQ(Find(pages[1], QStringLiteral("a")) != nullptr, repeat) << repeat;
        if (repeat)
            Keep(Rendered(1), QStringLiteral("cross_built_page2"));
        page->Delete(static_cast<int>(page->Objects().indexOf(page->FindObject(QStringLiteral("Cross1")))));
    }
}

TEST_F(CrossBuiltTest, TwoViewsThenOneRemoved)
{
    Sales();
    QStringList programSaw;
    report->OnBeforePrint = [&](QStringList& memo, TfrView* view) {
        if (view->Name == QLatin1String("Titolo"))
            memo = QStringList{QStringLiteral("programma")};
        programSaw.append(view->Name);
    };
    TfrPage* page2 = AddPage(*report);
    View(page, sums, QStringLiteral("Cross1"));
    TfrCrossView* second = View(page2, {"cdsVendite", "sC;", "sR;", "iV+;"}, QStringLiteral("Cross2"));
    Band(page2, frbtReportTitle, QStringLiteral("Title1"), 30, 20);
    Text(page2, QStringLiteral("Titolo"), 30, QStringLiteral("T"));
    ASSERT_TRUE(report->PrepareReport()) << report->LastErrorText.toStdString();
    auto pages = Pages();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(Table(pages[0]), (QStringList{"iV+  |     sC", "sR|x|y|Gran totale", "a|4|5|9", "b|7||7",
                                            "Gran totale|11|5|16"}));
    EXPECT_EQ(Table(pages[1]), (QStringList{"iV+  |     sR", "sC|a|b|Gran totale", "x|4|7|11", "y|5||5",
                                            "Gran totale|9|7|16"}));
    EXPECT_EQ(Table(pages[1], QStringLiteral("Titolo")), QStringList{QStringLiteral("programma")});
    EXPECT_TRUE(programSaw.contains(QStringLiteral("CrossMemo@0Cross1")));
    EXPECT_TRUE(programSaw.contains(QStringLiteral("CrossMemo@0Cross2")));

    // The build read the template back: the second view is another object now. Removing either keeps the other.
    second = dynamic_cast<TfrCrossView*>(report->FindObject(QStringLiteral("Cross2")));
    ASSERT_TRUE(second);
    TfrPage* holder = second->HolderPage();
    holder->Delete(static_cast<int>(holder->Objects().indexOf(second)));
    programSaw.clear();
    ASSERT_TRUE(report->PrepareReport());
    pages = Pages();
    EXPECT_EQ(Table(pages[0]).size(), 5);
    EXPECT_EQ(Table(pages.back(), QStringLiteral("Titolo")), QStringList{QStringLiteral("programma")});
    TfrView* first = report->FindObject(QStringLiteral("Cross1"));
    first->ParentPage = nullptr;
    for (TfrPage* p : report->Pages.Pages())
        if (p->Objects().contains(first))
            p->Delete(static_cast<int>(p->Objects().indexOf(first)));
    EXPECT_TRUE(TfrCrossList::Views().isEmpty());
    EXPECT_FALSE(report->OnCrossTabBeginDoc);
    EXPECT_FALSE(report->OnPrintColumn);
    // The program's handler is back in the report.
    QStringList memo{QStringLiteral("x")};
    TfrMemoView probe;
    probe.Name = QStringLiteral("Titolo");
    report->OnBeforePrint(memo, &probe);
    EXPECT_EQ(memo, QStringList{QStringLiteral("programma")});
}

TEST_F(CrossBuiltTest, AViewWithoutItsFourLinesPrintsNothing)
{
    Sales();
    int calls = 0;
    report->OnBeforePrint = [&](QStringList& memo, TfrView* view) {
        ++calls;
        if (view->Name == QLatin1String("Titolo"))
            memo = QStringList{QStringLiteral("visto")};
    };
    View(page, {"cdsVendite", "sR;", "sC;"});
    Band(page, frbtReportTitle, QStringLiteral("Title1"), 30, 20);
    Text(page, QStringLiteral("Titolo"), 30, QStringLiteral("T"));
    ASSERT_TRUE(report->PrepareReport());
    const auto pages = Pages();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(Table(pages[0]).isEmpty());
    EXPECT_EQ(Table(pages[0], QStringLiteral("Titolo")), QStringList{QStringLiteral("visto")});
    EXPECT_GT(calls, 0);
}

TEST_F(CrossBuiltTest, TwoBuildsGiveTheSamePagesAndLeaveTheTemplate)
{
    Sales();
    View(page, sums)->CreateObjects();
    const QByteArray before = Save(*report);
    ASSERT_TRUE(report->PrepareReport());
    const auto once = Pages();
    EXPECT_EQ(Save(*report), before);
    ASSERT_TRUE(report->PrepareReport());
    const auto twice = Pages();
    ASSERT_EQ(once.size(), twice.size());
    EXPECT_EQ(Table(once[0]), Table(twice[0]));
    EXPECT_EQ(Save(*report), before);
    // Nothing generated stays: the view and its seven templates.
    EXPECT_EQ(report->Pages.Pages().first()->Objects().size(), 8);
    EXPECT_EQ(form->findChildren<TvaViveDataset*>().size(), 0);
}

TEST_F(CrossBuiltTest, UnknownDataSetOrFieldFailsTheBuild)
{
    Sales();
    struct Case {
        QStringList lines;
        const char* message;
    };
    const Case cases[] = {
        {{"cdsNessuno", "sR;", "sC;", "iV+;"}, "Unable to open dataset cdsNessuno"},
        {{"cdsVendite", "sR;", "sNessuno;", "iV+;"}, "Field 'sNessuno' not found"},
        {{"cdsVendite", "sR;", "sC;", "iNessuno+;"}, "Field 'iNessuno' not found"},
    };
    for (const Case& c : cases) {
        View(page, c.lines);
        messages.clear();
        EXPECT_FALSE(report->PrepareReport()) << c.message;
        page = report->Pages[0];  // the build put the template back: its page is a new object
        EXPECT_EQ(report->EMFPages->Count(), 0) << c.message;
        ASSERT_EQ(messages.size(), 1u) << c.message;
        EXPECT_TRUE(messages[0].text.contains(QString::fromLatin1(c.message))) << messages[0].text.toStdString();
        EXPECT_EQ(form->findChildren<TvaViveDataset*>().size(), 0);
        page->Delete(static_cast<int>(page->Objects().indexOf(page->FindObject(QStringLiteral("Cross1")))));
    }
}

TEST_F(CrossBuiltTest, EmptyDataSetPrintsNothing)
{
    CrossTable(form.get(), QStringLiteral("cdsVendite"), {"sR", "sC", "iV"}, {});
    View(page, sums);
    ASSERT_TRUE(report->PrepareReport());
    for (const auto& p : Pages())
        EXPECT_TRUE(Table(p).isEmpty());
}

TEST_F(CrossBuiltTest, PrintedThroughThePdfPrinter)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "poppler-utils missing";
    frPrinterBackendFactory = [] { return std::make_unique<TfrRecordingPrinterBackend>(); };
    Sales();
    View(page, sums);
    ASSERT_TRUE(report->PrepareReport());
    QTemporaryDir dir;
    frPrinter->AttachPrinter(std::make_unique<TfrPdfPrinterBackend>());
    frUserHook.SaveFile = [&](const QString&, const QString&, QString& fileName) {
        fileName = dir.filePath(QStringLiteral("vendite.pdf"));
        return true;
    };
    report->ShowProgress = false;
    report->PrintPreparedReport(QString(), 1, 0, true);
    frUserHook.SaveFile = nullptr;
    frPrinterBackendFactory = nullptr;
    ASSERT_TRUE(QFile::exists(dir.filePath(QStringLiteral("vendite.pdf"))));
    const TestSupport::ToolRun text = TestSupport::RunTool(
        pdftotext, {QStringLiteral("-layout"), dir.filePath(QStringLiteral("vendite.pdf")), QStringLiteral("-")});
    QStringList lines;
    for (const QString& l : QString::fromUtf8(text.out).split(u'\n'))
        if (!l.trimmed().isEmpty())
            lines.append(l.simplified());
    EXPECT_EQ(lines, (QStringList{"iV+ sC", "sR x y Gran totale", "a 4 5 9", "b 7 7", "Gran totale 11 5 16"}))
        << lines.join(u'\n').toStdString();
}

}  // namespace
