// The flat and font combo boxes: list heights, read-only text, hot states, recent fonts and the preview.
#include "report/designer/ui/FR_Combo.h"

#include "platform/Registry.h"
#include "tests/support/TestHelpers.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include "tests/report/designer/DsgTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Each test puts its combos on `host` as locals, so they are gone before their parent is. The
// registry goes to a temporary folder because choosing a font writes the recent fonts there.
class ComboTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        RegistryStore::SetFolder(dir.path());
        host.resize(500, 400);
        host.show();
    }
    // The folder is set for the whole process, so it is reset before `dir` removes it.
    void TearDown() override { RegistryStore::SetFolder({}); }

    // A fixed list of eight fonts in alphabetical order, so that counts and positions do not
    // depend on the installed ones. Only "Bitstream" is not marked as TrueType.
    static std::vector<TfrFontItem> Fonts()
    {
        std::vector<TfrFontItem> fonts;
        for (const char* name : {"Arial", "Bitstream", "Courier New", "DejaVu Sans", "Eurostile", "Futura",
                                 "Garamond", "Helvetica"})
            fonts.push_back({QString::fromLatin1(name), name[0] == 'B' ? 0 : frTrueTypeFontType});
        return fonts;
    }
    // Opens the list, highlights the item and presses Enter, as the user chooses a font.
    static void ChooseFromList(TfrCustomComboBox& combo, int index)
    {
        combo.showPopup();
        QAbstractItemView* view = combo.view();
        // This only highlights the row; the Enter key makes the choice. The index counts from the
        // top of the whole list, recent fonts included.
        view->setCurrentIndex(combo.model()->index(index, 0));
        QTest::keyClick(view, Qt::Key_Return);
    }

    QTemporaryDir dir;
    QWidget host;
};

TEST_F(ComboTest, ListHeightForThreeItemsAndForNone)
{
    TfrComboBox combo(&host);
    combo.SetDropDownCount(12);
    combo.addItems({QStringLiteral("uno"), QStringLiteral("due"), QStringLiteral("tre")});
    combo.show();
    combo.showPopup();
    // Three items are fewer than the 12 allowed, so the list is three rows high plus 4 pixels.
    EXPECT_EQ(combo.view()->window()->height(), 3 * combo.ItemHeight() + 4);
    EXPECT_EQ(combo.view()->window()->width(), combo.width() - 1);
    // State 2 means the list is open; a closed combo is 0 when cold and 1 when hot.
    EXPECT_EQ(combo.ButtonState(), 2);
    combo.hidePopup();
    EXPECT_FALSE(combo.ListOpen());

    TfrComboBox empty(&host);
    empty.show();
    // The height never falls below one row, whether there are no items or, as for `combo` below, a
    // drop-down count of 0.
    EXPECT_EQ(empty.ListHeight(), empty.ItemHeight() + 4);
    empty.SetDropDownCount(0);
    combo.SetDropDownCount(0);
    EXPECT_EQ(combo.ListHeight(), combo.ItemHeight() + 4);
}

TEST_F(ComboTest, AReadOnlyComboShowsItsTextButRefusesTyping)
{
    TfrComboBox combo(&host);
    combo.addItems({QStringLiteral("Arial"), QStringLiteral("Verdana")});
    combo.setCurrentIndex(1);
    combo.SetReadOnly(true);
    combo.show();
    QTest::keyClicks(combo.lineEdit(), QStringLiteral("xyz"));
    EXPECT_EQ(combo.currentText(), QStringLiteral("Verdana"));
    combo.SetReadOnly(false);
    // With the text selected the keys replace it; otherwise they would add to "Verdana".
    combo.lineEdit()->selectAll();
    QTest::keyClicks(combo.lineEdit(), QStringLiteral("xyz"));
    EXPECT_EQ(combo.currentText(), QStringLiteral("xyz"));
}

TEST_F(ComboTest, ColdUntilTheMouseOrTheFocusMakesItHot)
{
    TfrComboBox combo(&host);
    combo.addItem(QStringLiteral("a"));
    combo.move(200, 200);  // away from the pointer
    combo.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    // The focus makes the combo hot too, so it is taken away before the cold state is checked.
    combo.lineEdit()->clearFocus();
    EXPECT_EQ(combo.ButtonState(), 0);
    // Enter and leave are sent by hand, so the test does not depend on moving the real pointer.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), combo.mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(&combo, &enter);
    EXPECT_EQ(combo.ButtonState(), 1);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&combo, &leave);
    EXPECT_EQ(combo.ButtonState(), 0);
    // Built from two corners, both inside the rectangle: in a combo 100 wide the button covers
    // columns 87 to 97, and the edit part below covers 3 to 84.
    EXPECT_EQ(combo.ButtonRect(), QRect(QPoint(combo.width() - 13, 2), QPoint(combo.width() - 3, combo.height() - 3)));
    EXPECT_EQ(combo.lineEdit()->geometry(), QRect(3, 3, combo.width() - 11 - 7, combo.height() - 6));
}

TEST_F(ComboTest, RecentFontsReadFromAndWrittenToTheRegistry)
{
    TfrFontComboBox combo(&host);  // its first fill uses the installed fonts
    combo.setCurrentIndex(combo.findText(QStringLiteral("Arial")));
    // Written after the combo is built and set, so that the next PopulateList is what reads them.
    // "Gone Font" is not in Fonts().
    DsgTests::WriteMRUSlots({"Futura", "Gone Font", "Arial", "Eurostile", "Garamond"});
    EXPECT_TRUE(combo.lineEdit()->isReadOnly());
    EXPECT_EQ(combo.DropDownCount(), 12);
    combo.PopulateList(Fonts());
    // The count is one less than the number of recent fonts: four are left here and give 3, five
    // give 4 further down.
    EXPECT_EQ(combo.MRUCount(), 3);
    // The slot of the unknown font is emptied in place; the gap closes only when the next font is
    // chosen.
    EXPECT_EQ(DsgTests::ReadMRUSlots(), (QStringList{"Futura", "", "Arial", "Eurostile", "Garamond"}));
    EXPECT_EQ(combo.itemText(0), QStringLiteral("Futura"));
    EXPECT_EQ(combo.currentIndex(), 1);  // the text names an item: it stays, on its first place
    combo.show();

    ChooseFromList(combo, combo.count() - 1);  // Helvetica joins: five recent fonts
    EXPECT_EQ(combo.currentText(), QStringLiteral("Helvetica"));
    EXPECT_EQ(combo.MRUCount(), 4);
    EXPECT_EQ(DsgTests::ReadMRUSlots(), (QStringList{"Helvetica", "Futura", "Arial", "Eurostile", "Garamond"}));

    ChooseFromList(combo, combo.findText(QStringLiteral("Courier New")));  // "Courier New" from the main list: the oldest goes
    EXPECT_EQ(DsgTests::ReadMRUSlots(), (QStringList{"Courier New", "Helvetica", "Futura", "Arial", "Eurostile"}));
    // Recent fonts keep their place in the main list as well, so five of the names appear twice.
    EXPECT_EQ(combo.count(), 8 + 5);

    ChooseFromList(combo, 3);  // Arial, already recent: only reordered
    EXPECT_EQ(DsgTests::ReadMRUSlots(), (QStringList{"Arial", "Courier New", "Helvetica", "Futura", "Eurostile"}));
    EXPECT_EQ(combo.count(), 8 + 5);
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_FALSE(combo.Preview()->isVisible());
}

TEST_F(ComboTest, OnClickFiresForChoicesButNotForARefill)
{
    TfrFontComboBox combo(&host);
    int clicks = 0;
    // Set after the constructor, so the first fill is not counted.
    combo.OnClick = [&] { ++clicks; };
    combo.PopulateList(Fonts());
    EXPECT_EQ(clicks, 0);
    combo.show();
    ChooseFromList(combo, combo.findText(QStringLiteral("Bitstream")));
    // One choice may fire more than once, so only a lower bound is checked, and the refill is
    // compared with the count taken afterwards.
    EXPECT_GE(clicks, 1);
    const int before = clicks;
    combo.PopulateList(Fonts());
    EXPECT_EQ(clicks, before);
    EXPECT_EQ(combo.currentText(), QStringLiteral("Bitstream"));  // the text names an item: it stays
}

TEST_F(ComboTest, ThePreviewShowsTheFontBesideTheOpenList)
{
    TfrFontComboBox combo(&host);
    combo.PopulateList(Fonts());
    combo.move(20, 20);
    combo.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    // Chosen before the list opens, so the preview has this font to show at once.
    combo.setCurrentIndex(combo.findText(QStringLiteral("Garamond")));
    combo.showPopup();
    TfrFontPreview* preview = combo.Preview();
    ASSERT_TRUE(preview->isVisible());
    EXPECT_EQ(preview->size(), QSize(200, 50));
    // The preview's top left corner touches the combo's lower right one, in screen coordinates.
    EXPECT_EQ(preview->pos(), combo.mapToGlobal(QPoint(combo.width(), combo.height())));
    EXPECT_EQ(preview->FontName(), QStringLiteral("Garamond"));
    EXPECT_EQ(preview->Panel()->font().pointSize(), 18);
    combo.hidePopup();
    EXPECT_FALSE(preview->isVisible());
}

TEST_F(ComboTest, ThePreviewGoesLeftOfTheComboAtTheScreensRightEdge)
{
    TfrFontComboBox combo(&host);
    combo.PopulateList(Fonts());
    const QRect screen = host.screen()->geometry();
    // right() is the last column inside the screen, hence the + 1: on a screen 1920 wide the host,
    // 500 wide, starts at 1420 and ends at the edge.
    host.move(screen.right() + 1 - host.width(), 0);
    // Only 5 pixels remain to the right of the combo, too few for a preview 200 wide.
    combo.move(host.width() - combo.width() - 5, 20);
    combo.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    combo.showPopup();
    // With the combo at 1700 the preview starts at 1499 and ends at 1698, which leaves one column
    // free between them.
    EXPECT_EQ(combo.Preview()->x(), combo.mapToGlobal(QPoint(0, 0)).x() - 200 - 1);
    combo.hidePopup();
}

TEST_F(ComboTest, FontItemsAreTallEnoughForTheMark)
{
    TfrFontComboBox combo(&host);
    EXPECT_GE(combo.ItemHeight(), TfrFontComboBox::TrueTypeMark().height() + 1);
    combo.show();
    // The mark takes 16 pixels: the edit part starts at 19 instead of 3 and is 16 narrower, so its
    // right edge is where the plain combo has it.
    const QRect edit(19, 3, combo.width() - 11 - 16 - 7, combo.height() - 6);
    EXPECT_EQ(combo.lineEdit()->geometry(), edit);
    combo.setCurrentIndex(2);  // the combo places its edit part again: it stays beside the mark
    EXPECT_EQ(combo.lineEdit()->geometry(), edit);
    combo.PopulateList();
    const int arial = combo.findText(QStringLiteral("Arial"));
    // Arial has to be among the installed fonts; with -1 there would be no item whose type could
    // be read.
    ASSERT_GE(arial, 0);
    EXPECT_EQ(combo.itemData(arial).toInt(), frTrueTypeFontType);
}

}  // namespace
