// The progress window running a job of ten pages: the labels, Cancel, Escape and the window manager's close, a
// second job refused, the job started inside the real modal loop, and the window's look.
#include "platform/MessageBox.h"
#include "platform/ModalRun.h"
#include "platform/ui/ModalRunWindow.h"
#include "report/engine/core/FR_ClassBand.h"
#include "report/engine/core/FR_ClassEMFPages.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassMessages.h"
#include "report/engine/core/FR_ClassProgress.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/ui/FR_ClassUi.h"
#include "report/engine/ui/FR_ProgressForm.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Tests share one scheme: Run opens the window and passes Job to it, Job works through the pages
// and collects the label texts, and its last call closes the window with a result.
class ProgressFormTest : public testing::Test {
protected:
    void SetUp() override
    {
        frEngineStart();
        frInstallEngineUi();
        report = std::make_unique<TfrReport>();
        report->Title = QStringLiteral("Voti");
        report->ProgressPrefix = QStringLiteral("Elaborazione pagina:");
        form = frGetProgressForm();
    }
    void TearDown() override
    {
        // The report is destroyed while the engine is still running, and the hooks are cleared
        // before the engine stops.
        report.reset();
        frUserHook = {};
        frPaintControlHook = nullptr;
        frProgressHook = {};
        frEngineStop();
    }

    // The job of a build over ten pages: the label of each page, then the modal result.
    void Job(const std::function<void(int page)>& onPage = {})
    {
        // The stop flag is looked at before each page, so a page already begun is finished. A stop
        // during page 4 leaves four labels.
        for (int page = 1; page <= 10 && !report->StopRequested; ++page) {
            report->UpdateProgress(page);
            labels.append(form->Label1->text());
            if (onPage)
                onPage(page);
        }
        // This call hides the window and sets its modal result. Without it the event loop in Run
        // would go on until its guard ran out.
        frEndProgressJob(report->StopRequested ? MessageBoxes::mrCancel : MessageBoxes::mrOk);
    }

    // Runs the job as the window's job; the modal run shows the window and processes events until it is hidden.
    int Run(const std::function<void(int page)>& onPage = {})
    {
        ModalRuns::ScopedResponder responder([this](QObject* window) {
            auto* dialog = qobject_cast<QDialog*>(window);
            EXPECT_EQ(dialog, form);
            dialog->show();
            shownModal = dialog->isVisible();
            // The guard limits the loop to 1000 rounds, so a job that fails to close the window
            // cannot hang the test.
            for (int guard = 0; dialog->isVisible() && guard < 1000; ++guard)
                QCoreApplication::processEvents();
            return dialog->property(ModalRuns::ResultProperty).toInt();
        });
        // The caption and first text are set before the job runs. The string joined with the title
        // gives "Preparazione report - Voti".
        frSetProgressCaption(frLoadEngineString(55203) + QStringLiteral(" - ") + report->Title);
        frSetProgressText(report->ProgressText(1));
        return frRunProgressJob(*report, [this, onPage] { Job(onPage); });
    }

    std::unique_ptr<TfrReport> report;
    TfrProgressForm* form = nullptr;
    QStringList labels;
    bool shownModal = false;
};

// The expected labels have two spaces between the prefix and the page number, and the suffix
// directly after the number.
QStringList Pages(int last, const QString& suffix = QString())
{
    QStringList list;
    for (int i = 1; i <= last; ++i)
        list.append(QStringLiteral("Elaborazione pagina:  %1").arg(i) + suffix);
    return list;
}

TEST_F(ProgressFormTest, AFinishedJobShowsEveryPageAndEndsWithOk)
{
    EXPECT_EQ(Run(), MessageBoxes::mrOk);
    EXPECT_TRUE(shownModal);
    EXPECT_EQ(labels, Pages(10));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Preparazione report - Voti"));
    EXPECT_EQ(form->Button1->text(), QStringLiteral("Annulla"));
    EXPECT_TRUE(form->Label2->text().isEmpty());
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(report->StopRequested);
    EXPECT_FALSE(frProgressJobRunning());
}

TEST_F(ProgressFormTest, FinalPassOfADoublePassBuildCountsAgainstTheTotal)
{
    // With both flags set, the label adds the total, so page 3 reads "Elaborazione pagina:  3 da
    // 10".
    report->DoublePassPrepared = true;
    report->FinalPass = true;
    frTotalPages = 10;
    EXPECT_EQ(Run(), MessageBoxes::mrOk);
    EXPECT_EQ(labels, Pages(10, QStringLiteral(" da 10")));
}

TEST_F(ProgressFormTest, CancelEscapeAndCloseInsideTheJobStopIt)
{
    struct Case {
        const char* how;
        std::function<void(TfrProgressForm*)> act;
    } cases[] = {
        {"Cancel clicked", [](TfrProgressForm* f) { QTest::mouseClick(f->Button1, Qt::LeftButton); }},
        {"Escape", [](TfrProgressForm* f) { QTest::keyClick(f, Qt::Key_Escape); }},
        {"window manager's close", [](TfrProgressForm* f) { f->close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        labels.clear();
        // The case before leaves the flag set, and Job would then end without handling a single
        // page.
        report->StopRequested = false;
        // The action runs inside the job, after the label of page 4 is stored. It has to set the
        // stop flag before it returns, since Job tests the flag right afterwards.
        const int result = Run([&](int page) {
            if (page == 4)
                c.act(form);
        });
        EXPECT_EQ(result, MessageBoxes::mrCancel);
        EXPECT_TRUE(report->StopRequested);
        EXPECT_EQ(labels, Pages(4));
        EXPECT_FALSE(form->isVisible());
    }
    // The window is reused for the next job.
    labels.clear();
    report->StopRequested = false;
    EXPECT_EQ(Run(), MessageBoxes::mrOk);
    EXPECT_EQ(labels.size(), 10);
}

TEST_F(ProgressFormTest, ASecondJobWhileOneRunsIsRefused)
{
    TfrReport other;
    bool secondRan = false;
    // The starting value -1 tells a refused job, which returns mrCancel, from a call that never
    // took place.
    int secondResult = -1;
    const int result = Run([&](int page) {
        if (page == 2)
            secondResult = frRunProgressJob(other, [&] { secondRan = true; });
    });
    EXPECT_EQ(secondResult, MessageBoxes::mrCancel);
    EXPECT_FALSE(secondRan);
    EXPECT_FALSE(other.StopRequested);
    EXPECT_EQ(result, MessageBoxes::mrOk);
    EXPECT_EQ(labels.size(), 10);
}

// A report of seven records, one band 400 high: a few pages, built through the window.
TEST_F(ProgressFormTest, ABuildRunsAsTheWindowsJobAndItsCancelStopsIt)
{
    report->setObjectName(QStringLiteral("frReport1"));
    report->ShowProgress = true;
    TfrPage* page = report->Pages.Add();
    auto* band = new TfrBandView;
    band->SetBandType(frbtMasterData);
    band->Name = QStringLiteral("MasterData1");
    band->SetBounds(0, 100, 700, 400);
    // The band has no data set; the text "7" supplies the number of records.
    band->FormatText = QStringLiteral("7");
    page->Add(band);
    // PrepareReport starts the job itself, so the responder only has to show the window and
    // process events until it is hidden.
    ModalRuns::ScopedResponder responder([](QObject* window) {
        auto* dialog = qobject_cast<QDialog*>(window);
        dialog->show();
        for (int guard = 0; dialog->isVisible() && guard < 1000; ++guard)
            QCoreApplication::processEvents();
        return dialog->property(ModalRuns::ResultProperty).toInt();
    });

    // Double pass: the first pass's label, then the final pass counting against the total.
    report->DoublePass = true;
    report->OnBeginPage = [this](int) { labels.append(form->Label1->text()); };
    EXPECT_TRUE(report->PrepareReport());
    EXPECT_FALSE(form->isVisible());
    const int pages = report->EMFPages->Count();
    ASSERT_GE(pages, 2);
    // Both passes call OnBeginPage for every page. With 3 pages, entries 0 to 2 belong to the
    // first pass and 3 to 5 to the final one, so labels[pages] is the first label of the final
    // pass.
    ASSERT_EQ(labels.size(), 2 * pages);
    EXPECT_TRUE(labels.front().startsWith(QStringLiteral("Esecuzione primo passaggio:  1"))) << labels.front().toStdString();
    EXPECT_EQ(labels[pages], QStringLiteral("Elaborazione pagina:  1 da %1").arg(pages));
    EXPECT_TRUE(report->DoublePass);

    // Cancel clicked while page 2 begins: false, the pages built so far kept.
    report->DoublePass = false;
    // The handler's page number counts from 0, so 1 is the second page. That page has already been
    // added when the click comes, which is why two pages remain.
    report->OnBeginPage = [this](int n) {
        if (n == 1)
            QTest::mouseClick(form->Button1, Qt::LeftButton);
    };
    EXPECT_FALSE(report->PrepareReport());
    EXPECT_EQ(report->EMFPages->Count(), 2);
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(frProgressJobRunning());
}

TEST_F(ProgressFormTest, TheJobStartsInsideTheRealModalLoop)
{
    // This puts the real window loop in place of the simulated one, so this test does not go
    // through Run.
    ModalRunWindow::Install();
    // A watchdog: a job that never ends must not hold the test.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, form, [this] { form->done(MessageBoxes::mrAbort); });
    watchdog.start(10000);
    int depthInJob = 0;
    bool visibleInJob = false;
    QString shot, titleInJob, label2InJob = QStringLiteral("not asked");
    // Text left over from an earlier job is imitated here, to prove that starting a job clears the
    // second line.
    form->Label2->setText(QStringLiteral("from the last job"));
    frSetProgressCaption(frLoadEngineString(55203) + QStringLiteral(" - ") + report->Title);
    frSetProgressText(report->ProgressText(1));
    const int result = frRunProgressJob(*report, [&] {
        // A depth of 1 shows that the job runs within exactly one modal run, not before it or in a
        // nested one.
        depthInJob = ModalRuns::Depth();
        visibleInJob = form->isVisible();
        Job([&](int page) {
            if (page != 5)
                return;
            titleInJob = form->windowTitle();
            label2InJob = form->Label2->text();
            const QString dir = qEnvironmentVariable("TERVALIS_SCREENSHOTS");
            if (!dir.isEmpty()) {
                // Pending paint events are handled first so that the picture shows the current
                // label.
                QCoreApplication::processEvents();
                shot = QDir(dir).filePath(QStringLiteral("progress-window.png"));
                form->grab().save(shot);
            }
        });
    });
    watchdog.stop();
    // Install is not scoped as the responder in Run is, so it is undone by hand to keep the real
    // loop out of later tests.
    ModalRuns::SetResponder({});
    EXPECT_EQ(result, MessageBoxes::mrOk);
    EXPECT_EQ(depthInJob, 1);
    EXPECT_TRUE(visibleInJob);
    EXPECT_EQ(labels.size(), 10);
    EXPECT_EQ(titleInJob, QStringLiteral("Preparazione report - Voti"));
    EXPECT_EQ(label2InJob, QString());  // the second line starts empty for every job
    EXPECT_FALSE(form->isVisible());
    if (!shot.isEmpty())
        std::printf("progress window: %s\n", qPrintable(shot));
}

TEST_F(ProgressFormTest, WithoutTheWindowTheJobRunsDirectly)
{
    // With no hook the job is called on the spot. Its result is the one given to frEndProgressJob,
    // or mrOk when it gives none. The second call also shows that the first one's mrCancel is not
    // carried over.
    frProgressHook = {};
    int ran = 0;
    EXPECT_EQ(frRunProgressJob(*report, [&] {
                  ++ran;
                  frEndProgressJob(MessageBoxes::mrCancel);
              }),
              MessageBoxes::mrCancel);
    EXPECT_EQ(frRunProgressJob(*report, [&] { ++ran; }), MessageBoxes::mrOk);
    EXPECT_EQ(ran, 2);
}

TEST_F(ProgressFormTest, WindowAsDrawn)
{
    EXPECT_EQ(form->size(), QSize(278, 106));
    EXPECT_EQ(form->objectName(), QStringLiteral("frProgressForm"));
    EXPECT_EQ(frProgressForm, form);
    const Qt::WindowFlags flags = form->windowFlags();
    // The title bar offers no close button, but a close request can still arrive from the window
    // manager and is treated as Cancel.
    EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(form->Label1->geometry(), QRect(20, 26, 237, 13));
    EXPECT_EQ(form->Label2->geometry(), QRect(20, 42, 237, 13));
    EXPECT_TRUE(form->Label1->alignment() & Qt::AlignHCenter);
    EXPECT_EQ(form->Button1->geometry(), QRect(100, 68, 75, 25));
    // pointSize() returns -1 for a font sized in pixels, so this also proves that the size was set
    // in points.
    EXPECT_EQ(form->font().pointSize(), 8);
}

}  // namespace
