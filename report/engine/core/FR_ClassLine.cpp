/*
 * Draws a line as one side of a frame whose other dimension is zero. Draw picks the direction from
 * the object's size, and CreateClipRegion relies on the FrameTyp that results.
 */
#include "report/engine/core/FR_ClassLine.h"

#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_UtilsXml.h"

#include <cmath>

TfrLineView::TfrLineView()
{
    ObjectType = gtLine;
    FrameTyp = frftLeft;
    FillColor = clWhite;
    BaseName = QStringLiteral("Line");
}

void TfrLineView::DescribeProperties()
{
    TfrStretcheable::DescribeProperties();
    AddProperty(QStringLiteral("Stretched"), 8);
}

void TfrLineView::Draw(TCanvas& canvas)
{
    BeginDraw(&canvas);
    // 100 wide and 20 high becomes a top side of height 0; equal sides count as vertical.
    if (Height < Width) {
        Height = 0;
        FrameTyp = frftTop;
    } else {
        Width = 0;
        FrameTyp = frftLeft;
    }
    ScaleGeometry();
    DrawFrame();
    RestoreGeometry();
}

QRegion TfrLineView::CreateClipRegion(bool widen)
{
    const double fw = FrameWidth;
    const bool dbl = FrameStyle == frpsDouble;
    // Pixels the pen reaches before (b) and after (c) the line. Width 4 gives b = 2 and c = 1; a
    // double frame gives b = 6 and c = 1 + 4 = 5.
    const int b = static_cast<int>(std::trunc(dbl ? fw * 1.5 : fw * 0.5));
    const int c = dbl ? static_cast<int>(std::trunc(std::trunc((fw - 1) / 2) + fw))
                      : static_cast<int>(std::trunc((fw - 1) / 2));
    QRect r;
    if (FrameTyp == frftLeft)
        r = QRect(QPoint(Left - b, Top), QPoint(Left + Width + 1 + c, Top + Height + 1));
    else
        r = QRect(QPoint(Left, Top - b), QPoint(Left + Width + 1, Top + Height + 1 + c));
    // The corners are (left, top) and (right, bottom) with right and bottom outside, as the platform counts.
    r.adjust(0, 0, -1, -1);
    if (widen)
        r.adjust(-10, -10, 10, 10);
    return QRegion(r);
}

void TfrLineView::SaveToXml(QIODevice& stream)
{
    TfrStretcheable::SaveToXml(stream);
    // Written only when the bit is clear.
    if (!(Flags & 1))
        frWriteXmlAttribute(stream, QStringLiteral("Stretched"), QStringLiteral("False"));
}
