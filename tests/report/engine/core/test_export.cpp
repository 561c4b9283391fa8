// Export driving: the calls a filter sees and their order, the file under the name the before-export handler
// leaves, cancelling, failing writes that leave no torn file, pages lent by a preview control; and the text search
// over prepared pages.
#include "RecordingFilter.h"
#include "TemplateFixtures.h"
#include "platform/Exceptions.h"
#include "report/engine/core/FR_ClassEMFPages.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "report/engine/core/FR_ClassSearch.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Builds prepared pages by hand, runs exports or text searches over them, and checks the calls
// logged by a recording filter, the files on disk and the state left on the report. Except in the
// test of the filter's line records, AddPage first fills report->EMFPages, then ExportTo or
// frFindNext works on it. Output goes to a temporary directory owned by the fixture. The search
// fixture derives from this one to reuse the page building, and keeps one TfrSearchState between
// calls so that a search can go on from its last match.
class ExportTest : public TemplateTest {
protected:
    void SetUp() override
    {
        TemplateTest::SetUp();
        frActiveReport = report;
        report->ShowProgress = false;
        // A fatal failure here keeps the test body from running, so no test writes to a directory
        // that could not be created.
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override
    {
        // The hook is global and a test's lambdas capture its locals by reference. Clearing it
        // here also covers a test that left early on a failed ASSERT; otherwise a later test could
        // call into dead locals.
        frPreviewHook = {};
        TemplateTest::TearDown();
    }
    // A prepared page holding one text object per entry (name, lines), stacked 40 units apart.
    void AddPage(const QList<std::pair<QString, QStringList>>& texts, int frame = 0)
    {
        TfrEMFPages& pages = *report->EMFPages;
        TfrPage paper(9, 0, 0, -1, 0);
        pages.Add(&paper);
        const int index = pages.Count() - 1;
        TfrEMFPage& record = pages[index];
        record.Page = std::make_unique<TfrPage>(9, 0, 0, -1, 0);
        int top = 92;
        for (const auto& [name, lines] : texts) {
            auto* memo = new TfrMemoView;
            memo->Name = name;
            memo->Memo = lines;
            memo->FrameTyp = static_cast<quint16>(frame);
            memo->SetBounds(92, top, 300, 18 * static_cast<int>(lines.size()) + 4);
            record.Page->Add(memo);
            // Leaves a gap of 36 below each object whatever its height. A one-line object at 92
            // ends at 114 and the next starts at 150, so the search tests can tell records apart
            // by their top.
            top += 40 + 18 * static_cast<int>(lines.size());
        }
        // Stored while the page object still exists, which is then dropped. Tests therefore start
        // with no page loaded, and LoadedPages() counts just what a search has loaded since.
        pages.StorePage(index);
        record.Page.reset();
    }
    // Numbers run from 1 and each page has one object: page 2 holds Memo2 with the text P2, which
    // the failing-write test uses to choose where to break.
    void AddNumberedPages(int count)
    {
        for (int i = 1; i <= count; ++i)
            AddPage({{QStringLiteral("Memo%1").arg(i), {QStringLiteral("P%1").arg(i)}}});
    }
    QString Path(const QString& name) const { return dir.filePath(name); }
    // A file that cannot be opened reads as empty, so checks on the start or end of the content
    // also fail when the file is missing.
    static QByteArray Read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Drops AddObject and AddText by their common prefix, leaving the dialog, export and page
    // calls in the order they came.
    QStringList Skeleton() const
    {
        QStringList s;
        for (const QString& c : filter.calls)
            if (!c.startsWith(QStringLiteral("Add")))
                s.append(c);
        return s;
    }
    QTemporaryDir dir;
    // Declared after dir and so destroyed before it, while the directory still exists.
    TfrRecordingFilter filter;
};

TEST_F(ExportTest, ThreePagesGiveTheCallSequenceAndTheFile)
{
    AddNumberedPages(3);
    QStringList afterNames;
    filter.OnAfterExport = [&](const QString& name) { afterNames.append(name); };
    report->ExportTo(&filter, Path(QStringLiteral("out.rec")));

    EXPECT_EQ(Skeleton(), (QStringList{"ShowOptionsDialog", "BeginExport", "BeginPage", "EndPage", "BeginPage",
                                       "EndPage", "BeginPage", "EndPage", "EndExport"}));
    EXPECT_TRUE(filter.streamSeenInBegin);
    // The stream and CurrentFilter are set just for the duration of an export; both must be null
    // again once ExportTo returns.
    EXPECT_EQ(filter.Stream, nullptr);
    EXPECT_EQ(report->CurrentFilter, nullptr);
    EXPECT_EQ(afterNames, QStringList{Path(QStringLiteral("out.rec"))});
    // Every object at its unscaled place, its lines after it.
    EXPECT_EQ(filter.calls.filter(QStringLiteral("AddObject")),
              (QStringList{"AddObject Memo1 92,92", "AddObject Memo2 92,92", "AddObject Memo3 92,92"}));
    const QString file = QString::fromUtf8(Read(Path(QStringLiteral("out.rec"))));
    // The log starts with ShowOptionsDialog but the file starts with BeginExport: the dialog call
    // leaves no trace in the output.
    EXPECT_TRUE(file.startsWith(QStringLiteral("BeginExport\nBeginPage\nAddObject Memo1 92,92\nAddText Memo1 \"P1\"")))
        << file.toStdString();
    EXPECT_TRUE(file.endsWith(QStringLiteral("EndPage\nEndExport\n")));
    EXPECT_EQ(frTotalPages, 3);
}

TEST_F(ExportTest, TwoLineTextGivesOneObjectAndTwoLinesTopThenBottom)
{
    AddPage({{QStringLiteral("Box"), {QStringLiteral("alto"), QStringLiteral("basso")}}},
            frftLeft | frftRight | frftTop | frftBottom);
    report->ExportTo(&filter, Path(QStringLiteral("box.rec")));
    const QStringList objects = filter.calls.filter(QStringLiteral("AddObject"));
    const QStringList lines = filter.calls.filter(QStringLiteral("AddText"));
    ASSERT_EQ(objects.size(), 1);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_LT(filter.calls.indexOf(objects[0]), filter.calls.indexOf(lines[0]));
    EXPECT_TRUE(lines[0].contains(QStringLiteral("\"alto\""))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral("\"basso\""))) << lines[1].toStdString();
    const int sides = frftLeft | frftRight;
    // The frame is shared out among the lines: both keep left and right, the first alone gets the
    // top and the last alone the bottom, so together they draw one box. Matching the end of the
    // entry makes the whole frame number count.
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("frame %1").arg(sides | frftTop))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("frame %1").arg(sides | frftBottom))) << lines[1].toStdString();
}

TEST_F(ExportTest, CancelledOrRefusedExportCreatesNoFile)
{
    AddNumberedPages(2);
    bool afterFired = false;
    filter.OnAfterExport = [&](const QString&) { afterFired = true; };

    // With this answer the export stops right after the dialog, before BeginExport and before any
    // file is created.
    filter.optionsAnswer = 2;
    report->ExportTo(&filter, Path(QStringLiteral("a.rec")));
    EXPECT_EQ(filter.calls, QStringList{"ShowOptionsDialog"});
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("a.rec"))));

    // The log grows across exports, so it is emptied before the second run is judged.
    filter.calls.clear();
    filter.optionsAnswer = 1;
    filter.OnBeforeExport = [](QString&, bool& goOn) { goOn = false; };
    report->ExportTo(&filter, Path(QStringLiteral("b.rec")));
    // Not even the dialog was logged, though its answer would now let the export go on: the
    // before-export handler is asked first.
    EXPECT_TRUE(filter.calls.isEmpty());
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("b.rec"))));
    // The flag is not reset between the two runs, so this covers both the cancelled and the
    // refused export.
    EXPECT_FALSE(afterFired);
    EXPECT_EQ(report->CurrentFilter, nullptr);
}

TEST_F(ExportTest, RenamedInBeforeExportIsTheFileCreated)
{
    AddNumberedPages(1);
    QString told;
    // The name comes by reference. What the handler leaves in it decides both the file created and
    // the name given to OnAfterExport.
    filter.OnBeforeExport = [&](QString& name, bool&) { name = Path(QStringLiteral("renamed.rec")); };
    filter.OnAfterExport = [&](const QString& name) { told = name; };
    report->ExportTo(&filter, Path(QStringLiteral("asked.rec")));
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("asked.rec"))));
    EXPECT_TRUE(Read(Path(QStringLiteral("renamed.rec"))).endsWith("EndExport\n"));
    EXPECT_EQ(told, Path(QStringLiteral("renamed.rec")));
}

TEST_F(ExportTest, FailingWriteLeavesTheEarlierFileAndClearsTheFilter)
{
    AddNumberedPages(3);
    const QString path = Path(QStringLiteral("kept.rec"));
    {
        // The inner scope closes the file, so its content is on disk before the export starts.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("earlier export\n");
    }
    bool afterFired = false;
    filter.OnAfterExport = [&](const QString&) { afterFired = true; };
    // P2 is on the second of three pages, so the failure comes midway, after the first page has
    // already gone through the filter.
    filter.failOnText = QStringLiteral("P2");
    EXPECT_THROW(report->ExportTo(&filter, path), EWriteError);
    EXPECT_EQ(Read(path), QByteArray("earlier export\n"));
    EXPECT_FALSE(afterFired);
    EXPECT_EQ(report->CurrentFilter, nullptr);
    EXPECT_EQ(filter.Stream, nullptr);
    // The half-written output must not stay behind under another name either.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"kept.rec"});

    // A folder that does not exist: a clear error, nothing else.
    filter.failOnText.clear();
    EXPECT_THROW(report->ExportTo(&filter, Path(QStringLiteral("no/such/x.rec"))), EFCreateError);
    EXPECT_EQ(report->CurrentFilter, nullptr);

    // The report exports again afterwards.
    report->ExportTo(&filter, path);
    // The same filter and path now succeed, which shows that the failures left nothing blocking
    // and that a complete export does replace the earlier file.
    EXPECT_TRUE(Read(path).endsWith("EndExport\n"));
}

TEST_F(ExportTest, PreviewControlLendsItsPagesForTheExport)
{
    // The control holds the pages; the report's list is empty until it gives them back.
    AddNumberedPages(2);
    // Ownership moves to the control's pointer, and the report gets a fresh empty list so that its
    // raw pointer stays valid.
    std::unique_ptr<TfrEMFPages> controlPages(report->EMFPages);
    report->EMFPages = new TfrEMFPages(report);
    QObject control;
    report->Preview = &control;
    QStringList hook;
    // Deletes the report's empty list before handing over the real one. release() gives up
    // ownership, so the pages are not freed twice.
    frPreviewHook.Disconnect = [&](QObject* preview, TfrReport& r) {
        hook.append(QStringLiteral("disconnect"));
        EXPECT_EQ(preview, &control);
        delete r.EMFPages;
        r.EMFPages = controlPages.release();
    };
    // The reverse step: the control takes the list back and the report gets an empty one again.
    // The logged count shows how many pages the report held at that moment.
    frPreviewHook.Connect = [&](QObject*, TfrReport& r) {
        hook.append(QStringLiteral("connect %1").arg(r.EMFPages->Count()));
        controlPages.reset(r.EMFPages);
        r.EMFPages = new TfrEMFPages(&r);
    };
    report->ExportTo(&filter, Path(QStringLiteral("lent.rec")));
    EXPECT_EQ(hook, (QStringList{"disconnect", "connect 2"}));
    EXPECT_EQ(filter.calls.filter(QStringLiteral("BeginPage")).size(), 2);
    EXPECT_EQ(report->EMFPages->Count(), 0);
    // The control is a local, so the report must not keep a pointer to it past this test.
    report->Preview = nullptr;
}

TEST_F(ExportTest, LinesOfTheFilterAreFreedWithIt)
{
    auto* f = new TfrRecordingFilter(QStringLiteral("Altro (*.alt)"), QStringLiteral("*.alt"));
    auto* a = new TfrTextRec;
    a->Next = new TfrTextRec;
    // Three shapes at once: a chain of two records joined by Next, a null entry and a single
    // record. ClearLines has to cope with each.
    f->Lines = {a, nullptr, new TfrTextRec};
    f->ClearLines();
    EXPECT_TRUE(f->Lines.isEmpty());
    f->Lines = {new TfrTextRec};
    delete f;  // the sanitizer build sees a leak here if the base forgets them
}

// ---- text search ------------------------------------------------------------------------------------------------

class SearchTest : public ExportTest {
protected:
    // Sets the position directly rather than through StartAt, which could carry on after an
    // earlier match on the same page.
    bool Find(const QString& text, bool caseSensitive, int from = 0)
    {
        state.SetText(text, caseSensitive);
        state.Page = from;  // a new search from that page's first record
        state.ResumeIndex = 0;
        return frFindNext(*report->EMFPages, state);
    }
    int LoadedPages() const
    {
        int n = 0;
        for (int i = 0; i < report->EMFPages->Count(); ++i)
            n += (*report->EMFPages)[i].Page ? 1 : 0;
        return n;
    }
    TfrSearchState state;
};

TEST_F(SearchTest, CaseAndResumeAcrossRecordsAndPages)
{
    AddPage({{QStringLiteral("A"), {QStringLiteral("xx ABC xx")}}, {QStringLiteral("B"), {QStringLiteral("aBc abc")}}});
    AddPage({{QStringLiteral("C"), {QStringLiteral("nothing")}}});
    AddPage({{QStringLiteral("D"), {QStringLiteral("abc")}}});

    ASSERT_TRUE(Find(QStringLiteral("abc"), false));
    EXPECT_EQ(state.Page, 0);
    const QRect first = state.FoundRect;
    EXPECT_GE(first.top(), 92);
    // One line makes the record 22 high, so the hit must lie inside the first record, from 92 to
    // 114.
    EXPECT_LT(first.top(), 92 + 22);
    // The next record of the same page (two hits in one record count once), then a later page.
    ASSERT_TRUE(frFindNext(*report->EMFPages, state));
    EXPECT_EQ(state.Page, 0);
    EXPECT_GT(state.FoundRect.top(), first.bottom());
    ASSERT_TRUE(frFindNext(*report->EMFPages, state));
    EXPECT_EQ(state.Page, 2);
    EXPECT_FALSE(frFindNext(*report->EMFPages, state));
    // A search that runs out leaves Page one past the last index: three pages, so 3.
    EXPECT_EQ(state.Page, 3);

    // Case-sensitive: only the record holding "abc" as typed.
    ASSERT_TRUE(Find(QStringLiteral("abc"), true));
    EXPECT_EQ(state.Page, 0);
    // The first record holds just "ABC", so the hit moves down to the second, "aBc abc".
    EXPECT_GT(state.FoundRect.top(), first.bottom());
    EXPECT_TRUE(Find(QStringLiteral("ABC"), true));
    EXPECT_EQ(state.FoundRect, first);
    EXPECT_FALSE(Find(QStringLiteral("ABc"), true));
}

TEST_F(SearchTest, FromTheCurrentPageGoesOnAfterTheLastMatch)
{
    // The same word stands in each record, so the page and the rectangle are what tell the matches
    // apart.
    AddPage({{QStringLiteral("A"), {QStringLiteral("voto")}}, {QStringLiteral("B"), {QStringLiteral("voto")}}});
    AddPage({{QStringLiteral("C"), {QStringLiteral("voto")}}});
    ASSERT_TRUE(Find(QStringLiteral("voto"), false, 0));
    const QRect first = state.FoundRect;
    state.StartAt(0);  // the match was on this page: after it
    ASSERT_TRUE(frFindNext(*report->EMFPages, state));
    EXPECT_EQ(state.Page, 0);
    EXPECT_NE(state.FoundRect, first);
    state.StartAt(1);  // another page: from its start
    ASSERT_TRUE(frFindNext(*report->EMFPages, state));
    EXPECT_EQ(state.Page, 1);
    state.StartAt(0);  // back on the first page, whose match is not the last one: from its start
    ASSERT_TRUE(frFindNext(*report->EMFPages, state));
    EXPECT_EQ(state.FoundRect, first);
}

TEST_F(SearchTest, WordSplitOverLinesAndMissesReleasePages)
{
    AddPage({{QStringLiteral("A"), {QStringLiteral("valuta"), QStringLiteral("zione")}}});
    for (int i = 0; i < 5; ++i)
        AddPage({{QStringLiteral("B"), {QStringLiteral("niente")}}});
    // The search does not join lines: "valuta" followed by "zione" is no match for the whole word.
    EXPECT_FALSE(Find(QStringLiteral("valutazione"), false));
    EXPECT_FALSE(state.Found);
    EXPECT_EQ(state.Page, 6);
    // Pages without a hit are unloaded again as the search passes them, so a long report does not
    // pile up in memory.
    EXPECT_EQ(LoadedPages(), 0);
    EXPECT_TRUE(Find(QStringLiteral("zione"), false));
    // The page with the hit stays loaded.
    EXPECT_EQ(LoadedPages(), 1);
    // Empty text matches nothing, rather than matching everywhere.
    EXPECT_FALSE(Find(QString(), false));
}

}  // namespace
