/*
 * Presents the CUPS queues and a PDF file printer as one indexed list and runs settings, metrics
 * and jobs against the current entry. While the PDF entry is current, device and job calls go to
 * the PDF backend; otherwise they use one QPrinter that follows the selected queue. A queue job
 * goes from BeginJob through drawing and NewPage to EndJob or AbortJob, by way of a temporary PDF.
 * EndJob reads the queue name and paper afresh, so the current printer and its layout must stay
 * unchanged while a job is open.
 */
#include "report/engine/ui/FR_PrntrQt.h"

#include "platform/Exceptions.h"
#include "platform/FormatSettings.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_PrntrPdf.h"
#include "report/engine/core/FR_Utils.h"
#include "report/engine/ui/FR_PrntrCups.h"

#include <QDir>
#include <QFile>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>

#include <cups/cups.h>

namespace {

// The system's printers and its default one; false when the print system does not answer in time.
bool ProbePrinters(int timeoutMs, QStringList& names, QString& defaultName)
{
    // Both lookups run in one worker, so a single time limit covers them.
    const auto found = frAskPrintSystem<std::pair<QStringList, QString>>(timeoutMs, [] {
        return std::make_pair(QPrinterInfo::availablePrinterNames(), QPrinterInfo::defaultPrinterName());
    });
    if (!found)
        return false;
    names = found->first;
    defaultName = found->second;
    return true;
}

}  // namespace

TfrQtPrinterBackend::TfrQtPrinterBackend(int timeoutMs)
    : m_pdf(std::make_unique<TfrPdfPrinterBackend>()), m_timeoutMs(timeoutMs)
{
    // The PDF file printer comes after the queues, so that a machine without a printer can still print.
    QString defaultName;
    if (!ProbePrinters(timeoutMs, m_names, defaultName))
        m_names.clear();
    // A default missing from the list gives index -1, which max turns into 0, the first queue.
    // With no queues m_current is still -1 afterwards, no QPrinter is made, and the PDF entry at
    // index 0 becomes current.
    if (!m_names.isEmpty()) {
        m_current = std::max(0, static_cast<int>(m_names.indexOf(defaultName)));
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        m_printer->setPrinterName(m_names[m_current]);
    }
    m_names.append(QStringLiteral("PDF"));
    if (m_current < 0)
        m_current = PdfIndex();
}

// No PDF backend is created here, so OnPdf stays false and PdfIndex is -1 even when the single
// entry is called PDF. A null printer leaves the list empty and m_current at -1.
TfrQtPrinterBackend::TfrQtPrinterBackend(std::unique_ptr<QPrinter> printer) : m_printer(std::move(printer))
{
    if (!m_printer)
        return;
    m_names = {m_printer->outputFormat() == QPrinter::PdfFormat ? QStringLiteral("PDF") : m_printer->printerName()};
    m_current = 0;
}

// Defined here because the unique_ptr members point to types the header only declares; destroying
// them needs the complete types.
TfrQtPrinterBackend::~TfrQtPrinterBackend() = default;

void TfrQtPrinterBackend::SetCurrentPrinter(int index)
{
    if (index < 0 || index >= m_names.size() || index == m_current)
        return;
    // The QPrinter keeps its last queue while the PDF entry is current; choosing a queue again
    // sets the name anew.
    if (m_pdf && index == PdfIndex()) {
        m_current = index;
        return;
    }
    if (!m_printer)
        return;
    m_current = index;
    // Only a native printer is renamed, because setPrinterName can also change a QPrinter's output
    // format.
    if (m_printer->outputFormat() == QPrinter::NativeFormat)
        m_printer->setPrinterName(m_names[index]);
}

bool TfrQtPrinterBackend::ReadSettings(TfrDeviceSettings& settings)
{
    if (OnPdf())
        return m_pdf->ReadSettings(settings);
    if (!m_printer || !m_printer->isValid())
        return false;
    const QPageLayout layout = m_printer->pageLayout();
    const QPageSize size = layout.pageSize();
    const int code = size.windowsId();
    // A size without a positive Windows code is reported as custom. A4 has code 9 and reads as
    // 2100 by 2970, in tenths of a millimetre; width and height are those of the unrotated size,
    // with orientation given separately.
    settings.PaperSize = size.id() == QPageSize::Custom || code <= 0 ? frCustomPaperSize : code;
    const QSizeF mm = size.size(QPageSize::Millimeter);
    settings.PaperWidth = frRound(mm.width() * 10);
    settings.PaperHeight = frRound(mm.height() * 10);
    settings.Orientation = layout.orientation() == QPageLayout::Landscape ? 1 : 0;
    if (settings.PaperSize == frCustomPaperSize && m_customOrientation >= 0)
        settings.Orientation = m_customOrientation;
    // Must come before m_bin is read: when the queue has changed, this call resets m_bin to -1.
    Sources();  // another queue since the last source was applied: its default
    settings.Bin = m_bin;
    settings.Copies = m_printer->copyCount();
    return true;
}

void TfrQtPrinterBackend::ApplySettings(const TfrDeviceSettings& s)
{
    if (OnPdf()) {
        m_pdf->ApplySettings(s);
        return;
    }
    if (!m_printer)
        throw EInvalidOperation(QStringLiteral("Nessuna stampante"));
    // The paper as it must come out; a device that refuses it keeps its previous layout, which would put the
    // pages on another paper or scale them: that is this call's error.
    const QPageLayout wanted = frPageLayoutOf(s);
    // Both setters run before the check, and the layout is then read back, so a size or
    // orientation that was not really taken is caught as well as one refused outright. The throw
    // comes before the copies, source and custom orientation are stored.
    const QPageSize size = wanted.pageSize();
    const bool sizeSet = m_printer->setPageSize(size);
    const bool orientationSet = m_printer->setPageOrientation(wanted.orientation());
    const QPageLayout now = m_printer->pageLayout();
    if (!sizeSet || !orientationSet || !now.pageSize().isEquivalentTo(size) ||
        now.orientation() != wanted.orientation())
        throw EInvalidOperation(QStringLiteral("La stampante non accetta il formato carta %1").arg(size.name()));
    m_customOrientation = s.PaperSize == frCustomPaperSize ? s.Orientation : -1;
    m_printer->setCopyCount(s.Copies);
    // A source the queue lacks is its default one, as is the default entry: the job then names none.
    m_bin = -1;
    for (const TfrCupsSource& source : Sources())
        if (source.Code == s.Bin)
            m_bin = source.Code;
}

const std::vector<TfrCupsSource>& TfrQtPrinterBackend::Sources()
{
    // Asked once per queue: the wrapper reads the sources again after every change of paper.
    const QString queue = m_printer && m_printer->outputFormat() == QPrinter::NativeFormat && !OnPdf()
                              ? m_names.value(m_current)
                              : QString();
    // The name is stored whatever the answer, so a queue that offers no sources is not asked again
    // on each call. An empty name, for the PDF entry or a printer that is not native, clears the
    // list without asking CUPS.
    if (queue != m_sourcesQueue) {
        m_sourcesQueue = queue;
        m_sources = queue.isEmpty() ? std::vector<TfrCupsSource>() : frCupsSources(queue, m_timeoutMs);
        m_bin = -1;
    }
    return m_sources;
}

std::vector<TfrDevicePaper> TfrQtPrinterBackend::Papers()
{
    if (OnPdf())
        return m_pdf->Papers();
    std::vector<TfrDevicePaper> papers;
    // Keeps the first size for each Windows code, so a code identifies one entry. Sizes without a
    // code are dropped, and the custom one is left for the end.
    auto add = [&papers](const QPageSize& size) {
        const int code = size.windowsId();
        if (code <= 0 || code == frCustomPaperSize)
            return;
        for (const TfrDevicePaper& p : papers)
            if (p.Code == code)
                return;
        papers.push_back({code, size.name()});
    };
    if (m_printer && m_printer->outputFormat() == QPrinter::NativeFormat) {
        for (const QPageSize& size : QPrinterInfo(*m_printer).supportedPageSizes())
            add(size);
    } else {
        // There is no queue to ask here, so Qt's whole table of page sizes is offered.
        for (int id = 0; id <= QPageSize::LastPageSize; ++id)
            add(QPageSize(static_cast<QPageSize::PageSizeId>(id)));
    }
    // The custom size stays last, where the wrapper looks for it.
    papers.push_back({frCustomPaperSize, frLoadEngineString(55074)});
    return papers;
}

std::vector<TfrDevicePaper> TfrQtPrinterBackend::Bins()
{
    std::vector<TfrDevicePaper> bins;
    for (const TfrCupsSource& source : Sources())
        bins.push_back({source.Code, source.Name});
    return bins;
}

TfrDeviceMetrics TfrQtPrinterBackend::Metrics()
{
    // Sizes are in device pixels. The offsets are the distance from the sheet's corner to the
    // printable area's: a page rectangle starting at x 100 on paper starting at 0 gives
    // PhysicalOffsetX 100. Without a printer the default metrics are returned.
    if (OnPdf())
        return m_pdf->Metrics();
    TfrDeviceMetrics m;
    if (!m_printer)
        return m;
    const QRectF paper = m_printer->paperRect(QPrinter::DevicePixel);
    const QRectF page = m_printer->pageRect(QPrinter::DevicePixel);
    m.LogPixelsX = m.LogPixelsY = m_printer->resolution();
    m.PhysicalWidth = frRound(paper.width());
    m.PhysicalHeight = frRound(paper.height());
    m.PhysicalOffsetX = frRound(page.x() - paper.x());
    m.PhysicalOffsetY = frRound(page.y() - paper.y());
    m.PrintWidth = frRound(page.width());
    m.PrintHeight = frRound(page.height());
    return m;
}

// The dialog works on the shared QPrinter itself, so accepted changes show up in the next
// ReadSettings.
bool TfrQtPrinterBackend::ShowPropertiesDialog()
{
    if (OnPdf() || !m_printer)
        return false;
    QPageSetupDialog dialog(m_printer.get());
    return dialog.exec() == QDialog::Accepted;
}

bool TfrQtPrinterBackend::Printing()
{
    return m_job || (m_pdf && m_pdf->Printing()) || (m_printer && m_printer->printerState() == QPrinter::Active);
}

// ---- jobs ------------------------------------------------------------------------------------------------------

bool TfrQtPrinterBackend::BeginJob(int printer, const QString& title, int copies, bool collate)
{
    if (OnPdf())
        return m_pdf->BeginJob(printer, title, copies, collate);
    if (!m_printer || m_printer->outputFormat() != QPrinter::NativeFormat)
        throw EInvalidOperation(QStringLiteral("Nessuna stampante"));
    if (m_job)
        throw EInvalidOperation(QStringLiteral("Un lavoro di stampa è già in corso"));
    // The whole sheet the printer holds; pages are drawn from the printable area's corner.
    QPageLayout layout = m_printer->pageLayout();
    // The minimum has to be lowered first: in its standard mode a layout refuses margins smaller
    // than its minimum.
    layout.setMinimumMargins(QMarginsF());
    layout.setMargins(QMarginsF());
    // Taken from the printer's own layout, not the copy without margins, so the offset passed to
    // the writer is still the real printable corner.
    const TfrDeviceMetrics m = Metrics();
    QString file;
    {
        // Only reserves a unique name: the file is closed at the end of this block and, with
        // auto-removal off, stays for the writer. From here on it must be removed explicitly.
        QTemporaryFile temp(QDir::tempPath() + QStringLiteral("/tervalis-job-XXXXXX.pdf"));
        temp.setAutoRemove(false);
        if (!temp.open())
            throw EFCreateError(QStringLiteral("Impossibile creare il file temporaneo di stampa"));
        file = temp.fileName();
    }
    auto job = std::make_unique<TfrPdfJobWriter>(file, title, layout, m.LogPixelsX > 0 ? m.LogPixelsX : 600,
                                                 QPoint(m.PhysicalOffsetX, m.PhysicalOffsetY));
    try {
        // m_job is set only after Open succeeds, so a failure leaves no job under way and no file
        // behind.
        job->Open();
    } catch (...) {
        QFile::remove(file);
        throw;
    }
    m_job = std::move(job);
    m_jobFile = file;
    m_jobTitle = title;
    m_jobCopies = std::max(copies, 1);
    m_jobCollate = collate;
    // A copy, so the job keeps its source if the list is replaced later. When no code matches,
    // Option stays empty and EndJob names no source.
    m_jobSource = {};
    for (const TfrCupsSource& source : Sources())
        if (source.Code == m_bin)
            m_jobSource = source;
    return true;
}

// For a queue job the target is not used: the writer has a single canvas, already set up with the
// page offset.
TCanvas& TfrQtPrinterBackend::PageCanvas(const QRect& target)
{
    if (OnPdf())
        return m_pdf->PageCanvas(target);
    if (!m_job)
        throw EInvalidOperation(QStringLiteral("Nessun lavoro di stampa"));
    return m_job->Canvas();
}

TCanvas* TfrQtPrinterBackend::JobCanvas()
{
    if (OnPdf())
        return m_pdf->JobCanvas();
    return m_job ? &m_job->Canvas() : nullptr;
}

void TfrQtPrinterBackend::NewPage()
{
    if (OnPdf())
        m_pdf->NewPage();
    else if (m_job)
        m_job->NewPage();
}

void TfrQtPrinterBackend::EndJob()
{
    if (OnPdf()) {
        m_pdf->EndJob();
        return;
    }
    if (!m_job)
        return;
    // Taken out of the member first, so even if closing or sending throws, no job remains and a
    // new one can begin.
    std::unique_ptr<TfrPdfJobWriter> job = std::move(m_job);
    // Removes the temporary file on every way out, exceptions included. cupsPrintFile has sent the
    // contents by the time it returns, so the file is no longer needed.
    struct RemoveFile {
        QString name;
        ~RemoveFile() { QFile::remove(name); }
    } remove{m_jobFile};
    job->Close();

    // The options this job needs, and no scaling: the pages are already on the exact paper.
    const QPageLayout layout = m_printer->pageLayout();
    const QPageSize size = layout.pageSize();
    QByteArray media = size.key().toUtf8();
    // Sizes without a usable key are spelled out in CUPS's custom form: 100 by 150 mm becomes
    // Custom.100.0x150.0mm. These arg calls use a decimal point whatever the locale.
    if (size.id() == QPageSize::Custom || media.isEmpty()) {
        const QSizeF mm = size.size(QPageSize::Millimeter);
        media = QStringLiteral("Custom.%1x%2mm").arg(mm.width(), 0, 'f', 1).arg(mm.height(), 0, 'f', 1).toUtf8();
    }
    cups_option_t* options = nullptr;
    int count = 0;
    // Each call may move the array and returns the new count, so both must be carried on to the
    // next call.
    count = cupsAddOption("media", media.constData(), count, &options);
    count = cupsAddOption("orientation-requested", layout.orientation() == QPageLayout::Landscape ? "4" : "3", count,
                          &options);
    count = cupsAddOption("copies", QByteArray::number(m_jobCopies).constData(), count, &options);
    // Collation is given twice, as the IPP attribute and as the PPD-style Collate option; scaling
    // is likewise turned off under two names.
    count = cupsAddOption("multiple-document-handling",
                          m_jobCollate ? "separate-documents-collated-copies" : "separate-documents-uncollated-copies",
                          count, &options);
    count = cupsAddOption("Collate", m_jobCollate ? "True" : "False", count, &options);
    count = cupsAddOption("fit-to-page", "false", count, &options);
    count = cupsAddOption("print-scaling", "none", count, &options);
    if (!m_jobSource.Option.isEmpty())
        count = cupsAddOption(m_jobSource.Option.constData(), m_jobSource.Value.constData(), count, &options);
    const QByteArray queue = m_names.value(m_current).toUtf8();
    const QByteArray path = QFile::encodeName(m_jobFile);
    const QByteArray title = m_jobTitle.toUtf8();
    const int id = cupsPrintFile(queue.constData(), path.constData(), title.constData(), count, options);
    // Freed before the result is checked, so the throw does not leak the options. A failed
    // submission, id 0, leaves m_lastJobId at the previous job.
    cupsFreeOptions(count, options);
    if (id <= 0)
        throw EInvalidOperation(QStringLiteral("Stampa non riuscita su %1: %2")
                                    .arg(m_names.value(m_current), QString::fromUtf8(cupsLastErrorString())));
    m_lastJobId = id;
}

void TfrQtPrinterBackend::AbortJob()
{
    if (OnPdf()) {
        m_pdf->AbortJob();
        return;
    }
    if (!m_job)
        return;
    // The writer goes first, so it no longer holds the file when the path is removed; nothing has
    // reached the queue by then.
    m_job.reset();  // the writer leaves no file
    QFile::remove(m_jobFile);
}

void frInstallQtPrinter()
{
    // Only stores the factory; the printers are probed when a backend is created through it, with
    // the default time limit.
    frPrinterBackendFactory = [] { return std::make_unique<TfrQtPrinterBackend>(); };
}
