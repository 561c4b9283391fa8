// Dialog-page controls drawn on a report canvas by the window library: the widget paints itself into the
// object's picture at its designed size, and neither it nor its dialog window is ever shown.
#include "platform/Canvas.h"
#include "platform/Color.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassMessages.h"
#include "report/engine/core/FR_ClassView.h"
#include "report/engine/ui/FR_ClassUi.h"

#include <QDir>
#include <QImage>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class ButtonControl : public TfrControl {
public:
    QString ClassName() const override { return QStringLiteral("TfrButtonControl"); }
};

class ControlPaintTest : public testing::Test {
protected:
    void SetUp() override
    {
        frEngineStart();
        frInstallEngineUi();
    }
    void TearDown() override
    {
        frPaintControlHook = {};
        frUserHook = {};
        frEngineStop();
    }
};

int DarkPixels(const QImage& image, const QRect& area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 100)
                ++n;
    return n;
}

TEST_F(ControlPaintTest, AWidgetPaintsItselfWithoutBeingShown)
{
    QWidget dialog;  // the hidden window that hosts the page's controls
    auto* button = new QPushButton(QStringLiteral("Conferma"), &dialog);
    ButtonControl control;
    control.Control = button;
    control.SetBounds(10, 8, 80, 24);

    QImage image(120, 50, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        TCanvas canvas(&image);
        control.Draw(canvas);
    }
    const QString dir = qEnvironmentVariable("TERVALIS_SHOT_DIR");
    if (!dir.isEmpty())
        image.scaled(480, 200).save(QDir(dir).filePath(QStringLiteral("control_button.png")));

    // The caption's ink lies inside the object's picture, nothing outside it; the button took its designed size.
    EXPECT_GT(DarkPixels(image, QRect(10, 8, 81, 25)), 20);
    EXPECT_EQ(DarkPixels(image, QRect(0, 0, 120, 8)), 0);
    EXPECT_EQ(DarkPixels(image, QRect(92, 0, 28, 50)), 0);
    EXPECT_EQ(button->size(), QSize(80, 24));
    EXPECT_FALSE(button->isVisible());
    EXPECT_FALSE(dialog.isVisible());
    // The geometry was put back after drawing.
    EXPECT_EQ(control.Left, 10);
    EXPECT_EQ(control.Width, 80);
}

TEST_F(ControlPaintTest, AControlThatIsNoWidgetKeepsTheButtonFace)
{
    QObject notAWidget;
    ButtonControl control;
    control.Control = &notAWidget;
    control.SetBounds(2, 2, 10, 10);
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        TCanvas canvas(&image);
        control.Draw(canvas);
    }
    EXPECT_EQ(image.pixel(7, 7), ColorToQColor(clBtnFace).rgb());
}

}  // namespace
