#include "report/objects/core/FR_Shape.h"

#include "platform/Canvas.h"
#include "platform/FormatSettings.h"
#include "platform/Variant.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_Pars.h"
#include "report/engine/core/FR_Utils.h"
#include "report/engine/core/FR_UtilsXml.h"

#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPen>
#include <QPolygonF>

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

QRect TfrShapeView::DrawnRect() const
{
    // The outline runs along the box's edges, its right and bottom sides one pixel past the box, with the pen
    // centred on it: a wide pen's outer half (and its round ends) reaches out on every side. A pen from a file or
    // a script is kept within the coordinates an object may have.
    const int pen = FrameWidth > 0 ? frRound(std::min(FrameWidth, static_cast<float>(frMaxCoordinate))) : 0;
    const int half = pen / 2;
    QRect drawn(-half, -half, Width + 1 + 2 * half, Height + 1 + 2 * half);
    if (ShapeKind == skTriangle && pen > 1) {
        // A wide pen mitres the triangle's corners, as the canvas joins a polygon's sides: sharp ones reach out
        // further than half the pen.
        QPainterPath path;
        path.addPolygon(QPolygonF({QPointF(Width + 0.5, Height + 0.5), QPointF(0.5, Height + 0.5),
                                   QPointF(Width / 2 + 0.5, 0.5)}));
        path.closeSubpath();
        QPainterPathStroker stroker;
        stroker.setWidth(pen);
        stroker.setJoinStyle(Qt::MiterJoin);
        stroker.setMiterLimit(QPen().miterLimit());
        drawn |= stroker.createStroke(path).boundingRect().toAlignedRect();
    }
    return drawn;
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
