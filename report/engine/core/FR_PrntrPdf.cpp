/*
 * Acts as a printer whose output is a PDF file chosen by the user. The stored settings are turned
 * into one kind of page layout, from which both the reported metrics and the writer's pages are
 * made, so that coordinates computed from the metrics fit the page. A job begins with the file
 * prompt, draws through one canvas page after page, and ends either by committing the file or by
 * dropping it. The file is written under a temporary name and takes its final one only on success.
 */
#include "report/engine/core/FR_PrntrPdf.h"

#include "platform/Canvas.h"
#include "platform/Exceptions.h"
#include "platform/FormatSettings.h"
#include "report/engine/core/FR_ClassMessages.h"
#include "report/engine/core/FR_ClassGlobals.h"

#include <QDir>
#include <QFileInfo>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QStandardPaths>

#include <cmath>

// Raises for a paper that cannot be made, and ApplySettings relies on that as its check.
QPageLayout frPageLayoutOf(const TfrDeviceSettings& s)
{
    if (s.PaperSize == frCustomPaperSize) {
        if (s.PaperWidth <= 0 || s.PaperHeight <= 0)
            throw EInvalidOperation(QStringLiteral("Formato carta personalizzato non valido: %1 x %2")
                                        .arg(s.PaperWidth)
                                        .arg(s.PaperHeight));
        // The sheet as it lies: a portrait layout of that size, in whole points as PDF writers store a page
        // (Qt would round the millimetres up to the next point).
        const double pt = 72.0 / 254.0;
        // 2100 x 2970 tenths become 595 x 842 points. Orientation is not consulted, because width
        // and height already describe the sheet as it lies.
        const QPageSize size(QSizeF(std::round(s.PaperWidth * pt), std::round(s.PaperHeight * pt)), QPageSize::Point,
                             QString(), QPageSize::ExactMatch);
        return QPageLayout(size, QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter);
    }
    // Paper codes are the Windows ones, which Qt translates; an unknown code comes back as Custom
    // and is refused below.
    const QPageSize::PageSizeId id = QPageSize::id(s.PaperSize);
    if (id == QPageSize::Custom || s.PaperSize <= 0)
        throw EInvalidOperation(QStringLiteral("Formato carta %1 non disponibile").arg(s.PaperSize));
    return QPageLayout(QPageSize(id), s.Orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(), QPageLayout::Millimeter);
}

// The four margins are in device pixels. A sheet of 8.5 x 11 inches at 300 dpi measures 2550 x
// 3300; margins of 75 left and right leave a print width of 2400.
TfrDeviceMetrics frMetricsOf(const QPageLayout& layout, int dpi, int left, int top, int right, int bottom)
{
    // The full rectangle already has its sides swapped for landscape, so no orientation test is
    // needed here.
    const QRectF inches = layout.fullRect(QPageLayout::Inch);
    TfrDeviceMetrics m;
    m.LogPixelsX = m.LogPixelsY = dpi;
    m.PhysicalWidth = static_cast<int>(Round(inches.width() * dpi));
    m.PhysicalHeight = static_cast<int>(Round(inches.height() * dpi));
    m.PhysicalOffsetX = left;
    m.PhysicalOffsetY = top;
    m.PrintWidth = m.PhysicalWidth - left - right;
    m.PrintHeight = m.PhysicalHeight - top - bottom;
    return m;
}

// ---- the writer of a job's PDF ---------------------------------------------------------------------------------

TfrPdfJobWriter::TfrPdfJobWriter(const QString& fileName, const QString& title, const QPageLayout& layout, int dpi,
                                 QPoint origin)
    : m_fileName(fileName), m_title(title), m_layout(std::make_unique<QPageLayout>(layout)), m_dpi(dpi),
      m_origin(origin)
{
}

// A job that was never closed leaves no file. After Close there is nothing left to drop.
TfrPdfJobWriter::~TfrPdfJobWriter() { Abort(); }

void TfrPdfJobWriter::Open()
{
    // QSaveFile writes to a temporary file, so an existing file of that name stays intact until
    // the commit.
    m_file = std::make_unique<QSaveFile>(m_fileName);
    if (!m_file->open(QIODevice::WriteOnly)) {
        // The text is copied before the file object that supplies it is freed.
        const QString reason = m_file->errorString();
        m_file.reset();
        throw EFCreateError(QStringLiteral("Impossibile creare il file %1: %2").arg(m_fileName, reason));
    }
    m_writer = std::make_unique<QPdfWriter>(m_file.get());
    m_writer->setTitle(m_title);
    m_writer->setCreator(QStringLiteral("Tervalis"));
    // Must be the dpi used for the metrics, and must be set before painting starts, or drawing
    // would come out at another scale.
    m_writer->setResolution(m_dpi);
    // A device that keeps its previous layout would put the pages on another paper: refuse instead.
    if (!m_writer->setPageLayout(*m_layout) || !(m_writer->pageLayout() == *m_layout)) {
        Abort();
        throw EInvalidOperation(QStringLiteral("Formato carta %1 non disponibile").arg(m_layout->pageSize().name()));
    }
    StartCanvas();
}

void TfrPdfJobWriter::StartCanvas()
{
    m_canvas = std::make_unique<TCanvas>(static_cast<QPaintDevice*>(m_writer.get()));
    // Moves the zero point to the given origin, so callers draw from the corner of the printable
    // area.
    if (QPainter* painter = m_canvas->Painter())
        painter->translate(m_origin);
}

// The reference is valid only until Close or Abort, which destroy the canvas.
TCanvas& TfrPdfJobWriter::Canvas()
{
    if (!m_canvas)
        throw EInvalidOperation(QStringLiteral("Nessun lavoro di stampa"));
    return *m_canvas;
}

void TfrPdfJobWriter::NewPage()
{
    if (!m_writer)
        throw EInvalidOperation(QStringLiteral("Nessun lavoro di stampa"));
    m_writer->newPage();
    // The painter's state does not carry over to the new page in every engine: start it again.
    if (QPainter* painter = m_canvas ? m_canvas->Painter() : nullptr) {
        // Resetting first keeps the shift from adding up: an origin of 10 would otherwise be 20 on
        // the second page if the transform did carry over.
        painter->resetTransform();
        painter->translate(m_origin);
    }
}

// Canvas, writer and file must go in this order, since each one writes into the next. Without an
// open job the call does nothing.
void TfrPdfJobWriter::Close()
{
    if (!m_writer)
        return;
    m_canvas.reset();  // ends the painter, which finishes the document
    m_writer.reset();
    const bool ok = m_file->commit();
    // Kept before the file object is freed; the exception is raised only after everything is
    // released, so a failed write leaves the writer closed.
    const QString reason = m_file->errorString();
    m_file.reset();
    if (!ok)
        throw EFCreateError(QStringLiteral("Impossibile scrivere il file %1: %2").arg(m_fileName, reason));
}

// Also works on a half-opened job, as each part is tested or may be null.
void TfrPdfJobWriter::Abort()
{
    m_canvas.reset();
    m_writer.reset();
    if (m_file) {
        m_file->cancelWriting();
        m_file->commit();  // cancelled: removes the temporary file, leaves any older file as it was
        m_file.reset();
    }
}

// ---- the PDF printer ------------------------------------------------------------------------------------------

TfrPdfPrinterBackend::TfrPdfPrinterBackend()
{
    m_settings.PaperSize = 9;
    m_settings.Orientation = 0;
    m_settings.Bin = -1;
}

TfrPdfPrinterBackend::~TfrPdfPrinterBackend() = default;

bool TfrPdfPrinterBackend::ReadSettings(TfrDeviceSettings& settings)
{
    // The stored settings keep a size only for custom paper, so the caller's copy gets the real
    // one from the layout, in the orientation in force.
    settings = m_settings;
    const QRectF mm = frPageLayoutOf(m_settings).fullRect(QPageLayout::Millimeter);
    settings.PaperWidth = static_cast<int>(Round(mm.width() * 10));
    settings.PaperHeight = static_cast<int>(Round(mm.height() * 10));
    return true;
}

void TfrPdfPrinterBackend::ApplySettings(const TfrDeviceSettings& s)
{
    // Checked before anything is stored, so a refused paper leaves the previous settings in place.
    frPageLayoutOf(s);  // raises for a paper the writer cannot make
    m_settings = s;
    // Whatever source was asked for, the default one is stored.
    m_settings.Bin = -1;
    if (s.PaperSize != frCustomPaperSize)
        m_settings.PaperWidth = m_settings.PaperHeight = 0;
}

std::vector<TfrDevicePaper> TfrPdfPrinterBackend::Papers()
{
    std::vector<TfrDevicePaper> papers;
    for (int id = 0; id <= QPageSize::LastPageSize; ++id) {
        const QPageSize size(static_cast<QPageSize::PageSizeId>(id));
        const int code = size.windowsId();
        // Sizes without a Windows code cannot be stored as a paper code, and the custom one is
        // added once at the end.
        if (code <= 0 || code == frCustomPaperSize)
            continue;
        // Several Qt sizes can share one Windows code; the first is kept, so each code is listed
        // once.
        bool seen = false;
        for (const TfrDevicePaper& p : papers)
            seen = seen || p.Code == code;
        if (!seen)
            papers.push_back({code, size.name()});
    }
    // Must stay last: TfrPrinter::IndexOfPaperSize answers the last index for a code it does not
    // find.
    papers.push_back({frCustomPaperSize, frLoadEngineString(55074)});
    return papers;
}

TfrDeviceMetrics TfrPdfPrinterBackend::Metrics() { return frMetricsOf(frPageLayoutOf(m_settings), Resolution); }

QString TfrPdfPrinterBackend::ProposedFile(const QString& title) const
{
    // Never the program's current folder: that is the working folder, and every file in it goes to the school
    // office with the return package.
    QString folder = m_lastFile.isEmpty() ? QString() : QFileInfo(m_lastFile).absolutePath();
    // The folder of the last file may have been removed since, so it is tested again before use.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    // The title names the file; characters no file system takes in a name become "-".
    QString name = title.trimmed();
    // "Classe 3/A: voti" becomes "Classe 3-A- voti".
    for (QChar& ch : name)
        if (ch.unicode() < 32 || QStringView(u"/\\:*?\"<>|").contains(ch))
            ch = u'-';
    // These names would be empty or stand for a folder, so a text from the engine strings replaces
    // them.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = frLoadEngineString(55209);
    return QDir(folder).filePath(name + QStringLiteral(".pdf"));
}

bool TfrPdfPrinterBackend::BeginJob(int, const QString& title, int, bool)
{
    if (m_job)
        throw EInvalidOperation(QStringLiteral("Un lavoro di stampa è già in corso"));
    QString fileName = ProposedFile(title);
    // `fileName` goes in as the proposal and comes back as the user's choice.
    if (!frAskSaveFile(frLoadEngineString(53040), QStringLiteral("PDF (*.pdf)"), fileName))
        return false;
    // Only a name without any suffix gets one: "voti" becomes "voti.pdf", "voti.v2" stays.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".pdf");
    auto job = std::make_unique<TfrPdfJobWriter>(fileName, title, frPageLayoutOf(m_settings), Resolution, QPoint());
    // Opened before it becomes the current job: if opening raises, no job is left behind and a new
    // one can begin.
    job->Open();
    m_job = std::move(job);
    return true;
}

TCanvas& TfrPdfPrinterBackend::PageCanvas(const QRect&)
{
    if (!m_job)
        throw EInvalidOperation(QStringLiteral("Nessun lavoro di stampa"));
    return m_job->Canvas();
}

TCanvas* TfrPdfPrinterBackend::JobCanvas() { return m_job ? &m_job->Canvas() : nullptr; }

void TfrPdfPrinterBackend::NewPage()
{
    if (m_job)
        m_job->NewPage();
}

void TfrPdfPrinterBackend::EndJob()
{
    if (!m_job)
        return;
    // Taken out of the member first, so the backend is free for another job even when Close
    // raises.
    std::unique_ptr<TfrPdfJobWriter> job = std::move(m_job);
    job->Close();
    // Reached only after a successful write, so a failed one does not change the folder proposed
    // next time.
    m_lastFile = job->FileName();
}

// Destroying the writer runs its Abort, which discards the temporary file.
void TfrPdfPrinterBackend::AbortJob() { m_job.reset(); }
