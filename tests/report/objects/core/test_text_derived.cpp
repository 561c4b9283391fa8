// The rounded rectangle is a text object stored as an add-in (type 10): what the engine does for text objects it
// does for it too.
#include "LabelReport.h"

#include "report/objects/core/FR_ObjStart.h"

namespace {

class TextDerivedTest : public BuildTest {
protected:
    void SetUp() override
    {
        BuildTest::SetUp();
        frObjectsStart();
    }
    void TearDown() override
    {
        frObjectsStop();
        BuildTest::TearDown();
    }
    TfrRoundRectView* Rounded(const QString& name, int top, const QString& text, quint16 flags)
    {
        auto* r = new TfrRoundRectView;
        r->Name = name;
        r->SetBounds(30, top, 200, 16);
        r->Memo = QStringList{text};
        r->Flags = flags;
        page->Add(r);
        return r;
    }
};

TEST_F(TextDerivedTest, HideZerosTextOnlyAndAggregatesHoldForTheRoundedRectangle)
{
    Source(Table(QStringLiteral("cdsRows"), {"iVal", "sVal"}, {{0, "0"}, {7, "7"}}));
    Band(page, frbtMasterData, QStringLiteral("MasterData1"), 100, 20, QStringLiteral("frDBcdsRows"));
    ASSERT_EQ(Rounded(QStringLiteral("Zero"), 100, QStringLiteral("[cdsRows.iVal]"), flWordWrap | flHideZeros)
                  ->ObjectType,
              gtAddIn);
    // A zero text is text: it stays.
    Rounded(QStringLiteral("Text"), 100, QStringLiteral("[cdsRows.sVal]"), flWordWrap | flHideZeros);
    Band(page, frbtMasterFooter, QStringLiteral("MasterFooter1"), 140, 20);
    // The aggregate in a rounded rectangle is registered as in a text object.
    Rounded(QStringLiteral("Sum"), 140, QStringLiteral("[SUM([cdsRows.iVal])]"), flWordWrap);
    const auto pages = Build();
    EXPECT_EQ(TextsOf(pages, QStringLiteral("Zero")), (QStringList{"", "7"}));
    EXPECT_EQ(TextsOf(pages, QStringLiteral("Text")), (QStringList{"0", "7"}));
    EXPECT_EQ(TextsOf(pages, QStringLiteral("Sum")), QStringList{"7"});
    EXPECT_TRUE(messages.empty());
}

}  // namespace
