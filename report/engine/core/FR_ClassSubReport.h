#pragma once
// A stand-in for another page of the same report, built in its place.
#include "report/engine/core/FR_ClassView.h"

class TfrSubReportView : public TfrView {
public:
    TfrSubReportView();
    QString ClassName() const override { return QStringLiteral("TfrSubReportView"); }

    int SubPage = 0;  // index of the page built here

    void Draw(TCanvas& canvas) override;
    void LoadFromStream(QIODevice& stream) override;
    void SaveToStream(QIODevice& stream) override;
    void SaveToXml(QIODevice& stream) override;
    void FillPopupMenu(QList<TfrPopupItem>&) override {}
};
