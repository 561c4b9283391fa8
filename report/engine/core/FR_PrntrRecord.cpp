/*
 * Keeps print jobs in memory instead of sending them to a device. BeginJob appends a job to Jobs
 * with a snapshot of settings and metrics, and StartPage gives it a metafile and the canvas that
 * draws into it. PageCanvas and NewPage then work on the last job's last page until EndJob or
 * AbortJob drops the canvas. A live m_canvas is what marks a job as running, so Jobs must keep its
 * last entry until then.
 */
#include "report/engine/core/FR_PrntrRecord.h"

#include "platform/Canvas.h"
#include "platform/Exceptions.h"
#include "platform/FormatSettings.h"
#include "platform/Metafile.h"

TfrRecordingPrinterBackend::TfrRecordingPrinterBackend(const QString& name, int dpi, int marginPx)
    : m_name(name), m_dpi(dpi), m_margin(marginPx)
{
}

TfrRecordingPrinterBackend::~TfrRecordingPrinterBackend() = default;

bool TfrRecordingPrinterBackend::ReadSettings(TfrDeviceSettings& settings)
{
    settings = m_settings;
    return true;
}

void TfrRecordingPrinterBackend::ApplySettings(const TfrDeviceSettings& s)
{
    bool known = s.PaperSize == frCustomPaperSize && s.PaperWidth > 0 && s.PaperHeight > 0;
    for (const TPaperInfo& info : frPaperInfo)
        known = known || (info.Typ == s.PaperSize && info.Typ != frCustomPaperSize);
    // Thrown before the assignment, so a refused paper leaves the earlier settings in force.
    if (!known)
        throw EInvalidOperation(QStringLiteral("Formato carta %1 non disponibile").arg(s.PaperSize));
    m_settings = s;
}

std::vector<TfrDevicePaper> TfrRecordingPrinterBackend::Papers()
{
    std::vector<TfrDevicePaper> papers;
    for (const TPaperInfo& info : frPaperInfo)
        papers.push_back({info.Typ, info.Name});
    return papers;
}

TfrDeviceMetrics TfrRecordingPrinterBackend::Metrics()
{
    // The custom size is the sheet as it lies; a table paper is turned by the orientation.
    int w = m_settings.PaperWidth, h = m_settings.PaperHeight;
    if (m_settings.PaperSize != frCustomPaperSize) {
        for (const TPaperInfo& info : frPaperInfo)
            if (info.Typ == m_settings.PaperSize) {
                w = info.X;
                h = info.Y;
            }
        if (m_settings.Orientation == 1)
            std::swap(w, h);
    }
    TfrDeviceMetrics m;
    m.LogPixelsX = m.LogPixelsY = m_dpi;
    // Sizes are in tenths of a millimetre, 254 to the inch: 2100 at 600 dpi gives 4961 pixels, and
    // a margin of 50 leaves 4861 printable.
    m.PhysicalWidth = static_cast<int>(Round(w / 254.0 * m_dpi));
    m.PhysicalHeight = static_cast<int>(Round(h / 254.0 * m_dpi));
    m.PhysicalOffsetX = m.PhysicalOffsetY = m_margin;
    m.PrintWidth = m.PhysicalWidth - 2 * m_margin;
    m.PrintHeight = m.PhysicalHeight - 2 * m_margin;
    return m;
}

bool TfrRecordingPrinterBackend::BeginJob(int printer, const QString& title, int copies, bool collate)
{
    if (m_canvas)
        throw EInvalidOperation(QStringLiteral("Un lavoro di stampa è già in corso"));
    if (RefuseJobs)
        return false;
    TfrRecordedJob job;
    const QStringList names = PrinterNames();
    // An index outside the list gives an empty name, not a failure.
    job.Printer = names.value(printer);
    job.Title = title;
    job.Copies = copies;
    job.Collate = collate;
    ReadSettings(job.Paper);
    job.Metrics = Metrics();
    Jobs.push_back(std::move(job));
    // Comes after the push, because StartPage takes its page size from Jobs.back().
    StartPage();
    return true;
}

void TfrRecordingPrinterBackend::StartPage()
{
    TfrRecordedJob& job = Jobs.back();
    auto page = std::make_shared<TMetafile>(QSize(job.Metrics.PrintWidth, job.Metrics.PrintHeight));
    page->SetPixelsPerInch(job.Metrics.LogPixelsX > 0 ? job.Metrics.LogPixelsX : 96);
    job.Pages.push_back({page, QRect()});
    // The canvas holds a bare pointer; the page stays alive through the job's shared pointer.
    m_canvas = std::make_unique<TCanvas>(page.get());
}

TCanvas& TfrRecordingPrinterBackend::PageCanvas(const QRect& target)
{
    if (!m_canvas)
        throw EInvalidOperation(QStringLiteral("Nessun lavoro di stampa"));
    // A second call on the same page replaces the rectangle; a page never asked for keeps an empty
    // one.
    Jobs.back().Pages.back().Target = target;
    return *m_canvas;
}

void TfrRecordingPrinterBackend::NewPage()
{
    if (!m_canvas)
        throw EInvalidOperation(QStringLiteral("Nessun lavoro di stampa"));
    // Dropped first, since the assignment in StartPage would build the new canvas while the old
    // one still existed.
    m_canvas.reset();
    StartPage();
}

void TfrRecordingPrinterBackend::EndJob()
{
    if (!m_canvas)
        return;
    m_canvas.reset();
    Jobs.back().Ended = true;
}

void TfrRecordingPrinterBackend::AbortJob()
{
    // After EndJob this does nothing, so a job is never marked both ended and aborted.
    if (!m_canvas)
        return;
    m_canvas.reset();
    Jobs.back().Aborted = true;
}
