#pragma once
// The design-time band: a strip of a report page printed once, per record, per group or per page. Building
// turns each band object into a runtime band; the designer draws it with its checker fill and title tab.
#include "report/engine/core/FR_ClassView.h"

// Band flags (bit 0 is the base's stretched bit).
enum : quint16 { flBandNewPageAfter = 2, flBandPrintIfSubsetEmpty = 4, flBandBreaked = 8, flBandOnFirstPage = 16,
                 flBandOnLastPage = 32, flBandRepeatHeader = 64, flBandPrintChildIfInvisible = 128 };

// While a report is built the band object's Parent is its runtime band: the geometry, visibility, page-break
// flag, group condition, child and data source a script sets reach it, and EOF reads its data source.
class TfrBandView : public TfrView {
public:
    TfrBandView();
    QString ClassName() const override { return QStringLiteral("TfrBandView"); }

    QString ChildBand;  // band object printed after this one
    QString Master;     // for a group header: the data band it groups
    int Columns = 1;
    int ColumnWidth = 200;
    int ColumnGap = 20;
    int NewColumnAfter = 1;

    // The band type is kept in FrameTyp (low seven bits).
    int BandType() const { return FrameTyp; }
    void SetBandType(int type) { FrameTyp = static_cast<quint16>(type & 0x7F); }
    bool IsCross() const { return frIsCrossBandType(BandType()); }

    void SetProperty(const QString& name, const QVariant& value) override;
    QVariant GetProperty(const QString& name) override;
    // NEXT, PRIOR and FIRST step the data source of the runtime band.
    QVariant CallMethod(const QString& name, const QVariant& p1, const QVariant& p2, const QVariant& p3) override;
    void DescribeProperties() override;
    void Draw(TCanvas& canvas) override;
    void LoadFromStream(QIODevice& stream) override;
    void SaveToStream(QIODevice& stream) override;
    void SaveToXml(QIODevice& stream) override;
    void FillPopupMenu(QList<TfrPopupItem>& menu) override;
    QRegion CreateClipRegion(bool widen) override;

    // Width of the title tab: the caption in Arial 8 plus 8, at least 100.
    int TitleWidth() const;
};
