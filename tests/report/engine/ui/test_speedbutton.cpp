// The flat speed button: glyph columns, the state images by their pixel rules, the shared glyph cache, groups,
// the layout of glyph and caption, painting grayed until the mouse is over it; the combo edit's button and keys.
#include "platform/Color.h"
#include "report/engine/ui/FR_ComboEdit.h"
#include "report/engine/ui/FR_SpeedButton.h"
#include "tests/support/DisabledGlyphs.h"

#include <QApplication>
#include <QDialog>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QRgb kOlive = qRgb(128, 128, 0);

// A glyph of `columns` columns of size x size, each filled with `color`, its bottom-left pixel olive.
QImage SpeedbuttonGlyph(int width, int height, QRgb color = qRgb(255, 0, 0))
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    image.setPixel(0, height - 1, kOlive);
    return image;
}

QRgb Face() { return ColorToQColor(clBtnFace).rgb(); }

TEST(SpeedButtonGlyph, ColumnsFromTheWidth)
{
    TButtonGlyph glyph;
    const struct {
        int width, height, before, after;
    } cases[] = {{64, 16, 1, 4}, {80, 16, 3, 1}, {50, 16, 2, 2}, {32, 16, 1, 2}, {16, 16, 4, 1}};
    for (const auto& c : cases) {
        glyph.SetNumGlyphs(c.before);
        glyph.SetGlyph(SpeedbuttonGlyph(c.width, c.height));
        EXPECT_EQ(glyph.NumGlyphs(), c.after) << c.width << " x " << c.height;
    }
    glyph.SetNumGlyphs(9);
    EXPECT_EQ(glyph.NumGlyphs(), 4);
}

TEST(SpeedButtonGlyph, GrayedAndDisabledImages)
{
    TButtonGlyph glyph;
    QImage source = SpeedbuttonGlyph(16, 16, kOlive);
    for (int y = 4; y < 8; ++y)
        for (int x = 4; x < 8; ++x)
            source.setPixel(x, y, qRgb(255, 0, 0));
    source.setPixel(10, 10, Face());
    glyph.SetGlyph(source);

    const QImage up = glyph.StateImage(bsUp);
    EXPECT_EQ(up.pixel(5, 5), qRgb(255, 0, 0));
    EXPECT_EQ(qAlpha(up.pixel(0, 0)), 0);  // olive is transparent

    const QImage grayed = glyph.StateImage(bsGrayed);
    EXPECT_EQ(grayed.pixel(5, 5), qRgb(76, 76, 76));  // 255 x 77 div 256
    EXPECT_EQ(qAlpha(grayed.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(grayed.pixel(10, 10)), 0);  // the button face stays (and is the mask)

    // One column: embossed from every drawn pixel (black or not), the transparent colour and white left out.
    QImage dark = SpeedbuttonGlyph(16, 16, kOlive);
    for (int y = 4; y < 8; ++y)
        for (int x = 4; x < 8; ++x)
            dark.setPixel(x, y, qRgb(0, 0, 0));
    dark.setPixel(12, 4, qRgb(0, 0, 128));
    dark.setPixel(12, 8, qRgb(255, 255, 255));
    glyph.SetGlyph(dark);
    const QImage disabled = glyph.StateImage(bsDisabled);
    EXPECT_EQ(disabled.pixel(5, 5), ColorToQColor(clBtnShadow).rgb());
    EXPECT_EQ(disabled.pixel(8, 8), ColorToQColor(clBtnHighlight).rgb());
    EXPECT_EQ(disabled.pixel(8, 5), ColorToQColor(clBtnHighlight).rgb());
    EXPECT_EQ(disabled.pixel(12, 4), ColorToQColor(clBtnShadow).rgb());  // navy counts
    EXPECT_EQ(disabled.pixel(13, 5), ColorToQColor(clBtnHighlight).rgb());
    EXPECT_EQ(qAlpha(disabled.pixel(12, 8)), 0);  // white does not
    EXPECT_EQ(qAlpha(disabled.pixel(12, 12)), 0);

    // Its own column: white to highlight, grey to shadow, olive to the face (then masked).
    QImage two = SpeedbuttonGlyph(32, 16, kOlive);
    two.setPixel(20, 2, qRgb(255, 255, 255));
    two.setPixel(21, 2, qRgb(128, 128, 128));
    two.setPixel(22, 2, qRgb(0, 0, 255));
    glyph.SetGlyph(two);
    ASSERT_EQ(glyph.NumGlyphs(), 2);
    const QImage own = glyph.StateImage(bsDisabled);
    EXPECT_EQ(own.pixel(4, 2), ColorToQColor(clBtnHighlight).rgb());
    EXPECT_EQ(own.pixel(5, 2), ColorToQColor(clBtnShadow).rgb());
    EXPECT_EQ(own.pixel(6, 2), qRgb(0, 0, 255));
    // Down with fewer than 3 columns is the up image.
    EXPECT_EQ(glyph.GetStateImage(bsDown), glyph.GetStateImage(bsUp));
}

TEST(SpeedButtonGlyph, OneSharedListPerSizeAndTheCacheEmpties)
{
    {
        TfrSpeedButton a, b, c;
        a.SetGlyph(SpeedbuttonGlyph(16, 16));
        b.SetGlyph(SpeedbuttonGlyph(16, 16));
        c.SetGlyph(SpeedbuttonGlyph(20, 10));
        a.ButtonGlyph().GetStateImage(bsUp);
        b.ButtonGlyph().GetStateImage(bsGrayed);
        c.ButtonGlyph().GetStateImage(bsUp);
        ASSERT_TRUE(TGlyphCache::Instance());
        EXPECT_EQ(a.ButtonGlyph().List(), b.ButtonGlyph().List());
        EXPECT_EQ(TGlyphCache::Instance()->ListCount(), 2);
        EXPECT_EQ(a.ButtonGlyph().List()->Count(), 2);
        // A new glyph releases the old images; the slot is used again.
        a.SetGlyph(SpeedbuttonGlyph(16, 16, qRgb(0, 0, 255)));
        EXPECT_EQ(b.ButtonGlyph().List()->Count(), 1);
        EXPECT_EQ(a.ButtonGlyph().GetStateImage(bsUp), 0);
    }
    EXPECT_EQ(TGlyphCache::Instance(), nullptr);
    EXPECT_EQ(TfrSpeedButton::LiveButtons(), 0);
    EXPECT_FALSE(TfrSpeedButton::SharedBitmapsExist());
}

TEST(SpeedButtonGroup, DownButtonsAndAllowAllUp)
{
    for (bool allowAllUp : {false, true}) {
        SCOPED_TRACE(allowAllUp);
        QWidget parent;
        TfrSpeedButton a(&parent), b(&parent), other(&parent);
        a.SetGroupIndex(1);
        b.SetGroupIndex(1);
        other.SetGroupIndex(2);
        a.SetAllowAllUp(allowAllUp);  // handed to every button of the group
        EXPECT_EQ(b.AllowAllUp(), allowAllUp);
        int clicks = 0;
        a.OnClick = [&clicks] { ++clicks; };
        other.SetDown(true);
        QTest::mouseClick(&a, Qt::LeftButton);
        EXPECT_TRUE(a.Down());
        EXPECT_EQ(a.State(), bsExclusive);
        QTest::mouseClick(&b, Qt::LeftButton);
        EXPECT_TRUE(b.Down());
        EXPECT_FALSE(a.Down());
        EXPECT_EQ(a.State(), bsUp);
        EXPECT_TRUE(other.Down());  // another group
        QTest::mouseClick(&b, Qt::LeftButton);
        EXPECT_EQ(b.Down(), !allowAllUp);
        EXPECT_EQ(clicks, 1);
        // Released outside: no click, no change.
        QTest::mousePress(&a, Qt::LeftButton);
        QTest::mouseRelease(&a, Qt::LeftButton, {}, QPoint(40, 40));
        EXPECT_EQ(clicks, 1);
        EXPECT_FALSE(a.Down());
    }
    // Without a group a button never stays down.
    TfrSpeedButton single;
    single.SetDown(true);
    EXPECT_FALSE(single.Down());
}

TEST(SpeedButtonLayout, GlyphAndCaptionPlaces)
{
    TButtonGlyph glyph;
    glyph.SetGlyph(SpeedbuttonGlyph(16, 16));
    QFont font = QApplication::font();
    const QString caption = QStringLiteral("Apri");
    const QSize t = QFontMetrics(font).size(Qt::TextSingleLine, caption);
    const QRect client(1, 2, 100, 40);
    struct Case {
        TButtonLayout layout;
        int margin, spacing;
        QPoint glyph;
        QPoint text;
    };
    const int freeX = 100 - 16 - t.width(), freeY = 40 - 16 - t.height();
    const int cy = (40 - 16 + 1) / 2, ty = (40 - t.height() + 1) / 2;
    const int cx = (100 - 16 + 1) / 2, tx = (100 - t.width() + 1) / 2;
    const Case cases[] = {
        {blGlyphLeft, 3, 4, {3, cy}, {3 + 16 + 4, ty}},
        {blGlyphRight, 3, 4, {100 - 3 - 16, cy}, {100 - 3 - 16 - 4 - t.width(), ty}},
        {blGlyphTop, 2, 1, {cx, 2}, {tx, 2 + 16 + 1}},
        {blGlyphBottom, 2, 1, {cx, 40 - 2 - 16}, {tx, 40 - 2 - 16 - 1 - t.height()}},
        {blGlyphLeft, -1, -1, {freeX / 3, cy}, {freeX / 3 + 16 + freeX / 3, ty}},
        {blGlyphLeft, -1, 4, {(freeX - 4 + 1) / 2, cy}, {(freeX - 4 + 1) / 2 + 20, ty}},
        {blGlyphTop, 5, -1, {cx, 5}, {tx, 5 + 16 + (freeY - 5) / 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.layout << " " << c.margin << " " << c.spacing);
        QPoint g;
        QRect r;
        glyph.CalcLayout(client, c.layout, c.margin, c.spacing, caption, font, g, r);
        EXPECT_EQ(g, c.glyph + client.topLeft());
        EXPECT_EQ(r.topLeft(), c.text + client.topLeft());
        EXPECT_EQ(r.size(), t);
    }
    // Without a caption the spacing is 0 and the glyph is centred by the margin.
    QPoint g;
    QRect r;
    glyph.CalcLayout(QRect(0, 0, 22, 22), blGlyphLeft, -1, 4, QString(), font, g, r);
    EXPECT_EQ(g, QPoint(3, 3));
}

TEST(SpeedButtonPaint, GrayedUntilTheMouseIsOverIt)
{
    QWidget parent;
    parent.resize(200, 200);
    TfrSpeedButton button(&parent);
    button.SetFlat(true);
    button.SetGlyph(SpeedbuttonGlyph(16, 16));
    parent.show();
    auto centre = [&button] { return button.grab().toImage().pixel(11, 11); };
    EXPECT_EQ(button.PaintState(), bsGrayed);
    EXPECT_EQ(centre(), qRgb(76, 76, 76));
    EXPECT_TRUE(button.PaintedOffScreen());

    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&button, &enter);
    EXPECT_TRUE(button.MouseInControl());
    EXPECT_EQ(centre(), qRgb(255, 0, 0));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    EXPECT_EQ(centre(), qRgb(76, 76, 76));

    // Disabled: the embossed image whatever GrayedInactive says.
    button.setEnabled(false);
    button.SetGrayedInactive(false);
    EXPECT_EQ(button.PaintState(), bsDisabled);
    button.SetGrayedInactive(true);
    EXPECT_EQ(button.PaintState(), bsDisabled);

    TfrSpeedButton large(&parent);
    large.setGeometry(0, 0, 120, 30);
    large.grab();
    EXPECT_FALSE(large.PaintedOffScreen());
}

// A disabled button shows its picture in grey whatever colour it was drawn in: a navy sign on the olive of the
// tool bars, and a picture with an alpha channel and soft edges, as the program's own drawings are.
TEST(SpeedButtonPaint, DisabledPicturesAreGreyAndVisible)
{
    const struct {
        const char* name;
        QImage glyph;
    } cases[] = {{"navy on olive", TestSupport::NavyOnKey(kOlive)}, {"drawn with alpha", TestSupport::SoftDisc()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget parent;
        parent.resize(60, 60);
        TfrSpeedButton button(&parent);
        button.SetFlat(true);
        button.SetGlyph(c.glyph);
        parent.show();
        const QImage enabled = button.grab().toImage();
        button.setEnabled(false);
        const QImage image = button.grab().toImage();
        // The shape is there, in the shadow colour, not a blank gap.
        EXPECT_GE(TestSupport::GreyShadowPixels(image, Face(), ColorToQColor(clBtnShadow).rgb(), 0), 20);
        EXPECT_NE(image, enabled);
    }
}

TEST(ComboEdit, ButtonPlaceAndDialogKeys)
{
    QDialog dialog;
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setDefault(true);
    int okClicks = 0;
    QObject::connect(ok, &QPushButton::clicked, [&okClicks] { ++okClicks; });
    auto* combo = new TfrComboEdit(&dialog);
    combo->setGeometry(10, 10, 120, 21);
    dialog.show();
    EXPECT_EQ(combo->height(), 21);
    EXPECT_EQ(combo->Panel()->geometry(), QRect(120 - 21 + 2, 2, 17, 17));
    EXPECT_EQ(combo->Button()->size(), QSize(17, 17));
    combo->resize(150, 21);
    EXPECT_EQ(combo->Panel()->geometry(), QRect(150 - 21 + 2, 2, 17, 17));
    EXPECT_LE(combo->lineEdit()->geometry().right(), 150 - 21 - 4);

    int buttonClicks = 0;
    combo->OnButtonClick = [&buttonClicks] { ++buttonClicks; };
    QTest::mouseClick(combo->Button(), Qt::LeftButton);
    EXPECT_EQ(buttonClicks, 1);
    combo->SetButtonEnabled(false);
    EXPECT_FALSE(combo->Button()->isEnabled());
    combo->SetButtonEnabled(true);
    combo->setEnabled(false);
    EXPECT_FALSE(combo->Button()->isEnabled());
    combo->setEnabled(true);
    EXPECT_TRUE(combo->Button()->isEnabled());

    dialog.show();
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(okClicks, 1);
    QTest::keyClick(combo->lineEdit(), Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
}

}  // namespace
