// The report component: defaults, guarded references, printer change, the preview and designer hand-overs,
// the by-name object index, the blob loading before printing and the progress label.
#include "DataFixtures.h"
#include "FakePrinterBackend.h"
#include "TemplateFixtures.h"
#include "platform/Help.h"
#include "report/engine/core/FR_ClassDesigner.h"
#include "tests/support/NullDesigner.h"
#include "report/engine/core/FR_ClassDictionary.h"
#include "report/engine/core/FR_ClassEMFPages.h"
#include "report/engine/core/FR_ClassExportFilter.h"
#include "report/engine/core/FR_ClassLine.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "report/engine/core/FR_ClassProgress.h"
#include "report/engine/core/FR_DBSet.h"
#include "report/engine/core/FR_Prntr.h"

#include <QCoreApplication>
#include <QEvent>

#include <chrono>
#include <thread>

namespace {

// Fixture that puts recorders in place of the preview window and the preview control. A test
// drives the report and then reads shown, shownPages and connected to learn which of the two
// received the prepared pages.
class ComponentTest : public TemplateTest {
protected:
    void SetUp() override
    {
        TemplateTest::SetUp();
        // The page count is read while the hook runs, so shownPages tells how many prepared pages
        // existed at the latest Show, not at the end of the test.
        frPreviewHook.Show = [this](TfrReport& r, const QString& caption) {
            shown.append(caption);
            shownPages = r.EMFPages->Count();
        };
        frPreviewHook.Connect = [this](QObject* preview, TfrReport&) { connected.append(preview); };
    }
    void TearDown() override
    {
        // The hooks are globals whose lambdas hold this fixture or locals of the test body. They
        // are emptied before the base class tears down, so a later test cannot call into objects
        // that are gone.
        frPreviewHook = {};
        frDesignerClass = nullptr;
        frProgressHook = {};
        Help::Reset();
        TemplateTest::TearDown();
    }
    // One prepared page of the template's first page.
    void AddPreparedPage(TfrReport& r)
    {
        // The page lives only until this function returns, so the tests rely on Add taking what it
        // needs during the call.
        TfrPage page;
        r.EMFPages->Add(&page);
    }
    QStringList shown;
    int shownPages = 0;
    QList<QObject*> connected;
};

TEST_F(ComponentTest, DefaultsOfANewReport)
{
    // A report of its own, not the fixture's, so that nothing done in SetUp can hide a wrong
    // default.
    TfrReport r;
    EXPECT_EQ(r.DefaultCopies, 1);
    EXPECT_TRUE(r.DefaultCollate);
    EXPECT_FALSE(r.GrayedButtons);
    EXPECT_EQ(r.InitialZoom, pzDefault);
    EXPECT_FALSE(r.MDIPreview);
    EXPECT_TRUE(r.ModalPreview);
    EXPECT_TRUE(r.ModifyPrepared);
    EXPECT_FALSE(r.Preview);
    EXPECT_FALSE(r.Dataset);
    // 127 is 1+2+4+8+16+32+64, bits 0 to 6. The page setup button has to be a later bit, so it is
    // off until a program asks for it.
    EXPECT_EQ(r.PreviewButtons, 127);
    EXPECT_FALSE(r.PreviewButtons & (1 << pbPageSetup));
    EXPECT_TRUE(r.PrintIfEmpty);
    EXPECT_EQ(r.ReportType, rtSimple);
    EXPECT_TRUE(r.ShowPrintDialog);
    EXPECT_TRUE(r.ShowProgress);
    EXPECT_FALSE(r.StoreInDFM);
    EXPECT_TRUE(r.Title.isEmpty());
    EXPECT_FALSE(r.RebuildPrinter);
    EXPECT_FALSE(r.UseDefaultDataSetName);
    EXPECT_EQ(r.FileName, QStringLiteral("Senza titolo"));
    EXPECT_EQ(r.ReportGeneratorVersion, 88);
    // Both dates are compared with the same Frozen() value, so a new report starts with its
    // creation and last change equal.
    EXPECT_EQ(r.ReportCreateDate, Frozen());
    EXPECT_EQ(r.ReportLastChange, Frozen());
    EXPECT_FALSE(r.ReportPasswordProtected);
    EXPECT_EQ(r.Pages.Count(), 0);
    EXPECT_EQ(r.EMFPages->Count(), 0);
    EXPECT_EQ(r.Dictionary->VariableEntries.Count(), 0);
}

TEST_F(ComponentTest, DatasetAndPreviewClearThemselvesWhenTheirComponentsGo)
{
    auto* dataset = new TfrDataset;
    auto* preview = new QObject;
    report->Dataset = dataset;
    report->Preview = preview;
    // The objects are deleted without telling the report, so the references must become null by
    // themselves. A plain pointer would keep the old address here.
    delete dataset;
    delete preview;
    EXPECT_EQ(report->Dataset.data(), nullptr);
    EXPECT_EQ(report->Preview.data(), nullptr);
}

TEST_F(ComponentTest, ChangePrinterReappliesPapersOrGoesBackToTheOldPrinter)
{
    auto backend = MakeOffice();
    // The raw pointer is taken before the backend is moved into the printer. The move hands over
    // ownership but leaves the object where it is, so the test can still read its log and make its
    // devices fail.
    FakePrinterBackend* office = backend.get();
    frPrinter->AttachPrinter(std::move(backend));
    frPrinter->SetPrinterIndex(0);
    TfrPage* page = report->Pages.Add();
    page->ChangePaper(9, 2100, 2970, -1, 0);
    ASSERT_EQ(page->pgSize, 9);

    // The plotter has no A4: the page takes the custom size of its measures.
    office->Log->clear();
    // The first index is the printer to go back to, the second the one to select. The log was
    // emptied just before, so the entries compared below come from this change alone.
    EXPECT_TRUE(report->ChangePrinter(0, 1));
    EXPECT_EQ(frPrinter->PrinterIndex, 1);
    EXPECT_EQ(report->PrinterName, QStringLiteral("Plotter"));
    EXPECT_EQ(page->pgSize, frCustomPaperSize);
    EXPECT_EQ(page->pgWidth, 2100);
    EXPECT_EQ(page->pgHeight, 2970);
    // The page's own A4 (on the default source it asked for) was offered first, refused, then its measures as
    // the custom size.
    EXPECT_EQ(office->Log->filter(QStringLiteral("apply")),
              (QStringList{QStringLiteral("apply 9 0x0 or 0 bin 65535 copies 1"),
                           QStringLiteral("apply 256 2100x2970 or 0 bin -1 copies 1")}));
    // Falling back to the custom size is not an error, so the user sees no message.
    EXPECT_TRUE(messages.empty());

    EXPECT_TRUE(report->ChangePrinter(1, 0));
    EXPECT_EQ(report->PrinterName, QStringLiteral("Laser"));

    // A printer that cannot give its settings: reported, and the laser selected again.
    office->Devices[1].FailRead = true;
    // Only device 1 fails to read. The result is false, and printer index, printer name and page
    // width must all be as they were before the attempt.
    EXPECT_FALSE(report->ChangePrinter(0, 1));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("La stampante selezionata non è valida"));
    EXPECT_EQ(messages[0].caption, QStringLiteral("Errore"));
    EXPECT_EQ(messages[0].icon, MessageBoxes::Icon::Error);
    EXPECT_EQ(frPrinter->PrinterIndex, 0);
    EXPECT_EQ(report->PrinterName, QStringLiteral("Laser"));
    EXPECT_EQ(page->pgWidth, 2100);
}

TEST_F(ComponentTest, PreviewCaptionOnlyWithPreparedPages)
{
    report->ShowPreparedReport();
    EXPECT_TRUE(shown.isEmpty());
    // The output mode and the active report are set even when there is nothing to show, so code
    // that reads these globals cannot take them as a sign that a preview opened.
    EXPECT_EQ(frOutputMode, 1);
    EXPECT_EQ(frActiveReport, report);

    AddPreparedPage(*report);
    AddPreparedPage(*report);
    report->ShowPreparedReport();
    report->Title = QStringLiteral("Voti della classe");
    report->ShowPreparedReport();
    // The first call ran with an empty title and gives the bare word; the second joins the title
    // to it with a dash.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Anteprima"), QStringLiteral("Anteprima - Voti della classe")}));
    EXPECT_EQ(shownPages, 2);

    // A preview control takes the pages instead of a window.
    QObject control;
    report->Preview = &control;
    report->ShowPreparedReport();
    EXPECT_EQ(connected, QList<QObject*>{&control});
    // Still the two captions from before: the third call went to the control through Connect and
    // opened no window.
    EXPECT_EQ(shown.size(), 2);
}

TEST_F(ComponentTest, ShowReportWithoutBuiltPagesShowsNothing)
{
    report->Pages.Add();
    report->PrintIfEmpty = false;  // no data: no page is formed
    report->ShowProgress = false;
    report->ShowReport();
    EXPECT_TRUE(shown.isEmpty());
}

// A designer whose modal loop is a function supplied by the test. Run is called where the user
// would be working, so it can check state that exists only while the designer is open and can edit
// the page as a user would. Without Run, ShowModal returns 1 at once.
class FakeDesigner : public NullDesigner {
public:
    using NullDesigner::NullDesigner;
    std::function<int(FakeDesigner&)> Run;
    bool Modified = false;
    bool GetModified() override { return Modified; }
    void SetModified(bool value) override { Modified = value; }
    int ShowModal() override { return Run ? Run(*this) : 1; }
};

TEST_F(ComponentTest, DesignReportWithoutADesignerClassIsCancelled)
{
    // A known help file is set first, so the last check can show that a cancelled design leaves it
    // in place.
    Help::SetApplicationHelpFile(QStringLiteral("/opt/tervalis/HELP/Tervalis.hlp"));
    EXPECT_EQ(report->DesignReport(), MessageBoxes::mrCancel);
    EXPECT_EQ(report->Pages.Count(), 1);  // a report is never designed without a page
    EXPECT_EQ(frActiveReport, report);
    EXPECT_EQ(Help::ApplicationHelpFile(), QStringLiteral("/opt/tervalis/HELP/Tervalis.hlp"));
}

TEST_F(ComponentTest, DesignReportRunsTheRegisteredDesignerOnTheWholeReport)
{
    Help::SetApplicationHelpFile(QStringLiteral("/opt/tervalis/HELP/Tervalis.hlp"));
    AddPreparedPage(*report);
    QObject control;
    // With a control set, the two ways of previewing can be told apart: a window adds to shown,
    // the control adds to connected.
    report->Preview = &control;
    bool mainInstance = false;
    frDesignerClass = [&](bool main) {
        mainInstance = main;
        auto* d = new FakeDesigner(main);
        // These checks must run inside ShowModal, since the designer global, the help file and the
        // designing state are all put back by the time DesignReport returns.
        d->Run = [&](FakeDesigner& self) {
            EXPECT_EQ(frDesigner, &self);
            // The report had no template page before the call, so this is the one DesignReport
            // added.
            EXPECT_EQ(self.Page, report->Pages[0]);
            EXPECT_EQ(Help::ApplicationHelpFile(), QStringLiteral("VAvive.hlp"));
            EXPECT_TRUE(report->IsDesigning());
            // A preview asked for from the designer is a window, not the report's control.
            report->ShowPreparedReport();
            return int(MessageBoxes::mrOk);
        };
        return d;
    };
    EXPECT_EQ(report->DesignReport(), MessageBoxes::mrOk);
    EXPECT_TRUE(mainInstance);
    EXPECT_EQ(shown.size(), 1);
    EXPECT_TRUE(connected.isEmpty());
    EXPECT_EQ(frDesigner, nullptr);
    EXPECT_FALSE(report->IsDesigning());
    EXPECT_EQ(Help::ApplicationHelpFile(), QStringLiteral("/opt/tervalis/HELP/Tervalis.hlp"));
}

// The prepared page takes the place of the template in the report while it is edited. The test
// runs the same edit twice, refused and then accepted, and afterwards checks that the template and
// the designer that was already open are as before.
TEST_F(ComponentTest, EditPreparedPageWritesBackOnlyConfirmedChanges)
{
    TfrPage* templatePage = report->Pages.Add();
    auto* title = new TfrMemoView;
    title->Name = QStringLiteral("Titolo");
    templatePage->Add(title);

    // A prepared page holding one text object.
    TfrPage prepared;
    report->EMFPages->Add(&prepared);
    auto* memo = new TfrMemoView;
    memo->Name = QStringLiteral("Memo1");
    memo->Memo = QStringList{QStringLiteral("prima")};
    report->EMFPages->Pages(0).Page = std::make_unique<TfrPage>();
    report->EMFPages->Pages(0).Page->Add(memo);
    // StorePage writes the live page into its stored form. The live page is then dropped, so the
    // edit has to start from what was stored.
    report->EMFPages->StorePage(0);
    report->EMFPages->Pages(0).Page.reset();

    // Stands for a main designer already open on the template. It is on the stack, so the global
    // that points to it must be cleared before the test ends.
    FakeDesigner kept(true);
    kept.Page = templatePage;
    frDesigner = &kept;
    // Captured by reference, so changing it between the two edits changes the reply without a new
    // hook.
    int answer = MessageBoxes::mrNo;
    frUserHook.Message = [&](const MessageBoxes::Request& r) {
        messages.push_back({r.caption, r.text, r.icon});
        return answer;
    };
    frDesignerClass = [&](bool main) {
        auto* d = new FakeDesigner(main);
        d->Run = [&](FakeDesigner& self) {
            EXPECT_FALSE(self.MainInstance);
            // During the edit the report holds only the prepared page, and the open designer is
            // left without a page because its template is out of the report.
            EXPECT_EQ(report->Pages.Count(), 1);
            EXPECT_EQ(report->Pages[0], self.Page);
            EXPECT_EQ(kept.Page, nullptr);
            auto* edited = static_cast<TfrMemoView*>(self.Page->FindObject(QStringLiteral("Memo1")));
            edited->Memo = QStringList{QStringLiteral("dopo")};
            // Marks the page as changed, the state in which the question about saving is expected.
            self.Modified = true;
            return int(MessageBoxes::mrOk);
        };
        return d;
    };
    // Throws the live page away and loads it again, so an edit that was made but never stored
    // cannot pass for a saved one.
    auto storedText = [&] {
        report->EMFPages->Pages(0).Page.reset();
        report->EMFPages->LoadPage(0);
        return static_cast<TfrMemoView*>(report->EMFPages->Pages(0).Page->Objects().at(0))->Memo;
    };

    report->EditPreparedPage(0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("Salva modifiche?"));
    EXPECT_EQ(messages[0].caption, QStringLiteral("Conferma"));
    EXPECT_EQ(storedText(), QStringList{QStringLiteral("prima")});

    answer = MessageBoxes::mrYes;
    report->EditPreparedPage(0);
    EXPECT_EQ(storedText(), QStringList{QStringLiteral("dopo")});

    // The template is back, and the kept designer has the report's first page again.
    ASSERT_EQ(report->Pages.Count(), 1);
    EXPECT_NE(report->FindObject(QStringLiteral("Titolo")), nullptr);
    EXPECT_EQ(report->FindObject(QStringLiteral("Memo1")), nullptr);
    // Compared with the report's current first page and not with templatePage, so the test does
    // not require the template to come back as the same object.
    EXPECT_EQ(kept.Page, report->Pages[0]);
    EXPECT_EQ(frDesigner, &kept);
    frDesigner = nullptr;
}

// Each change is followed by a lookup, so an index that misses an add, a rename, a move or a
// removal returns the wrong object or one already deleted.
TEST_F(ComponentTest, FindObjectFollowsAddedRenamedMovedAndDeletedObjects)
{
    TfrPage* first = report->Pages.Add();
    TfrPage* second = report->Pages.Add();
    auto* a = new TfrMemoView;
    a->SetProperty(QStringLiteral("Name"), QStringLiteral("Voto"));
    second->Add(a);
    // Lookup ignores case: the object is named Voto and is found as VOTO.
    EXPECT_EQ(report->FindObject(QStringLiteral("VOTO")), a);
    auto* b = new TfrLineView;
    b->SetProperty(QStringLiteral("Name"), QStringLiteral("voto"));
    first->Add(b);
    // The first of that name in page order.
    EXPECT_EQ(report->FindObject(QStringLiteral("Voto")), b);
    // No object is added or renamed here; only the page order changes. The page with a now comes
    // first, so the same name gives a instead of b.
    report->Pages.Move(1, 0);
    EXPECT_EQ(report->FindObject(QStringLiteral("Voto")), a);
    a->SetProperty(QStringLiteral("Name"), QStringLiteral("Media"));
    EXPECT_EQ(report->FindObject(QStringLiteral("Voto")), b);
    EXPECT_EQ(report->FindObject(QStringLiteral("media")), a);
    // Take hands the object over to the caller, who must delete it, while Delete below removes and
    // destroys in one step. The index has to forget the object either way.
    delete first->Take(0);
    EXPECT_EQ(report->FindObject(QStringLiteral("Voto")), nullptr);
    second->Delete(0);
    EXPECT_EQ(report->FindObject(QStringLiteral("Media")), nullptr);
}

// Records the text of the field it is given instead of loading it, so the tests can count the
// loads and see which field was chosen.
class BlobProbe : public TfrMemoView {
public:
    QStringList loaded;
    void LoadFromBlobField(TField& field) override { loaded.append(field.AsString()); }
};

TEST_F(ComponentTest, BeforePrintLoadsABoundObjectFromItsBlobFieldThenFiresTheEvent)
{
    TClientDataSet notes;
    notes.FieldDefs().Add(QStringLiteral("mNote"), ftMemo);
    notes.FieldDefs().Add(QStringLiteral("sName"), ftString, 10);
    notes.CreateDataSet();
    notes.Append();
    notes.FieldByName(QStringLiteral("mNote"))->SetAsString(QStringLiteral("riga 1"));
    notes.FieldByName(QStringLiteral("sName"))->SetAsString(QStringLiteral("Anna"));
    notes.Post();
    BlobProbe view;
    view.BlobDataSet = &notes;
    QStringList order;
    report->OnBeforePrint = [&](QStringList& memo, TfrView* v) {
        order.append(QStringLiteral("event"));
        EXPECT_EQ(v, &view);
        memo.append(QStringLiteral("aggiunta"));
    };
    QStringList memo;
    view.BlobFieldName = QStringLiteral("mNote");
    report->DoBeforePrint(memo, &view);
    EXPECT_EQ(view.loaded, QStringList{QStringLiteral("riga 1")});
    // The memo holds only the line added by the event, since the probe leaves the text alone and
    // both the handler and the caller work on this same list.
    EXPECT_EQ(memo, QStringList{QStringLiteral("aggiunta")});
    // A field the data set does not have, or one that is no blob, loads nothing; the event still fires.
    for (const char* name : {"sFoto", "sName"}) {
        view.BlobFieldName = QString::fromLatin1(name);
        report->DoBeforePrint(memo, &view);
    }
    EXPECT_EQ(view.loaded.size(), 1);
    // One event from the first call and two from the loop, though only the first call loaded
    // anything.
    EXPECT_EQ(order.size(), 3);
}

// The steps run in order on the same view and each builds on the one before. A field remembered
// from an earlier step would give the wrong text, or point to a field that no longer exists.
TEST_F(ComponentTest, BeforePrintFindsTheBlobFieldAgainWhenTheDataSetItsFieldsOrTheNameChange)
{
    // Rebuilds a data set with one record in which every memo field holds the text followed by its
    // own name. With mAltro and mNote and the text nuova, mNote holds "nuova mNote" and has moved
    // from second to third field, so neither an old pointer nor an old position would do.
    auto table = [](TClientDataSet& ds, const QStringList& memoFields, const QString& text) {
        if (ds.Active())
            ds.Close();
        ds.FieldDefs().Clear();
        ds.FieldDefs().Add(QStringLiteral("sName"), ftString, 10);
        for (const QString& f : memoFields)
            ds.FieldDefs().Add(f, ftMemo);
        ds.CreateDataSet();
        ds.Append();
        for (const QString& f : memoFields)
            ds.FieldByName(f)->SetAsString(text + u' ' + f);
        ds.Post();
    };
    TClientDataSet notes;
    TClientDataSet other;
    table(notes, {QStringLiteral("mNote")}, QStringLiteral("prima"));
    table(other, {QStringLiteral("mNote")}, QStringLiteral("altra"));
    BlobProbe view;
    view.BlobDataSet = &notes;
    view.BlobFieldName = QStringLiteral("mNote");
    struct Step {
        const char* name;
        std::function<void()> change;
        const char* loaded;  // null: nothing loads
    } steps[] = {
        {"first", [] {}, "prima mNote"},
        {"again", [] {}, "prima mNote"},
        {"fields made again", [&] { table(notes, {QStringLiteral("mAltro"), QStringLiteral("mNote")}, QStringLiteral("nuova")); },
         "nuova mNote"},
        {"another name", [&] { view.BlobFieldName = QStringLiteral("mAltro"); }, "nuova mAltro"},
        {"another data set", [&] { view.BlobDataSet = &other; view.BlobFieldName = QStringLiteral("mNote"); },
         "altra mNote"},
        {"closed", [&] { other.Close(); }, nullptr},
        {"open again", [&] { table(other, {QStringLiteral("mNote")}, QStringLiteral("riaperta")); },
         "riaperta mNote"},
    };
    QStringList memo;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        // Emptied before each call, so a step that loads nothing cannot pass on the text of the
        // step before.
        view.loaded.clear();
        report->DoBeforePrint(memo, &view);
        EXPECT_EQ(view.loaded, step.loaded ? QStringList{QString::fromUtf8(step.loaded)} : QStringList{});
    }
}

// Exists only to be a filter that is present. Its Q_OBJECT macro in a source file is why the
// generated moc file is included at the end.
class NullFilter : public TfrExportFilter {
    Q_OBJECT
public:
    using TfrExportFilter::TfrExportFilter;
};

TEST_F(ComponentTest, ProgressLabelAsComposed)
{
    QStringList labels;
    int processed = 0;
    frProgressHook.SetText = [&](const QString& text) { labels.append(text); };
    frProgressHook.ProcessEvents = [&] { ++processed; };
    report->ProgressPrefix = QStringLiteral("Elaborazione pagina:");
    // The total is known throughout, yet the first two labels leave it out. It appears only in the
    // final pass of a double-pass build or while a filter is set.
    frTotalPages = 10;
    report->UpdateProgress(3);
    // The final pass of a double-pass build counts against the first pass's total.
    report->DoublePassPrepared = true;
    report->FinalPass = false;
    report->UpdateProgress(4);
    report->FinalPass = true;
    report->UpdateProgress(5);
    // Switched off so that the total in the next label can come from the filter alone.
    report->DoublePassPrepared = false;
    NullFilter filter;
    report->CurrentFilter = &filter;
    report->UpdateProgress(6);
    report->CurrentFilter = nullptr;
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Elaborazione pagina:  3"), QStringLiteral("Elaborazione pagina:  4"),
                                   QStringLiteral("Elaborazione pagina:  5 da 10"),
                                   QStringLiteral("Elaborazione pagina:  6 da 10")}));
    // One round of event processing for each of the four calls so far.
    EXPECT_EQ(processed, 4);

    // OnProgress takes the place of the window; without ShowProgress the label stays.
    QList<int> fired;
    report->OnProgress = [&](int n) { fired.append(n); };
    report->UpdateProgress(7);
    report->OnProgress = nullptr;
    report->ShowProgress = false;
    report->UpdateProgress(8);
    EXPECT_EQ(fired, QList<int>{7});
    EXPECT_EQ(labels.size(), 4);
    // The two later calls change no label but still process events, 4 + 2 = 6, so the program
    // stays responsive however progress is reported.
    EXPECT_EQ(processed, 6);
}

// Qt hands events of type User to customEvent, so seen counts the posted events that were really
// delivered.
class EventCounter : public QObject {
public:
    int seen = 0;

protected:
    void customEvent(QEvent*) override { ++seen; }
};

TEST_F(ComponentTest, WithoutAWindowQtEventsAreProcessedNowAndThenNotAfterEveryPage)
{
    using namespace std::chrono_literals;
    EventCounter counter;
    // After a quiet spell the first call processes what waits.
    std::this_thread::sleep_for(30ms);
    QCoreApplication::postEvent(&counter, new QEvent(QEvent::User));
    frProcessPendingEvents();
    EXPECT_EQ(counter.seen, 1);

    // Asked after each of a thousand quick pages, Qt's loop runs only now and then.
    int runs = 0;
    for (int i = 0; i < 1000; ++i) {
        QCoreApplication::postEvent(&counter, new QEvent(QEvent::User));
        const int before = counter.seen;
        frProcessPendingEvents();
        // Adds one when this call delivered anything. A single run can deliver many waiting
        // events, so runs counts the times the loop ran, not the events.
        runs += counter.seen != before;
    }
    // A loose limit, since the real number depends on the speed of the machine: fewer than half of
    // the calls may run the loop.
    EXPECT_LT(runs, 500);

    // Nothing waits for ever: the next call after a quiet spell delivers every event left.
    std::this_thread::sleep_for(30ms);
    frProcessPendingEvents();
    // The one from the start plus the thousand from the loop: skipped calls put events off but
    // lose none.
    EXPECT_EQ(counter.seen, 1001);
}

}  // namespace

#include "test_component.moc"
