#include "report/objects/core/FR_Shape.h"

#include "platform/Canvas.h"
#include "platform/FormatSettings.h"
#include "platform/Variant.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_Pars.h"
#include "report/engine/core/FR_Utils.h"
#include "report/engine/core/FR_UtilsXml.h"

#include <algorithm>

TfrShapeView::TfrShapeView()
{
    BaseName = QStringLiteral("Shape");
    if (frScriptConstants) {
        static const char* const names[] = {"skRectangle", "skRoundRectangle", "skEllipse",
                                            "skTriangle",  "skDiagonal1",      "skDiagonal2"};
        for (int i = 0; i < 6; ++i)
            frScriptConstants->SetVariable(QString::fromLatin1(names[i]), QVariant(i));
    }
}

void TfrShapeView::SetProperty(const QString& name, const QVariant& value)
{
    TfrView::SetProperty(name, value);
    if (name.toUpper() == QLatin1String("SHAPE"))
        ShapeKind = static_cast<quint8>(VarAsInteger(value));
}

QVariant TfrShapeView::GetProperty(const QString& name)
{
    QVariant result = TfrView::GetProperty(name);
    if (!VarIsNull(result))
        return result;
    if (name.toUpper() == QLatin1String("SHAPE"))
        return QVariant(static_cast<int>(ShapeKind));
    return VarNull();
}

void TfrShapeView::DescribeProperties()
{
    TfrView::DescribeProperties();
    AddEnumProperty(QStringLiteral("Shape"),
                    QStringLiteral("skRectangle;skRoundRectangle;skEllipse;skTriangle;skDiagonal1;skDiagonal2"),
                    VarArrayOf({0, 1, 2, 3, 4, 5}));
}

void TfrShapeView::Draw(TCanvas& canvas)
{
    BeginDraw(&canvas);
    PreparedMemo = Memo;
    ScaleGeometry();
    // Background and frame without fill: white while designing, nothing when printing; the shape fills itself.
    const TColor fill = FillColor;
    FillColor = frNoColor;
    DrawBackground();
    DrawFrame();
    FillColor = fill;

    canvas.Pen.Width = frRound(FrameWidth);
    canvas.Pen.Color = FrameColor;
    canvas.Pen.Style = psSolid;
    canvas.Pen.Mode = pmCopy;
    canvas.SetBkMode(bkOpaque);
    canvas.Brush.Style = bsClear;
    if (FillColor != frNoColor) {
        canvas.Brush.Style = bsSolid;
        canvas.Brush.Color = FillColor;
    }
    const int right = frRound((SaveX + SaveDX) * ScaleX + OffsX);
    const int bottom = frRound((SaveY + SaveDY) * ScaleY + OffsY);
    const int x = Left, y = Top;
    const int m = std::min(Width, Height);
    switch (ShapeKind) {
    case skRectangle: canvas.Rectangle(x, y, right + 1, bottom + 1); break;
    case skRoundRectangle: canvas.RoundRect(x, y, right + 1, bottom + 1, m / 4, m / 4); break;
    case skEllipse: canvas.Ellipse(x, y, right + 1, bottom + 1); break;
    case skTriangle:
        canvas.Polygon({QPoint(right, bottom), QPoint(x, bottom), QPoint(x + (right - x) / 2, y)});
        break;
    case skDiagonal1:
        canvas.MoveTo(x, bottom);
        canvas.LineTo(right, y);
        break;
    case skDiagonal2:
        canvas.MoveTo(x, y);
        canvas.LineTo(right, bottom);
        break;
    default: break;
    }
    canvas.ResetBackground();
    RestoreGeometry();
}

QSize TfrShapeView::DrawnSize() const
{
    // The outline's right and bottom sides lie one pixel past the box, and a wide pen's outer half and round ends
    // reach beyond them.
    const int over = 1 + std::max(0, frRound(FrameWidth)) / 2;
    return {Width + over, Height + over};
}

void TfrShapeView::LoadFromStream(QIODevice& stream)
{
    TfrView::LoadFromStream(stream);
    ShapeKind = frReadStreamByte(stream);
}

void TfrShapeView::SaveToStream(QIODevice& stream)
{
    TfrView::SaveToStream(stream);
    frWriteStreamByte(stream, ShapeKind);
}

void TfrShapeView::SaveToXml(QIODevice& stream)
{
    TfrView::SaveToXml(stream);
    frWriteXmlAttribute(stream, QStringLiteral("Shape"), ShapeKind);
}
