#pragma once
// The chart object: a business chart drawn from ";"-separated labels and values, which stand in its text lines
// (usually as bracketed expressions) or are collected while the report is built from two text objects it names.
#include "report/engine/core/FR_ClassView.h"

#include <QByteArray>

class TMetafile;

// The 48 bytes of options in the template record.
struct TfrChartOptions {
    quint8 ChartType = 0;  // 0 line, 1 area, 2 point, 3 bar, 4 horizontal bar, 5 pie
    bool Dim3D = true;
    bool IsSingle = true;
    bool ShowLegend = true;
    bool ShowAxis = false;
    bool ShowMarks = true;
    bool Colored = true;
    quint8 MarksStyle = 0;  // 0 value, 1 percent, 2 label, 3 label and percent, 4 label and value
    qint32 TopNum = 0;
    // Bytes 12..47; zero unless a loaded record carried other values, which are written back.
    QByteArray Reserved = QByteArray(36, '\0');
};

class TfrChartView : public TfrView {
public:
    TfrChartView();
    QString ClassName() const override { return QStringLiteral("TfrChartView"); }

    TfrChartOptions ChartOptions;
    QString LegendObj;    // the text object supplying labels
    QString ValueObj;     // the text object supplying values
    QString OthersLabel;  // the label of the slice summing the values outside the top N
    // The stored picture of a record of kind 1, kept as read and written back while the chart has no data.
    QByteArray Picture;
    // The memo line receiving the next collected value.
    int CurSeries = 0;

    void DescribeProperties() override;
    void ObjectPrinted() override;
    void Draw(TCanvas& canvas) override;
    void WritePrepared(QIODevice& stream) override;
    void LoadFromStream(QIODevice& stream) override;
    void SaveToStream(QIODevice& stream) override;
    void FillPopupMenu(QList<TfrPopupItem>&) override {}
    void ShowEditor() override;

    // The chart drawn onto the canvas in the drawing rectangle; false when nothing could be drawn (mismatched
    // lists), so that only background and frame show.
    bool BuildChart(TCanvas& canvas);
    // Keeps the topNum largest (label, value) pairs, largest first, and when othersLabel is set one more pair
    // summing the rest. Lists end with ";".
    static void GroupTopN(QString& labels, QString& values, int topNum, const QString& othersLabel);

private:
    QByteArray m_rawFlags;  // the first 8 option bytes as read
};

// A chart value: leading characters dropped up to a "-" or digit, trailing ones after the last digit, the
// thousands separator removed, converted with the decimal comma; 0 for what does not convert.
double frChartParseNumber(const QString& text);
// The ";"-separated items of a list (the final ";" ends the last item).
QStringList frChartItems(const QString& list);
