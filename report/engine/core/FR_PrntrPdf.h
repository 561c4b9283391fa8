#pragma once
// The PDF file printer "PDF": a printer that every machine has, whose job is one PDF file with each page on the
// exact size and orientation of its paper. It asks for the file through the core's message hook, with the job's
// title + ".pdf" proposed outside the working folder. The writer of a job's PDF is shared with the print system's queues, which print such a
// file.
#include "report/engine/core/FR_Prntr.h"

#include <QPoint>
#include <QString>

#include <memory>

class QPageLayout;
class QPdfWriter;
class QSaveFile;

// The page layout of device settings: a table paper by its code (turned by the orientation), the custom size
// exactly as given in millimetres (the sheet as it lies); no margins. Raises for a code without a paper.
QPageLayout frPageLayoutOf(const TfrDeviceSettings& settings);

// Writes pages of one layout into a PDF file at `dpi`, each page's canvas moved to `origin` (device pixels, the
// printable area's top-left). The file replaces an older one only when the job ends.
class TfrPdfJobWriter {
public:
    TfrPdfJobWriter(const QString& fileName, const QString& title, const QPageLayout& layout, int dpi,
                    QPoint origin);
    ~TfrPdfJobWriter();
    TfrPdfJobWriter(const TfrPdfJobWriter&) = delete;
    TfrPdfJobWriter& operator=(const TfrPdfJobWriter&) = delete;

    // Raises EFCreateError when the file cannot be created.
    void Open();
    TCanvas& Canvas();
    void NewPage();
    // Raises EFCreateError when the file cannot be written.
    void Close();
    // Leaves no file behind.
    void Abort();
    const QString& FileName() const { return m_fileName; }

private:
    void StartCanvas();
    QString m_fileName;
    QString m_title;
    std::unique_ptr<QPageLayout> m_layout;
    int m_dpi;
    QPoint m_origin;
    std::unique_ptr<QSaveFile> m_file;
    std::unique_ptr<QPdfWriter> m_writer;
    std::unique_ptr<TCanvas> m_canvas;
};

class TfrPdfPrinterBackend : public TfrPrinterBackend {
public:
    static constexpr int Resolution = 600;

    TfrPdfPrinterBackend();
    ~TfrPdfPrinterBackend() override;

    QStringList PrinterNames() override { return {QStringLiteral("PDF")}; }
    int CurrentPrinter() override { return 0; }
    void SetCurrentPrinter(int) override {}
    bool ReadSettings(TfrDeviceSettings& settings) override;
    void ApplySettings(const TfrDeviceSettings& settings) override;
    std::vector<TfrDevicePaper> Papers() override;
    std::vector<TfrDevicePaper> Bins() override { return {}; }
    TfrDeviceMetrics Metrics() override;
    bool ShowPropertiesDialog() override { return false; }
    bool Printing() override { return m_job != nullptr; }

    bool BeginJob(int printer, const QString& title, int copies, bool collate) override;
    TCanvas& PageCanvas(const QRect& target) override;
    TCanvas* JobCanvas() override;
    void NewPage() override;
    void EndJob() override;
    void AbortJob() override;

    // The file of the last job that ended.
    const QString& LastFile() const { return m_lastFile; }
    // The file a job titled `title` proposes: the title + ".pdf" in the folder of the last printed file, else in
    // the user's documents folder, else in the home folder.
    QString ProposedFile(const QString& title) const;

private:
    TfrDeviceSettings m_settings;
    std::unique_ptr<TfrPdfJobWriter> m_job;
    QString m_lastFile;
};

// Device metrics of a page layout at `dpi` with the printable area inset by the given device-pixel margins.
TfrDeviceMetrics frMetricsOf(const QPageLayout& layout, int dpi, int left = 0, int top = 0, int right = 0,
                             int bottom = 0);