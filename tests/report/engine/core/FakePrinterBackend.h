/*
 * Stands in for the print system by keeping device state in plain fields that a test can set up
 * and inspect. Current picks the entry of Devices that reading, applying and measuring work on, so
 * a selection has to come before the calls meant for that printer. Settings taken by ApplySettings
 * are what ReadSettings and Metrics see next. Name listing, selection, reading, applying and the
 * dialog add a line to Log, while the remaining queries leave no trace there.
 */
#pragma once
// A print system with scripted printers: each keeps its device settings, papers, sources and resolution, and
// every call the wrapper makes is logged.
#include "platform/Exceptions.h"
#include "platform/FormatSettings.h"
#include "report/engine/core/FR_Prntr.h"

#include <QStringList>

#include <memory>
#include <vector>

struct FakeDevice {
    QString Name;
    TfrDeviceSettings Settings;
    std::vector<TfrDevicePaper> Papers;  // codes the device accepts (and 256)
    std::vector<TfrDevicePaper> Bins;
    int Dpi = 600;
    int MarginPx = 50;
    bool NoDeviceMode = false;  // reads answer "no settings"
    bool FailRead = false;      // reads raise
};

class FakePrinterBackend : public TfrPrinterBackend {
public:
    std::vector<FakeDevice> Devices;
    int Current = 0;
    bool Busy = false;
    // Shared, so a test holding a copy of the pointer can still read the log after the backend is
    // destroyed.
    std::shared_ptr<QStringList> Log = std::make_shared<QStringList>();

    QStringList PrinterNames() override
    {
        Log->append(QStringLiteral("names"));
        QStringList names;
        for (const FakeDevice& d : Devices)
            names.append(d.Name);
        return names;
    }
    int CurrentPrinter() override { return Devices.empty() ? -1 : Current; }
    void SetCurrentPrinter(int index) override
    {
        Log->append(QStringLiteral("select %1").arg(index));
        Current = index;
    }
    bool ReadSettings(TfrDeviceSettings& settings) override
    {
        Log->append(QStringLiteral("read"));
        const FakeDevice& d = Device();
        // Raising comes before the "no settings" answer, so FailRead wins when both flags are set;
        // in either case the caller's settings stay untouched.
        if (d.FailRead)
            throw EInvalidOperation(QStringLiteral("device gone"));
        if (d.NoDeviceMode)
            return false;
        settings = d.Settings;
        return true;
    }
    void ApplySettings(const TfrDeviceSettings& s) override
    {
        // Logged before the paper is checked, so a refused call shows up in the log too.
        Log->append(QStringLiteral("apply %1 %2x%3 or %4 bin %5 copies %6")
                        .arg(s.PaperSize)
                        .arg(s.PaperWidth)
                        .arg(s.PaperHeight)
                        .arg(s.Orientation)
                        .arg(s.Bin)
                        .arg(s.Copies));
        FakeDevice& d = Device();
        // The custom size passes on every device, without being listed in Papers.
        bool known = s.PaperSize == frCustomPaperSize;
        for (const TfrDevicePaper& p : d.Papers)
            known = known || p.Code == s.PaperSize;
        if (!known)
            throw EInvalidOperation(QStringLiteral("paper %1 refused").arg(s.PaperSize));
        // Reached only after the paper is accepted: a refusal leaves the device's earlier settings
        // whole.
        d.Settings.PaperSize = s.PaperSize;
        d.Settings.PaperWidth = s.PaperWidth;
        d.Settings.PaperHeight = s.PaperHeight;
        d.Settings.Orientation = s.Orientation;
        d.Settings.Copies = s.Copies;
        // Low 16 bits all set mean "no bin given": with 0xFFFF or -1 the device keeps its present
        // bin.
        if ((s.Bin & 0xFFFF) != 0xFFFF)
            d.Settings.Bin = s.Bin;
    }
    std::vector<TfrDevicePaper> Papers() override { return Device().Papers; }
    std::vector<TfrDevicePaper> Bins() override { return Device().Bins; }
    TfrDeviceMetrics Metrics() override
    {
        const FakeDevice& d = Device();
        int w = d.Settings.PaperWidth, h = d.Settings.PaperHeight;
        // A listed paper's own size replaces the stored width and height, which count only for
        // custom or unlisted codes.
        for (const TPaperInfo& info : frPaperInfo)
            if (info.Typ == d.Settings.PaperSize && info.Typ != frCustomPaperSize) {
                w = info.X;
                h = info.Y;
            }
        if (d.Settings.Orientation == 1)
            std::swap(w, h);
        TfrDeviceMetrics m;
        m.LogPixelsX = m.LogPixelsY = d.Dpi;
        // Sizes are in tenths of a millimetre, 254 to the inch: a width of 2100 at 600 dpi gives
        // 4961 pixels, and 4861 printable after two margins of 50.
        m.PhysicalWidth = static_cast<int>(Round(w / 254.0 * d.Dpi));
        m.PhysicalHeight = static_cast<int>(Round(h / 254.0 * d.Dpi));
        m.PhysicalOffsetX = m.PhysicalOffsetY = d.MarginPx;
        m.PrintWidth = m.PhysicalWidth - 2 * d.MarginPx;
        m.PrintHeight = m.PhysicalHeight - 2 * d.MarginPx;
        return m;
    }
    bool ShowPropertiesDialog() override
    {
        Log->append(QStringLiteral("dialog"));
        return true;
    }
    bool Printing() override { return Busy; }

private:
    // An index outside Devices throws std::out_of_range here, not in SetCurrentPrinter.
    FakeDevice& Device() { return Devices.at(static_cast<size_t>(Current)); }
};

// An office laser (A4, A3, Letter; two sources) and a plotter (A2, A3).
inline std::unique_ptr<FakePrinterBackend> MakeOffice()
{
    auto backend = std::make_unique<FakePrinterBackend>();
    FakeDevice laser;
    laser.Name = QStringLiteral("Laser");
    laser.Settings.PaperSize = 9;
    laser.Settings.Bin = 15;
    laser.Papers = {{9, QStringLiteral("A4")}, {8, QStringLiteral("A3")}, {1, QStringLiteral("Letter")}};
    laser.Bins = {{15, QStringLiteral("Automatico")}, {1, QStringLiteral("Cassetto 1")}};
    FakeDevice plotter;
    plotter.Name = QStringLiteral("Plotter");
    plotter.Dpi = 300;
    plotter.Settings.PaperSize = 66;
    plotter.Papers = {{66, QStringLiteral("A2")}, {8, QStringLiteral("A3")}};
    backend->Devices = {laser, plotter};
    return backend;
}
