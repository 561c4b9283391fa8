// The designer's menus as drawn by its style: the button's picture beside the item, grayed when the item is
// disabled, the radio mark instead of a picture, 19-pixel items and 10-pixel separators with their etched line.
#include "platform/Registry.h"
#include "report/designer/ui/FR_Desgn.h"
#include "report/designer/ui/FR_DsgMenus.h"
#include "report/designer/ui/FR_DsgUiStart.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassRegistry.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/ui/FR_Dock.h"
#include "report/engine/ui/FR_SpeedButton.h"
#include "tests/support/TestHelpers.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test gets its own registry folder and a freshly started engine and designer UI, so tests
// share no stored settings.
class DsgMenusTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The folder is set before anything starts, so what is stored through RegistryStore from
        // here on lands in the temporary directory.
        RegistryStore::SetFolder(dir.path());
        frEngineStart();
        frDesignerUiStart();
    }
    void TearDown() override
    {
        // Stopped in the reverse order of SetUp. The store's folder is reset last, while the
        // directory still exists: dir is destroyed with the fixture, after TearDown.
        frDesignerUiStop();
        frClearRegistries();
        frEngineStop();
        RegistryStore::SetFolder(QString());
    }
    QTemporaryDir dir;
};

// A gray has three equal channels, so it cannot be above 180 in one and below 90 in another; pure
// red (255, 0, 0) passes.
bool Reddish(QColor c)
{
    return c.red() > 180 && c.green() < 90 && c.blue() < 90;
}

TEST_F(DsgMenusTest, ItemsDrawnWithPicturesMarksAndSeparators)
{
    QWidget owner;
    TfrSpeedButton button(&owner);
    QImage glyph(16, 16, QImage::Format_ARGB32);
    glyph.fill(Qt::red);
    glyph.setPixelColor(0, 15, Qt::white);  // the transparent colour
    button.SetGlyph(glyph);
    TfrMenuStyle style;
    QMenu menu;
    QAction* open = menu.addAction(QStringLiteral("&Apri..."));
    QAction* save = menu.addAction(QStringLiteral("&Salva"));
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    save->setEnabled(false);
    QAction* separator = menu.addSeparator();
    QActionGroup group(&menu);
    QAction* radio = menu.addAction(QStringLiteral("Punti"));
    radio->setCheckable(true);
    radio->setChecked(true);
    group.addAction(radio);
    style.AttachMenu(&menu);
    style.AttachMenuItem(open, &button);
    style.AttachMenuItem(save, &button);
    style.AttachMenuItem(radio, &button);
    // popup returns at once, unlike exec. The events are then processed so that the menu is laid
    // out before its geometry is read.
    menu.popup(QPoint(10, 10));
    QApplication::processEvents();
    EXPECT_EQ(menu.actionGeometry(open).height(), 19);
    EXPECT_EQ(menu.actionGeometry(separator).height(), 10);
    const QFontMetrics fm(menu.font());
    // The first item has no shortcut, yet its width must also hold the second one's, as the items
    // share one width. The 1 taken off is a tolerance.
    EXPECT_GE(menu.actionGeometry(open).width(),
              fm.horizontalAdvance(QStringLiteral("Apri...")) + 31 +
                  fm.horizontalAdvance(save->shortcut().toString(QKeySequence::NativeText)) + 15 - 1);
    const QImage shot = menu.grab().toImage();
    auto at = [&](QAction* a, int x, int y) {
        const QRect r = menu.actionGeometry(a);
        return shot.pixelColor(r.left() + x, r.top() + y);
    };
    // Integer division gives 1, so the samples below are taken at (9, 9) in the item, inside the
    // picture and away from its white corner.
    const int boxTop = (19 - 16) / 2;
    EXPECT_TRUE(Reddish(at(open, 1 + 8, boxTop + 8))) << "the button's picture";
    EXPECT_FALSE(Reddish(at(save, 1 + 8, boxTop + 8))) << "grayed when disabled";
    // Pure red has a lightness of about 127, so a limit of 80 tells a dark mark from the button's
    // picture.
    const QColor mark = at(radio, 1 + 8, boxTop + 8);
    EXPECT_LT(mark.lightness(), 80) << "the radio mark, not the picture";
    // The etched line of the separator, 4 pixels below its top, differs from the menu's background.
    EXPECT_NE(at(separator, 20, 4), at(separator, 20, 8));
    menu.hide();
}

TEST_F(DsgMenusTest, TheDesignerAttachesItsButtons)
{
    auto report = std::make_unique<TfrReport>();
    // The globals point to objects local to this test, so they are cleared at its end, before
    // those objects are destroyed.
    frActiveReport = report.get();
    report->Pages.Add();
    TfrDesignerForm designer(true);
    designer.Page = report->Pages[0];
    frDesigner = &designer;
    designer.FormShow();
    auto* style = designer.findChild<TfrMenuStyle*>();
    ASSERT_TRUE(style);
    EXPECT_EQ(style->ButtonOf(designer.N19), static_cast<TfrSpeedButton*>(designer.FileBtn2));
    EXPECT_EQ(style->ButtonOf(designer.N44), static_cast<TfrSpeedButton*>(designer.PgB3));
    EXPECT_EQ(style->ButtonOf(designer.N2), static_cast<TfrSpeedButton*>(designer.CutB));
    EXPECT_EQ(designer.FileMenu->style(), style);
    EXPECT_EQ(designer.Popup2->style(), style);
    frDesigner = nullptr;
    frActiveReport = nullptr;
}

}  // namespace
