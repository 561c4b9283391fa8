#pragma once
// The rounded-rectangle object: a text object drawn as a box with a drop shadow and rounded corners, or filled
// with a colour gradient (shadow width -99 marks gradient mode, the corner size then holds the style).
#include "report/engine/core/FR_ClassMemo.h"

inline constexpr int frGradientMark = -99;

class TfrRoundRectView : public TfrMemoView {
public:
    TfrRoundRectView();
    QString ClassName() const override { return QStringLiteral("TfrRoundRectView"); }

    int SavedGapX = 0, SavedGapY = 0;
    TColor ShadowColor = 8421504;  // the gradient's end colour in gradient mode
    int ShadowWidth = 6;
    quint8 FrameDrawn = 1;
    quint8 Rounded = 1;
    int RoundSize = 10;           // the gradient style in gradient mode

    bool IsGradient() const { return ShadowWidth == frGradientMark; }

    void SetProperty(const QString& name, const QVariant& value) override;
    QVariant GetProperty(const QString& name) override;
    void DescribeProperties() override;
    void DrawBackground() override;
    void DrawFrame() override;
    void ScaleGeometry() override;
    void RestoreGeometry() override;
    void LoadFromStream(QIODevice& stream) override;
    void SaveToStream(QIODevice& stream) override;
    void ShowEditor() override;
};
