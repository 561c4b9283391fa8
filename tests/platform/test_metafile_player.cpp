// The metafile player over records laid out by hand as other programs write them: each kind drawn where it
// belongs, the window and viewport mapping, saved states and clips, records it does not know, and damaged files
// (cut at every length, a size pointing past the end) drawing what came before.
#include "tests/platform/MetafileBytes.h"
#include "tests/platform/SuitePictures.h"

#include "platform/Canvas.h"
#include "platform/Metafile.h"
#include "platform/MetafilePlayer.h"

#include <QImage>

#include <gtest/gtest.h>

#include <QtEndian>

#include <algorithm>
#include <functional>
#include <iostream>
#include <iterator>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace {

using MetafileBytes::Emf;
using MetafileBytes::Wmf;

enum : quint32 {
    EMR_POLYGON16 = 86, EMR_POLYLINE16 = 87, EMR_SETWINDOWEXTEX = 9, EMR_SETWINDOWORGEX = 10,
    EMR_SETVIEWPORTEXTEX = 11, EMR_SETMAPMODE = 17, EMR_SETBKMODE = 18, EMR_SETTEXTCOLOR = 24, EMR_MOVETOEX = 27,
    EMR_INTERSECTCLIPRECT = 30, EMR_SAVEDC = 33, EMR_RESTOREDC = 34, EMR_SELECTOBJECT = 37, EMR_CREATEPEN = 38,
    EMR_CREATEBRUSHINDIRECT = 39, EMR_ELLIPSE = 42, EMR_RECTANGLE = 43, EMR_ROUNDRECT = 44, EMR_LINETO = 54,
    EMR_SETBKCOLOR = 25, EMR_SETPOLYFILLMODE = 19, EMR_CHORD = 46, EMR_PIE = 47, EMR_ARCTO = 55,
    EMR_SETARCDIRECTION = 57, EMR_BEGINPATH = 59, EMR_ENDPATH = 60, EMR_CLOSEFIGURE = 61, EMR_FILLPATH = 62,
    EMR_STROKEANDFILLPATH = 63, EMR_STROKEPATH = 64, EMR_WIDENPATH = 66, EMR_SELECTCLIPPATH = 67,
    EMR_ABORTPATH = 68, EMR_EXTSELECTCLIPRGN = 75, EMR_POLYBEZIER16 = 85, EMR_POLYBEZIERTO16 = 88,
    EMR_POLYPOLYGON16 = 91, EMR_CREATEMONOBRUSH = 93, EMR_CREATEDIBPATTERNBRUSHPT = 94, EMR_BITBLT = 76,
    EMR_MASKBLT = 78, EMR_STRETCHDIBITS = 81, EMR_ALPHABLEND = 114, EMR_TRANSPARENTBLT = 116,
};
enum : quint16 {
    META_SAVEDC = 0x001E, META_SETBKMODE = 0x0102, META_SETMAPMODE = 0x0103, META_RESTOREDC = 0x0127,
    META_SELECTOBJECT = 0x012D, META_SETTEXTCOLOR = 0x0209, META_SETWINDOWORG = 0x020B, META_SETWINDOWEXT = 0x020C,
    META_LINETO = 0x0213, META_MOVETO = 0x0214, META_CREATEPENINDIRECT = 0x02FA, META_CREATEBRUSHINDIRECT = 0x02FC,
    META_POLYGON = 0x0324, META_INTERSECTCLIPRECT = 0x0416, META_ELLIPSE = 0x0418, META_RECTANGLE = 0x041B,
    META_TEXTOUT = 0x0521, META_ROUNDRECT = 0x061C, META_EXTTEXTOUT = 0x0A32, META_STRETCHDIB = 0x0F43,
    META_POLYPOLYGON = 0x0538, META_PIE = 0x081A, META_DIBCREATEPATTERNBRUSH = 0x0142,
    META_CREATEPATTERNBRUSH = 0x01F9, META_DIBBITBLT = 0x0940, META_SETDIBTODEV = 0x0D33,
};

constexpr QRgb kPlayerWhite = 0xFFFFFFFF;
constexpr QRgb kPlayerRed = 0xFFFF0000;
constexpr QRgb kPlayerBlue = 0xFF0000FF;
constexpr QRgb kPlayerGreen = 0xFF00FF00;

QImage Drawn(const QByteArray& bytes, QSize size = QSize(100, 100))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    TCanvas canvas(&image);
    MetafilePlayer::Play(bytes, canvas, QRect(QPoint(0, 0), size));
    return image;
}

// Dark pixels (text) inside and outside a box.
std::pair<int, int> DarkInOut(const QImage& image, const QRect& box)
{
    int in = 0, out = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                (box.contains(x, y) ? in : out)++;
    return {in, out};
}

// An enhanced metafile selecting a solid brush of the colour (slot 1) and a null pen (slot 2).
Emf EmfWithBrush(quint32 colorRef, bool nullPen = true)
{
    Emf e(100, 100);
    e.Rec(EMR_CREATEBRUSHINDIRECT, {1, 0, static_cast<qint32>(colorRef), 0}).Rec(EMR_SELECTOBJECT, {1});
    if (nullPen)
        e.Rec(EMR_CREATEPEN, {2, 5, 1, 0, 0}).Rec(EMR_SELECTOBJECT, {2});
    return e;
}
Wmf WmfWithBrush(quint32 colorRef, bool nullPen = true)
{
    Wmf w(100, 100);
    QByteArray brush;
    MetafileBytes::Append16(brush, 0);
    MetafileBytes::Append32(brush, colorRef);
    MetafileBytes::Append16(brush, 0);
    w.Raw(META_CREATEBRUSHINDIRECT, brush).Rec(META_SELECTOBJECT, {0});
    if (nullPen) {
        QByteArray pen;
        MetafileBytes::Append16(pen, 5);
        MetafileBytes::Append16(pen, 1);
        MetafileBytes::Append16(pen, 0);
        MetafileBytes::Append32(pen, 0);
        w.Raw(META_CREATEPENINDIRECT, pen).Rec(META_SELECTOBJECT, {1});
    }
    return w;
}

// The body of an enhanced poly record of 16-bit points: empty bounds, the count, the points.
QByteArray Points16(std::initializer_list<int> xy)
{
    QByteArray body;
    for (int i = 0; i < 4; ++i)
        MetafileBytes::Append32(body, 0);
    MetafileBytes::Append32(body, static_cast<quint32>(xy.size() / 2));
    for (int v : xy)
        MetafileBytes::Append16(body, static_cast<quint16>(v));
    return body;
}

// A circle of radius 40 about (50, 50) as a figure of four Bézier curves from the current position (90, 50).
Emf& Circle(Emf& e)
{
    return e.Rec(EMR_MOVETOEX, {90, 50})
        .Raw(EMR_POLYBEZIERTO16, Points16({90, 72, 72, 90, 50, 90, 28, 90, 10, 72, 10, 50, 10, 28, 28, 10, 50, 10, 72,
                                           10, 90, 28, 90, 50}))
        .Rec(EMR_CLOSEFIGURE, {});
}

// Two squares one inside the other filled as a path, in the fill mode given (0: the file's own, alternate).
QByteArray NestedSquaresFilled(int fillMode)
{
    Emf e = EmfWithBrush(0x0000FF);
    if (fillMode != 0)
        e.Rec(EMR_SETPOLYFILLMODE, {fillMode});
    return e.Rec(EMR_BEGINPATH, {})
        .Rec(EMR_RECTANGLE, {10, 10, 90, 90})
        .Rec(EMR_RECTANGLE, {30, 30, 70, 70})
        .Rec(EMR_ENDPATH, {})
        .Rec(EMR_FILLPATH, {0, 0, 100, 100})
        .Bytes();
}

// A red brush and a blue pen three pixels wide.
Emf EmfRedBlue()
{
    return Emf(100, 100)
        .Rec(EMR_CREATEBRUSHINDIRECT, {1, 0, 0x0000FF, 0})
        .Rec(EMR_SELECTOBJECT, {1})
        .Rec(EMR_CREATEPEN, {2, 0, 3, 0, 0xFF0000})
        .Rec(EMR_SELECTOBJECT, {2});
}

// A quarter of the disc in the box (10, 10, 90, 90): the one between the radials to the east and the north.
const std::vector<std::pair<QPoint, QRgb>> kUpperRightQuarter = {
    {{70, 30}, kPlayerRed}, {{30, 30}, kPlayerWhite}, {{30, 70}, kPlayerWhite}};

struct ShapeCase {
    std::string name;
    std::function<QByteArray()> bytes;
    std::vector<std::pair<QPoint, QRgb>> expected;
};

class PlayerShapes : public testing::TestWithParam<ShapeCase> {};

TEST_P(PlayerShapes, DrawnWhereTheyBelong)
{
    const ShapeCase& c = GetParam();
    const QByteArray bytes = c.bytes();
    TMetafile recording;
    const MetafilePlayer::Result result = MetafilePlayer::Record(bytes, recording);
    EXPECT_TRUE(result.Known);
    EXPECT_TRUE(result.Complete);
    EXPECT_EQ(result.Skipped, 0);
    const QImage image = Drawn(bytes);
    for (const auto& [point, color] : c.expected)
        EXPECT_EQ(QColor(image.pixel(point)).name(), QColor(color).name())
            << c.name << " at " << point.x() << "," << point.y();
}

// One drawing written in both formats, for what each draws alike: an enhanced record takes a rectangle as left,
// top, right, bottom, a Windows one as bottom, right, top, left, and a red brush and no pen are selected first.
struct BothFormats {
    Emf emf = EmfWithBrush(0x0000FF);
    Wmf wmf = WmfWithBrush(0x0000FF);

    BothFormats& Rectangle(int l, int t, int r, int b)
    {
        emf.Rec(EMR_RECTANGLE, {l, t, r, b});
        wmf.Rec(META_RECTANGLE, {b, r, t, l});
        return *this;
    }
    BothFormats& Clip(int l, int t, int r, int b)
    {
        emf.Rec(EMR_INTERSECTCLIPRECT, {l, t, r, b});
        wmf.Rec(META_INTERSECTCLIPRECT, {b, r, t, l});
        return *this;
    }
    BothFormats& Save()
    {
        emf.Rec(EMR_SAVEDC, {});
        wmf.Rec(META_SAVEDC, {});
        return *this;
    }
    BothFormats& Restore()
    {
        emf.Rec(EMR_RESTOREDC, {-1});
        wmf.Rec(META_RESTOREDC, {-1});
        return *this;
    }
    // A window of w x h units onto the 100 pixels of the picture: the enhanced file's viewport, the Windows
    // file's placeable box.
    BothFormats& Window(int w, int h)
    {
        emf.Rec(EMR_SETMAPMODE, {8}).Rec(EMR_SETWINDOWEXTEX, {w, h}).Rec(EMR_SETVIEWPORTEXTEX, {100, 100});
        wmf.Rec(META_SETMAPMODE, {8}).Rec(META_SETWINDOWORG, {0, 0}).Rec(META_SETWINDOWEXT, {h, w});
        return *this;
    }
};

// The cases alike in both formats, each a row of its own per format.
std::vector<ShapeCase> InBothFormats()
{
    struct Drawing {
        std::string name;
        std::function<BothFormats()> draw;
        std::vector<std::pair<QPoint, QRgb>> expected;
    };
    const Drawing drawings[] = {
        // The right and bottom edges stay out.
        {"rectangle",
         [] { return BothFormats().Rectangle(10, 10, 50, 50); },
         {{{30, 30}, kPlayerRed}, {{49, 49}, kPlayerRed}, {{50, 50}, kPlayerWhite}, {{70, 30}, kPlayerWhite}}},
        {"window of 1000 units onto 100 pixels",
         [] { return BothFormats().Window(1000, 1000).Rectangle(500, 500, 900, 900); },
         {{{70, 70}, kPlayerRed}, {{45, 45}, kPlayerWhite}}},
        // The clip holds until the saved state comes back.
        {"clip inside a saved state",
         [] {
             BothFormats d;
             d.Save().Clip(0, 0, 50, 100).Rectangle(0, 0, 100, 50).Restore();
             return d.Rectangle(0, 60, 100, 100);
         },
         {{{20, 20}, kPlayerRed}, {{80, 20}, kPlayerWhite}, {{80, 80}, kPlayerRed}}},
    };
    std::vector<ShapeCase> cases;
    for (const Drawing& d : drawings) {
        cases.push_back({"emf " + d.name, [draw = d.draw] { return draw().emf.Bytes(); }, d.expected});
        cases.push_back({"wmf " + d.name, [draw = d.draw] { return draw().wmf.Bytes(); }, d.expected});
    }
    return cases;
}

std::vector<ShapeCase> ShapeCases()
{
    std::vector<ShapeCase> cases = InBothFormats();
    const ShapeCase kinds[] = {
        ShapeCase{"emf ellipse",
                  [] { return EmfWithBrush(0xFF0000).Rec(EMR_ELLIPSE, {10, 10, 90, 90}).Bytes(); },
                  {{{50, 50}, kPlayerBlue}, {{12, 12}, kPlayerWhite}, {{87, 50}, kPlayerBlue}}},
        ShapeCase{"emf round rectangle",
                  [] { return EmfWithBrush(0x00FF00).Rec(EMR_ROUNDRECT, {10, 10, 90, 90, 40, 40}).Bytes(); },
                  {{{50, 50}, kPlayerGreen}, {{11, 11}, kPlayerWhite}, {{50, 11}, kPlayerGreen}}},
        ShapeCase{"emf polygon16",
                  [] {
                      QByteArray body;
                      for (int v : {0, 0, 0, 0})
                          MetafileBytes::Append32(body, static_cast<quint32>(v));
                      MetafileBytes::Append32(body, 3);
                      for (int v : {10, 90, 90, 90, 50, 10})
                          MetafileBytes::Append16(body, static_cast<quint16>(v));
                      return EmfWithBrush(0x0000FF).Raw(EMR_POLYGON16, body).Bytes();
                  },
                  {{{50, 70}, kPlayerRed}, {{15, 20}, kPlayerWhite}}},
        ShapeCase{"emf thick pen line and polyline",
                  [] {
                      QByteArray body;
                      for (int v : {0, 0, 0, 0})
                          MetafileBytes::Append32(body, static_cast<quint32>(v));
                      MetafileBytes::Append32(body, 2);
                      for (int v : {10, 80, 90, 80})
                          MetafileBytes::Append16(body, static_cast<quint16>(v));
                      return Emf(100, 100)
                          .Rec(EMR_CREATEPEN, {1, 0, 5, 0, 0x0000FF})
                          .Rec(EMR_SELECTOBJECT, {1})
                          .Rec(EMR_MOVETOEX, {10, 20})
                          .Rec(EMR_LINETO, {90, 20})
                          .Raw(EMR_POLYLINE16, body)
                          .Bytes();
                  },
                  {{{50, 20}, kPlayerRed}, {{50, 22}, kPlayerRed}, {{50, 80}, kPlayerRed}, {{50, 50}, kPlayerWhite}}},
        ShapeCase{"emf stretch dib",
                  [] { return Emf(100, 100).Dib(QRect(20, 20, 40, 20), 4, 2, 0, 0, 255).Bytes(); },
                  {{{21, 21}, kPlayerBlue},
                   {{58, 38}, kPlayerBlue},
                   {{30, 45}, kPlayerWhite},
                   {{65, 30}, kPlayerWhite}}},
        ShapeCase{"emf stock null brush",
                  [] {
                      return EmfWithBrush(0x0000FF, false)
                          .Rec(EMR_SELECTOBJECT, {static_cast<qint32>(0x80000005u)})
                          .Rec(EMR_RECTANGLE, {10, 10, 50, 50})
                          .Bytes();
                  },
                  {{{30, 30}, kPlayerWhite}, {{10, 30}, 0xFF000000}}},
        ShapeCase{"emf window origin",
                  [] {
                      return EmfWithBrush(0x0000FF)
                          .Rec(EMR_SETWINDOWORGEX, {-20, -20})
                          .Rec(EMR_RECTANGLE, {0, 0, 20, 20})
                          .Bytes();
                  },
                  {{{30, 30}, kPlayerRed}, {{10, 10}, kPlayerWhite}}},
        ShapeCase{"emf path of curves filled",
                  [] {
                      Emf e = EmfWithBrush(0x0000FF);
                      e.Rec(EMR_BEGINPATH, {});
                      return Circle(e).Rec(EMR_ENDPATH, {}).Rec(EMR_FILLPATH, {0, 0, 100, 100}).Bytes();
                  },
                  {{{50, 50}, kPlayerRed}, {{85, 50}, kPlayerRed}, {{50, 14}, kPlayerRed}, {{14, 14}, kPlayerWhite},
                   {{86, 86}, kPlayerWhite}}},
        ShapeCase{"emf path of curves outlined",
                  [] {
                      Emf e = EmfRedBlue();
                      e.Rec(EMR_BEGINPATH, {});
                      return Circle(e).Rec(EMR_ENDPATH, {}).Rec(EMR_STROKEPATH, {0, 0, 100, 100}).Bytes();
                  },
                  {{{90, 50}, kPlayerBlue}, {{50, 10}, kPlayerBlue}, {{50, 50}, kPlayerWhite}, {{14, 14}, kPlayerWhite}}},
        ShapeCase{"emf path of curves filled and outlined",
                  [] {
                      Emf e = EmfRedBlue();
                      e.Rec(EMR_BEGINPATH, {});
                      return Circle(e).Rec(EMR_ENDPATH, {}).Rec(EMR_STROKEANDFILLPATH, {0, 0, 100, 100}).Bytes();
                  },
                  {{{90, 50}, kPlayerBlue}, {{50, 50}, kPlayerRed}, {{14, 14}, kPlayerWhite}}},
        // Two squares one inside the other: the alternate fill mode leaves a hole, the winding one does not.
        ShapeCase{"emf path alternate fill", [] { return NestedSquaresFilled(0); },
                  {{{20, 20}, kPlayerRed}, {{50, 50}, kPlayerWhite}, {{95, 95}, kPlayerWhite}}},
        ShapeCase{"emf path winding fill", [] { return NestedSquaresFilled(2); },
                  {{{20, 20}, kPlayerRed}, {{50, 50}, kPlayerRed}}},
        ShapeCase{"emf path abandoned",
                  [] {
                      return EmfWithBrush(0x0000FF)
                          .Rec(EMR_BEGINPATH, {})
                          .Rec(EMR_RECTANGLE, {10, 10, 90, 90})
                          .Rec(EMR_ABORTPATH, {})
                          .Rec(EMR_FILLPATH, {0, 0, 100, 100})
                          .Bytes();
                  },
                  {{{50, 50}, kPlayerWhite}}},
        // A disc as the clip: the square drawn over everything shows only inside it.
        ShapeCase{"emf clip path",
                  [] {
                      return EmfWithBrush(0x0000FF)
                          .Rec(EMR_BEGINPATH, {})
                          .Rec(EMR_ELLIPSE, {10, 10, 90, 90})
                          .Rec(EMR_ENDPATH, {})
                          .Rec(EMR_SELECTCLIPPATH, {5})
                          .Rec(EMR_RECTANGLE, {0, 0, 100, 100})
                          .Bytes();
                  },
                  {{{50, 50}, kPlayerRed}, {{12, 50}, kPlayerRed}, {{14, 14}, kPlayerWhite}, {{95, 95}, kPlayerWhite}}},
        // The disc taken out of a clip rectangle: a ring of the rectangle is left.
        ShapeCase{"emf clip path taken out",
                  [] {
                      return EmfWithBrush(0x0000FF)
                          .Rec(EMR_INTERSECTCLIPRECT, {0, 0, 100, 50})
                          .Rec(EMR_BEGINPATH, {})
                          .Rec(EMR_ELLIPSE, {10, 10, 90, 90})
                          .Rec(EMR_ENDPATH, {})
                          .Rec(EMR_SELECTCLIPPATH, {4})
                          .Rec(EMR_RECTANGLE, {0, 0, 100, 100})
                          .Bytes();
                  },
                  {{{5, 5}, kPlayerRed}, {{50, 30}, kPlayerWhite}, {{5, 80}, kPlayerWhite}}},
        // A region of one rectangle in the reference device's pixels (96 per inch here) as the clip.
        ShapeCase{"emf clip region",
                  [] {
                      return EmfWithBrush(0x0000FF)
                          .Rec(EMR_EXTSELECTCLIPRGN, {48, 5, 32, 1, 1, 16, 0, 0, 50, 100, 0, 0, 50, 100})
                          .Rec(EMR_RECTANGLE, {0, 0, 100, 100})
                          .Bytes();
                  },
                  {{{25, 50}, kPlayerRed}, {{75, 50}, kPlayerWhite}}},
        ShapeCase{"emf curve outside a path",
                  [] { return EmfRedBlue().Raw(EMR_POLYBEZIER16, Points16({10, 50, 40, 50, 60, 50, 90, 50})).Bytes(); },
                  {{{50, 50}, kPlayerBlue}, {{50, 60}, kPlayerWhite}}},
        // A pie from the radial to the east to the one to the north: counter-clockwise the upper right quarter,
        // clockwise the other three.
        ShapeCase{"emf pie counter-clockwise",
                  [] { return EmfWithBrush(0x0000FF).Rec(EMR_PIE, {10, 10, 90, 90, 90, 50, 50, 10}).Bytes(); },
                  kUpperRightQuarter},
        ShapeCase{"emf pie clockwise",
                  [] {
                      return EmfWithBrush(0x0000FF)
                          .Rec(EMR_SETARCDIRECTION, {2})
                          .Rec(EMR_PIE, {10, 10, 90, 90, 90, 50, 50, 10})
                          .Bytes();
                  },
                  {{{70, 30}, kPlayerWhite}, {{30, 30}, kPlayerRed}, {{30, 70}, kPlayerRed}}},
        ShapeCase{"emf chord",
                  [] { return EmfWithBrush(0x0000FF).Rec(EMR_CHORD, {10, 10, 90, 90, 90, 50, 50, 10}).Bytes(); },
                  {{{80, 20}, kPlayerWhite}, {{75, 25}, kPlayerRed}, {{60, 40}, kPlayerWhite}}},
        // In a path: a line from the current position to the arc's start, the arc, and a line on from its end.
        ShapeCase{"emf arc to in a path",
                  [] {
                      return EmfWithBrush(0x0000FF)
                          .Rec(EMR_BEGINPATH, {})
                          .Rec(EMR_MOVETOEX, {50, 50})
                          .Rec(EMR_ARCTO, {10, 10, 90, 90, 90, 50, 50, 10})
                          .Rec(EMR_LINETO, {50, 50})
                          .Rec(EMR_ENDPATH, {})
                          .Rec(EMR_FILLPATH, {0, 0, 100, 100})
                          .Bytes();
                  },
                  kUpperRightQuarter},
        ShapeCase{"wmf pie",
                  [] { return WmfWithBrush(0x0000FF).Rec(META_PIE, {10, 50, 50, 90, 90, 90, 10, 10}).Bytes(); },
                  kUpperRightQuarter},
        ShapeCase{"wmf polygons with a hole",
                  [] {
                      return WmfWithBrush(0x00FF00)
                          .Rec(META_POLYPOLYGON, {2, 4, 4, 10, 10, 90, 10, 90, 90, 10, 90, 30, 30, 70, 30, 70, 70, 30,
                                                  70})
                          .Bytes();
                  },
                  {{{20, 20}, kPlayerGreen}, {{50, 50}, kPlayerWhite}}},
        ShapeCase{"emf polygons with a hole",
                  [] {
                      QByteArray body;
                      for (int v : {0, 0, 0, 0, 2, 8, 4, 4})
                          MetafileBytes::Append32(body, static_cast<quint32>(v));
                      for (int v : {10, 10, 90, 10, 90, 90, 10, 90, 30, 30, 70, 30, 70, 70, 30, 70})
                          MetafileBytes::Append16(body, static_cast<quint16>(v));
                      return EmfWithBrush(0x00FF00).Raw(EMR_POLYPOLYGON16, body).Bytes();
                  },
                  {{{20, 20}, kPlayerGreen}, {{50, 50}, kPlayerWhite}}},
        ShapeCase{"wmf ellipse and round rectangle",
                  [] {
                      return WmfWithBrush(0xFF0000)
                          .Rec(META_ELLIPSE, {50, 90, 10, 10})
                          .Rec(META_ROUNDRECT, {20, 20, 90, 90, 60, 10})
                          .Bytes();
                  },
                  {{{50, 30}, kPlayerBlue}, {{12, 12}, kPlayerWhite}, {{50, 75}, kPlayerBlue}}},
        ShapeCase{"wmf polygon",
                  [] {
                      return WmfWithBrush(0x00FF00).Rec(META_POLYGON, {3, 10, 90, 90, 90, 50, 10}).Bytes();
                  },
                  {{{50, 70}, kPlayerGreen}, {{15, 20}, kPlayerWhite}}},
        ShapeCase{"wmf pen line",
                  [] {
                      QByteArray pen;
                      MetafileBytes::Append16(pen, 0);
                      MetafileBytes::Append16(pen, 5);
                      MetafileBytes::Append16(pen, 0);
                      MetafileBytes::Append32(pen, 0xFF0000);
                      return Wmf(100, 100)
                          .Raw(META_CREATEPENINDIRECT, pen)
                          .Rec(META_SELECTOBJECT, {0})
                          .Rec(META_MOVETO, {20, 10})
                          .Rec(META_LINETO, {20, 90})
                          .Bytes();
                  },
                  {{{50, 20}, kPlayerBlue}, {{50, 22}, kPlayerBlue}, {{50, 50}, kPlayerWhite}}},
        ShapeCase{"wmf stretch dib",
                  [] {
                      // The same picture as the enhanced one: a 4 x 2 blue bitmap into 40 x 20 at (20, 20).
                      QByteArray body;
                      MetafileBytes::Append32(body, 0x00CC0020);
                      MetafileBytes::Append16(body, 0);
                      for (int v : {2, 4, 0, 0, 20, 40, 20, 20})
                          MetafileBytes::Append16(body, static_cast<quint16>(v));
                      MetafileBytes::Append32(body, 40);
                      MetafileBytes::Append32(body, 4);
                      MetafileBytes::Append32(body, 2);
                      MetafileBytes::Append16(body, 1);
                      MetafileBytes::Append16(body, 24);
                      for (int i = 0; i < 6; ++i)
                          MetafileBytes::Append32(body, 0);
                      for (int i = 0; i < 8; ++i)
                          body.append("\xFF\x00\x00", 3);
                      return Wmf(100, 100).Raw(META_STRETCHDIB, body).Bytes();
                  },
                  {{{21, 21}, kPlayerBlue}, {{58, 38}, kPlayerBlue}, {{30, 45}, kPlayerWhite}}},
    };
    cases.insert(cases.end(), std::begin(kinds), std::end(kinds));
    return cases;
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, PlayerShapes, testing::ValuesIn(ShapeCases()),
    [](const testing::TestParamInfo<ShapeCase>& info) {
        std::string name = info.param.name;
        for (char& c : name)
            if (!isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

// ---- bitmaps held to their own size ----------------------------------------------------------------------------

QImage TwoRows(int w, QRgb top, QRgb bottom)
{
    QImage picture(w, 2, QImage::Format_RGB32);
    for (int x = 0; x < w; ++x) {
        picture.setPixel(x, 0, top);
        picture.setPixel(x, 1, bottom);
    }
    return picture;
}

// The pictures a recording keeps, for their sizes.
std::vector<QSize> ImagesKept(const QByteArray& bytes)
{
    TMetafile recording;
    MetafilePlayer::Record(bytes, recording);
    std::vector<QSize> sizes;
    for (const TMetaRecord& r : recording.Records())
        if (r.Kind == TMetaRecordKind::Image)
            sizes.push_back(r.Image.size());
    return sizes;
}

TEST(MetafilePlayer, SourceRectanglesAreHeldToTheBitmap)
{
    QImage blue(16, 16, QImage::Format_RGB32);
    blue.fill(kPlayerBlue);
    struct Case {
        const char* name;
        QRect source;  // from the bitmap's bottom-left
        std::vector<std::pair<QPoint, QRgb>> expected;
    };
    const Case cases[] = {
        // Far wider than the bitmap: its 16 columns shrink to nothing in the 64 pixels asked for.
        {"source millions of pixels wide", QRect(0, 0, 8388624, 16), {{{20, 20}, kPlayerWhite}, {{50, 50}, kPlayerWhite}}},
        // The right half outside: only the left half is drawn, at the scale asked for (4 per pixel).
        {"source past the right edge", QRect(8, 0, 16, 16), {{{20, 40}, kPlayerBlue}, {{60, 40}, kPlayerWhite}}},
        {"source before the left edge", QRect(-8, 0, 16, 16), {{{20, 40}, kPlayerWhite}, {{60, 40}, kPlayerBlue}}},
        {"source wholly outside", QRect(100, 100, 16, 16), {{{40, 40}, kPlayerWhite}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = Emf(100, 100).Dib(QRect(10, 10, 64, 64), c.source, blue).Bytes();
        const QImage image = Drawn(bytes);
        for (const auto& [point, color] : c.expected)
            EXPECT_EQ(QColor(image.pixel(point)).name(), QColor(color).name()) << point.x() << "," << point.y();
        for (const QSize& size : ImagesKept(bytes))
            EXPECT_TRUE(size.width() <= 16 && size.height() <= 16) << size.width() << "x" << size.height();
    }
}

TEST(MetafilePlayer, SourceRowsOfABottomUpBitmapCountFromItsBottom)
{
    // Row 0 of the source is the bitmap's bottom row (blue), drawn into the whole destination.
    const QByteArray bytes =
        Emf(100, 100).Dib(QRect(10, 10, 40, 20), QRect(0, 0, 4, 1), TwoRows(4, kPlayerRed, kPlayerBlue)).Bytes();
    const QImage image = Drawn(bytes);
    EXPECT_EQ(QColor(image.pixel(20, 12)).name(), QColor(kPlayerBlue).name());
    EXPECT_EQ(QColor(image.pixel(20, 27)).name(), QColor(kPlayerBlue).name());
}

TEST(MetafilePlayer, BitmapHeadersAskingForMoreThanTheirBitsDrawNothing)
{
    // 16 x 16 pixels of bits under a header that claims a million pixels a side.
    QImage blue(16, 16, QImage::Format_RGB32);
    blue.fill(kPlayerBlue);
    QByteArray bytes = Emf(100, 100).Dib(QRect(10, 10, 64, 64), QRect(0, 0, 16, 16), blue).Bytes();
    const qsizetype info = bytes.indexOf(MetafileBytes::DibInfo(16, 16, 24));
    ASSERT_GT(info, 0);
    qToLittleEndian<qint32>(1000000, bytes.data() + info + 4);
    qToLittleEndian<qint32>(1000000, bytes.data() + info + 8);
    TMetafile recording;
    EXPECT_TRUE(MetafilePlayer::Record(bytes, recording).Complete);
    EXPECT_TRUE(ImagesKept(bytes).empty());
    EXPECT_EQ(QColor(Drawn(bytes).pixel(40, 40)).name(), QColor(kPlayerWhite).name());
}

// ---- pattern brushes --------------------------------------------------------------------------------------------

// A 2 x 2 picture: red, green on top; blue, white below.
QImage Checks()
{
    QImage picture(2, 2, QImage::Format_RGB32);
    picture.setPixel(0, 0, kPlayerRed);
    picture.setPixel(1, 0, kPlayerGreen);
    picture.setPixel(0, 1, kPlayerBlue);
    picture.setPixel(1, 1, kPlayerWhite);
    return picture;
}

// An 8 x 8 monochrome bitmap (bottom-up, one 32-bit row each) whose top row is all ones and the rest zeros.
QByteArray MonoTopRow(bool dibHeader)
{
    QByteArray dib;
    if (dibHeader) {
        dib = MetafileBytes::DibInfo(8, 8, 1, 2);
        MetafileBytes::Append32(dib, 0x000000);
        MetafileBytes::Append32(dib, 0xFFFFFF);
    }
    for (int row = 0; row < 8; ++row)
        MetafileBytes::Append32(dib, row == 7 ? 0xFF : 0x00);
    return dib;
}

// A brush record of the enhanced formats: slot 1, usage, then the header and the bits.
QByteArray EmfBrushBody(quint32 usage, const QByteArray& info, const QByteArray& bits)
{
    QByteArray body;
    for (quint32 v : {1u, usage, 32u, static_cast<quint32>(info.size()), static_cast<quint32>(32 + info.size()),
                      static_cast<quint32>(bits.size())})
        MetafileBytes::Append32(body, v);
    body.append(info);
    body.append(bits);
    return body;
}

TEST(MetafilePlayer, PatternBrushesFillWithTheirPicture)
{
    const QImage checks = Checks();
    const QByteArray checksDib = MetafileBytes::DibInfo(2, 2, 24) + MetafileBytes::DibBits24(checks);
    const QByteArray mono = MonoTopRow(true);
    QByteArray wmfDibBrush;
    MetafileBytes::Append16(wmfDibBrush, 5);  // BS_DIBPATTERN
    MetafileBytes::Append16(wmfDibBrush, 0);  // DIB_RGB_COLORS
    wmfDibBrush.append(checksDib);
    // A device bitmap of 8 x 8 one-bit pixels, two bytes a row from the top: the top row ones.
    QByteArray wmfBitmap;
    for (int v : {0, 8, 8, 2})
        MetafileBytes::Append16(wmfBitmap, static_cast<quint16>(v));
    wmfBitmap.append('\1');
    wmfBitmap.append('\1');
    wmfBitmap.append(QByteArray(22, '\0'));
    for (int row = 0; row < 8; ++row)
        MetafileBytes::Append16(wmfBitmap, row == 0 ? 0x00FF : 0x0000);
    auto emf = [](quint32 type, const QByteArray& body) {
        return Emf(100, 100)
            .Rec(EMR_SETTEXTCOLOR, {0x0000FF})
            .Rec(EMR_SETBKCOLOR, {0xFF0000})
            .Raw(type, body)
            .Rec(EMR_SELECTOBJECT, {1})
            .Rec(EMR_CREATEPEN, {2, 5, 1, 0, 0})
            .Rec(EMR_SELECTOBJECT, {2})
            .Rec(EMR_RECTANGLE, {0, 0, 100, 100})
            .Bytes();
    };
    auto wmf = [](quint16 function, const QByteArray& body) {
        QByteArray pen;
        for (int v : {5, 1, 0, 0, 0})
            MetafileBytes::Append16(pen, static_cast<quint16>(v));
        return Wmf(100, 100)
            .Color(META_SETTEXTCOLOR, 0x0000FF)
            .Color(0x0201 /* META_SETBKCOLOR */, 0xFF0000)
            .Raw(function, body)
            .Rec(META_SELECTOBJECT, {0})
            .Raw(META_CREATEPENINDIRECT, pen)
            .Rec(META_SELECTOBJECT, {1})
            .Rec(META_RECTANGLE, {100, 100, 0, 0})
            .Bytes();
    };
    // The picture repeats from the page's top-left; a monochrome one takes the text colour (red) for its zeros
    // and the background colour (blue) for its ones.
    const std::vector<std::pair<QPoint, QRgb>> checked = {
        {{10, 10}, kPlayerRed}, {{11, 10}, kPlayerGreen}, {{10, 11}, kPlayerBlue}, {{11, 11}, kPlayerWhite},
        {{50, 50}, kPlayerRed}, {{51, 51}, kPlayerWhite}};
    const std::vector<std::pair<QPoint, QRgb>> topRow = {
        {{8, 8}, kPlayerBlue}, {{13, 16}, kPlayerBlue}, {{8, 9}, kPlayerRed}, {{13, 15}, kPlayerRed}};
    struct Case {
        const char* name;
        QByteArray bytes;
        std::vector<std::pair<QPoint, QRgb>> expected;
    };
    const Case cases[] = {
        {"emf dib pattern brush",
         emf(EMR_CREATEDIBPATTERNBRUSHPT, EmfBrushBody(0, MetafileBytes::DibInfo(2, 2, 24),
                                                       MetafileBytes::DibBits24(checks))),
         checked},
        {"emf monochrome brush",
         emf(EMR_CREATEMONOBRUSH, EmfBrushBody(0, mono.left(48), mono.mid(48))), topRow},
        {"wmf dib pattern brush", wmf(META_DIBCREATEPATTERNBRUSH, wmfDibBrush), checked},
        {"wmf bitmap pattern brush", wmf(META_CREATEPATTERNBRUSH, wmfBitmap), topRow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMetafile recording;
        const MetafilePlayer::Result result = MetafilePlayer::Record(c.bytes, recording);
        EXPECT_TRUE(result.Complete);
        EXPECT_EQ(result.Skipped, 0);
        const QImage image = Drawn(c.bytes);
        for (const auto& [point, color] : c.expected)
            EXPECT_EQ(QColor(image.pixel(point)).name(), QColor(color).name()) << point.x() << "," << point.y();
    }
}

TEST(MetafilePlayer, APatternBrushWhoseHeaderOutgrowsItsBitsFillsNothing)
{
    QByteArray info = MetafileBytes::DibInfo(2, 2, 24);
    qToLittleEndian<qint32>(100000, info.data() + 4);
    const QByteArray bytes = Emf(100, 100)
                                 .Raw(EMR_CREATEDIBPATTERNBRUSHPT,
                                      EmfBrushBody(0, info, MetafileBytes::DibBits24(Checks())))
                                 .Rec(EMR_SELECTOBJECT, {1})
                                 .Rec(EMR_RECTANGLE, {0, 0, 100, 100})
                                 .Bytes();
    TMetafile recording;
    EXPECT_TRUE(MetafilePlayer::Record(bytes, recording).Complete);
    EXPECT_EQ(QColor(Drawn(bytes).pixel(50, 50)).name(), QColor(kPlayerWhite).name());
}

// A bitmap's header and bits in each record that carries one, drawn (or its brush filling) the square 20..80.
struct BitmapRecord {
    const char* name;
    std::function<QByteArray(const QByteArray& info, const QByteArray& bits)> bytes;
};

std::vector<BitmapRecord> BitmapRecords()
{
    // An enhanced record of `size` bytes before the bitmap, its fields at their offsets in the record, the
    // offsets and sizes of header and bits at `offBmi` and the three fields after it.
    const auto emf = [](quint32 type, int size, std::vector<std::pair<int, qint32>> fields, int offBmi) {
        return [=](const QByteArray& info, const QByteArray& bits) {
            return Emf(100, 100).Bitmaps(type, size, fields, {{offBmi, info, bits}}).Bytes();
        };
    };
    const auto emfBrush = [](quint32 type) {
        return [=](const QByteArray& info, const QByteArray& bits) {
            return EmfWithBrush(0x0000FF)
                .Raw(type, EmfBrushBody(0, info, bits))
                .Rec(EMR_SELECTOBJECT, {1})
                .Rec(EMR_RECTANGLE, {20, 20, 80, 80})
                .Bytes();
        };
    };
    // Windows records: their 16-bit parameters, then the packed bitmap.
    const auto wmf = [](quint16 function, std::vector<int> params, bool brush) {
        return [=](const QByteArray& info, const QByteArray& bits) {
            QByteArray body;
            for (int p : params)
                MetafileBytes::Append16(body, static_cast<quint16>(p));
            Wmf w = WmfWithBrush(0x0000FF);
            w.Raw(function, body + info + bits);
            if (brush)
                w.Rec(META_SELECTOBJECT, {2}).Rec(META_RECTANGLE, {80, 80, 20, 20});
            return w.Bytes();
        };
    };
    const qint32 srcCopy = 0x00CC0020;
    return {
        {"EMR_STRETCHDIBITS",
         emf(81, 80, {{24, 20}, {28, 20}, {40, 4}, {44, 4}, {68, srcCopy}, {72, 60}, {76, 60}}, 48)},
        {"EMR_SETDIBITSTODEVICE", emf(80, 76, {{24, 20}, {28, 20}, {40, 4}, {44, 4}, {72, 4}}, 48)},
        {"EMR_BITBLT", emf(76, 100, {{24, 20}, {28, 20}, {32, 60}, {36, 60}, {40, srcCopy}}, 84)},
        {"EMR_STRETCHBLT",
         emf(77, 108, {{24, 20}, {28, 20}, {32, 60}, {36, 60}, {40, srcCopy}, {100, 4}, {104, 4}}, 84)},
        {"EMR_CREATEDIBPATTERNBRUSHPT", emfBrush(EMR_CREATEDIBPATTERNBRUSHPT)},
        {"EMR_CREATEMONOBRUSH", emfBrush(EMR_CREATEMONOBRUSH)},
        // rop, usage, source height, width, y, x, destination height, width, y, x
        {"META_STRETCHDIB", wmf(META_STRETCHDIB, {0x0020, 0x00CC, 0, 4, 4, 0, 0, 60, 60, 20, 20}, false)},
        // rop, source height, width, y, x, destination height, width, y, x
        {"META_DIBSTRETCHBLT", wmf(0x0B41, {0x0020, 0x00CC, 4, 4, 0, 0, 60, 60, 20, 20}, false)},
        // style, usage
        {"META_DIBCREATEPATTERNBRUSH", wmf(META_DIBCREATEPATTERNBRUSH, {5, 0}, true)},
        // Opaque, white keyed out, no mask.
        {"EMR_ALPHABLEND",
         emf(114, 108, {{24, 20}, {28, 20}, {32, 60}, {36, 60}, {40, 0x00FF0000}, {100, 4}, {104, 4}}, 84)},
        {"EMR_TRANSPARENTBLT",
         emf(116, 108, {{24, 20}, {28, 20}, {32, 60}, {36, 60}, {40, 0x00FFFFFF}, {100, 4}, {104, 4}}, 84)},
        {"EMR_MASKBLT", emf(78, 128, {{24, 20}, {28, 20}, {32, 4}, {36, 4}, {40, srcCopy}}, 84)},
        // rop, source y, x, height, width, destination y, x
        {"META_DIBBITBLT", wmf(META_DIBBITBLT, {0x0020, 0x00CC, 0, 0, 4, 4, 20, 20}, false)},
        // usage, scan lines, first scan line, source y, x, height, width, destination y, x
        {"META_SETDIBTODEV", wmf(META_SETDIBTODEV, {0, 4, 0, 0, 0, 4, 4, 20, 20}, false)},
    };
}

// A monochrome header with its two colours, black and white.
QByteArray MonoInfo(int w, int h)
{
    QByteArray info = MetafileBytes::DibInfo(w, h, 1, 2);
    MetafileBytes::Append32(info, 0x000000);
    MetafileBytes::Append32(info, 0xFFFFFF);
    return info;
}

TEST(MetafilePlayer, BitmapsOfEveryRecordAreDrawnWithinTheirSize)
{
    // 4 x 4 pixels of blue, and a monochrome 4 x 4 of zeros (the text colour, black) for the brush that takes
    // the text colours.
    QImage blue(4, 4, QImage::Format_RGB32);
    blue.fill(kPlayerBlue);
    const QByteArray blueInfo = MetafileBytes::DibInfo(4, 4, 24), blueBits = MetafileBytes::DibBits24(blue);
    const QByteArray zeroBits(16, '\0');
    for (const BitmapRecord& record : BitmapRecords()) {
        SCOPED_TRACE(record.name);
        const bool mono = std::string(record.name) == "EMR_CREATEMONOBRUSH";
        // Sound: drawn.
        const QByteArray sound = mono ? record.bytes(MonoInfo(4, 4), zeroBits) : record.bytes(blueInfo, blueBits);
        TMetafile recording;
        MetafilePlayer::Result result = MetafilePlayer::Record(sound, recording);
        EXPECT_TRUE(result.Complete);
        EXPECT_EQ(result.Skipped, 0);
        EXPECT_EQ(QColor(Drawn(sound).pixel(22, 22)).name(), QColor(mono ? 0xFF000000 : kPlayerBlue).name());

        // Headers of 0x7FFF0000 pixels a side, whose rows' bytes outgrow 64 bits when multiplied out: refused
        // before anything is made of them, and the picture read to its end.
        for (const QByteArray& info : {MetafileBytes::DibInfo(0x7FFF0000, 0x7FFF0000, 32),
                                       MetafileBytes::DibInfo(0x7FFF0000, 0x7FFF0000, 24),
                                       MonoInfo(0x7FFF0000, 0x7FFF0000)}) {
            const QByteArray huge = record.bytes(info, QByteArray(64, '\xFF'));
            result = MetafilePlayer::Record(huge, recording);
            EXPECT_TRUE(result.Complete);
            EXPECT_TRUE(ImagesKept(huge).empty());
            EXPECT_EQ(QColor(Drawn(huge).pixel(22, 22)).name(), QColor(kPlayerWhite).name());
        }
    }
}

// The limit is of pixels, not of bytes: a monochrome picture of 32 mebipixels with all its bits is drawn, one row
// more is not; nor is a monochrome brush of that size, which no image reader checks for us.
TEST(MetafilePlayer, BitmapsBeyondTheLimitOfPixelsAreRefusedWithAllTheirBits)
{
    const std::vector<BitmapRecord> records = BitmapRecords();
    const auto stretch = records.front().bytes;
    const QByteArray bits(4096 / 8 * 8193, '\0');
    const std::vector<QSize> at = ImagesKept(stretch(MonoInfo(4096, 8192), bits));
    ASSERT_EQ(at.size(), 1u);
    EXPECT_EQ(at.front(), QSize(4, 4));  // the source rectangle of the record
    EXPECT_TRUE(ImagesKept(stretch(MonoInfo(4096, 8193), bits)).empty());

    const auto brush = std::find_if(records.begin(), records.end(), [](const BitmapRecord& r) {
        return std::string(r.name) == "EMR_CREATEMONOBRUSH";
    });
    ASSERT_NE(brush, records.end());
    EXPECT_EQ(QColor(Drawn(brush->bytes(MonoInfo(4096, 8193), bits)).pixel(50, 50)).name(),
              QColor(kPlayerWhite).name());
}

// ---- transfers with alpha, a transparent colour or a mask -------------------------------------------------------

// The 4 x 4 square drawn at (20, 20), a letter a pixel: R red, B blue, W white (nothing drawn), K black, D dark
// red, G grey; P red at half opacity over white, Q red at a quarter, H blue at half.
struct TransferCase {
    std::string name;
    QByteArray bytes;
    std::vector<std::string> rows;
};

// A case shows as its name in the lists of tests.
void PrintTo(const TransferCase& c, std::ostream* os) { *os << c.name; }

class PlayerTransfers : public testing::TestWithParam<TransferCase> {};

QRgb TransferColour(char code)
{
    switch (code) {
    case 'R': return qRgb(255, 0, 0);
    case 'B': return qRgb(0, 0, 255);
    case 'K': return qRgb(0, 0, 0);
    case 'D': return qRgb(128, 0, 0);
    case 'G': return qRgb(128, 128, 128);
    case 'P': return qRgb(255, 128, 128);
    case 'Q': return qRgb(255, 191, 191);
    case 'H': return qRgb(128, 128, 255);
    default: return qRgb(255, 255, 255);
    }
}

TEST_P(PlayerTransfers, DrawnPixelForPixel)
{
    const TransferCase& c = GetParam();
    TMetafile recording;
    const MetafilePlayer::Result result = MetafilePlayer::Record(c.bytes, recording);
    EXPECT_TRUE(result.Complete);
    EXPECT_EQ(result.Skipped, 0);
    const QImage image = Drawn(c.bytes);
    // The square and a ring of white around it.
    for (int y = 18; y < 26; ++y)
        for (int x = 18; x < 26; ++x) {
            const bool inside = x >= 20 && x < 24 && y >= 20 && y < 24;
            const QRgb want = TransferColour(inside ? c.rows[static_cast<size_t>(y - 20)][static_cast<size_t>(x - 20)]
                                                    : 'W');
            const QRgb got = image.pixel(x, y);
            EXPECT_TRUE(std::abs(qRed(got) - qRed(want)) <= 2 && std::abs(qGreen(got) - qGreen(want)) <= 2
                        && std::abs(qBlue(got) - qBlue(want)) <= 2)
                << x << "," << y << ": " << QColor(got).name().toStdString() << " for "
                << QColor(want).name().toStdString();
        }
}

// A 4 x 4 red picture with its pixels in `blue` blue.
QImage RedWithBlue(const QRect& blue = {})
{
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(kPlayerRed);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            if (blue.contains(x, y))
                picture.setPixel(x, y, kPlayerBlue);
    return picture;
}
QImage RedSquare() { return RedWithBlue(); }
QImage RedBlue() { return RedWithBlue(QRect(2, 0, 2, 4)); }
QImage RedOverBlue() { return RedWithBlue(QRect(0, 2, 4, 2)); }
QByteArray Info24() { return MetafileBytes::DibInfo(4, 4, 24); }

// A 32-bit 4 x 4 bitmap with alpha, its colours premultiplied: by columns, red opaque, red at half, nothing,
// blue opaque.
std::pair<QByteArray, QByteArray> AlphaColumns()
{
    QByteArray bits;
    for (int row = 0; row < 4; ++row)
        for (QRgb c : {qRgba(255, 0, 0, 255), qRgba(128, 0, 0, 128), qRgba(0, 0, 0, 0), qRgba(0, 0, 255, 255)})
            for (int v : {qBlue(c), qGreen(c), qRed(c), qAlpha(c)})
                bits.append(static_cast<char>(v));
    return {MetafileBytes::DibInfo(4, 4, 32), bits};
}

// A monochrome 4 x 4 mask whose top two rows are ones (bottom-up, one 32-bit word a row).
std::pair<QByteArray, QByteArray> TopHalfMask()
{
    QByteArray bits;
    for (int row = 0; row < 4; ++row)
        MetafileBytes::Append32(bits, row >= 2 ? 0xF0 : 0x00);
    return {MonoInfo(4, 4), bits};
}

// EMR_ALPHABLEND of the bitmap's source rectangle into (20, 20, 4, 4): constant alpha, and whether the bitmap's
// own alpha counts.
QByteArray AlphaBlend(const QByteArray& info, const QByteArray& bits, int constant, bool bitmapAlpha,
                      QRect source = QRect(0, 0, 4, 4))
{
    const qint32 blend = (constant << 16) | (bitmapAlpha ? 1 << 24 : 0);
    return Emf(100, 100)
        .Bitmaps(EMR_ALPHABLEND, 108,
                 {{24, 20}, {28, 20}, {32, 4}, {36, 4}, {40, blend}, {44, source.x()}, {48, source.y()},
                  {100, source.width()}, {104, source.height()}},
                 {{84, info, bits}})
        .Bytes();
}

QByteArray TransparentBlt(const QByteArray& info, const QByteArray& bits, quint32 transparent)
{
    return Emf(100, 100)
        .Bitmaps(EMR_TRANSPARENTBLT, 108,
                 {{24, 20}, {28, 20}, {32, 4}, {36, 4}, {40, static_cast<qint32>(transparent)}, {100, 4}, {104, 4}},
                 {{84, info, bits}})
        .Bytes();
}
QByteArray TransparentBlt(const QImage& picture, quint32 transparent)
{
    return TransparentBlt(Info24(), MetafileBytes::DibBits24(picture), transparent);
}

// A 4 x 4 picture as a 16-bit bitmap: 5-5-5 without bit fields, or 5-6-5 with them after the header.
std::pair<QByteArray, QByteArray> Dib16(const QImage& picture, bool fields565)
{
    QByteArray info = MetafileBytes::DibInfo(4, 4, 16);
    if (fields565) {
        qToLittleEndian<quint32>(3, info.data() + 16);  // BI_BITFIELDS
        for (quint32 mask : {0xF800u, 0x07E0u, 0x001Fu})
            MetafileBytes::Append32(info, mask);
    }
    QByteArray bits;
    for (int y = 3; y >= 0; --y)
        for (int x = 0; x < 4; ++x) {
            const QRgb c = picture.pixel(x, y);
            const int r = qRed(c) >> 3, b = qBlue(c) >> 3;
            const int v = fields565 ? r << 11 | (qGreen(c) >> 2) << 5 | b : r << 10 | (qGreen(c) >> 3) << 5 | b;
            MetafileBytes::Append16(bits, static_cast<quint16>(v));
        }
    return {info, bits};
}

// EMR_MASKBLT of the red square into (20, 20, 4, 4) with the quaternary raster operation, through the mask from
// (0, yMask) when there is one.
QByteArray MaskBlt(quint32 rop, bool mask, int yMask = 0)
{
    const auto [maskInfo, maskBits] = TopHalfMask();
    std::vector<Emf::Bitmap> bitmaps = {{84, Info24(), MetafileBytes::DibBits24(RedSquare())}};
    if (mask)
        bitmaps.push_back({112, maskInfo, maskBits});
    return Emf(100, 100)
        .Bitmaps(EMR_MASKBLT, 128, {{24, 20}, {28, 20}, {32, 4}, {36, 4}, {40, static_cast<qint32>(rop)}, {104, yMask}},
                 bitmaps)
        .Bytes();
}

// A Windows record of 16-bit parameters and a packed bitmap.
QByteArray WmfBitmap(quint16 function, std::vector<int> params, const QImage& picture)
{
    QByteArray body;
    for (int p : params)
        MetafileBytes::Append16(body, static_cast<quint16>(p));
    return Wmf(100, 100).Raw(function, body + Info24() + MetafileBytes::DibBits24(picture)).Bytes();
}

// EMR_STRETCHDIBITS of a 4 x 4 picture into (20, 20, 4, 4) with the raster operation.
Emf& StretchDib(Emf& e, const QImage& picture, quint32 rop, int left = 20)
{
    return e.Bitmaps(EMR_STRETCHDIBITS, 80,
                     {{24, left}, {28, 20}, {40, 4}, {44, 4}, {68, static_cast<qint32>(rop)}, {72, 4}, {76, 4}},
                     {{48, Info24(), MetafileBytes::DibBits24(picture)}});
}

// By columns: a mask of white, grey, black, black, and the picture red, red, white, white.
std::pair<QImage, QImage> MaskAndPicture()
{
    QImage mask(4, 4, QImage::Format_RGB32), picture(4, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            mask.setPixel(x, y, x == 0 ? qRgb(255, 255, 255) : x == 1 ? qRgb(128, 128, 128) : qRgb(0, 0, 0));
            picture.setPixel(x, y, x < 2 ? kPlayerRed : kPlayerWhite);
        }
    return {mask, picture};
}

std::vector<TransferCase> TransferCases()
{
    const auto [alphaInfo, alphaBits] = AlphaColumns();
    const std::pair<QByteArray, QByteArray> blue555 = Dib16(RedBlue(), false), blue565 = Dib16(RedBlue(), true);
    const QByteArray redBits = MetafileBytes::DibBits24(RedSquare()), redBlueBits = MetafileBytes::DibBits24(RedBlue());
    const std::vector<std::string> red(4, "RRRR"), white(4, "WWWW");
    constexpr quint32 srcPaint = 0x00EE0086, srcAnd = 0x008800C6;
    const auto [mask, picture] = MaskAndPicture();
    Emf paired(100, 100), apart(100, 100);
    StretchDib(paired, mask, srcPaint);
    StretchDib(paired, picture, srcAnd);
    StretchDib(apart, mask, srcPaint);
    StretchDib(apart, picture, srcAnd, 22);
    return {
        {"AlphaBlendOpaque", AlphaBlend(Info24(), redBits, 255, false), red},
        {"AlphaBlendConstantAlphaHalf", AlphaBlend(Info24(), redBits, 128, false), std::vector<std::string>(4, "PPPP")},
        {"AlphaBlendBitmapAlpha", AlphaBlend(alphaInfo, alphaBits, 255, true), std::vector<std::string>(4, "RPWB")},
        {"AlphaBlendBitmapAndConstantAlpha", AlphaBlend(alphaInfo, alphaBits, 128, true),
         std::vector<std::string>(4, "PQWH")},
        // Without the flag the fourth bytes are no alpha.
        {"AlphaBlendBitmapAlphaNotAsked", AlphaBlend(alphaInfo, alphaBits, 255, false),
         std::vector<std::string>(4, "RDKB")},
        // Columns 1 and 2 of the source stretched over the four.
        {"AlphaBlendSourceRectangle", AlphaBlend(Info24(), redBlueBits, 255, false, QRect(1, 0, 2, 4)),
         std::vector<std::string>(4, "RRBB")},
        {"TransparentBltLeavesOutItsColour", TransparentBlt(RedBlue(), 0xFF0000), std::vector<std::string>(4, "RRWW")},
        {"TransparentBltOfAColourNotThere", TransparentBlt(RedBlue(), 0x00FF00), std::vector<std::string>(4, "RRBB")},
        // A 16-bit bitmap's full blue is 31 of 31, the colour's 255 in its own depth.
        {"TransparentBlt16BitLeavesOutItsColour", TransparentBlt(blue555.first, blue555.second, 0xFF0000),
         std::vector<std::string>(4, "RRWW")},
        {"TransparentBlt16BitFieldsLeaveOutItsColour", TransparentBlt(blue565.first, blue565.second, 0xFF0000),
         std::vector<std::string>(4, "RRWW")},
        {"TransparentBlt16BitOfAColourNotThere", TransparentBlt(blue555.first, blue555.second, 0x00FF00),
         std::vector<std::string>(4, "RRBB")},
        // Source copy where the mask is 1, the destination kept where it is 0; and the other way round.
        {"MaskBltForegroundWhereTheMaskIsSet", MaskBlt(0xAACC0020, true), {"RRRR", "RRRR", "WWWW", "WWWW"}},
        {"MaskBltBackgroundWhereItIsNot", MaskBlt(0xCCAA0029, true), {"WWWW", "WWWW", "RRRR", "RRRR"}},
        // A plain copy's operation through a mask: its background index is blackness.
        {"MaskBltBackgroundBlackness", MaskBlt(0x00CC0020, true), {"RRRR", "RRRR", "KKKK", "KKKK"}},
        // The mask's row 1 on the source's row 0: one row set, the rest off the mask.
        {"MaskBltMaskOffset", MaskBlt(0xAACC0020, true, 1), {"RRRR", "WWWW", "WWWW", "WWWW"}},
        {"MaskBltWithoutMask", MaskBlt(0x00CC0020, false), red},
        // rop, source y, x, height, width, destination y, x: the blue half.
        {"DibBitBltSourceRectangle",
         WmfBitmap(META_DIBBITBLT, {0x0020, 0x00CC, 0, 2, 4, 2, 20, 20}, RedBlue()), {"BBWW", "BBWW", "BBWW", "BBWW"}},
        {"DibBitBltWithoutBitmapBlackness",
         Wmf(100, 100).Rec(META_DIBBITBLT, {0x0042, 0x0000, 0, 0, 0, 4, 4, 20, 20}).Bytes(),
         std::vector<std::string>(4, "KKKK")},
        {"SetDibToDev", WmfBitmap(META_SETDIBTODEV, {0, 4, 0, 0, 0, 4, 4, 20, 20}, RedSquare()), red},
        // Source rows from the bitmap's bottom: its lower half onto two rows.
        {"SetDibToDevSourceRectangle",
         WmfBitmap(META_SETDIBTODEV, {0, 4, 0, 0, 2, 2, 2, 20, 20}, RedOverBlue()), {"BBWW", "BBWW", "WWWW", "WWWW"}},
        // A mask ORed in and a picture ANDed over it in the same place: the mask's grey is the picture's opacity.
        {"MaskOredAndPictureAndedAsOnePicture", paired.Bytes(), std::vector<std::string>(4, "RPWW")},
        // In different places: each drawn as it stands.
        {"MaskOredAndPictureAndedApart", apart.Bytes(), std::vector<std::string>(4, "WGRR")},
    };
}

INSTANTIATE_TEST_SUITE_P(EveryRecord, PlayerTransfers, testing::ValuesIn(TransferCases()),
                         [](const testing::TestParamInfo<TransferCase>& info) { return info.param.name; });

// ---- single pixels --------------------------------------------------------------------------------------------------

// An office suite ends each line of a hatched fill with a pixel of its own (the line leaves out its end point).
TEST(MetafilePlayer, PixelsAreSetWhereTheMappingPutsThem)
{
    constexpr quint32 EMR_SETPIXELV = 15;
    constexpr qint32 MM_ANISOTROPIC = 8;
    const QByteArray plain = Emf(100, 100).Rec(EMR_SETPIXELV, {20, 30, 0x0000FF}).Bytes();
    // The same pixel through a window twice the size of the viewport.
    const QByteArray mapped = Emf(100, 100)
                                  .Rec(EMR_SETMAPMODE, {MM_ANISOTROPIC})
                                  .Rec(EMR_SETWINDOWEXTEX, {200, 200})
                                  .Rec(EMR_SETVIEWPORTEXTEX, {100, 100})
                                  .Rec(EMR_SETPIXELV, {40, 60, 0x0000FF})
                                  .Bytes();
    for (const QByteArray& bytes : {plain, mapped}) {
        TMetafile recording;
        const MetafilePlayer::Result result = MetafilePlayer::Record(bytes, recording);
        EXPECT_TRUE(result.Complete);
        EXPECT_EQ(result.Skipped, 0);
        const QImage image = Drawn(bytes);
        EXPECT_EQ(QColor(image.pixel(20, 30)).name(), QColor(kPlayerRed).name());
        for (const QPoint& p : {QPoint(19, 30), QPoint(21, 30), QPoint(20, 29), QPoint(20, 31)})
            EXPECT_EQ(QColor(image.pixel(p)).name(), QColor(kPlayerWhite).name()) << p.x() << "," << p.y();
    }
    // A record too short for its colour is damage: nothing of it is drawn.
    const QByteArray cut = Emf(100, 100).Rec(EMR_SETPIXELV, {20, 30}).Bytes();
    EXPECT_EQ(QColor(Drawn(cut).pixel(20, 30)).name(), QColor(kPlayerWhite).name());
}

// ---- drawings of an office suite ----------------------------------------------------------------------------------

// A drawing of ellipses, a rounded rectangle, an arc, a pie, two gradients and a turned text with accents, saved
// as EMF and WMF by the office suite, beside the suite's own picture of it (on white).
TEST(MetafilePlayer, DrawingsOfAnOfficeSuiteLookAsTheSuiteDrawsThem)
{
    const QImage white = SuitePictures::Theirs();
    ASSERT_FALSE(white.isNull());
    for (const char* name : {"drawing.emf", "drawing.wmf"}) {
        SCOPED_TRACE(name);
        const QByteArray bytes = SuitePictures::Bytes(name);
        ASSERT_FALSE(bytes.isEmpty());
        TMetafile recording;
        const MetafilePlayer::Result result = MetafilePlayer::Record(bytes, recording);
        EXPECT_TRUE(result.Complete);
        EXPECT_EQ(result.Skipped, 0);
        const QImage ours = Drawn(bytes, white.size());
        const double share = SuitePictures::Differing(ours, white);
        std::cout << name << ": " << share * 100 << "% of the pixels differ from the suite's picture\n";
        EXPECT_LT(share, 0.02);
    }
}

// Pixel for pixel, the suite's drawings stay as near its own pictures as they were before fills and outlines were
// decided by the same points: a shape one pixel off, a rule a row higher, counts here.
TEST(MetafilePlayer, DrawingsOfAnOfficeSuiteStayNearItsPicturesPixelForPixel)
{
    const struct {
        const char* metafile;
        const char* picture;
        double earlier;
    } cases[] = {{"drawing.emf", "drawing.png", 0.0201},
                 {"drawing.wmf", "drawing.png", 0.0205},
                 {"gradient.emf", "gradient.png", 0.0090},
                 {"transparent.emf", "transparent.png", 0.0160}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.metafile);
        const QImage theirs = SuitePictures::Theirs(c.picture);
        const QImage ours = Drawn(SuitePictures::Bytes(c.metafile), theirs.size());
        const double apart = SuitePictures::Apart(ours, theirs);
        std::cout << c.metafile << ": " << apart * 100 << "% of the pixels apart from the suite's picture\n";
        EXPECT_LT(apart, c.earlier);
    }
}

// A hatched rectangle of the office suite: each hatch line ends in a pixel record, drawn as the suite draws it.
TEST(MetafilePlayer, TheEndPixelsOfAnOfficeSuitesHatchAreDrawn)
{
    const QByteArray bytes = SuitePictures::Bytes("hatch.emf");
    // The same drawing with the pixel records turned into records not known.
    QByteArray withoutPixels = bytes;
    int pixels = 0;
    for (qsizetype at = 0; at + 8 <= withoutPixels.size();) {
        const quint32 type = qFromLittleEndian<quint32>(withoutPixels.constData() + at);
        const quint32 size = qFromLittleEndian<quint32>(withoutPixels.constData() + at + 4);
        if (type == 15) {
            qToLittleEndian<quint32>(200, withoutPixels.data() + at);
            ++pixels;
        }
        if (size < 8)
            break;
        at += size;
    }
    ASSERT_GT(pixels, 10);
    TMetafile recording;
    const MetafilePlayer::Result result = MetafilePlayer::Record(bytes, recording);
    EXPECT_TRUE(result.Complete);
    EXPECT_EQ(result.Skipped, 0);
    const auto dark = [](const QImage& image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += qGray(image.pixel(x, y)) < 160 ? 1 : 0;
        return count;
    };
    // Every line's end pixel, where no line lies.
    const QSize size = MetafilePlayer::Size(bytes);
    EXPECT_EQ(dark(Drawn(bytes, size)) - dark(Drawn(withoutPixels, size)), pixels);
}

// A picture with transparency saved by the office suite, as its mask ORed in and then the picture ANDed over it:
// drawn as the suite draws it, red at half opacity over white and over blue, its clear part showing the blue.
TEST(MetafilePlayer, APictureWithTransparencyOfAnOfficeSuiteShowsWhatLiesBeneath)
{
    const QByteArray bytes = SuitePictures::Bytes("transparent.emf");
    ASSERT_FALSE(bytes.isEmpty());
    std::vector<quint32> rops;
    for (qsizetype at = 0; at + 8 <= bytes.size();) {
        const quint32 type = qFromLittleEndian<quint32>(bytes.constData() + at);
        const quint32 size = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
        if (type == EMR_STRETCHDIBITS && at + 72 <= bytes.size())
            rops.push_back(qFromLittleEndian<quint32>(bytes.constData() + at + 68));
        if (size < 8)
            break;
        at += size;
    }
    EXPECT_EQ(rops, (std::vector<quint32>{0x00EE0086, 0x008800C6}));
    TMetafile recording;
    const MetafilePlayer::Result result = MetafilePlayer::Record(bytes, recording);
    EXPECT_TRUE(result.Complete);
    EXPECT_EQ(result.Skipped, 0);
    const QImage theirs = SuitePictures::Theirs("transparent.png");
    const QImage ours = Drawn(bytes, theirs.size());
    EXPECT_LT(SuitePictures::Differing(ours, theirs), 0.02);
    const std::pair<QPoint, QRgb> expected[] = {
        {{38, 56}, qRgb(255, 128, 128)}, {{85, 56}, qRgb(128, 0, 128)}, {{118, 56}, kPlayerBlue},
        {{10, 56}, kPlayerWhite}, {{140, 56}, kPlayerBlue}};
    for (const auto& [point, want] : expected) {
        const QRgb got = ours.pixel(point);
        EXPECT_TRUE(std::abs(qRed(got) - qRed(want)) <= 3 && std::abs(qGreen(got) - qGreen(want)) <= 3
                    && std::abs(qBlue(got) - qBlue(want)) <= 3)
            << point.x() << "," << point.y() << ": " << QColor(got).name().toStdString();
    }
}

// A gradient of the office suite, as it writes a fill clipped to its shape: the strips XORed in, the shape painted
// black with a one-pixel black pen, the strips XORed in again, both times inside the shape's clip rectangle. Where
// both passes reach, the black becomes the strip's colour; the clip leaves out its right and bottom edges, where
// the pen's outline stays black (the suite's own picture, drawn without the trick, has no outline at all).
TEST(MetafilePlayer, AGradientOfAnOfficeSuiteIsOutlinedOnlyWhereItsClipEnds)
{
    const QByteArray bytes = SuitePictures::Bytes("gradient.emf");
    ASSERT_FALSE(bytes.isEmpty());
    TMetafile recording;
    const MetafilePlayer::Result result = MetafilePlayer::Record(bytes, recording);
    EXPECT_TRUE(result.Complete);
    EXPECT_EQ(result.Skipped, 0);
    const QImage theirs = SuitePictures::Theirs("gradient.png");
    const QImage ours = Drawn(bytes, theirs.size());
    EXPECT_LT(SuitePictures::Differing(ours, theirs), 0.02);
    // The shape 0.5 cm to 5.5 cm by 0.5 cm to 3.5 cm at 96 pixels per inch: pixels 19 to 208 by 19 to 132. Each
    // row inside is its strip's colour from the left edge on; the top row is the first strip's, the suite's yellow.
    for (int y = 19; y < 132; ++y) {
        const QRgb strip = ours.pixel(100, y);
        EXPECT_NE(strip, 0xFF000000u) << y;
        EXPECT_EQ(ours.pixel(19, y), strip) << y;
        EXPECT_EQ(ours.pixel(207, y), strip) << y;
    }
    for (int x = 19; x < 208; ++x)
        EXPECT_EQ(ours.pixel(x, 19), theirs.pixel(100, 19)) << x;
    EXPECT_EQ(theirs.pixel(100, 19), 0xFFFFFF00u);
    for (int y = 19; y <= 132; ++y)
        EXPECT_EQ(ours.pixel(208, y), 0xFF000000u) << y;
    for (int x = 19; x <= 208; ++x)
        EXPECT_EQ(ours.pixel(x, 132), 0xFF000000u) << x;
    for (const QPoint& p : {QPoint(18, 50), QPoint(209, 50), QPoint(100, 18), QPoint(100, 133)})
        EXPECT_EQ(ours.pixel(p), kPlayerWhite) << p.x() << "," << p.y();
}

// ---- texts ---------------------------------------------------------------------------------------------------------

TEST(MetafilePlayer, TextsOfBothFormatsStandInTheirBoxInTheirColour)
{
    const QString text = QStringLiteral("Ciao");
    const QByteArray emf = Emf(200, 100)
                               .Font(1, -20, QStringLiteral("Arial"), 700)
                               .Rec(EMR_SELECTOBJECT, {1})
                               .Rec(EMR_SETBKMODE, {1})
                               .Rec(EMR_SETTEXTCOLOR, {0x0000FF})
                               .Text(20, 30, text, 14)
                               .Bytes();
    QByteArray extText;
    for (int v : {30, 20, static_cast<int>(text.size()), 0})
        MetafileBytes::Append16(extText, static_cast<quint16>(v));
    extText.append("Ciao");
    for (int i = 0; i < 4; ++i)
        MetafileBytes::Append16(extText, 14);
    QByteArray plainText;
    MetafileBytes::Append16(plainText, 4);
    plainText.append("Ciao");
    MetafileBytes::Append16(plainText, 30);
    MetafileBytes::Append16(plainText, 20);
    auto wmf = [&](quint16 function, const QByteArray& body) {
        return Wmf(200, 100)
            .Font(-20, "Arial", 700)
            .Rec(META_SELECTOBJECT, {0})
            .Rec(META_SETBKMODE, {1})
            .Color(META_SETTEXTCOLOR, 0x0000FF)
            .Raw(function, body)
            .Bytes();
    };
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    for (const Case& c : {Case{"emf", emf}, Case{"wmf ext", wmf(META_EXTTEXTOUT, extText)},
                          Case{"wmf plain", wmf(META_TEXTOUT, plainText)}}) {
        SCOPED_TRACE(c.name);
        const QImage image = Drawn(c.bytes, QSize(200, 100));
        // Four letters of a 20-pixel font from (20, 30): about 60 pixels wide, 20 high.
        const auto [in, out] = DarkInOut(image, QRect(18, 28, 70, 26));
        EXPECT_GT(in, 40);
        EXPECT_EQ(out, 0);
        int red = 0;
        for (int y = 28; y < 54; ++y)
            for (int x = 18; x < 88; ++x)
                if (qRed(image.pixel(x, y)) > 200 && qGreen(image.pixel(x, y)) < 80)
                    ++red;
        EXPECT_GT(red, 20);
    }
}

TEST(MetafilePlayer, OpaqueAndClippedTextBoxes)
{
    // The box filled with the background colour, the text cut at the clip box.
    const QByteArray bytes = Emf(200, 100)
                                 .Font(1, -20, QStringLiteral("Arial"))
                                 .Rec(EMR_SELECTOBJECT, {1})
                                 .Rec(25 /* EMR_SETBKCOLOR */, {0x00FF00})
                                 .Text(20, 30, QStringLiteral("MMMMMMMM"), 14, 2 | 4, QRect(10, 25, 50, 30))
                                 .Bytes();
    const QImage image = Drawn(bytes, QSize(200, 100));
    EXPECT_EQ(QColor(image.pixel(12, 27)).name(), QColor(kPlayerGreen).name());
    const auto [in, out] = DarkInOut(image, QRect(10, 25, 50, 30));
    EXPECT_GT(in, 20);
    EXPECT_EQ(out, 0);
}

// A font turned by the smallest 32-bit angle: the text is drawn, as turned by that angle less its whole turns.
TEST(MetafilePlayer, AFontTurnedByTheSmallestAngleDrawsItsText)
{
    const auto turned = [](qint32 escapement) {
        return Emf(200, 200)
            .Font(1, -20, QStringLiteral("Arial"), 400, escapement)
            .Rec(EMR_SELECTOBJECT, {1})
            .Rec(EMR_SETBKMODE, {1})
            .Text(100, 100, QStringLiteral("Ciao"), 14)
            .Bytes();
    };
    const QByteArray smallest = turned(std::numeric_limits<qint32>::min());
    TMetafile recording;
    EXPECT_TRUE(MetafilePlayer::Record(smallest, recording).Complete);
    const QImage image = Drawn(smallest, QSize(200, 200));
    EXPECT_EQ(image, Drawn(turned(std::numeric_limits<qint32>::min() % 3600), QSize(200, 200)));
    EXPECT_GT(DarkInOut(image, QRect(0, 0, 200, 200)).first, 40);
}

// Objects by slot: an enhanced record may name the last slot; a Windows metafile's new object takes the lowest
// slot freed.
TEST(MetafilePlayer, ObjectsKeepTheirSlots)
{
    const QByteArray farSlot = Emf(100, 100)
                                   .Rec(EMR_CREATEBRUSHINDIRECT, {0xFFFF, 0, 0x0000FF, 0})
                                   .Rec(EMR_SELECTOBJECT, {0xFFFF})
                                   .Rec(EMR_RECTANGLE, {10, 10, 50, 50})
                                   .Bytes();
    EXPECT_EQ(QColor(Drawn(farSlot).pixel(30, 30)).name(), QColor(kPlayerRed).name());

    // Slots 0 (blue) and 1 (green); 0 deleted, so red takes it.
    const auto brush = [](quint32 colorRef) {
        QByteArray body;
        MetafileBytes::Append16(body, 0);
        MetafileBytes::Append32(body, colorRef);
        MetafileBytes::Append16(body, 0);
        return body;
    };
    const QByteArray reused = Wmf(100, 100)
                                  .Raw(META_CREATEBRUSHINDIRECT, brush(0xFF0000))
                                  .Raw(META_CREATEBRUSHINDIRECT, brush(0x00FF00))
                                  .Rec(0x01F0 /* META_DELETEOBJECT */, {0})
                                  .Raw(META_CREATEBRUSHINDIRECT, brush(0x0000FF))
                                  .Rec(META_SELECTOBJECT, {0})
                                  .Rec(META_RECTANGLE, {50, 50, 10, 10})
                                  .Rec(META_SELECTOBJECT, {1})
                                  .Rec(META_RECTANGLE, {90, 90, 60, 60})
                                  .Bytes();
    const QImage image = Drawn(reused);
    EXPECT_EQ(QColor(image.pixel(30, 30)).name(), QColor(kPlayerRed).name());
    EXPECT_EQ(QColor(image.pixel(75, 75)).name(), QColor(kPlayerGreen).name());
}

// ---- what is not known, and damage ------------------------------------------------------------------------------

TEST(MetafilePlayer, RecordsNotKnownAreSkippedAndTheRestDrawn)
{
    const QByteArray emf =
        EmfWithBrush(0x0000FF).Rec(200, {1, 2, 3}).Rec(EMR_RECTANGLE, {10, 10, 50, 50}).Bytes();
    TMetafile recording;
    const MetafilePlayer::Result r = MetafilePlayer::Record(emf, recording);
    EXPECT_TRUE(r.Complete);
    EXPECT_EQ(r.Skipped, 1);
    EXPECT_EQ(QColor(Drawn(emf).pixel(30, 30)).name(), QColor(kPlayerRed).name());

    const QByteArray wmf = WmfWithBrush(0x0000FF).Rec(0x0999, {7, 7}).Rec(META_RECTANGLE, {50, 50, 10, 10}).Bytes();
    EXPECT_EQ(MetafilePlayer::Record(wmf, recording).Skipped, 1);
    EXPECT_EQ(QColor(Drawn(wmf).pixel(30, 30)).name(), QColor(kPlayerRed).name());
}

// Two rectangles: cut anywhere, the file draws the first whole once its record is whole, never the second
// before its own, and never more than the bytes hold.
TEST(MetafilePlayer, FilesCutAtEveryLengthDrawWhatCameBefore)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        qsizetype firstEnd;  // where the first rectangle's record ends
    };
    Emf emf = EmfWithBrush(0x0000FF);
    emf.Rec(EMR_RECTANGLE, {10, 10, 40, 40});
    const qsizetype emfFirst = emf.Bytes().size() - 20;
    const QByteArray emfBytes = emf.Rec(EMR_RECTANGLE, {60, 60, 90, 90}).Bytes();
    Wmf wmf = WmfWithBrush(0x0000FF);
    wmf.Rec(META_RECTANGLE, {40, 40, 10, 10});
    const qsizetype wmfFirst = wmf.Bytes().size() - 6;
    const QByteArray wmfBytes = wmf.Rec(META_RECTANGLE, {90, 90, 60, 60}).Bytes();
    for (const Case& c : {Case{"emf", emfBytes, emfFirst}, Case{"wmf", wmfBytes, wmfFirst}}) {
        SCOPED_TRACE(c.name);
        for (qsizetype n = 0; n < c.bytes.size(); ++n) {
            // A copy of exactly n bytes: a reader going past it is caught by the sanitizers.
            const QByteArray cut(c.bytes.constData(), n);
            TMetafile recording;
            const MetafilePlayer::Result r = MetafilePlayer::Record(cut, recording);
            EXPECT_FALSE(r.Complete) << n;
            const QImage image = Drawn(cut);
            const bool first = QColor(image.pixel(25, 25)) == QColor(kPlayerRed);
            const bool second = QColor(image.pixel(75, 75)) == QColor(kPlayerRed);
            EXPECT_EQ(first, n >= c.firstEnd) << n;
            EXPECT_FALSE(second && !first) << n;
        }
        TMetafile recording;
        EXPECT_TRUE(MetafilePlayer::Record(c.bytes, recording).Complete);
        EXPECT_EQ(QColor(Drawn(c.bytes).pixel(75, 75)).name(), QColor(kPlayerRed).name());
    }
}

TEST(MetafilePlayer, ARecordWhoseSizePointsPastTheEndEndsThePicture)
{
    QByteArray emf = EmfWithBrush(0x0000FF)
                         .Rec(EMR_RECTANGLE, {10, 10, 40, 40})
                         .Rec(EMR_RECTANGLE, {60, 60, 90, 90})
                         .Bytes();
    // The second rectangle's size field.
    const qsizetype second = emf.size() - 20 - 24;
    qToLittleEndian<quint32>(0x7FFFFFF0u, emf.data() + second + 4);
    QByteArray wmf = WmfWithBrush(0x0000FF)
                         .Rec(META_RECTANGLE, {40, 40, 10, 10})
                         .Rec(META_RECTANGLE, {90, 90, 60, 60})
                         .Bytes();
    qToLittleEndian<quint32>(0x7FFFFFF0u, wmf.data() + wmf.size() - 6 - 14);
    // A poly record whose count points past its own size.
    QByteArray poly;
    for (int v : {0, 0, 0, 0})
        MetafileBytes::Append32(poly, static_cast<quint32>(v));
    MetafileBytes::Append32(poly, 0x40000000);
    const QByteArray emfPoly = EmfWithBrush(0x0000FF)
                                   .Rec(EMR_RECTANGLE, {10, 10, 40, 40})
                                   .Raw(EMR_POLYGON16, poly)
                                   .Rec(EMR_RECTANGLE, {60, 60, 90, 90})
                                   .Bytes();
    for (const QByteArray& bytes : {emf, wmf, emfPoly}) {
        TMetafile recording;
        EXPECT_FALSE(MetafilePlayer::Record(bytes, recording).Complete);
        const QImage image = Drawn(bytes);
        EXPECT_EQ(QColor(image.pixel(25, 25)).name(), QColor(kPlayerRed).name());
        EXPECT_EQ(QColor(image.pixel(75, 75)).name(), QColor(kPlayerWhite).name());
    }
}

TEST(MetafilePlayer, SizesOfEachFormatAndBytesThatAreNoMetafile)
{
    EXPECT_EQ(MetafilePlayer::Size(Emf(300, 120).Bytes()), QSize(300, 120));
    EXPECT_EQ(MetafilePlayer::Size(Wmf(1440, 720, 1440).Bytes()), QSize(96, 48));
    // A plain Windows metafile: the extent of its window.
    const QByteArray placeable = Wmf(10, 10).Rec(META_SETWINDOWEXT, {50, 80}).Bytes();
    const QByteArray plain = placeable.mid(22);
    EXPECT_EQ(MetafilePlayer::Detect(plain), MetafilePlayer::Format::Windows);
    EXPECT_EQ(MetafilePlayer::Size(plain), QSize(80, 50));
    EXPECT_EQ(MetafilePlayer::Detect(QByteArray("BM not a metafile")), MetafilePlayer::Format::None);
    TMetafile recording;
    EXPECT_FALSE(MetafilePlayer::Record(QByteArray("BM not a metafile"), recording).Known);
    EXPECT_TRUE(recording.IsEmpty());
}

// A header whose frame starts at the very bottom of the int range: the picture is placed and drawn, with no
// value wrapping round on the way.
TEST(MetafilePlayer, AFrameOriginAtTheEdgeOfTheIntRange)
{
    QByteArray bytes = Emf(40, 20).Rec(EMR_LINETO, {10, 10}).Bytes();
    qToLittleEndian(quint32(0x80000000u), bytes.data() + 24);
    qToLittleEndian(quint32(0x80000000u), bytes.data() + 28);
    const QSize size = MetafilePlayer::Size(bytes);
    EXPECT_GT(size.width(), 0);
    EXPECT_GT(size.height(), 0);
    TMetafile recording;
    EXPECT_TRUE(MetafilePlayer::Record(bytes, recording).Complete);
    QImage page(50, 50, QImage::Format_RGB32);
    page.fill(Qt::white);
    TCanvas canvas(&page);
    EXPECT_TRUE(MetafilePlayer::Play(bytes, canvas, QRect(0, 0, 50, 50)).Complete);
}

}  // namespace
