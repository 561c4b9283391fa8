// The framework's report component: the progress window steps aside while the report asks for input and comes
// back after the band that asked, inside its running modal loop; names that are no input request leave it alone,
// and the report's own events stay free for the component's users.
#include "ManagementFixture.h"

#include "platform/ModalRun.h"
#include "platform/ui/ModalRunWindow.h"
#include "report/engine/core/FR_ClassBand.h"
#include "report/engine/core/FR_ClassEMFPages.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "report/engine/core/FR_ClassMessages.h"
#include "report/engine/core/FR_ClassProgress.h"
#include "report/engine/ui/FR_ClassUi.h"
#include "report/engine/ui/FR_ProgressForm.h"
#include "report/management/QzCfrReport.h"
#include "tests/support/TestHelpers.h"

namespace {

// Each test gets a fresh component on top of the management fixture, with the engine's user
// interface installed before the component is made.
class QzfrReportTest : public ManagementTest {
protected:
    void SetUp() override
    {
        ManagementTest::SetUp();
        frInstallEngineUi();
        qz = std::make_unique<TQzfrReport>();
        qz->setObjectName(QStringLiteral("frQzReport"));
    }
    void TearDown() override
    {
        // The component goes first, while the hooks are still in place; the hooks are global and
        // are emptied so that nothing set in one test reaches the next.
        qz.reset();
        frUserHook = {};
        frProgressHook = {};
        ManagementTest::TearDown();
    }
    // One page: a master band printed once with the texts, then a summary band with "[DOPO]".
    void UseTexts(const QStringList& texts)
    {
        TfrPage* page = qz->Pages.Add();
        page->LeftMargin = page->TopMargin = page->RightMargin = page->BottomMargin = 20;
        const auto band = [page](int type, const char* name, int top) {
            auto* b = new TfrBandView;
            b->SetBandType(type);
            b->Name = QLatin1String(name);
            b->SetBounds(0, top, 700, 20);
            b->FormatText = QStringLiteral("1");
            b->Flags = flBandOnFirstPage | flBandOnLastPage;
            page->Add(b);
        };
        const auto memo = [page](const QString& name, int left, int top, const QString& text) {
            auto* m = new TfrMemoView;
            m->Name = name;
            m->SetBounds(left, top, 200, 16);
            m->Memo = QStringList{text};
            page->Add(m);
        };
        band(frbtMasterData, "MasterData1", 100);
        // The memos sit side by side within the master band's height: the first at 30, the second
        // at 250, each 200 wide, which leaves a gap of 20.
        for (int i = 0; i < texts.size(); ++i)
            memo(QStringLiteral("Testo%1").arg(i), 30 + 220 * i, 100, texts[i]);
        band(frbtReportSummary, "Summary1", 200);
        memo(QStringLiteral("Dopo"), 30, 200, QStringLiteral("[DOPO]"));
        qz->BindParser();
    }
    QStringList PreparedTexts()
    {
        // Each prepared page is loaded, read and dropped again before the next one. Only the memos
        // made by UseTexts are taken, picked by name, and the engine's paragraph marks are
        // stripped so that the texts compare as written.
        QStringList texts;
        for (int i = 0; i < qz->EMFPages->Count(); ++i) {
            qz->EMFPages->LoadPage(i);
            for (TfrView* v : qz->EMFPages->Pages(i).Page->Objects())
                if (v->Name.startsWith(QLatin1String("Testo")) || v->Name == QLatin1String("Dopo"))
                    texts.append(v->Memo.join(QString()).remove(QChar(frParagraphMark)));
            qz->EMFPages->Pages(i).Page.reset();
        }
        return texts;
    }

    std::unique_ptr<TQzfrReport> qz;
};

TEST_F(QzfrReportTest, TheProgressWindowStepsAsideForTheInputAndItsRunGoesOn)
{
    UseTexts({QStringLiteral("[INPUT('Nome?')]")});
    qz->ShowProgress = true;
    TfrProgressForm* progress = frGetProgressForm();
    // The progress window runs for real; the input box is answered here.
    ModalRuns::ScopedResponder runs([](QObject* w) { return ModalRunWindow::Run(w); });
    bool hiddenAtInput = false;
    bool inRunAtInput = false;
    // The window's state is noted inside the callback, since by the time PrepareReport returns it
    // has changed again.
    InputBoxes::ScopedResponder input([&](const InputBoxes::Request& request) -> std::optional<QString> {
        EXPECT_EQ(request.prompt, QStringLiteral("Nome?"));
        hiddenAtInput = progress->isHidden();
        // Being hidden must not end the run: the window is still the current modal one and still
        // running while it is out of sight.
        inRunAtInput = ModalRuns::CurrentWindow() == progress && progress->Running();
        return QStringLiteral("Mario");
    });
    bool visibleAfterBand = false;
    bool inRunAfterBand = false;
    // Set as any user of a report sets it: the component's own work stays bound.
    TfrReport* asReport = qz.get();
    asReport->OnGetValue = [&](const QString& name, QVariant& value) {
        // DOPO stands in the summary band, which follows the master band that asked, so the
        // request for its value is a moment when the window must be back.
        if (name == QLatin1String("DOPO")) {
            visibleAfterBand = progress->isVisible();
            inRunAfterBand = ModalRuns::CurrentWindow() == progress && progress->Running();
            value = QStringLiteral("fine");
        }
    };
    EXPECT_TRUE(qz->PrepareReport());
    EXPECT_TRUE(hiddenAtInput);
    EXPECT_TRUE(inRunAtInput);
    EXPECT_TRUE(visibleAfterBand);
    EXPECT_TRUE(inRunAfterBand);
    EXPECT_FALSE(qz->ProgressHidden());
    EXPECT_EQ(PreparedTexts(), (QStringList{QStringLiteral("Mario"), QStringLiteral("fine")}));
    // The window was visible again during the summary band, but it must not stay on screen once
    // the report is prepared.
    EXPECT_TRUE(progress->isHidden());
}

// ShowProgress is off, so the window starts hidden: the expected calls are false to hide it and
// false again to put back the state it had. Two inputs in one band still give a single such pair,
// and INPUTX, which only begins like the input function, gives none.
TEST_F(QzfrReportTest, WhatHidesAndWhatComesBack)
{
    struct Case {
        const char* name;
        QStringList texts;
        int inputs;
        QList<bool> visibility;  // the hook's calls: false hides, then the state put back
    };
    const Case cases[] = {
        {"an input without the window", {"[INPUT('Nome?')]"}, 1, {false, false}},
        {"lower case", {"[input('Nome?')]"}, 1, {false, false}},
        {"no parenthesis", {"[INPUTX]"}, 0, {}},
        {"two in one band", {"[INPUT('Nome?')]", "[INPUT('Cognome?')]"}, 2, {false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // UseTexts adds a page to the component, so a new one is made per case; otherwise the
        // pages of earlier cases would print as well.
        qz = std::make_unique<TQzfrReport>();
        qz->ShowProgress = false;
        UseTexts(c.texts);
        QList<bool> calls;
        const auto original = frProgressHook.SetVisible;
        // The wrapper records each call and then hands it to the original hook, so the window is
        // still really shown or hidden.
        frProgressHook.SetVisible = [&](bool visible) {
            calls.append(visible);
            return original(visible);
        };
        TestSupport::InputBoxRecorder input;
        // Two answers are queued for every case, enough for the one with two inputs; Count tells
        // how many requests were made.
        input.Answer(QStringLiteral("Mario"));
        input.Answer(QStringLiteral("Rossi"));
        int endBands = 0;
        qz->OnEndBand = [&](TfrBand*) { ++endBands; };
        // INPUTX gets its value here like any ordinary name, so the case without a parenthesis
        // prepares without asking.
        qz->OnGetValue = [](const QString& name, QVariant& value) {
            if (name == QLatin1String("INPUTX") || name == QLatin1String("DOPO"))
                value = name.toLower();
        };
        EXPECT_TRUE(qz->PrepareReport());
        // The wrapper refers to locals of this round, so the original is put back before they go,
        // and the next round does not wrap a wrapper.
        frProgressHook.SetVisible = original;
        EXPECT_EQ(input.Count(), c.inputs);
        EXPECT_EQ(calls, c.visibility);
        // At least two bands end, the master band and the summary band.
        EXPECT_GE(endBands, 2);  // the user's handler still runs
        EXPECT_FALSE(frGetProgressForm()->isVisible());
        EXPECT_FALSE(qz->ProgressHidden());
    }
}

}  // namespace
