/*
 * Drives TRxSpeedButton with synthetic mouse and key events and with direct calls, then checks its
 * state, click count, repeat timer, menu position and painted pixels. Clicks are mostly counted by
 * an OnClick lambda that raises a local counter, so an expected number is the running total so
 * far. Mouse positions are relative to the button, 25 by 25 unless a test sets its geometry, so
 * (5, 5) lies inside and (40, 40) outside. Each test builds its own objects on the stack. Where
 * there is a form or dialog it is declared before the button, so the child is destroyed first and
 * the parent never deletes a stack object.
 */
#include "controls/RXCtrls.h"
#include "tests/controls/ControlsFixture.h"
#include "tests/support/DisabledGlyphs.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using SpeedButtonTest = ControlsTest;

// A 16 by 16 glyph: a magenta ground with one black and one red pixel. The painting tests look for
// the red one, because its grey differs from its colour, while black would look the same either
// way.
QImage OneCell()
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(qRgb(255, 0, 255));
    image.setPixel(4, 4, qRgb(0, 0, 0));
    image.setPixel(8, 8, qRgb(200, 0, 0));
    return image;
}

TEST_F(SpeedButtonTest, Defaults)
{
    TRxSpeedButton button;
    EXPECT_EQ(button.size(), QSize(25, 25));
    EXPECT_EQ(button.Alignment(), taCenter);
    EXPECT_FALSE(button.AllowAllUp());
    EXPECT_FALSE(button.AllowTimer());
    EXPECT_EQ(button.GroupIndex(), 0);
    EXPECT_EQ(button.InitPause, 500);
    EXPECT_EQ(button.RepeatInterval, 100);
    EXPECT_EQ(button.Layout(), blGlyphTop);
    EXPECT_EQ(button.Margin(), -1);
    EXPECT_EQ(button.Spacing(), 1);
    EXPECT_TRUE(button.MarkDropDown());
    EXPECT_TRUE(button.GrayedInactive());
    EXPECT_EQ(button.NumGlyphs(), 1);
    EXPECT_EQ(button.State(), rbsUp);
}

TEST_F(SpeedButtonTest, SettersKeepTheirRules)
{
    TRxSpeedButton button;
    // -2 does not get through: the margin stays at -1, the default, while 4 below is taken as
    // given.
    button.SetMargin(-2);
    EXPECT_EQ(button.Margin(), -1);
    button.SetMargin(4);
    EXPECT_EQ(button.Margin(), 4);
    // Too many glyphs are cut to 5 rather than refused; a refusal would have left the default of
    // 1.
    button.SetNumGlyphs(9);
    EXPECT_EQ(button.NumGlyphs(), 5);
    button.SetDown(true);  // no group: never down
    EXPECT_FALSE(button.Down());
}

TEST_F(SpeedButtonTest, PressAndReleaseClick)
{
    QWidget form;
    TRxSpeedButton button(&form);
    int clicks = 0;
    button.OnClick = [&] { ++clicks; };
    form.show();
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(button.State(), rbsDown);
    EXPECT_TRUE(button.Dragging());
    QTest::mouseMove(&button, QPoint(40, 40));
    // Built by hand so that the event names the left button as still held. sendEvent delivers it
    // before returning, so the state can be checked on the next line.
    QMouseEvent moveOut(QEvent::MouseMove, QPointF(40, 40), QPointF(40, 40), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(&button, &moveOut);
    EXPECT_EQ(button.State(), rbsUp);
    QMouseEvent moveIn(QEvent::MouseMove, QPointF(6, 6), QPointF(6, 6), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(&button, &moveIn);
    EXPECT_EQ(button.State(), rbsDown);
    // The pointer went out and came back before the release, and that still counts as one click.
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(6, 6));
    EXPECT_EQ(button.State(), rbsUp);
    EXPECT_EQ(clicks, 1);

    // Released outside: no click.
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(clicks, 1);
    // A disabled button ignores the mouse.
    button.setEnabled(false);
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks, 1);
}

TEST_F(SpeedButtonTest, GroupExclusivity)
{
    QWidget form;
    TRxSpeedButton a(&form);
    TRxSpeedButton b(&form);
    TRxSpeedButton other(&form);
    a.SetGroupIndex(1);
    b.SetGroupIndex(1);
    other.SetGroupIndex(2);
    form.show();

    QTest::mouseClick(&a, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(a.Down());
    EXPECT_EQ(a.State(), rbsExclusive);
    // Put down before b is clicked, so that a click raising buttons beyond its own group would
    // show up here.
    other.SetDown(true);
    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(b.Down());
    EXPECT_FALSE(a.Down());
    EXPECT_EQ(a.State(), rbsUp);
    EXPECT_TRUE(other.Down());  // another group

    // Without AllowAllUp clicking the down button leaves it down.
    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(b.Down());
    // SetDown follows the same rule as the mouse: the last button down in the group cannot be
    // raised from code either.
    b.SetDown(false);
    EXPECT_TRUE(b.Down());

    // AllowAllUp set on one button reaches the whole group; then all may go up.
    a.SetAllowAllUp(true);
    EXPECT_TRUE(b.AllowAllUp());
    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(b.Down());
    EXPECT_FALSE(a.Down());
    EXPECT_EQ(b.State(), rbsUp);
}

// Calls RepeatTick by hand in place of waiting for the timer, so the count after each tick is
// exact. The first tick clicks and also shortens the interval from InitPause (500) to
// RepeatInterval (100).
TEST_F(SpeedButtonTest, RepeatTimingIsDrivenTickByTick)
{
    QWidget form;
    TRxSpeedButton button(&form);
    button.SetAllowTimer(true);
    int clicks = 0;
    button.OnClick = [&] { ++clicks; };
    form.show();

    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_NE(button.RepeatTimer(), nullptr);
    EXPECT_TRUE(button.RepeatTimer()->isActive());
    EXPECT_EQ(button.RepeatTimer()->interval(), 500);
    EXPECT_EQ(clicks, 0);
    button.RepeatTick();  // 500 ms
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button.RepeatTimer()->interval(), 100);
    button.RepeatTick();  // 600 ms
    EXPECT_EQ(clicks, 2);

    // Out of the button the clicks pause, and go on once it is back.
    QMouseEvent out(QEvent::MouseMove, QPointF(60, 60), QPointF(60, 60), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(&button, &out);
    // The tick arrives while the button is held but the pointer is outside, so the count stays at
    // 2.
    button.RepeatTick();
    EXPECT_EQ(clicks, 2);
    QMouseEvent in(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(&button, &in);
    button.RepeatTick();
    EXPECT_EQ(clicks, 3);

    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks, 4);  // the release inside clicks once more
    EXPECT_FALSE(button.RepeatTimer()->isActive());

    // Turning the option off drops the timer itself, so RepeatTimer() may be null and needs a
    // check before use.
    button.SetAllowTimer(false);
    EXPECT_EQ(button.RepeatTimer(), nullptr);
}

TEST_F(SpeedButtonTest, RealTimerRepeatsWhileHeld)
{
    QWidget form;
    TRxSpeedButton button(&form);
    button.SetAllowTimer(true);
    button.InitPause = 20;
    button.RepeatInterval = 5;
    int clicks = 0;
    button.OnClick = [&] { ++clicks; };
    form.show();
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
    // Here the event loop runs the real timer: with a pause of 20 and an interval of 5, the third
    // click is due after about 30 ms. The 5000 ms is just a ceiling for slow machines.
    EXPECT_TRUE(QTest::qWaitFor([&] { return clicks >= 3; }, 5000));
    // Released outside the button, which must stop the timer just as a release inside does.
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_FALSE(button.RepeatTimer()->isActive());
}

TEST_F(SpeedButtonTest, MenuPointByPositionAndAlignment)
{
    TRxSpeedButton button;
    button.resize(40, 20);
    // Without a menu the point is (0, 0), whatever the size of the button.
    EXPECT_EQ(button.MenuPoint(), QPoint(0, 0));
    QMenu menu;
    button.SetDropDownMenu(&menu);
    struct Case {
        TRxDropDownMenuPos position;
        TPopupAlignment alignment;
        QPoint point;
    };
    // For the 40 by 20 button, dmpBottom gives y = 20, the height, and x = -1, 41 (width + 1) or
    // 20 (half the width). dmpRight gives x = 40, the width, for paLeft and -1 for paRight, both
    // at y = -1; its centred case equals the one of dmpBottom.
    const Case cases[] = {
        {dmpBottom, paLeft, QPoint(-1, 20)},  {dmpBottom, paRight, QPoint(41, 20)},
        {dmpBottom, paCenter, QPoint(20, 20)}, {dmpRight, paLeft, QPoint(40, -1)},
        {dmpRight, paRight, QPoint(-1, -1)},  {dmpRight, paCenter, QPoint(20, 20)},
    };
    for (const Case& c : cases) {
        button.SetMenuPosition(c.position);
        SetPopupAlignment(&menu, c.alignment);
        EXPECT_EQ(button.MenuPoint(), c.point) << c.position << "/" << c.alignment;
    }
}

TEST_F(SpeedButtonTest, PressingADropDownButtonShowsTheMenuAndDoesNotClick)
{
    QWidget form;
    form.setGeometry(100, 100, 200, 100);
    TRxSpeedButton button(&form);
    button.setGeometry(10, 10, 40, 20);
    QMenu menu;
    menu.addAction(QStringLiteral("Voce"));
    button.SetDropDownMenu(&menu);
    int clicks = 0;
    button.OnClick = [&] { ++clicks; };
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    // A position the menu cannot have by chance, so the check below fails if the menu never
    // opened.
    QPoint shownAt(-1000, -1000);
    bool trackingWhileOpen = false;
    // Must be queued before the press: the press returns only after the menu has closed, so this
    // callback runs while the menu is open, notes what it sees and closes it.
    QTimer::singleShot(0, &menu, [&] {
        shownAt = menu.pos();
        trackingWhileOpen = button.MenuTracking();
        menu.close();
    });
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(shownAt, button.mapToGlobal(QPoint(-1, 20)));
    EXPECT_TRUE(trackingWhileOpen);
    EXPECT_FALSE(button.MenuTracking());
    EXPECT_FALSE(button.Dragging());
    EXPECT_EQ(button.State(), rbsUp);
    // The press already ended with the menu, so this late release finds no drag to finish and adds
    // no click.
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks, 0);
    // Without this attribute Qt may replay the press that closes a popup to the widget below, and
    // a click on the button meant to close the menu could open it again.
    EXPECT_TRUE(menu.testAttribute(Qt::WA_NoMouseReplay));
}

TEST_F(SpeedButtonTest, GlyphOfEachLook)
{
    QWidget form;
    TRxSpeedButton button(&form);
    button.SetGlyph(OneCell());
    form.show();
    // DrawnState is the look worked out for painting from flatness, mouse and enabling; State is
    // the pressed state, still rbsUp at the end of the test.
    EXPECT_EQ(button.DrawnState(), rbsUp);
    button.SetFlat(true);
    EXPECT_EQ(button.DrawnState(), rbsInactive);  // not under the mouse
    button.setEnabled(false);
    EXPECT_EQ(button.DrawnState(), rbsDisabled);
    // Enabling or disabling builds the variant of the new look.
    EXPECT_GE(button.ButtonGlyph().StateGlyphIndex(rbsDisabled), 0);
    button.setEnabled(true);
    button.grab();  // paints
    EXPECT_EQ(button.State(), rbsUp);
}

TEST_F(SpeedButtonTest, FlatButtonPaintsGreyOnlyWithGrayedInactive)
{
    QWidget form;
    form.resize(60, 60);
    TRxSpeedButton button(&form);
    button.setGeometry(0, 0, 30, 30);
    button.SetGlyph(OneCell());
    button.SetFlat(true);
    form.show();
    // The grey expected for the red pixel: 77 * 200 = 15400, shifted right by 8 gives 60, so (60,
    // 60, 60). Green and blue are 0 in that pixel and add nothing.
    const int level = (77 * 200) >> 8;
    // The red pixel of the glyph lands at the glyph's position plus (8, 8); look for its grey or its red.
    auto contains = [](const QImage& image, QRgb color) {
        // The mask drops the alpha byte, so just red, green and blue are compared.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if ((image.pixel(x, y) & 0xFFFFFF) == (color & 0xFFFFFF))
                    return true;
        return false;
    };
    const QImage grey = button.grab().toImage();
    EXPECT_TRUE(contains(grey, qRgb(level, level, level)));
    EXPECT_FALSE(contains(grey, qRgb(200, 0, 0)));
    // The button is still flat and not under the mouse, so the change of colour comes from this
    // setting alone.
    button.SetGrayedInactive(false);
    const QImage normal = button.grab().toImage();
    EXPECT_TRUE(contains(normal, qRgb(200, 0, 0)));
}

// Disabled, a picture in any colour stays visible in grey: a navy sign on a key colour, and a picture with an
// alpha channel as the program's own drawings are.
TEST_F(SpeedButtonTest, DisabledPicturesAreGreyAndVisible)
{
    const struct {
        const char* name;
        QImage glyph;
    } cases[] = {{"navy on a key colour", TestSupport::NavyOnKey(qRgb(255, 0, 255))},
                 {"drawn with alpha", TestSupport::SoftDisc()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget form;
        form.resize(60, 60);
        TRxSpeedButton button(&form);
        button.setGeometry(0, 0, 30, 30);
        button.SetGlyph(c.glyph);
        form.show();
        // Disabled after the glyph is set and the form shown, so the grey variant has to be made
        // for a button already in use.
        button.setEnabled(false);
        const QImage image = button.grab().toImage();
        // At least 20 pixels must count as grey against the button's face and shadow colours, so a
        // picture that vanishes into the face fails.
        EXPECT_GE(TestSupport::GreyShadowPixels(image, ColorToQColor(clBtnFace).rgb(),
                                                ColorToQColor(clBtnShadow).rgb(), 2),
                  20);
    }
}

TEST_F(SpeedButtonTest, ClickGivesTheDialogItsResult)
{
    QDialog dialog;
    TRxSpeedButton button(&dialog);
    button.ModalResult = QDialog::Accepted;
    dialog.show();
    bool clicked = false;
    QObject::connect(&button, &QAbstractButton::clicked, [&] { clicked = true; });
    // One click both emits Qt's clicked signal and, through ModalResult, sets the dialog's result
    // and hides it. The dialog is opened with show(), so no nested loop is needed.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(clicked);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(SpeedButtonTest, AcceleratorClicks)
{
    QWidget form;
    TRxSpeedButton button(&form);
    button.setText(QStringLiteral("&Apri"));
    int clicks = 0;
    button.OnClick = [&] { ++clicks; };
    form.show();
    // Qt matches shortcuts against the active window, so the form must be active before the key is
    // sent.
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // The key goes to the form, not the button: the & before the A in the text makes Alt+A the
    // button's shortcut.
    QTest::keyClick(&form, Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(clicks, 1);
}

}  // namespace
