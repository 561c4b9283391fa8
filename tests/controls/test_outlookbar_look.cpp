// The bar as the main window shows it, in every view style: captions fit their buttons, icons sit whole inside
// them, and the hot and pressed looks differ from the resting one. With TERVALIS_SCREENSHOTS naming a folder the
// grabbed images are kept there as PNG files (run under Xvfb to see the real window system's drawing).
#include "controls/ImgList.h"
#include "controls/mxOLButton.h"
#include "controls/mxOutlookBar.h"
#include "tests/controls/ControlsFixture.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using OutlookLookTest = ControlsTest;

// Six simple 32 x 32 pictures: coloured shapes on a transparent ground.
std::unique_ptr<TImageList> MakeIcons()
{
    auto list = std::make_unique<TImageList>(32, 32);
    const QColor colors[] = {QColor(200, 40, 40), QColor(40, 140, 40), QColor(40, 70, 200),
                             QColor(220, 160, 0), QColor(130, 40, 160), QColor(0, 150, 160)};
    for (int i = 0; i < 6; ++i) {
        QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(colors[i]);
        switch (i % 3) {
        case 0: p.drawEllipse(QRectF(2.5, 2.5, 27, 27)); break;
        case 1: p.drawRect(QRectF(3.5, 3.5, 25, 25)); break;
        case 2: p.drawPolygon(QPolygonF({QPointF(16, 2.5), QPointF(29.5, 29.5), QPointF(2.5, 29.5)})); break;
        }
        p.end();
        list->Add(image);
    }
    return list;
}

struct LookFixture {
    QWidget form;
    std::unique_ptr<TImageList> icons = MakeIcons();
    TmxOutlookBar* bar = nullptr;
    QList<TOutlookButton*> buttons;

    // Three headers and six buttons, as the command module fills the main window's bar: the program's bar is 201
    // wide, here short enough for the third button to scroll; the program's 8-point sans-serif font. The bar is
    // filled at fillWidth (the width it has before the window's first layout, 0 in the program) and shown at width.
    explicit LookFixture(TViewStyle style, int width = 201, int height = 260, int fillWidth = -1,
                         bool transparent = false)
    {
        form.setFont(QFont(QStringLiteral("Liberation Sans"), 8));
        form.resize(width, height);
        bar = new TmxOutlookBar(&form);
        bar->setGeometry(0, 0, fillWidth >= 0 ? fillWidth : width, height);
        bar->SetBorderWidth(1);
        bar->SetFlat(true);
        bar->SetImages(icons.get());
        THeaderSettings& s = bar->HeaderSettings();
        s.SetViewStyle(style);
        s.SetLargeWidth(60);
        s.SetLargeHeight(60);
        // White captions on the grey body, as the main window sets them; the XP-like styles light up hot and pressed
        // buttons with a pale background, where only the dark window text stays readable.
        TFontSpec font = s.ButtonFont();
        font.Color = style == vsWindowsXP || style == vsWindows2000 ? clWindowText : clWhite;
        s.SetButtonFont(font);
        // The program's own commands where the buttons span the bar; their short forms on the 60-pixel buttons of
        // the other styles, which hold about nine characters.
        const char* pages[] = {"Valutazione", "Ambiente di lavoro", "Import/Export"};
        const bool wide = style == vsAdvanced || style == vsWindows2000;
        const char* const longCommands[] = {"Voti e Assenze",     "Debiti", "Stampa", "Percorso di lavoro",
                                            "Creazione Zip per Segreteria", "Import Classi/Materie"};
        const char* const shortCommands[] = {"Voti", "Debiti", "Stampa", "Percorso", "Crea Zip", "Import"};
        const char* const* commands = wide ? longCommands : shortCommands;
        const int first[] = {0, 3, 5, 6};
        for (int h = 0; h < 3; ++h) {
            TmxOutlookBarHeader* header = bar->AddHeader(QString::fromLatin1(pages[h]));
            for (int b = first[h]; b < first[h + 1]; ++b) {
                auto* button = new TOutlookButton;
                button->SetCaption(QString::fromLatin1(commands[b]));
                button->SetLargeImages(icons.get());
                button->SetImageIndex(b);
                button->SetTransparent(transparent);
                header->AddButton(button);
                buttons.append(button);
            }
        }
        bar->SetActiveHeader(bar->GetHeader(0));
        bar->setGeometry(0, 0, width, height);
        form.show();
        QApplication::processEvents();
        bar->grab();  // the first paint places arrows and buttons
    }

    void Save(const QString& name)
    {
        const QString dir = qEnvironmentVariable("TERVALIS_SCREENSHOTS");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        form.grab().save(dir + u'/' + name + QStringLiteral(".png"));
    }
};

QString StyleName(TViewStyle style)
{
    static const char* const names[] = {"vsNormal", "vsBig", "vsAdvanced", "vsWindowsXP", "vsWindows2000"};
    return QString::fromLatin1(names[style]);
}

TEST_F(OutlookLookTest, EveryViewStyleShowsWholeIconsAndCaptions)
{
    for (TViewStyle style : {vsNormal, vsBig, vsAdvanced, vsWindowsXP, vsWindows2000}) {
        SCOPED_TRACE(StyleName(style).toStdString());
        LookFixture f(style);
        TmxOutlookBarHeader* header = f.bar->GetHeader(0);
        for (TOutlookButton* b : f.buttons) {
            SCOPED_TRACE(b->Caption().toStdString());
            const QRect icon((b->width() - 32) / 2, 4, 32, 32);
            EXPECT_TRUE(QRect(QPoint(0, 0), b->size()).contains(icon));
            const int captionWidth = QFontMetrics(b->FontInForce().Font).horizontalAdvance(b->Caption());
            EXPECT_LE(captionWidth, b->width()) << b->Caption().toStdString();
        }
        // Every header's caption fits its strip.
        for (int i = 0; i < f.bar->GetHeaderCount(); ++i) {
            TmxOutlookBarHeader* h = f.bar->GetHeader(i);
            const QFontMetrics strip(f.bar->HeaderSettings().HeaderFont().Font);
            EXPECT_LT(strip.horizontalAdvance(h->Caption()), h->width() - 4) << h->Caption().toStdString();
        }
        // The first buttons are in sight, below the strip and the up arrow.
        EXPECT_GE(f.buttons[0]->y(), header->CaptionHeight());
        EXPECT_LT(f.buttons[0]->y() + f.buttons[0]->height(), header->height());

        // Hot and pressed looks.
        TOutlookButton* hot = f.buttons[1];
        QTest::mouseMove(hot, QPoint(10, 10));
        QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
        QApplication::sendEvent(hot, &enter);
        TOutlookButton* pressed = f.buttons[0];
        QTest::mousePress(pressed, Qt::LeftButton, {}, QPoint(10, 10));
        EXPECT_TRUE(hot->Hot());
        EXPECT_TRUE(pressed->Pressed());
        f.Save(QStringLiteral("outlookbar-") + StyleName(style));
        QTest::mouseRelease(pressed, Qt::LeftButton, {}, QPoint(100, 100));
    }
}

// The main window's bar (the advanced style, 60 x 60 large buttons, white captions on the grey body) filled while it
// is still zero wide, as the command module fills it before the window is shown; then shown 201 wide and narrowed
// by the splitter. What the window shows: every button in sight spans its header, with its icon and its white
// caption centred across it and the pressed and hot edges at both its sides.
TEST_F(OutlookLookTest, BarFilledWhileZeroWideShowsItsButtonsAcrossTheHeader)
{
    for (bool transparent : {false, true}) {
        SCOPED_TRACE(transparent ? "transparent" : "opaque");
        LookFixture f(vsAdvanced, 201, 260, 0, transparent);
        TmxOutlookBarHeader* header = f.bar->GetHeader(0);
        TOutlookButton* pressed = f.buttons[0];
        TOutlookButton* hot = f.buttons[1];
        QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
        QApplication::sendEvent(hot, &enter);
        QTest::mousePress(pressed, Qt::LeftButton, {}, QPoint(10, 10));

        for (int width : {201, 150}) {
            SCOPED_TRACE(width);
            if (width != f.bar->width()) {
                f.bar->resize(width, f.bar->height());  // the splitter dragged
                QApplication::processEvents();
            }
            const QImage shot = f.form.grab().toImage().convertToFormat(QImage::Format_RGB32);
            f.Save(QStringLiteral("outlookbar-filled-zero-wide-%1-%2")
                       .arg(QLatin1String(transparent ? "transparent" : "opaque"))
                       .arg(width));
            const QRgb body = ColorToRGB(header->Color()) == clGray ? qRgb(128, 128, 128) : 0;
            const QRgb dark = QColor(ColorToQColor(cl3DDkShadow)).rgb();
            const QRgb light = QColor(ColorToQColor(cl3DLight)).rgb();
            ASSERT_EQ(header->width(), width - 6);  // inside the sunken edge and the border width of 1
            const QPoint origin = header->mapTo(&f.form, QPoint(0, 0));
            for (TOutlookButton* b : {pressed, hot}) {
                SCOPED_TRACE(b->Caption().toStdString());
                ASSERT_EQ(b->geometry(), QRect(2, b->y(), header->width() - 4, 60));
                const QRect r = b->geometry().translated(origin);
                // The white caption (smoothed: near white) on the grey body, centred across the whole button; the
                // edges stay out of the search.
                const int band = QFontMetrics(b->FontInForce().Font).height() + 2;
                int left = INT_MAX;
                int right = -1;
                for (int y = r.bottom() - band + 1; y <= r.bottom() - 2; ++y)
                    for (int x = r.left() + 2; x <= r.right() - 2; ++x)
                        if (qGray(shot.pixel(x, y)) > 220) {
                            left = qMin(left, x);
                            right = qMax(right, x);
                        }
                ASSERT_GE(right, 0) << "no white caption";
                EXPECT_NEAR((left + right) / 2.0, r.left() + (r.width() - 1) / 2.0, 3.0);
                // The icon at the centre, grey body beside it.
                EXPECT_NE(shot.pixel(r.left() + r.width() / 2, r.top() + 20), body);
                EXPECT_EQ(shot.pixel(r.left() + 8, r.top() + 20), body);
            }
            // Pressed: sunken, dark at its top-left and light at the far bottom-right; hot: raised, the reverse.
            const QRect p = pressed->geometry().translated(origin);
            EXPECT_EQ(shot.pixel(p.topLeft()), dark);
            EXPECT_EQ(shot.pixel(p.bottomRight()), light);
            const QRect h = hot->geometry().translated(origin);
            EXPECT_EQ(shot.pixel(h.topLeft()), light);
            EXPECT_EQ(shot.pixel(h.bottomRight()), dark);
            f.Save(QStringLiteral("outlookbar-filled-zero-wide-%1-%2").arg(transparent ? "transparent" : "opaque").arg(width));
        }
        QTest::mouseRelease(pressed, Qt::LeftButton, {}, QPoint(300, 300));
    }
}

}  // namespace
