#pragma once
// The printer wrapper: the printers of the system with a virtual printer appended, the current printer's papers
// and sources, the current page settings, and the page geometry of every template and prepared page. With the
// virtual printer, or without any printer, everything comes from the engine's own paper table.
//
// The wrapper reaches the print system through TfrPrinterBackend, a seam offering what it needs: printer names
// and the current one, device settings read and applied, paper and source lists, device metrics and the
// properties dialog. The window library installs the Qt backend (frPrinterBackendFactory) before the engine
// starts; without one the system has no printers.
#include "report/engine/core/FR_ClassReport.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QRect;
class TCanvas;

inline constexpr int frCustomPaperSize = 256;
inline constexpr int frPaperTableSize = 67;
inline constexpr int frMaxPapers = 256;
inline constexpr int frMaxBins = 256;  // the "Default" entry and 255 device sources

struct TPaperInfo {
    int Typ;        // paper code
    QString Name;   // from the engine strings (LocalizePaperNames)
    int X, Y;       // portrait width and height in tenths of a millimetre
};
// The 67 papers of the engine: codes 1-47, 50-68 and the custom size 256.
extern TPaperInfo frPaperInfo[frPaperTableSize];

// What a device holds: paper code (256 custom), size in tenths of a millimetre (the custom size when applied;
// the physical size in the orientation in force when read), orientation 0 portrait / 1 landscape, source code
// (-1 or low 16 bits 0xFFFF: the device's default), copies.
struct TfrDeviceSettings {
    int PaperSize = 9;
    int PaperWidth = 0;
    int PaperHeight = 0;
    int Orientation = 0;
    int Bin = -1;
    int Copies = 1;
};

struct TfrDevicePaper {
    int Code = 0;
    QString Name;
};

// The platform's standard code of a paper source whose keyword or name says which it is (upper 1, lower 2,
// middle 3, manual 4, envelope 5, manual envelope 6, auto 7, tractor 8, small format 9, large format 10, large
// capacity 11, cassette 14), 0 when neither does.
int frStandardBinCode(const QString& keyword, const QString& name);
// Codes for a device's sources (keyword, name) in its order: the standard code where the source says one not
// taken before, else 256, 257, ... in order; the same device gives the same codes, so a stored source is found
// again.
std::vector<int> frBinCodes(const std::vector<std::pair<QString, QString>>& sources);
// True when both codes name the same source (every code whose low 16 bits are 0xFFFF is the default one).
bool frSameBin(int a, int b);

// Device metrics in device pixels, for the orientation and paper in force.
struct TfrDeviceMetrics {
    int PhysicalWidth = 0, PhysicalHeight = 0;
    int PhysicalOffsetX = 0, PhysicalOffsetY = 0;
    int LogPixelsX = 0, LogPixelsY = 0;
    int PrintWidth = 0, PrintHeight = 0;  // printable area (HORZRES, VERTRES)
};

class TfrPrinterBackend {
public:
    virtual ~TfrPrinterBackend() = default;
    // The system's printers in its order, and the index of the current one (-1 when none).
    virtual QStringList PrinterNames() = 0;
    virtual int CurrentPrinter() = 0;
    virtual void SetCurrentPrinter(int index) = 0;
    // The current printer's settings; false when it has no usable device settings. May raise.
    virtual bool ReadSettings(TfrDeviceSettings& settings) = 0;
    // Hands settings to the current printer, which keeps what it accepts; raises when it refuses them.
    virtual void ApplySettings(const TfrDeviceSettings& settings) = 0;
    virtual std::vector<TfrDevicePaper> Papers() = 0;
    virtual std::vector<TfrDevicePaper> Bins() = 0;  // device sources, without the default entry
    virtual TfrDeviceMetrics Metrics() = 0;
    // The printer's own properties dialog; true when accepted (the device then holds the new settings).
    virtual bool ShowPropertiesDialog() = 0;
    // A job is being printed: page settings must not change.
    virtual bool Printing() = 0;

    // ---- print job: one document on the printer `printer` (the current one), every page on the paper in force
    // when the job began. `copies` and `collate` are the job's own: the device's copy count stays as applied.
    // False when the job did not start because the user withdrew (a file prompt cancelled); raises on errors.
    virtual bool BeginJob(int printer, const QString& title, int copies, bool collate);
    // The canvas of the current page, in device pixels with its origin at the printable area's top-left; the
    // rectangle the page will be drawn into is told, so that recordings keep it.
    virtual TCanvas& PageCanvas(const QRect& target);
    // The current page's canvas without telling a target; none outside a job.
    virtual TCanvas* JobCanvas() { return nullptr; }
    virtual void NewPage();
    // Ends the job and hands it to the print system; raises when it cannot be delivered.
    virtual void EndJob();
    // Drops the job: nothing reaches the print system.
    virtual void AbortJob();
};

class TfrPrinter {
public:
    TfrPrinter();
    ~TfrPrinter();
    TfrPrinter(const TfrPrinter&) = delete;
    TfrPrinter& operator=(const TfrPrinter&) = delete;

    // The system's printer names followed by "Stampante virtuale".
    QStringList Printers;
    int PrinterIndex = 0;
    int VirtualPrinterIndex = 0;

    int PaperSize = 9;    // -1 forces the next application of settings
    int PaperWidth = 0;   // tenths of a millimetre
    int PaperHeight = 0;
    int Orientation = 0;  // 0 portrait, 1 landscape
    int Bin = -1;

    std::vector<int> PaperSizes;
    QStringList PaperNames;
    std::vector<int> Bins;  // entry 0 is -1 ("Default")
    QStringList BinNames;

    // Takes the system's printer list (none: the virtual printer alone) and the current printer's settings.
    void AttachPrinter(std::unique_ptr<TfrPrinterBackend> backend);
    // Reads the printer list of the backend in use again and takes its current printer (the one the print
    // dialog chose), never the desktop's default.
    void AttachPrinter();
    TfrPrinterBackend* Backend() const { return m_backend.get(); }
    bool IsVirtual() const { return PrinterIndex == VirtualPrinterIndex; }
    // The printer the system names as its default when the backend was attached (the first one without a
    // default); -1 without a system printer.
    int DefaultPrinterIndex() const;

    void SetPrinterIndex(int index);
    void SetPageSettings(int paperSize, int width, int height, int bin, int orientation, bool force);
    bool MatchesPageSettings(int paperSize, int width, int height, int bin, int orientation) const;
    // Fills the report-unit fields (and, for a real printer, the device fields) of `metrics`.
    void GetPageMetrics(TfrPageMetrics& metrics) const;
    // Index in PaperSizes, or the last index (the custom size) when absent.
    int IndexOfPaperSize(int code) const;
    // Index in Bins, or 0 (the default source) when absent.
    int IndexOfBin(int code) const;
    void ShowPropertiesDialog();
    void Update() { ReadSettings(); }

    void ReadSettings();
    void ApplySettings();

    static void LocalizePaperNames();

private:
    std::unique_ptr<TfrPrinterBackend> m_backend;
    QString m_defaultPrinter;
};

// The current printer's paper names joined by ";" ("No data" when it has none), and their codes as an array.
QString frPaperNamesText();
QVariant frPaperCodesArray();

extern TfrPrinter* frPrinter;
extern int frDefaultPaperSize;  // the paper code new template pages get
extern bool frPrinterReady;
// Creates the backend of the system's print system; set by the window library.
extern std::function<std::unique_ptr<TfrPrinterBackend>()> frPrinterBackendFactory;

// Engine start and stop: creates the wrapper over the factory's backend, attaches it and sets frPrinterReady;
// stop frees it and puts the globals back.
void frPrinterStart();
void frPrinterStop();
