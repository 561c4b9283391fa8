// The designer window's rules without a window: its settings in the registry, which commands an instance and the
// restriction bits allow, help contexts, page placement, bracketed expressions and the one designer component.
#include "report/designer/core/FR_DsgSettings.h"

#include "platform/Exceptions.h"
#include "platform/Registry.h"
#include "report/engine/core/FR_ClassDesigner.h"
#include "tests/report/designer/DsgTestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kRoot = QStringLiteral("Software\\ZuvaDaduri\\Prova");

// Points the registry store at a temporary folder made anew for each test, so no test reads what
// another one stored.
class DsgSettingsTest : public testing::Test {
protected:
    void SetUp() override { RegistryStore::SetFolder(dir.path()); }
    // Runs while dir still exists, since gtest destroys the fixture's members after TearDown; the
    // store is switched before the folder is deleted.
    void TearDown() override { RegistryStore::SetFolder(QString()); }
    // Opens one form's key under kRoot, making it if it is missing, so a test can store values
    // before any Save. EXPECT is used because the ASSERT macros need a function that returns void.
    static TRegistry Open(const char* form)
    {
        TRegistry reg;
        EXPECT_TRUE(reg.OpenKey(QStringLiteral("\\") + kRoot + QStringLiteral("\\Form\\") + QLatin1String(form), true));
        return reg;
    }
    QTemporaryDir dir;
};

TEST_F(DsgSettingsTest, NothingStoredGivesTheDefaults)
{
    TfrDesignerSettings s;
    // Moved off their defaults first, so that Load has to put 4 and true back and cannot just
    // leave the fields as they were.
    s.GridSize = 18;
    s.ShowGrid = false;
    s.Load(kRoot);
    EXPECT_EQ(s.GridSize, 4);
    EXPECT_TRUE(s.GridAlign);
    EXPECT_TRUE(s.ShowGrid);
    EXPECT_EQ(s.Units, 0);
    EXPECT_FALSE(s.GrayButtons);
    EXPECT_TRUE(s.EditAfterInsert);
    EXPECT_EQ(s.Selection, 1);
    EXPECT_EQ(s.PagePosition, 5);
    EXPECT_TRUE(s.BandTitles);
    EXPECT_TRUE(s.SyntaxHighlight);
    EXPECT_FALSE(s.DisableUndo);
    EXPECT_EQ(s.SplitPos, 75);
    EXPECT_TRUE(s.InspectorVisible);
}

TEST_F(DsgSettingsTest, WrittenInOrderAndReadBack)
{
    TfrDesignerSettings s;
    // The settings that the defaults test checks get other values here, such as 18 against 4, so
    // one lost on the way would read back as its default and fail.
    s.GridSize = 18;
    s.GridAlign = false;
    s.ShowGrid = false;
    s.Units = 2;
    s.GrayButtons = true;
    s.EditAfterInsert = false;
    s.Selection = 0;
    s.PagePosition = 3;
    s.BandTitles = false;
    s.LocalizedPropNames = true;
    s.UnlimitedHeight = true;
    s.DisableUndo = true;
    s.SyntaxHighlight = false;
    s.InspectorVisible = false;
    s.SplitPos = 90;
    s.FieldsVisible = false;
    s.Save(kRoot);

    // A second object, so what it holds after Load cannot be left over from the one that was
    // saved.
    TfrDesignerSettings back;
    back.Load(kRoot);
    EXPECT_EQ(back.GridSize, 18);
    EXPECT_FALSE(back.GridAlign);
    EXPECT_FALSE(back.ShowGrid);
    EXPECT_EQ(back.Units, 2);
    EXPECT_TRUE(back.GrayButtons);
    EXPECT_FALSE(back.EditAfterInsert);
    EXPECT_EQ(back.Selection, 0);
    EXPECT_EQ(back.PagePosition, 3);
    EXPECT_FALSE(back.BandTitles);
    EXPECT_TRUE(back.LocalizedPropNames);
    EXPECT_TRUE(back.UnlimitedHeight);
    EXPECT_TRUE(back.DisableUndo);
    EXPECT_FALSE(back.SyntaxHighlight);
    EXPECT_FALSE(back.InspectorVisible);
    EXPECT_EQ(back.SplitPos, 90);
    EXPECT_FALSE(back.FieldsVisible);

    // The names come in the order Save wrote them, and ShowGrid is stored as GridShow.
    // FieldsVisible stands in neither list, so it is not kept under these two keys.
    const QStringList order{QStringLiteral("GridShow"),        QStringLiteral("GridAlign"),
                            QStringLiteral("GridSize"),        QStringLiteral("Units"),
                            QStringLiteral("GrayButtons"),     QStringLiteral("EditAfterInsert"),
                            QStringLiteral("Selection"),       QStringLiteral("PagePosition"),
                            QStringLiteral("BandTitles"),      QStringLiteral("LocalizedPropNames"),
                            QStringLiteral("UnlimitedHeight"), QStringLiteral("DisableUndo"),
                            QStringLiteral("SyntaxHighlight")};
    EXPECT_EQ(Open("TfrDesignerForm").GetValueNames(), order);
    EXPECT_EQ(Open("TfrInspForm").GetValueNames(), (QStringList{QStringLiteral("isVisible"), QStringLiteral("SplitPos")}));
}

TEST_F(DsgSettingsTest, StoredValuesThatAreMendedOnReading)
{
    struct Case {
        const char* what;
        int gridSize, splitPos;
        int expectGrid, expectSplit;
    };
    // A grid of 0 falls back to the default 4, while a split below 20 is raised to 20 and not to
    // its default 75; 20 itself is kept.
    const Case cases[] = {{"grid 0 and split 5", 0, 5, 4, 20},
                          {"split just below the floor", 8, 19, 8, 20},
                          {"values kept", 18, 20, 18, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written straight to the registry, past Save. Each temporary TRegistry is gone at the end
        // of its statement, before Load reads the keys.
        Open("TfrDesignerForm").WriteInteger(QStringLiteral("GridSize"), c.gridSize);
        Open("TfrInspForm").WriteInteger(QStringLiteral("SplitPos"), c.splitPos);
        TfrDesignerSettings s;
        s.Load(kRoot);
        EXPECT_EQ(s.GridSize, c.expectGrid);
        EXPECT_EQ(s.SplitPos, c.expectSplit);
    }
    // A value of the wrong type keeps its default.
    Open("TfrDesignerForm").WriteString(QStringLiteral("Units"), QStringLiteral("mm"));
    TfrDesignerSettings s;
    s.Load(kRoot);
    EXPECT_EQ(s.Units, 0);
}

TEST(DsgCommands, AvailabilityByInstanceRestrictionAndReportKind)
{
    struct Case {
        const char* what;
        TfrDsgCommand command;
        // False is what the case names call a prepared page.
        bool main;
        quint16 restrictions;
        bool composite;
        bool available;
    };
    // 0xFFFF sets every restriction bit and still leaves the band tools to the main instance. The
    // case names call 0x0600 a template: it closes Open but not the dictionary, which 0x2600, the
    // same bits plus 0x2000, does close. Saving stays possible on a prepared page, and drNoPageAdd
    // covers dialogs as well as pages.
    const Case cases[] = {
        {"new on the main instance", dcNewReport, true, 0, false, true},
        {"new on a prepared page", dcNewReport, false, 0, false, false},
        {"new restricted", dcNewReport, true, drNoReportNew, false, false},
        {"preview of a composite report", dcPreview, true, 0, true, false},
        {"preview restricted", dcPreview, true, drNoReportPreview, false, false},
        {"preview", dcPreview, true, 0, false, true},
        {"band tools on a prepared page", dcBandTools, false, 0xFFFF, false, false},
        {"band tools whatever is restricted", dcBandTools, true, 0xFFFF, false, true},
        {"open of a template", dcOpen, true, 0x0600, false, false},
        {"save on a prepared page", dcSave, false, 0, false, true},
        {"save restricted", dcSave, true, drNoReportSave, false, false},
        {"add page restricted", dcAddPage, true, drNoPageAdd, false, false},
        {"add dialog restricted with pages", dcAddDialog, true, drNoPageAdd, false, false},
        {"delete page on a prepared page", dcDeletePage, false, 0, false, false},
        {"page options restricted", dcPageOptions, true, drNoPageEdit, false, false},
        {"dictionary of a customised report", dcDictionary, true, 0x2600, false, false},
        {"dictionary of a template", dcDictionary, true, 0x0600, false, true},
        {"report options restricted", dcReportOptions, true, drNoReportOptions, false, false},
        {"report options on a prepared page", dcReportOptions, false, 0, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frDsgCommandAvailable(c.command, c.main, c.restrictions, c.composite), c.available) << c.what;
}

TEST(DsgCommands, HelpContextsOfTheBars)
{
    // The results are 400 plus the number when the second argument is false, and 430 plus it when
    // it is true: 2 gives 432 and -1 gives 429.
    EXPECT_EQ(frDsgHelpContext(40, false), 440);
    EXPECT_EQ(frDsgHelpContext(0, false), 400);
    EXPECT_EQ(frDsgHelpContext(-1, true), 429);  // the select tool
    EXPECT_EQ(frDsgHelpContext(2, true), 432);
    EXPECT_EQ(frDsgHelpContext(4, true), 434);
    EXPECT_EQ(frDsgHelpContext(5, true), 435);
    EXPECT_EQ(frDsgHelpContext(13, true), 435);  // add-ins count as 5
}

TEST(DsgCommands, PagePlacementOnTheSurface)
{
    struct Case {
        int client, page, position, left;
    };
    // Position 5 halves the spare width and rounds down: 1001 - 794 is 207, giving 103. Position 4
    // moves the page right and keeps 11 free: 1000 - 794 - 11 is 195. Where less than 11 is spare
    // these rows expect 10 for both: 800 leaves 6 and 804 leaves 10, while 805 leaves exactly 11
    // and gives 0.
    const Case cases[] = {{1000, 794, 5, 103}, {1001, 794, 5, 103}, {1000, 794, 3, 10}, {1000, 794, 4, 195},
                          {800, 794, 5, 10},   {804, 794, 4, 10},   {805, 794, 4, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(frDsgPageLeft(c.client, c.page, c.position), c.left)
            << c.client << " " << c.page << " " << c.position;
}

TEST(DsgCommands, ExpressionsComeBackBracketedOnce)
{
    struct Case {
        const char* text;
        const char* result;
    };
    // A bracket at both ends is not enough to leave a text alone: [A] + [B] has them but is two
    // references, so it is wrapped as a whole. A bracket on one side counts as plain text and is
    // not balanced, so [Voto becomes [[Voto].
    const Case cases[] = {{"[Voto]", "[Voto]"},
                          {"[A] + [B]", "[[A] + [B]]"},
                          {"Voto * 2", "[Voto * 2]"},
                          {"[Voto", "[[Voto]"},
                          {"Voto]", "[Voto]]"}};
    for (const Case& c : cases)
        EXPECT_EQ(frDsgBracketExpression(QString::fromUtf8(c.text)), QString::fromUtf8(c.result)) << c.text;
}

TEST(DsgComponent, ASecondOneIsRefusedAndTheFirstStays)
{
    // The global must be free, or the first component below would itself be refused.
    ASSERT_EQ(frDesignerComponent, nullptr);
    {
        TfrDesigner first;
        EXPECT_EQ(frDesignerComponent, &first);
        EXPECT_TRUE(first.CloseQuery);
        EXPECT_TRUE(first.HideDisabledButtons);
        try {
            // The constructor throws, so second never comes to exist and its destructor does not
            // run. The check after the catch makes sure that the failed attempt has neither
            // replaced nor cleared the registration of first.
            TfrDesigner second;
            FAIL() << "a second component was made";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("You already have one TfrDesigner component"));
        }
        EXPECT_EQ(frDesignerComponent, &first);
    }
    // Leaving the block destroyed first, which frees the global for a later component.
    EXPECT_EQ(frDesignerComponent, nullptr);
}

}  // namespace
