// The report's interpreter: where assignments of scripts land, names and functions through the running report,
// loops that end when the report is asked to stop, and page scripts compiled once per text.
#include "EngineFixture.h"

#include "platform/Variant.h"
#include "report/engine/core/FR_ClassDictionary.h"
#include "report/engine/core/FR_ClassInterpreter.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "report/engine/core/FR_ClassProgress.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_Pars.h"

namespace {

class ReportInterpreterTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        page = report.Pages.Add();
        memo = new TfrMemoView;
        memo->Name = QStringLiteral("Memo1");
        page->Add(memo);
        frActiveReport = &report;
        frActivePage = page;
        frActiveBand = &band;
        frActiveView = memo;
        // As the report's lookup answers: global values, and one field.
        frParser->OnNeedValue = [](const QString& name, QVariant& value) {
            if (name == QLatin1String("QTY"))
                value = 7;
            else if (frGlobalValues->IndexOf(name) >= 0)
                value = frGlobalValues->GetVariable(name);
        };
    }
    void TearDown() override
    {
        frProgressHook = TfrProgressHook();
        frActiveReport = nullptr;
        frActivePage = nullptr;
        frActiveBand = nullptr;
        frActiveView = nullptr;
        EngineTest::TearDown();
    }
    void Run(const QString& script)
    {
        TfrScriptCode code;
        QStringList errors;
        frInterpreter->CompileScript({script}, code, errors);
        ASSERT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
        frInterpreter->RunScript(code);
    }

    TfrReport report;
    TfrPage* page = nullptr;
    TfrMemoView* memo = nullptr;
    TfrBand band;
    QStringList progress;
    int events = 0;
};

TEST_F(ReportInterpreterTest, AssignmentsLandInOrder)
{
    frGlobalValues->SetVariable("Totale", 1);
    report.Dictionary->VariableEntries.SetVariable(" Categoria", QString());
    report.Dictionary->VariableEntries.SetVariable("Totale", "[Qty]");
    report.Dictionary->VariableEntries.SetVariable("Soglia", "10");
    frProgressHook.SetDetail = [this](const QString& text) { progress.append(text); };
    frProgressHook.ProcessEvents = [this] { ++events; };

    // A global value wins over a dictionary variable of the same name.
    Run("BEGIN totale := Totale + Qty; Soglia := 20; Visible := 0; Memo1.Left := 15; Nuovo := 'x'; "
        "PROGRESS := 'Riga ' + STR(3) END");
    EXPECT_EQ(VarToStr(frGlobalValues->GetVariable("Totale")), QStringLiteral("8"));
    EXPECT_EQ(VarToStr(report.Dictionary->VariableEntries.GetVariable("Totale")), QStringLiteral("[Qty]"));
    EXPECT_EQ(VarToStr(report.Dictionary->VariableEntries.GetVariable("Soglia")), QStringLiteral("20"));
    EXPECT_EQ(frGlobalValues->IndexOf("Soglia"), -1);
    // Properties of the active object and of objects by name.
    EXPECT_FALSE(memo->Visible);
    EXPECT_EQ(memo->Left, 15);
    EXPECT_EQ(frGlobalValues->IndexOf("Visible"), -1);
    // Anything else becomes a new global value.
    EXPECT_EQ(frGlobalValues->GetVariable("Nuovo"), QVariant(QStringLiteral("x")));
    EXPECT_EQ(progress, QStringList({"Riga 3"}));
    EXPECT_EQ(events, 1);
}

TEST_F(ReportInterpreterTest, ModalResultAndCurY)
{
    // MODALRESULT only acts on a dialog page, and never becomes a global value.
    Run("ModalResult := 1");
    EXPECT_EQ(page->ModalResult, 0);
    page->PageType = 1;
    Run("ModalResult := 2 - 1");
    EXPECT_EQ(page->ModalResult, 1);
    EXPECT_EQ(frGlobalValues->IndexOf("ModalResult"), -1);

    struct Case {
        int newPages, newColumns;
        const char* value;
        int curY;
        bool keepY;
    };
    const Case cases[] = {
        {0, 0, "120", 120, false},
        {1, 0, "120.5", 120, true},  // as an integer, halves to even
        {0, 2, "121.5", 122, true},
    };
    for (const Case& c : cases) {
        band.KeepY = false;
        band.NewPageRequests = c.newPages;
        band.NewColumnRequests = c.newColumns;
        Run(QStringLiteral("CurY := %1").arg(c.value));
        EXPECT_EQ(page->CurY, c.curY) << c.value;
        EXPECT_EQ(band.KeepY, c.keepY) << c.value;
    }
    EXPECT_EQ(frGlobalValues->IndexOf("CurY"), -1);
}

TEST_F(ReportInterpreterTest, LoopingScriptEndsWhenTheReportStops)
{
    // The progress window's Cancel, clicked while events are processed, asks the report to stop.
    int passes = 0;
    frProgressHook.ProcessEvents = [&] {
        if (++passes == 2)
            report.StopRequested = true;
    };
    frGlobalValues->SetVariable("C", 0);
    Run("WHILE 1 DO C := C + 1");
    EXPECT_EQ(passes, 2);
    EXPECT_GT(VarAsInteger(frGlobalValues->GetVariable("C")), 2);

    // A report asked to stop ends every loop at its first pass.
    frGlobalValues->SetVariable("C", 0);
    Run("BEGIN 1: C := C + 1; GOTO 1 END");
    EXPECT_EQ(VarToStr(frGlobalValues->GetVariable("C")), QStringLiteral("1"));
}

TEST_F(ReportInterpreterTest, PageScriptsCompileOncePerText)
{
    const QStringList a{"BEGIN", "  X := 1", "END"};
    const QStringList b{"BEGIN X := 2 END"};
    const TfrScriptCode& first = frInterpreter->PageScriptCode(a);
    const TfrScriptCode& second = frInterpreter->PageScriptCode(b);
    EXPECT_EQ(&frInterpreter->PageScriptCode(QStringList(a)), &first);
    EXPECT_NE(&first, &second);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].Name, QStringLiteral("X"));
    frInterpreter->RunScript(second);
    EXPECT_EQ(VarToStr(frGlobalValues->GetVariable("X")), QStringLiteral("2"));
}

}  // namespace
