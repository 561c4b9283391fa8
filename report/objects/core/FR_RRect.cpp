/*
 * Draws a text box either over a drop shadow, with round or square corners, or over a colour
 * gradient, and leaves the text itself to the base class. Two fields serve both looks: the shadow
 * width holds a real width or the gradient mark, and the corner size doubles as the gradient
 * style, so properties, drawing and geometry all depend on IsGradient(). Scaling saves the text
 * gaps and widens them, and restoring puts them back, so the two calls must come in pairs. The
 * stream holds the raw fields, so the mode is stored through the shadow width alone.
 */
#include "report/objects/core/FR_RRect.h"

#include "platform/Canvas.h"
#include "platform/FormatSettings.h"
#include "platform/Variant.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassRegistry.h"
#include "report/engine/core/FR_Pars.h"
#include "report/engine/core/FR_Utils.h"
#include "report/objects/core/FR_Gradient.h"

#include <QHash>

#include <algorithm>

namespace {

// Shadow widths and corner sizes come from files: kept within what a page can show, so that no edge overflows.
int Bounded(double v) { return static_cast<int>(Round(std::clamp(v, -100000.0, 100000.0))); }

// Numbering starts at 1 because PropIdOf returns 0 for a name it does not know.
enum PropId { pShadowColor = 1, pShadowWidth, pRoundRect, pRoundSize, pGradient, pStyle, pBeginColor, pEndColor };

int PropIdOf(const QString& upper)
{
    static const QHash<QString, int> ids = {
        {QStringLiteral("SHADOWCOLOR"), pShadowColor}, {QStringLiteral("SHADOWWIDTH"), pShadowWidth},
        {QStringLiteral("ROUNDRECT"), pRoundRect},     {QStringLiteral("ROUNDSIZE"), pRoundSize},
        {QStringLiteral("GRADIENT"), pGradient},       {QStringLiteral("STYLE"), pStyle},
        {QStringLiteral("BEGINCOLOR"), pBeginColor},   {QStringLiteral("ENDCOLOR"), pEndColor},
    };
    return ids.value(upper, 0);
}

}  // namespace

TfrRoundRectView::TfrRoundRectView()
{
    ObjectType = gtAddIn;  // stored by class name, not as a text object
    // 255 & 15 is 15, so a new object passes DrawFrame's test for a complete frame.
    FrameTyp = 255;
    BaseName = QStringLiteral("RoundRect");
    if (frScriptConstants) {
        static const char* const names[] = {"gsHorizontal", "gsVertical",   "gsElliptic",
                                            "gsRectangle",  "gsVertCenter", "gsHorizCenter"};
        // The index is the style number kept in RoundSize, so the order of the names matters:
        // gsVertCenter becomes 4 and gsHorizCenter 5.
        for (int i = 0; i < 6; ++i)
            frScriptConstants->SetVariable(QString::fromLatin1(names[i]), QVariant(i));
    }
}

void TfrRoundRectView::SetProperty(const QString& name, const QVariant& value)
{
    TfrMemoView::SetProperty(name, value);
    switch (PropIdOf(name.toUpper())) {
    case pShadowColor: ShadowColor = VarAsInteger(value); break;
    case pShadowWidth: ShadowWidth = VarAsInteger(value); break;
    case pRoundRect: Rounded = VarAsBoolean(value) ? 1 : 0; break;
    case pRoundSize: RoundSize = VarAsInteger(value); break;
    case pGradient:
        // The mark overwrites the shadow width, so the earlier width is not remembered; switching
        // off gives 10 instead.
        if (VarAsBoolean(value)) {
            ShadowWidth = frGradientMark;
            RoundSize = 0;
        } else {
            ShadowWidth = 10;
        }
        break;
    case pStyle: RoundSize = VarAsInteger(value); break;
    case pBeginColor: ShadowColor = VarAsInteger(value); break;
    case pEndColor: FillColor = VarAsInteger(value); break;
    default: break;
    }
}

QVariant TfrRoundRectView::GetProperty(const QString& name)
{
    // The base class answers first; the names below are reached only when it returns null.
    QVariant result = TfrMemoView::GetProperty(name);
    if (!VarIsNull(result))
        return result;
    switch (PropIdOf(name.toUpper())) {
    case pShadowColor: return QVariant(static_cast<int>(ShadowColor));
    case pShadowWidth: return QVariant(ShadowWidth);
    case pRoundRect: return QVariant(Rounded != 0);
    case pRoundSize: return QVariant(RoundSize);
    case pGradient: return QVariant(IsGradient());
    // Outside gradient mode RoundSize is a corner size, so 0 is reported rather than a meaningless
    // style.
    case pStyle: return QVariant(IsGradient() ? RoundSize : 0);
    case pBeginColor: return QVariant(static_cast<int>(ShadowColor));
    case pEndColor: return QVariant(static_cast<int>(FillColor));
    default: return VarNull();
    }
}

void TfrRoundRectView::DescribeProperties()
{
    TfrMemoView::DescribeProperties();
    AddProperty(QStringLiteral("ShadowColor"), frdtColor);
    AddProperty(QStringLiteral("ShadowWidth"), frdtInteger);
    AddProperty(QStringLiteral("RoundRect"), frdtBoolean);
    AddProperty(QStringLiteral("RoundSize"), frdtInteger);
    AddProperty(QStringLiteral("Gradient"), frdtBoolean);
    // Names and values pair by position and must agree with the script constants set in the
    // constructor: gsVertical is 1, gsHorizontal 0.
    AddEnumProperty(QStringLiteral("Style"),
                    QStringLiteral("gsVertical;gsHorizontal;gsElliptic;gsRectangle;gsHorizCenter;gsVertCenter"),
                    VarArrayOf({1, 0, 2, 3, 5, 4}));
    AddProperty(QStringLiteral("BeginColor"), frdtColor);
    AddProperty(QStringLiteral("EndColor"), frdtColor);
}

void TfrRoundRectView::ScaleGeometry()
{
    // Taken before anything below changes the gaps, so that RestoreGeometry can bring back the
    // exact values.
    SavedGapX = GapX;
    SavedGapY = GapY;
    TfrMemoView::ScaleGeometry();
    if (!IsGradient())
        DRect.adjust(0, 0, -Bounded(ShadowWidth), -Bounded(ShadowWidth));
    // Moves the text away from the rounded corners: a size of 10 adds 10 / 4 = 2 to each gap, by
    // integer division.
    GapX += Bounded(RoundSize) / 4;
    GapY += Bounded(RoundSize) / 4;
}

void TfrRoundRectView::RestoreGeometry()
{
    TfrMemoView::RestoreGeometry();
    // Set after the base call, so the saved gaps have the last word.
    GapX = SavedGapX;
    GapY = SavedGapY;
}

void TfrRoundRectView::DrawBackground()
{
    // A gradient covers the whole rectangle itself in DrawFrame, so it needs no ground here.
    if (frOutputMode != 0 || IsGradient() || !Canvas)
        return;
    Canvas->SetBkMode(bkOpaque);
    Canvas->Brush.Style = bsSolid;
    Canvas->Brush.Color = clWhite;
    // White rather than FillColor, which DrawFrame applies to the box only; this ground shows
    // where box and shadow leave the rectangle uncovered, as at the corners. The extra 1 takes in
    // the edge at Left + Width.
    Canvas->FillRect(QRect(Left, Top, Width + 1, Height + 1));
}

void TfrRoundRectView::DrawFrame()
{
    if (frMeasuringPass || !Canvas)
        return;
    TCanvas& c = *Canvas;
    const int x = Left, y = Top, w = Width, h = Height;
    const int pen = frRound(FrameWidth);
    if (IsGradient()) {
        // Painted before the side lines, which would otherwise be covered; a negative style falls
        // back to 0.
        frGradientPainter(c, QRect(x, y, w, h), RoundSize < 0 ? 0 : RoundSize, FillColor, ShadowColor);
        c.Pen.Width = pen;
        c.Pen.Color = FrameColor;
        c.Pen.Style = psSolid;
        auto line = [&](int ax, int ay, int bx, int by) {
            c.MoveTo(ax, ay);
            c.LineTo(bx, by);
        };
        if (FrameTyp & frftRight)
            line(x + w, y, x + w, y + h);
        if (FrameTyp & frftLeft)
            line(x, y, x, y + h);
        if (FrameTyp & frftBottom)
            line(x, y + h, x + w, y + h);
        if (FrameTyp & frftTop)
            line(x, y, x + w, y);
        return;
    }
    // ScaleY is used for both directions, so the corners stay circular and the shadow is equally
    // wide to the right and below. A width of 6 at scale 2 gives 12.
    const int a = Bounded(RoundSize * ScaleY);
    const int s = Bounded(ShadowWidth * ScaleY);
    c.Pen.Style = psSolid;
    c.Pen.Mode = pmCopy;
    c.Pen.Color = ShadowColor;
    c.Pen.Width = pen;
    c.Brush.Style = bsSolid;
    c.Brush.Color = ShadowColor;
    // The shadow goes first and the box is painted over it. With x = 0, w = 100 and s = 6, the
    // shadow runs from 6 to 101 and the box from 0 to 95, which leaves a strip at the right and
    // bottom.
    if (Rounded)
        c.RoundRect(x + s, y + s, x + w + 1, y + h + 1, a, a);
    else
        c.Rectangle(x + s, y + s, x + w + 1, y + h + 1);
    // Only a frame with all four low bits set counts here; with fewer, the outline takes the fill
    // colour and no single sides are drawn.
    FrameDrawn = (FrameTyp & 15) == 15 ? 1 : 0;
    c.Pen.Width = pen;
    c.Pen.Color = FrameDrawn ? FrameColor : FillColor;
    c.Brush.Color = FillColor == frNoColor ? clWhite : FillColor;
    if (Rounded)
        c.RoundRect(x, y, x + w - s + 1, y + h - s + 1, a, a);
    else
        c.Rectangle(x, y, x + w - s + 1, y + h - s + 1);
}

void TfrRoundRectView::LoadFromStream(QIODevice& stream)
{
    TfrMemoView::LoadFromStream(stream);
    // Fields are read in the order and sizes SaveToStream writes them, after the base part; a
    // change to one must be made in the other.
    ShadowColor = frReadStreamInteger(stream);
    ShadowWidth = frReadStreamInteger(stream);
    FrameDrawn = frReadStreamByte(stream);
    Rounded = frReadStreamByte(stream);
    RoundSize = frReadStreamInteger(stream);
}

void TfrRoundRectView::SaveToStream(QIODevice& stream)
{
    TfrMemoView::SaveToStream(stream);
    frWriteStreamInteger(stream, ShadowColor);
    frWriteStreamInteger(stream, ShadowWidth);
    frWriteStreamByte(stream, FrameDrawn);
    frWriteStreamByte(stream, Rounded);
    frWriteStreamInteger(stream, RoundSize);
}

void TfrRoundRectView::ShowEditor() { frShowObjectEditor(*this); }
