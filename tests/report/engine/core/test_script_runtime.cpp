// What scripts reach while a report is built: the page's own properties, the band object's runtime band and its
// data source, the default data set of the band being printed, and jobs refused while another one runs.
#include "BuildFixtures.h"
#include "RecordingFilter.h"

#include "report/engine/core/FR_ClassInterpreter.h"
#include "report/engine/core/FR_Prntr.h"

#include <QFile>
#include <QTemporaryDir>

#include <cctype>
#include <string>

namespace {

class ScriptRuntimeTest : public BuildTest {
protected:
    // A report title band printing one text.
    void Title(TfrPage* p, const QString& text, const QString& name = QStringLiteral("T"))
    {
        Band(p, frbtReportTitle, QStringLiteral("Title") + p->Name, 30, 20);
        Text(p, name, 30, text);
    }
    // Five rows "r1".."r5" with a name that is empty on row 2.
    TClientDataSet* Rows()
    {
        return Table(QStringLiteral("cdsRows"), {"sName"},
                     {{QStringLiteral("r1")}, {QVariant()}, {QStringLiteral("r3")}, {QStringLiteral("r4")},
                      {QStringLiteral("r5")}});
    }
};

// ---- the page's properties ---------------------------------------------------------------------------------------------

struct PageCase {
    const char* script;  // page 1's script
    const char* text;
    const char* expected;
};

class PagePropertyTest : public ScriptRuntimeTest, public testing::WithParamInterface<PageCase> {};

TEST_P(PagePropertyTest, ReadAndWrittenByScriptsOnTheVirtualPrinter)
{
    const PageCase& c = GetParam();
    ASSERT_TRUE(frPrinter->IsVirtual());
    page->Script = QStringList{QString::fromUtf8(c.script)};
    Title(page, QString::fromUtf8(c.text));
    const auto pages = Build();
    EXPECT_EQ(TextsOf(pages, QStringLiteral("T")), QStringList{QString::fromUtf8(c.expected)});
    EXPECT_TRUE(messages.empty());
    // Nothing fell through to a global value of that name.
    EXPECT_LT(frGlobalValues->IndexOf(QStringLiteral("Page1.Width")), 0);
}

INSTANTIATE_TEST_SUITE_P(
    A4Portrait, PagePropertyTest,
    testing::Values(PageCase{"", "[Page1.Width]", "756"}, PageCase{"", "[Page1.Height]", "1069"},
                    PageCase{"", "[Page1.Name] [Page1.Size] [Page1.Orientation] [Page1.Type]", "Page1 9 0 0"},
                    // Report units to tenths of a millimetre and back; a size of its own is the custom paper.
                    PageCase{"Page1.Width := 1000", "[Page1.Width] [Page1.Size]", "1000 256"},
                    PageCase{"Page1.Orientation := 1", "[Page1.Orientation]", "1"},
                    // Margins read in output mode are the printable area's positions.
                    PageCase{"Page1.LeftMargin := 40", "[Page1.LeftMargin]", "40"},
                    PageCase{"Page1.ColumnGap := 7", "[Page1.ColumnGap]", "7"},
                    PageCase{"Page1.Caption := 'Scheda'", "[Page1.Caption]", "Scheda"}),
    // Named after the script that writes, else the text that reads: its words joined by underscores.
    [](const testing::TestParamInfo<PageCase>& info) {
        std::string name;
        for (const char* p = *info.param.script ? info.param.script : info.param.text; *p; ++p) {
            if (std::isalnum(static_cast<unsigned char>(*p)))
                name += *p;
            else if (!name.empty() && name.back() != '_')
                name += '_';
        }
        if (!name.empty() && name.back() == '_')
            name.pop_back();
        return name;
    });

TEST_F(ScriptRuntimeTest, PagePropertiesAreDescribedWithTheirTypes)
{
    page->EnsureProperties();
    QStringList names;
    for (const TfrPropRec& p : page->PropList())
        names.append(p.PropName);
    EXPECT_EQ(names, (QStringList{"Type", "Visible", "BorderStyle", "Caption", "Color", "Left", "Top", "Width",
                                  "Height", "Position", "OnActivate", "Size", "LeftMargin", "TopMargin", "RightMargin",
                                  "BottomMargin", "Orientation", "PrintToPrevPage", "StretchToPrintable", "Columns",
                                  "ColumnWidth", "ColumnGap", "OnBeforePrint", "Name"}));
    EXPECT_EQ(page->FindProperty(QStringLiteral("Visible"))->PropType, frdtBoolean);
    EXPECT_EQ(page->FindProperty(QStringLiteral("BorderStyle"))->EnumNames, (QStringList{"bsDialog", "bsSizeable"}));
    EXPECT_EQ(page->FindProperty(QStringLiteral("BorderStyle"))->EnumValues.toList(), (QVariantList{3, 2}));
    // The paper names of the printer in force, with their codes.
    const TfrPropRec* size = page->FindProperty(QStringLiteral("Size"));
    EXPECT_EQ(size->EnumNames, frPrinter->PaperNames);
    ASSERT_EQ(size->EnumValues.toList().size(), frPrinter->PaperNames.size());
    EXPECT_EQ(size->EnumValues.toList().first().toInt(), frPrinter->PaperSizes.front());
    EXPECT_TRUE(page->FindProperty(QStringLiteral("OnBeforePrint"))->PropType & frdtHasEditor);
}

TEST_F(ScriptRuntimeTest, APageHiddenByAScriptIsNotFormedAndAnInvisiblePageMayShowItself)
{
    TfrPage* second = AddPage(*report);
    TfrPage* third = AddPage(*report);
    Title(page, QStringLiteral("one"));
    Title(second, QStringLiteral("two"));
    Title(third, QStringLiteral("three"));
    page->Script = QStringList{QStringLiteral("Page2.Visible := False")};
    // The invisible page's script runs first and may make it visible.
    third->Visible = false;
    third->Script = QStringList{QStringLiteral("Page3.Visible := True")};
    const auto pages = Build();
    EXPECT_EQ(Sequence(pages), (QStringList{"one", "three"}));
    EXPECT_EQ(pages.size(), 2u);
    // The template is what it was before the build.
    EXPECT_TRUE(report->Pages[1]->Visible);
}

// ---- the band object's runtime band ------------------------------------------------------------------------------------

TEST_F(ScriptRuntimeTest, AScriptSteppingTheBandsDataSetSkipsRowsAndEofReadsItsEnd)
{
    Source(Rows());
    Band(page, frbtMasterData, QStringLiteral("MasterData1"), 100, 20, QStringLiteral("frDBcdsRows"));
    Text(page, QStringLiteral("R"), 100, QStringLiteral("[cdsRows.sName] [LINE#] [MasterData1.EOF]"));
    // Written after the row's text: the next record is skipped.
    TfrMemoView* step = Text(page, QStringLiteral("Step"), 100, QStringLiteral("x"), 400, 20);
    step->Script = QStringList{QStringLiteral("MasterData1.Next")};
    Band(page, frbtMasterFooter, QStringLiteral("MasterFooter1"), 140, 20);
    Text(page, QStringLiteral("F"), 140, QStringLiteral("[MasterData1.EOF]"));
    const auto pages = Build();
    EXPECT_EQ(TextsOf(pages, QStringLiteral("R")), (QStringList{"r1 1 False", "r3 2 False", "r5 3 False"}));
    EXPECT_EQ(TextsOf(pages, QStringLiteral("F")), QStringList{"True"});
}

TEST_F(ScriptRuntimeTest, FirstAndPriorMoveTheDataSetOfTheNamedBand)
{
    struct Case {
        const char* script;
        const char* expected;
    };
    for (const Case& c : {Case{"MasterData1.First", "r1"}, Case{"MasterData1.Prior", "r4"}}) {
        SCOPED_TRACE(c.script);
        TearDown();
        SetUp();
        Source(Rows());
        Band(page, frbtMasterData, QStringLiteral("MasterData1"), 100, 20, QStringLiteral("frDBcdsRows"));
        Text(page, QStringLiteral("R"), 100, QStringLiteral("[cdsRows.iId]"));
        TfrBandView* footer = Band(page, frbtMasterFooter, QStringLiteral("MasterFooter1"), 140, 20);
        footer->Script = QStringList{QString::fromUtf8(c.script)};
        Text(page, QStringLiteral("F"), 140, QStringLiteral("[cdsRows.sName]"));
        EXPECT_EQ(TextsOf(Build(), QStringLiteral("F")), QStringList{QString::fromUtf8(c.expected)});
    }
}

TEST_F(ScriptRuntimeTest, ADataSourceSetByThePageScriptIsTheOnePrinted)
{
    Source(Table(QStringLiteral("cdsA"), {"sName"}, {{QStringLiteral("a1")}, {QStringLiteral("a2")}}));
    Source(Table(QStringLiteral("cdsB"), {"sName"},
                 {{QStringLiteral("b1")}, {QStringLiteral("b2")}, {QStringLiteral("b3")}}));
    Band(page, frbtMasterData, QStringLiteral("MasterData1"), 100, 20, QStringLiteral("frDBcdsA"));
    Text(page, QStringLiteral("R"), 100, QStringLiteral("[LINE#] [cdsB.sName]"));
    page->Script = QStringList{QStringLiteral("MasterData1.DataSource := 'frDBcdsB'")};
    EXPECT_EQ(TextsOf(Build(), QStringLiteral("R")), (QStringList{"1 b1", "2 b2", "3 b3"}));

    // A number of records, set from the band's own script while its loop runs: the loop goes on safely. (The
    // build put the template back: the page is found again.)
    report->Pages[0]->Script.clear();
    report->FindObject(QStringLiteral("MasterData1"))->Script =
        QStringList{QStringLiteral("MasterData1.DataSource := '2'")};
    report->FindObject(QStringLiteral("MasterData1"))->FormatText = QStringLiteral("3");
    EXPECT_FALSE(TextsOf(Build(), QStringLiteral("R")).isEmpty());
}

TEST_F(ScriptRuntimeTest, GeometryVisibilityChildAndBreakSetByScriptReachTheRuntimeBand)
{
    Band(page, frbtMasterData, QStringLiteral("MasterData1"), 100, 20, QStringLiteral("3"));
    Text(page, QStringLiteral("R"), 100, QStringLiteral("[LINE#] [MasterData1.Height] [MasterData1.Breaked]"));
    Band(page, frbtChild, QStringLiteral("Child1"), 200, 10);
    Text(page, QStringLiteral("C"), 200, QStringLiteral("c"));
    page->Script = QStringList{QStringLiteral("begin"), QStringLiteral("  MasterData1.Height := 40;"),
                               QStringLiteral("  MasterData1.ChildBand := 'Child1';"),
                               QStringLiteral("  MasterData1.Breaked := True"), QStringLiteral("end")};
    const auto pages = Build();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(TextsOf(pages, QStringLiteral("R")), (QStringList{"1 40 True", "2 40 True", "3 40 True"}));
    const std::vector<int> rows = TopsOf(pages[0], QStringLiteral("R"));
    ASSERT_EQ(rows.size(), 3u);
    // 40 for the row, 10 for its child.
    EXPECT_EQ(rows[1] - rows[0], 50);
    EXPECT_EQ(TextsOf(pages, QStringLiteral("C")).size(), 3u);

    // A band hidden from the page script prints nothing.
    report->Pages[0]->Script = QStringList{QStringLiteral("MasterData1.Visible := False")};
    EXPECT_TRUE(TextsOf(Build(), QStringLiteral("R")).isEmpty());
}

TEST_F(ScriptRuntimeTest, AGroupConditionSetByScriptGroupsTheRows)
{
    Source(Table(QStringLiteral("cdsRows"), {"sA", "sB"},
                 {{"x", "p"}, {"x", "q"}, {"y", "q"}, {"y", "q"}}));
    TfrBandView* group = Band(page, frbtGroupHeader, QStringLiteral("GroupHeader1"), 60, 20);
    group->FormatText = QStringLiteral("[cdsRows.sA]");
    Text(page, QStringLiteral("G"), 60, QStringLiteral("[cdsRows.sA][cdsRows.sB]"));
    Band(page, frbtMasterData, QStringLiteral("MasterData1"), 100, 20, QStringLiteral("frDBcdsRows"));
    page->Script = QStringList{QStringLiteral("GroupHeader1.Condition := '[cdsRows.sB]'")};
    EXPECT_EQ(TextsOf(Build(), QStringLiteral("G")), (QStringList{"xp", "xq"}));
}

// ---- the default data set of the band being printed --------------------------------------------------------------------

TEST_F(ScriptRuntimeTest, FieldIsNullAndDefaultNamesFollowTheBandsOwnDataSet)
{
    Source(Rows());
    Source(Table(QStringLiteral("cdsOther"), {"sName"}, {{QStringLiteral("o1")}}));
    ASSERT_TRUE(report->Dataset.isNull());
    report->UseDefaultDataSetName = true;
    Band(page, frbtMasterData, QStringLiteral("MasterData1"), 100, 20, QStringLiteral("frDBcdsOther"));
    Band(page, frbtMasterData, QStringLiteral("MasterData2"), 200, 20, QStringLiteral("frDBcdsRows"));
    Text(page, QStringLiteral("N"), 200, QStringLiteral("[FIELDISNULL('sName')]"));
    Text(page, QStringLiteral("V"), 200, QStringLiteral("[sName]"), 400, 100);
    const auto pages = Build();
    EXPECT_EQ(TextsOf(pages, QStringLiteral("N")), (QStringList{"False", "True", "False", "False", "False"}));
    EXPECT_EQ(TextsOf(pages, QStringLiteral("V")), (QStringList{"r1", "", "r3", "r4", "r5"}));
}

// ---- jobs refused while another runs -----------------------------------------------------------------------------------

class RefusedJobTest : public ScriptRuntimeTest {
protected:
    void SetUp() override
    {
        ScriptRuntimeTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        Title(page, QStringLiteral("outer"));
        ASSERT_TRUE(report->PrepareReport());
        inner = new TfrReport(form.get());
        inner->setObjectName(QStringLiteral("frInner"));
        TfrPage* p = AddPage(*inner);
        Band(p, frbtReportTitle, QStringLiteral("TitleInner"), 30, 20);
        Text(p, QStringLiteral("I"), 30, QStringLiteral("inner"));
        inner->ShowProgress = false;
        ASSERT_TRUE(inner->PrepareReport());
        inner->ShowProgress = true;
        messages.clear();
        // The window: the job runs inside it, and something the user does there (events processed by the job)
        // starts the inner work once.
        report->ShowProgress = true;
        frProgressHook.RunModal = [this](TfrReport&, const std::function<void()>& job) {
            ++windows;
            job();
            return ended;
        };
        frProgressHook.EndModal = [this](int result) {
            ++endings;
            ended = result;
        };
        frProgressHook.ProcessEvents = [this] {
            if (nested && !nestedDone) {
                nestedDone = true;
                nested();
            }
        };
    }
    QString Path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

    QTemporaryDir dir;
    TfrReport* inner = nullptr;
    std::function<void()> nested;
    bool nestedDone = false;
    int windows = 0;
    int endings = 0;
    int ended = -1;
};

TEST_F(RefusedJobTest, AnExportInsideAnotherExportWritesNothingAndSaysSo)
{
    TfrRecordingFilter outerFilter, innerFilter;
    QStringList after;
    outerFilter.OnAfterExport = [&](const QString& name) { after.append(name); };
    innerFilter.OnAfterExport = [&](const QString& name) { after.append(name); };
    QString refusal;
    nested = [&] {
        try {
            inner->ExportTo(&innerFilter, Path("inner.rec"));
        } catch (const std::exception& e) {
            refusal = QString::fromUtf8(e.what());
        }
    };
    report->ExportTo(&outerFilter, Path("outer.rec"));
    EXPECT_TRUE(nestedDone);
    EXPECT_FALSE(QFile::exists(Path("inner.rec")));
    EXPECT_TRUE(innerFilter.calls.isEmpty());
    EXPECT_TRUE(refusal.contains(QStringLiteral("frInner")));
    // The outer export went on to its end, in its own window, ended once.
    EXPECT_TRUE(QFile::exists(Path("outer.rec")));
    EXPECT_EQ(after, QStringList{Path("outer.rec")});
    EXPECT_EQ(windows, 1);
    EXPECT_EQ(endings, 1);
    EXPECT_EQ(outerFilter.calls.last(), QStringLiteral("EndExport"));
}

TEST_F(RefusedJobTest, PrintingOrPreparingInsideAnotherJobDoesNothingAndLeavesItsWindowOpen)
{
    TfrRecordingFilter outerFilter;
    bool prepared = true;
    const int innerPages = inner->EMFPages->Count();
    nested = [&] {
        inner->PrintPreparedReport(QString(), 1, 0, true);
        const int endingsBefore = endings;
        prepared = inner->PrepareReport();
        // The outer window was not ended by the inner build.
        EXPECT_EQ(endings, endingsBefore);
    };
    report->ExportTo(&outerFilter, Path("outer.rec"));
    EXPECT_TRUE(nestedDone);
    EXPECT_FALSE(prepared);
    EXPECT_EQ(inner->EMFPages->Count(), innerPages);  // the pages it had are still there
    ASSERT_EQ(messages.size(), 2u);                  // one for the print, one for the build
    for (const RecordedMessage& m : messages)
        EXPECT_TRUE(m.text.contains(QStringLiteral("frInner")));
    EXPECT_EQ(windows, 1);
    EXPECT_EQ(endings, 1);
    EXPECT_EQ(outerFilter.calls.last(), QStringLiteral("EndExport"));
}

}  // namespace
