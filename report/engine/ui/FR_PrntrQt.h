#pragma once
// The printer wrapper's backend over Qt's print support: the system's printers (CUPS) with the default one
// current, a high-resolution QPrinter for device settings and metrics, paper codes through QPageSize's
// Windows ids, the page-setup dialog as the printer's properties dialog.
#include "report/engine/core/FR_Prntr.h"

#include <memory>

class QPrinter;

class TfrQtPrinterBackend : public TfrPrinterBackend {
public:
    // The system's printers; a print system that does not answer within `timeoutMs` counts as none.
    explicit TfrQtPrinterBackend(int timeoutMs = 10000);
    // One given printer (a PDF-format QPrinter is offered as the single printer "PDF").
    explicit TfrQtPrinterBackend(std::unique_ptr<QPrinter> printer);
    ~TfrQtPrinterBackend() override;

    QPrinter* Printer() const { return m_printer.get(); }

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

private:
    std::unique_ptr<QPrinter> m_printer;
    QStringList m_names;
    int m_current = -1;
};

// Makes the engine's printer wrapper use the system's printers; call before frEngineStart.
void frInstallQtPrinter();
