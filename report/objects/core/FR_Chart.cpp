#include "report/objects/core/FR_Chart.h"

#include "platform/Canvas.h"
#include "platform/FormatSettings.h"
#include "platform/Metafile.h"
#include "platform/MetafilePlayer.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassRegistry.h"
#include "report/engine/core/FR_ClassStream.h"
#include "report/engine/core/FR_Utils.h"
#include "report/objects/core/FR_ChartDraw.h"

#include <QIODevice>

#include <algorithm>
#include <vector>

namespace {

constexpr int kOptionBytes = 48;

// Chart values are read and written with the fixed Italian settings, whatever the host's locale.
const TFormatSettings& Italian()
{
    static const TFormatSettings settings;
    return settings;
}

QString EnsureFinalSeparator(QString list)
{
    if (!list.endsWith(u';'))
        list += u';';
    return list;
}

// The formatted number of a top-N key: "%12.3f" with the decimal comma, so that it parses back to itself.
QString TopValueText(double value)
{
    QString text = QString::asprintf("%12.3f", value);
    text.replace(u'.', Italian().DecimalSeparator);
    return text;
}

}  // namespace

double frChartParseNumber(const QString& text)
{
    QString s = text.trimmed();
    qsizetype start = 0;
    while (start < s.size() && s[start] != u'-' && !s[start].isDigit())
        ++start;
    qsizetype end = s.size();
    while (end > start && !s[end - 1].isDigit())
        --end;
    s = s.mid(start, end - start);
    s.remove(Italian().ThousandSeparator);
    double value = 0;
    return TryStrToFloat(s, value, Italian()) ? value : 0.0;
}

QStringList frChartItems(const QString& list)
{
    QStringList items;
    qsizetype pos = 0;
    while (pos < list.size()) {
        qsizetype next = list.indexOf(u';', pos);
        if (next < 0)
            next = list.size();
        items.append(list.mid(pos, next - pos));
        pos = next + 1;
    }
    return items;
}

TfrChartView::TfrChartView()
{
    BaseName = QStringLiteral("Chart");
    // Every text object written to a page is reported here, to collect labels and values.
    Flags |= 0x8000;
}

void TfrChartView::DescribeProperties()
{
    TfrView::DescribeProperties();
    AddProperty(QStringLiteral("Chart"), frdtHasEditor | frdtOneObject, [this] { ShowEditor(); });
}

void TfrChartView::ObjectPrinted()
{
    TfrView* printed = frActiveView;
    if (!printed || printed == this)
        return;
    if (!LegendObj.isEmpty() && !ValueObj.isEmpty() && Memo.size() < 2)
        Memo = QStringList{QString(), QString()};
    int target = 0;
    if (!LegendObj.isEmpty() && printed->Name.compare(LegendObj, Qt::CaseInsensitive) == 0) {
        target = 0;
        ++CurSeries;
    } else if (!ValueObj.isEmpty() && printed->Name.compare(ValueObj, Qt::CaseInsensitive) == 0) {
        target = CurSeries;
    } else {
        return;
    }
    if (ChartOptions.IsSingle)
        CurSeries = 1;
    while (Memo.size() <= target)
        Memo.append(QString());
    if (!printed->PreparedMemo.isEmpty())
        Memo[target] += printed->PreparedMemo.first() + u';';
}

void TfrChartView::GroupTopN(QString& labels, QString& values, int topNum, const QString& othersLabel)
{
    struct Key {
        double Value;
        QString Label;
    };
    const QStringList labelItems = frChartItems(labels);
    const QStringList valueItems = frChartItems(values);
    const qsizetype count = std::min(labelItems.size(), valueItems.size());
    std::vector<Key> keys;
    keys.reserve(static_cast<size_t>(count));
    for (qsizetype i = 0; i < count; ++i)
        keys.push_back({frChartParseNumber(valueItems[i]), labelItems[i]});
    // By value, then by label ignoring case; taken from the end, so the largest value comes first.
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (a.Value != b.Value)
            return a.Value < b.Value;
        return a.Label.compare(b.Label, Qt::CaseInsensitive) < 0;
    });
    labels.clear();
    values.clear();
    // A top-N outside 0..count keeps every pair or none, never reads past the list.
    const qsizetype top = std::clamp<qsizetype>(topNum, 0, count);
    for (qsizetype r = 1; r <= top; ++r) {
        const Key& key = keys[static_cast<size_t>(count - r)];
        values += TopValueText(key.Value) + u';';
        labels += key.Label + u';';
    }
    double rest = 0;
    for (qsizetype i = 0; i < count - top; ++i)
        rest += keys[static_cast<size_t>(i)].Value;
    if (!othersLabel.isEmpty()) {
        labels += othersLabel + u';';
        values += FloatToStr(rest, Italian()) + u';';
    }
}

bool TfrChartView::BuildChart(TCanvas& canvas)
{
    // The object's own size, not the output's: the chart is drawn at it and stretched, so that its labels keep
    // their size on a printer and under zoom.
    const int w = std::max(frRound(SaveDX), 1), h = std::max(frRound(SaveDY), 1);
    TfrChartPlot plot;
    plot.Type = std::min<int>(ChartOptions.ChartType, 5);
    plot.Dim3D = ChartOptions.Dim3D;
    plot.ShowLegend = ChartOptions.ShowLegend;
    plot.ShowAxis = ChartOptions.ShowAxis;
    plot.ShowMarks = ChartOptions.ShowMarks;
    plot.MarksStyle = ChartOptions.MarksStyle;
    plot.Back = FillColor == clNone ? clWhite : FillColor;

    if (Memo.isEmpty() && LegendObj.isEmpty() && ValueObj.isEmpty()) {
        if (!Picture.isEmpty()) {
            canvas.Brush.Color = plot.Back;
            canvas.Brush.Style = bsSolid;
            canvas.FillRect(DRect);
            // The stored picture of the chart, played by our metafile player.
            TMetafile stored;
            if (MetafilePlayer::Record(Picture, stored).Known) {
                canvas.StretchDraw(DRect, stored);
                return true;
            }
            // Bytes that are no metafile: a framed placeholder the size of the object.
            canvas.Pen.Color = clGray;
            canvas.Pen.Width = 1;
            canvas.Pen.Style = psSolid;
            canvas.Brush.Style = bsClear;
            canvas.Rectangle(DRect.adjusted(2, 2, -2, -2));
            canvas.MoveTo(DRect.left() + 2, DRect.top() + 2);
            canvas.LineTo(DRect.right() - 2, DRect.bottom() - 2);
            canvas.MoveTo(DRect.right() - 2, DRect.top() + 2);
            canvas.LineTo(DRect.left() + 2, DRect.bottom() - 2);
            canvas.Brush.Style = bsSolid;
            return true;
        }
    } else {
        QString labels = Memo.value(0), values = Memo.value(1);
        if (labels.isEmpty() || values.isEmpty())
            return false;
        labels = EnsureFinalSeparator(labels);
        values = EnsureFinalSeparator(values);
        if (ChartOptions.IsSingle) {
            const qsizetype count = labels.count(u';');
            if (count != values.count(u';'))
                return false;
            if (ChartOptions.TopNum > 0 && ChartOptions.TopNum < count)
                GroupTopN(labels, values, ChartOptions.TopNum, OthersLabel);
            TfrChartSeries series;
            series.Labels = frChartItems(labels);
            for (const QString& item : frChartItems(values))
                series.Values.append(frChartParseNumber(item));
            plot.ColorEachPoint = ChartOptions.Colored;
            plot.Series.append(std::move(series));
        } else {
            const QStringList titles = frChartItems(labels);
            if (Memo.size() != titles.size() + 1)
                return false;
            plot.ColorEachPoint = false;
            for (qsizetype i = 0; i < titles.size(); ++i) {
                TfrChartSeries series;
                series.Title = titles[i];
                for (const QString& item : frChartItems(EnsureFinalSeparator(Memo[i + 1])))
                    series.Values.append(frChartParseNumber(item));
                plot.Series.append(std::move(series));
            }
        }
    }
    // Drawn at the object's own size and stretched onto the output, as a picture would be.
    TMetafile picture(QSize(w, h));
    {
        TCanvas recorder(&picture);
        frDrawChart(recorder, QRect(0, 0, w, h), plot);
    }
    canvas.StretchDraw(DRect, picture);
    return true;
}

void TfrChartView::Draw(TCanvas& canvas)
{
    BeginDraw(&canvas);
    ScaleGeometry();
    if (!BuildChart(canvas))
        DrawBackground();
    DrawFrame();
    RestoreGeometry();
}

void TfrChartView::WritePrepared(QIODevice& stream)
{
    BeginDraw(Canvas);
    PreparedMemo = Memo;
    if (frActiveReport)
        frActiveReport->DoBeforePrint(PreparedMemo, this);
    RunObjectScript();
    const bool collecting = !LegendObj.isEmpty() || !ValueObj.isEmpty();
    if (Visible) {
        for (QString& line : PreparedMemo)
            if (line.contains(u'['))
                line = ExpandVariables(line);
        frWriteStreamByte(stream, ObjectType);
        frWriteStreamString(stream, ClassName());
        SaveToStream(stream);
    }
    // The next print collects afresh. A memo of expressions is the template's own and stays for the next record.
    if (collecting)
        Memo.clear();
    CurSeries = 0;
}

void TfrChartView::LoadFromStream(QIODevice& stream)
{
    TfrView::LoadFromStream(stream);
    Picture.clear();
    const quint8 kind = frReadStreamByte(stream);
    if (kind == 0) {
        const QByteArray options = frReadStreamBytes(stream, kOptionBytes);
        const auto byte = [&](int i) { return static_cast<quint8>(options[i]); };
        ChartOptions.ChartType = byte(0);
        ChartOptions.Dim3D = byte(1) != 0;
        ChartOptions.IsSingle = byte(2) != 0;
        ChartOptions.ShowLegend = byte(3) != 0;
        ChartOptions.ShowAxis = byte(4) != 0;
        ChartOptions.ShowMarks = byte(5) != 0;
        ChartOptions.Colored = byte(6) != 0;
        ChartOptions.MarksStyle = byte(7);
        ChartOptions.TopNum = static_cast<qint32>(byte(8) | byte(9) << 8 | byte(10) << 16 | quint32(byte(11)) << 24);
        ChartOptions.Reserved = options.mid(12);
        // Booleans read as stored, so that a byte other than 0 or 1 is written back as it was.
        m_rawFlags = options.left(8);
        LegendObj = frReadVersionedString(stream);
        ValueObj = frReadVersionedString(stream);
        OthersLabel = frReadVersionedString(stream);
    } else if (kind == 1) {
        const qint32 length = frReadStreamInteger(stream);
        // The stored length is checked against what the stream still holds before anything is allocated.
        if (length < 0 || length > stream.size() - stream.pos())
            throw EReadError(QStringLiteral("Immagine del grafico di lunghezza %1").arg(length));
        Picture = frReadStreamBytes(stream, length);
    } else {
        throw EReadError(QStringLiteral("Tipo %1 del grafico sconosciuto").arg(kind));
    }
}

void TfrChartView::SaveToStream(QIODevice& stream)
{
    TfrView::SaveToStream(stream);
    const QStringList& lines = StreamMode == 0 ? Memo : PreparedMemo;
    // A chart without data keeps its stored picture; with neither, its options, which read back the same.
    if (lines.isEmpty() && LegendObj.isEmpty() && ValueObj.isEmpty() && !Picture.isEmpty()) {
        frWriteStreamByte(stream, 1);
        frWriteStreamInteger(stream, static_cast<qint32>(Picture.size()));
        frWriteStreamBytes(stream, Picture);
        return;
    }
    frWriteStreamByte(stream, 0);
    QByteArray options(kOptionBytes, '\0');
    const bool flags[] = {ChartOptions.Dim3D, ChartOptions.IsSingle, ChartOptions.ShowLegend,
                          ChartOptions.ShowAxis, ChartOptions.ShowMarks, ChartOptions.Colored};
    options[0] = static_cast<char>(ChartOptions.ChartType);
    for (int i = 0; i < 6; ++i) {
        const char raw = m_rawFlags.size() == 8 ? m_rawFlags[i + 1] : 0;
        // A stored non-zero byte other than 1 stays as it was while the option is on.
        options[i + 1] = flags[i] ? (raw != 0 ? raw : char(1)) : char(0);
    }
    options[7] = static_cast<char>(ChartOptions.MarksStyle);
    const auto top = static_cast<quint32>(ChartOptions.TopNum);
    for (int i = 0; i < 4; ++i)
        options[8 + i] = static_cast<char>((top >> (8 * i)) & 0xFF);
    const QByteArray reserved = ChartOptions.Reserved.leftJustified(36, '\0', true);
    options.replace(12, 36, reserved);
    frWriteStreamBytes(stream, options);
    frWriteStreamString(stream, LegendObj);
    frWriteStreamString(stream, ValueObj);
    frWriteStreamString(stream, OthersLabel);
}

void TfrChartView::ShowEditor() { frShowObjectEditor(*this); }
