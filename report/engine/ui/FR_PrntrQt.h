#pragma once
// The printer wrapper's backend over Qt's print support: the system's printers (CUPS queues) with the default
// one current, followed by the PDF file printer; a high-resolution QPrinter for device settings and metrics,
// paper codes through QPageSize's Windows ids, the page-setup dialog as the printer's properties dialog. A job
// for a queue is drawn into a temporary PDF on the exact paper and handed to the queue through libcups with the
// job's title, media, orientation, copies and collation, its paper source, and no scaling; an aborted job sends
// nothing. A queue's paper sources come from CUPS (Qt lists none off Windows); a job carries one source, so the
// engine starts a new job where the source changes.
#include "report/engine/core/FR_Prntr.h"
#include "report/engine/ui/FR_PrntrCups.h"

#include <QString>

#include <memory>

class QPrinter;
class TfrPdfJobWriter;
class TfrPdfPrinterBackend;

class TfrQtPrinterBackend : public TfrPrinterBackend {
public:
    // The system's printers; a print system that does not answer within `timeoutMs` counts as none.
    explicit TfrQtPrinterBackend(int timeoutMs = 10000);
    // One given printer (a PDF-format QPrinter is offered as the single printer "PDF").
    explicit TfrQtPrinterBackend(std::unique_ptr<QPrinter> printer);
    ~TfrQtPrinterBackend() override;

    QPrinter* Printer() const { return m_printer.get(); }
    // The PDF file printer's index (after the queues), -1 without one.
    int PdfIndex() const { return m_pdf ? static_cast<int>(m_names.size()) - 1 : -1; }
    TfrPdfPrinterBackend* PdfPrinter() const { return m_pdf.get(); }
    // The CUPS job id of the last job handed to a queue.
    int LastJobId() const { return m_lastJobId; }

    QStringList PrinterNames() override { return m_names; }
    int CurrentPrinter() override { return m_current; }
    void SetCurrentPrinter(int index) override;
    bool ReadSettings(TfrDeviceSettings& settings) override;
    void ApplySettings(const TfrDeviceSettings& settings) override;
    std::vector<TfrDevicePaper> Papers() override;
    std::vector<TfrDevicePaper> Bins() override;
    TfrDeviceMetrics Metrics() override;
    bool ShowPropertiesDialog() override;
    bool Printing() override;

    bool BeginJob(int printer, const QString& title, int copies, bool collate) override;
    TCanvas& PageCanvas(const QRect& target) override;
    TCanvas* JobCanvas() override;
    void NewPage() override;
    void EndJob() override;
    void AbortJob() override;

private:
    bool OnPdf() const { return m_pdf && m_current == PdfIndex(); }
    // The current queue's sources (none for the PDF printer).
    const std::vector<TfrCupsSource>& Sources();
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<TfrPdfPrinterBackend> m_pdf;
    QStringList m_names;
    int m_current = -1;
    // The job under way on a queue.
    std::unique_ptr<TfrPdfJobWriter> m_job;
    QString m_jobFile;
    QString m_jobTitle;
    int m_jobCopies = 1;
    bool m_jobCollate = false;
    int m_lastJobId = 0;
    TfrCupsSource m_jobSource;  // none: the queue's default
    // The sources of m_sourcesQueue, and the one applied (-1 the default).
    std::vector<TfrCupsSource> m_sources;
    QString m_sourcesQueue;
    int m_bin = -1;
    int m_timeoutMs = 10000;  // how long the print system is waited for
    // A custom size lies as given (portrait layout); the orientation asked for is what it reads back as.
    int m_customOrientation = -1;
};

// Makes the engine's printer wrapper use the system's printers; call before frEngineStart.
void frInstallQtPrinter();
