/*
 * Adds one stored property to the base view, the kind of outline, which Draw paints and the stream
 * and XML writers save after the base view's own data.
 */
#pragma once
// The shape object: a rectangle, rounded rectangle, ellipse, triangle or one of the two diagonals.
#include "report/engine/core/FR_ClassView.h"

// The numbers are saved as one byte and given to scripts, so existing ones must keep their values.
enum TfrShapeKind : quint8 { skRectangle = 0, skRoundRectangle, skEllipse, skTriangle, skDiagonal1, skDiagonal2 };

class TfrShapeView : public TfrView {
public:
    TfrShapeView();
    QString ClassName() const override { return QStringLiteral("TfrShapeView"); }

    quint8 ShapeKind = skRectangle;

    void SetProperty(const QString& name, const QVariant& value) override;
    QVariant GetProperty(const QString& name) override;
    void DescribeProperties() override;
    void Draw(TCanvas& canvas) override;
    QRect DrawnRect() const override;
    void LoadFromStream(QIODevice& stream) override;
    void SaveToStream(QIODevice& stream) override;
    void SaveToXml(QIODevice& stream) override;
    void FillPopupMenu(QList<TfrPopupItem>&) override {}
};
