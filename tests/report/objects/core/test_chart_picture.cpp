// A chart kept as the picture another program stored (an enhanced metafile, no data of its own) is drawn from
// that picture by our metafile player, stretched over the object.
#include "tests/platform/MetafileBytes.h"

#include "platform/Canvas.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/objects/core/FR_Chart.h"
#include "report/objects/core/FR_ObjStart.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

class ChartPictureTest : public testing::Test {
protected:
    void SetUp() override
    {
        frEngineStart();
        frObjectsStart();
    }
    void TearDown() override
    {
        frObjectsStop();
        frEngineStop();
    }
};

TEST_F(ChartPictureTest, AStoredPictureIsDrawnOverTheObject)
{
    // 100 x 50: a blue bar on the left half, a red one on the right.
    MetafileBytes::Emf picture(100, 50);
    picture.Rec(38, {1, 5, 1, 0, 0}).Rec(37, {1});
    picture.Rec(39, {2, 0, 0xFF0000, 0}).Rec(37, {2}).Rec(43, {10, 20, 40, 50});
    picture.Rec(39, {3, 0, 0x0000FF, 0}).Rec(37, {3}).Rec(43, {60, 5, 90, 50});
    TfrChartView chart;
    chart.Picture = picture.Bytes();
    chart.SetBounds(0, 0, 200, 100);
    chart.FrameTyp = 0;
    QImage image(201, 101, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        TCanvas canvas(&image);
        chart.Draw(canvas);
    }
    // Twice the picture's size: the bars where the picture has them, no placeholder cross over the white.
    EXPECT_EQ(QColor(image.pixel(50, 80)).name(), QStringLiteral("#0000ff"));
    EXPECT_EQ(QColor(image.pixel(150, 60)).name(), QStringLiteral("#ff0000"));
    EXPECT_EQ(QColor(image.pixel(150, 5)).name(), QStringLiteral("#ffffff"));
    EXPECT_EQ(QColor(image.pixel(100, 50)).name(), QStringLiteral("#ffffff"));
}

}  // namespace
