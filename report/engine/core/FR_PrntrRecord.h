#pragma once
// A print system that records: one printer with the engine's paper table, and every job it is given (printer,
// title, copies, collation, paper) with each page as a recording and the rectangle it was drawn into. Tests and
// a machine that wants to see what would be printed use it in place of a real print system.
#include "report/engine/core/FR_Prntr.h"

#include <QRect>
#include <QString>

#include <memory>
#include <vector>

class TMetafile;

struct TfrRecordedPage {
    std::shared_ptr<TMetafile> Page;  // in device pixels, origin at the printable area's top-left
    QRect Target;                     // left, top, width, height
};

struct TfrRecordedJob {
    QString Printer;
    QString Title;
    int Copies = 1;
    bool Collate = false;
    TfrDeviceSettings Paper;     // in force when the job began
    TfrDeviceMetrics Metrics;
    std::vector<TfrRecordedPage> Pages;
    bool Ended = false;
    bool Aborted = false;
};

class TfrRecordingPrinterBackend : public TfrPrinterBackend {
public:
    // One printer of that name at `dpi` with an unprintable border of `marginPx` device pixels on every side.
    explicit TfrRecordingPrinterBackend(const QString& name = QStringLiteral("Registratore"), int dpi = 600,
                                        int marginPx = 50);
    ~TfrRecordingPrinterBackend() override;

    std::vector<TfrRecordedJob> Jobs;
    // A job refused before it starts (as a cancelled file prompt would).
    bool RefuseJobs = false;

    QStringList PrinterNames() override { return {m_name}; }
    int CurrentPrinter() override { return 0; }
    void SetCurrentPrinter(int) override {}
    bool ReadSettings(TfrDeviceSettings& settings) override;
    void ApplySettings(const TfrDeviceSettings& settings) override;
    std::vector<TfrDevicePaper> Papers() override;
    std::vector<TfrDevicePaper> Bins() override { return {}; }
    TfrDeviceMetrics Metrics() override;
    bool ShowPropertiesDialog() override { return false; }
    bool Printing() override { return m_canvas != nullptr; }

    bool BeginJob(int printer, const QString& title, int copies, bool collate) override;
    TCanvas& PageCanvas(const QRect& target) override;
    TCanvas* JobCanvas() override { return m_canvas.get(); }
    void NewPage() override;
    void EndJob() override;
    void AbortJob() override;

protected:
    TfrDeviceSettings m_settings;

private:
    void StartPage();
    QString m_name;
    int m_dpi;
    int m_margin;
    std::unique_ptr<TCanvas> m_canvas;
};
