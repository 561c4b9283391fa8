// The font combo's list: installed fonts, the recent fonts on top and in the registry, and list heights.
#include "report/designer/core/FR_ComboCore.h"

#include "platform/Registry.h"

#include <QTemporaryDir>

#include "tests/report/designer/DsgTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Fills TfrFontList from a fixed set of fonts, chooses items in it and checks the order shown, the
// count of recent fonts and the registry slots written back. Each FontListTest gets its own
// temporary registry folder, so the slots start empty unless WriteMRUSlots fills them, which has
// to happen before Populate reads them. MRUCount is the index of the last recent item, not a
// number of items: -1 means none and 4 means five. A separate table checks the height of the
// drop-down list.
class FontListTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no test writes its slots into
        // another store.
        ASSERT_TRUE(m_dir.isValid());
        RegistryStore::SetFolder(m_dir.path());
    }
    // Runs before m_dir is destroyed, so the store lets go of the folder before it is deleted.
    void TearDown() override { RegistryStore::SetFolder({}); }

    // Ten entries but nine different names: Beta comes twice. The lower-case alpha shows whether
    // sorting ignores case, and Bitmap is the one with type 0.
    static std::vector<TfrFontItem> Fonts()
    {
        std::vector<TfrFontItem> fonts;
        for (const char* name : {"Gamma", "alpha", "Beta", "Delta", "Epsilon", "Zeta", "Eta", "Theta", "Beta"})
            fonts.push_back({QString::fromLatin1(name), frTrueTypeFontType});
        fonts.push_back({QStringLiteral("Bitmap"), 0});
        return fonts;
    }
    static QStringList Top(const TfrFontList& list, int count)
    {
        QStringList names;
        // Stops at the end of the list, so a list that is too short fails the comparison instead
        // of being read out of range.
        for (int i = 0; i < count && i < list.Count(); ++i)
            names.append(list.Item(i).Name);
        return names;
    }

    QTemporaryDir m_dir;
};

TEST_F(FontListTest, SortedWithoutDuplicatesAndNoRecentFonts)
{
    TfrFontList list;
    list.Populate(Fonts());
    EXPECT_EQ(list.Count(), 9);
    EXPECT_EQ(Top(list, 3), (QStringList{"alpha", "Beta", "Bitmap"}));
    EXPECT_EQ(list.MRUCount(), -1);
    // The empty slots were written, so the key exists with "" and 0.
    EXPECT_EQ(DsgTests::ReadMRUSlots(), QStringList(5, QString()));
}

TEST_F(FontListTest, RecentFontsFromTheRegistryOnTopAMissingOneCleared)
{
    DsgTests::WriteMRUSlots({"Zeta", "Gone", "alpha"});
    TfrFontList list;
    list.Populate(Fonts());
    // Two recent fonts, items 0 and 1. The second alpha below is the first item of the sorted
    // part, which keeps its own copy of a recent font.
    EXPECT_EQ(list.MRUCount(), 1);
    EXPECT_EQ(Top(list, 3), (QStringList{"Zeta", "alpha", "alpha"}));
    // The missing font leaves a gap: alpha stays in slot 2 although it is item 1 of the list.
    EXPECT_EQ(DsgTests::ReadMRUSlots(), (QStringList{"Zeta", "", "alpha", "", ""}));
    // A second fill starts the count over.
    list.Populate(Fonts());
    EXPECT_EQ(list.MRUCount(), 1);
}

TEST_F(FontListTest, ChoosingWithFiveRecentDropsTheOldestAndRecentOnlyReorders)
{
    DsgTests::WriteMRUSlots({"Beta", "Delta", "Epsilon", "Eta", "Gamma"});
    TfrFontList list;
    list.Populate(Fonts());
    ASSERT_EQ(list.MRUCount(), 4);

    const int theta = list.IndexOf(QStringLiteral("Theta"));
    // Five recent items come first, so an index above 4 proves that Theta was found in the sorted
    // part.
    ASSERT_GT(theta, 4);
    EXPECT_EQ(list.Choose(theta), 0);
    EXPECT_EQ(list.MRUCount(), 4);
    // Theta enters at the top and Gamma, the last of the five, drops out. The sixth name, alpha,
    // already belongs to the sorted part.
    EXPECT_EQ(Top(list, 6), (QStringList{"Theta", "Beta", "Delta", "Epsilon", "Eta", "alpha"}));
    EXPECT_EQ(DsgTests::ReadMRUSlots(), (QStringList{"Theta", "Beta", "Delta", "Epsilon", "Eta"}));

    EXPECT_EQ(list.Choose(3), 0);  // Epsilon, already recent
    EXPECT_EQ(Top(list, 5), (QStringList{"Epsilon", "Theta", "Beta", "Delta", "Eta"}));
    EXPECT_EQ(DsgTests::ReadMRUSlots(), (QStringList{"Epsilon", "Theta", "Beta", "Delta", "Eta"}));

    // The lower copy of a recent font counts as the recent one.
    EXPECT_EQ(list.Choose(list.Count() - 1 - 0), 0);  // Zeta, the last item
    EXPECT_EQ(Top(list, 1), QStringList{"Zeta"});
    // 14 items less 8 is index 6: five recent ones, then alpha at 5 and Beta at 6.
    const int lowerBeta = list.Count() - 8;  // "Beta" below the recent part
    ASSERT_EQ(list.Item(lowerBeta).Name, QStringLiteral("Beta"));
    list.Choose(lowerBeta);
    EXPECT_EQ(Top(list, 5), (QStringList{"Beta", "Zeta", "Epsilon", "Theta", "Delta"}));
    // Nine sorted fonts plus five recent copies; choosing a font already recent moves its copy and
    // adds none.
    EXPECT_EQ(list.Count(), 9 + 5);
}

TEST_F(FontListTest, ChoosingGrowsTheRecentPartKeepsTheTypeAndIgnoresItemZero)
{
    TfrFontList list;
    list.Populate(Fonts());
    // Item 0 is alpha here, and choosing it does not make it recent.
    EXPECT_EQ(list.Choose(0), 0);
    EXPECT_EQ(list.MRUCount(), -1);
    list.Choose(list.IndexOf(QStringLiteral("Bitmap")));
    EXPECT_EQ(list.MRUCount(), 0);
    EXPECT_EQ(list.Item(0).FontType, 0);
    list.Choose(list.IndexOf(QStringLiteral("Zeta")));
    EXPECT_EQ(list.MRUCount(), 1);
    EXPECT_EQ(DsgTests::ReadMRUSlots(), (QStringList{"Zeta", "Bitmap", "", "", ""}));
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QString::fromLatin1(frDefaultMRURegKey), false));
    // Each type moves with its name: Zeta took slot 0 and pushed Bitmap, with type 0, to slot 1.
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("FontType0")), 4);
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("FontType1")), 0);
}

TEST_F(FontListTest, WithoutRecentFontsNothingMovesAndAnEmptyKeyIsTheDefault)
{
    TfrFontList list;
    list.ShowMRU = false;
    list.Populate(Fonts());
    // The index comes back unchanged, since there is no recent part to move the font to.
    EXPECT_EQ(list.Choose(4), 4);
    EXPECT_EQ(list.Item(0).Name, QStringLiteral("alpha"));
    list.SetMRURegKey(QStringLiteral("\\Software\\Other"));
    EXPECT_EQ(list.MRURegKey(), QStringLiteral("\\Software\\Other"));
    list.SetMRURegKey(QString());
    EXPECT_EQ(list.MRURegKey(), QString::fromLatin1(frDefaultMRURegKey));
}

TEST_F(FontListTest, InstalledFontsHoldTheWindowsNamesOnce)
{
    TfrFontList list;
    list.Populate(TfrFontList::InstalledFonts());
    for (const char* name : {"Arial", "Times New Roman", "Courier New", "MS Sans Serif"}) {
        const int i = list.IndexOf(QString::fromLatin1(name));
        // Fatal on purpose: it leaves the test before a negative index can reach Item below.
        ASSERT_GE(i, 0) << name;
        EXPECT_EQ(list.IndexOf(QString::fromLatin1(name)), i);
    }
    EXPECT_EQ(list.Item(list.IndexOf(QStringLiteral("Arial"))).FontType, frTrueTypeFontType);
}

TEST(ComboListHeight, ItemsShownAndEmptyList)
{
    // Rows shown are the smaller of items and dropDown, but at least one; each is 13 high, with 4
    // added once. So 20 items with a limit of 8 give 108, and an empty list or a limit of 0 gives
    // 17.
    struct {
        int items, dropDown, height;
    } cases[] = {{3, 12, 3 * 13 + 4}, {0, 12, 13 + 4}, {20, 8, 8 * 13 + 4}, {5, 0, 13 + 4}};
    for (const auto& c : cases)
        EXPECT_EQ(frComboListHeight(13, c.dropDown, c.items), c.height) << c.items << " items";
}

}  // namespace
