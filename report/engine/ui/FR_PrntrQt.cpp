#include "report/engine/ui/FR_PrntrQt.h"

#include "platform/Exceptions.h"
#include "platform/FormatSettings.h"
#include "report/engine/core/FR_ClassGlobals.h"

#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Paper sources as the engine stores them (the platform's DMBIN codes) and their names.
struct SourceCode {
    QPrinter::PaperSource source;
    int code;
    const char* name;
};
const SourceCode kSources[] = {
    {QPrinter::OnlyOne, 1, "Vassoio unico"},      {QPrinter::Lower, 2, "Vassoio inferiore"},
    {QPrinter::Middle, 3, "Vassoio centrale"},    {QPrinter::Manual, 4, "Alimentazione manuale"},
    {QPrinter::Envelope, 5, "Buste"},             {QPrinter::EnvelopeManual, 6, "Buste manuale"},
    {QPrinter::Auto, 7, "Selezione automatica"},  {QPrinter::Tractor, 8, "Trattore"},
    {QPrinter::SmallFormat, 9, "Formato piccolo"}, {QPrinter::LargeFormat, 10, "Formato grande"},
    {QPrinter::LargeCapacity, 11, "Alta capacità"}, {QPrinter::Cassette, 14, "Cassetto"},
    {QPrinter::FormSource, 15, "Secondo il formato"},
};

int CodeOfSource(QPrinter::PaperSource source)
{
    for (const SourceCode& s : kSources)
        if (s.source == source)
            return s.code;
    return -1;
}

// The print system may hang (an unreachable scheduler): it is asked from a worker that is given up on time.
struct PrinterProbe {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    QStringList names;
    QString defaultName;
};

bool ProbePrinters(int timeoutMs, QStringList& names, QString& defaultName)
{
    auto probe = std::make_shared<PrinterProbe>();
    std::thread([probe] {
        QStringList n = QPrinterInfo::availablePrinterNames();
        QString d = QPrinterInfo::defaultPrinterName();
        std::lock_guard lock(probe->mutex);
        probe->names = std::move(n);
        probe->defaultName = std::move(d);
        probe->finished = true;
        probe->done.notify_all();
    }).detach();
    std::unique_lock lock(probe->mutex);
    if (!probe->done.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return probe->finished; }))
        return false;
    names = probe->names;
    defaultName = probe->defaultName;
    return true;
}

// The sources Qt exposes: only on Windows; elsewhere the printer has just its default source.
QList<QPrinter::PaperSource> SupportedSources(const QPrinter& printer)
{
#if defined(Q_OS_WIN)
    return printer.supportedPaperSources();
#else
    Q_UNUSED(printer);
    return {};
#endif
}

int Px(double v) { return static_cast<int>(Round(v)); }

}  // namespace

TfrQtPrinterBackend::TfrQtPrinterBackend(int timeoutMs)
{
    QString defaultName;
    if (!ProbePrinters(timeoutMs, m_names, defaultName) || m_names.isEmpty()) {
        m_names.clear();
        return;
    }
    m_current = std::max(0, static_cast<int>(m_names.indexOf(defaultName)));
    m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    m_printer->setPrinterName(m_names[m_current]);
}

TfrQtPrinterBackend::TfrQtPrinterBackend(std::unique_ptr<QPrinter> printer) : m_printer(std::move(printer))
{
    if (!m_printer)
        return;
    m_names = {m_printer->outputFormat() == QPrinter::PdfFormat ? QStringLiteral("PDF") : m_printer->printerName()};
    m_current = 0;
}

TfrQtPrinterBackend::~TfrQtPrinterBackend() = default;

void TfrQtPrinterBackend::SetCurrentPrinter(int index)
{
    if (!m_printer || index < 0 || index >= m_names.size() || index == m_current)
        return;
    m_current = index;
    if (m_printer->outputFormat() == QPrinter::NativeFormat)
        m_printer->setPrinterName(m_names[index]);
}

bool TfrQtPrinterBackend::ReadSettings(TfrDeviceSettings& settings)
{
    if (!m_printer || !m_printer->isValid())
        return false;
    const QPageLayout layout = m_printer->pageLayout();
    const QPageSize size = layout.pageSize();
    const int code = size.windowsId();
    settings.PaperSize = size.id() == QPageSize::Custom || code <= 0 ? frCustomPaperSize : code;
    const QSizeF mm = size.size(QPageSize::Millimeter);
    settings.PaperWidth = Px(mm.width() * 10);
    settings.PaperHeight = Px(mm.height() * 10);
    settings.Orientation = layout.orientation() == QPageLayout::Landscape ? 1 : 0;
    settings.Bin = SupportedSources(*m_printer).isEmpty() ? -1 : CodeOfSource(m_printer->paperSource());
    settings.Copies = m_printer->copyCount();
    return true;
}

void TfrQtPrinterBackend::ApplySettings(const TfrDeviceSettings& s)
{
    if (!m_printer)
        throw EInvalidOperation(QStringLiteral("Nessuna stampante"));
    QPageSize size;
    if (s.PaperSize == frCustomPaperSize) {
        if (s.PaperWidth <= 0 || s.PaperHeight <= 0)
            throw EInvalidOperation(QStringLiteral("Formato carta personalizzato non valido: %1 x %2")
                                        .arg(s.PaperWidth)
                                        .arg(s.PaperHeight));
        size = QPageSize(QSizeF(s.PaperWidth / 10.0, s.PaperHeight / 10.0), QPageSize::Millimeter, QString(),
                         QPageSize::ExactMatch);
    } else {
        const QPageSize::PageSizeId id = QPageSize::id(s.PaperSize);
        if (id == QPageSize::Custom)
            throw EInvalidOperation(QStringLiteral("Formato carta %1 non disponibile").arg(s.PaperSize));
        size = QPageSize(id);
    }
    if (!m_printer->setPageSize(size))
        throw EInvalidOperation(QStringLiteral("La stampante non accetta il formato carta %1").arg(size.name()));
    m_printer->setPageOrientation(s.Orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
    m_printer->setCopyCount(s.Copies);
    if ((s.Bin & 0xFFFF) != 0xFFFF) {
        for (const SourceCode& src : kSources)
            if (src.code == s.Bin && SupportedSources(*m_printer).contains(src.source))
                m_printer->setPaperSource(src.source);
    }
}

std::vector<TfrDevicePaper> TfrQtPrinterBackend::Papers()
{
    std::vector<TfrDevicePaper> papers;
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
    if (!m_printer)
        return bins;
    for (QPrinter::PaperSource source : SupportedSources(*m_printer))
        for (const SourceCode& s : kSources)
            if (s.source == source)
                bins.push_back({s.code, QString::fromUtf8(s.name)});
    return bins;
}

TfrDeviceMetrics TfrQtPrinterBackend::Metrics()
{
    TfrDeviceMetrics m;
    if (!m_printer)
        return m;
    const QRectF paper = m_printer->paperRect(QPrinter::DevicePixel);
    const QRectF page = m_printer->pageRect(QPrinter::DevicePixel);
    m.LogPixelsX = m.LogPixelsY = m_printer->resolution();
    m.PhysicalWidth = Px(paper.width());
    m.PhysicalHeight = Px(paper.height());
    m.PhysicalOffsetX = Px(page.x() - paper.x());
    m.PhysicalOffsetY = Px(page.y() - paper.y());
    m.PrintWidth = Px(page.width());
    m.PrintHeight = Px(page.height());
    return m;
}

bool TfrQtPrinterBackend::ShowPropertiesDialog()
{
    if (!m_printer)
        return false;
    QPageSetupDialog dialog(m_printer.get());
    return dialog.exec() == QDialog::Accepted;
}

bool TfrQtPrinterBackend::Printing() { return m_printer && m_printer->printerState() == QPrinter::Active; }

void frInstallQtPrinter()
{
    frPrinterBackendFactory = [] { return std::make_unique<TfrQtPrinterBackend>(); };
}
