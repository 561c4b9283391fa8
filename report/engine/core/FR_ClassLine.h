#pragma once
// A horizontal or vertical line: one frame side of a flat object.
#include "report/engine/core/FR_ClassView.h"

class TfrLineView : public TfrStretcheable {
public:
    TfrLineView();
    QString ClassName() const override { return QStringLiteral("TfrLineView"); }

    void DescribeProperties() override;
    // Decides for good whether the line is horizontal (wider than high) or vertical, then draws its side.
    void Draw(TCanvas& canvas) override;
    QRegion CreateClipRegion(bool widen) override;
    void SaveToXml(QIODevice& stream) override;
    int CalcHeight() override { return Height; }
    int MinHeight() override { return 1; }
    int RemainingHeight() override { return 0; }
};
