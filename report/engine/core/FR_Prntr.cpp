/*
 * Keeps one set of page settings, held in public fields, in step with either a real print device
 * or the built-in paper table. Attaching a backend lists its printers, adds the virtual one last
 * and loads the current printer's state. A page request is written to the fields, handed to the
 * device and read back, so afterwards the fields hold what the device accepted. When a device
 * cannot be read, control passes to the virtual printer, whose lists and sizes come from the
 * table. Page geometry is then computed from whichever source is in force.
 */
#include "report/engine/core/FR_Prntr.h"

#include "platform/Exceptions.h"
#include "platform/FormatSettings.h"
#include "platform/Variant.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_Utils.h"

#include <algorithm>
#include <cstdlib>
#include <exception>

// Row order matters: LocalizePaperNames takes each name by row index, so a moved or inserted row
// shifts the names after it. Codes 48 and 49 are absent, so a row index is not the code minus one
// throughout: code 50 sits at index 47. The zero size of code 256 is never copied, because
// ApplySettings skips the lookup for it.
TPaperInfo frPaperInfo[frPaperTableSize] = {
    {1, {}, 2159, 2794},   {2, {}, 2159, 2794},   {3, {}, 2794, 4318},   {4, {}, 4318, 2794},
    {5, {}, 2159, 3556},   {6, {}, 1397, 2159},   {7, {}, 1842, 2667},   {8, {}, 2970, 4200},
    {9, {}, 2100, 2970},   {10, {}, 2100, 2970},  {11, {}, 1480, 2100},  {12, {}, 2500, 3540},
    {13, {}, 1820, 2570},  {14, {}, 2159, 3302},  {15, {}, 2150, 2750},  {16, {}, 2540, 3556},
    {17, {}, 2794, 4318},  {18, {}, 2159, 2794},  {19, {}, 984, 2254},   {20, {}, 1048, 2413},
    {21, {}, 1143, 2635},  {22, {}, 1207, 2794},  {23, {}, 1270, 2921},  {24, {}, 4318, 5588},
    {25, {}, 5588, 8636},  {26, {}, 8636, 11176}, {27, {}, 1100, 2200},  {28, {}, 1620, 2290},
    {29, {}, 3240, 4580},  {30, {}, 2290, 3240},  {31, {}, 1140, 1620},  {32, {}, 1140, 2290},
    {33, {}, 2500, 3530},  {34, {}, 1760, 2500},  {35, {}, 1760, 1250},  {36, {}, 1100, 2300},
    {37, {}, 984, 1905},   {38, {}, 920, 1651},   {39, {}, 3778, 2794},  {40, {}, 2159, 3048},
    {41, {}, 2159, 3302},  {42, {}, 2500, 3530},  {43, {}, 1000, 1480},  {44, {}, 2286, 2794},
    {45, {}, 2540, 2794},  {46, {}, 3810, 2794},  {47, {}, 2200, 2200},  {50, {}, 2355, 3048},
    {51, {}, 2355, 3810},  {52, {}, 2969, 4572},  {53, {}, 2354, 3223},  {54, {}, 2101, 2794},
    {55, {}, 2100, 2970},  {56, {}, 2355, 3048},  {57, {}, 2270, 3560},  {58, {}, 3050, 4870},
    {59, {}, 2159, 3223},  {60, {}, 2100, 3300},  {61, {}, 1480, 2100},  {62, {}, 1820, 2570},
    {63, {}, 3220, 4450},  {64, {}, 1740, 2350},  {65, {}, 2010, 2760},  {66, {}, 4200, 5940},
    {67, {}, 2970, 4200},  {68, {}, 3220, 4450},  {256, {}, 0, 0},
};

TfrPrinter* frPrinter = nullptr;
int frDefaultPaperSize = 9;
bool frPrinterReady = false;
std::function<std::unique_ptr<TfrPrinterBackend>()> frPrinterBackendFactory;

namespace {

// Only the low 16 bits count, so -1 and 65535 are both the default source while 256 is not.
bool IsDefaultBin(int bin) { return (bin & 0xFFFF) == 0xFFFF; }

// The lower-case words of a keyword or name: "LargeCapacity", "large-capacity" and "Large capacity" alike.
void AddWords(const QString& text, QStringList& words)
{
    QString word;
    // Ends the word being collected; an empty one is skipped, so several separators in a row add
    // nothing.
    auto flush = [&] {
        if (!word.isEmpty())
            words.append(word.toLower());
        word.clear();
    };
    // Digits, blanks and punctuation all separate words and are dropped: "Tray2" gives just
    // "tray".
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!c.isLetter()) {
            flush();
            continue;
        }
        // A capital after a small letter starts a word ("ManualFeed"); capitals in a row stay one ("LCT").
        if (c.isUpper() && !word.isEmpty() && word.back().isLower())
            flush();
        word.append(c);
    }
    flush();
}

}  // namespace

// The words of keyword and name are pooled, so one may supply "large" and the other "capacity".
// The first matching test wins, so the order of the tests is part of the result.
int frStandardBinCode(const QString& keyword, const QString& name)
{
    QStringList words;
    AddWords(keyword, words);
    AddWords(name, words);
    // Compares whole words, not parts of them. That is why "autoselect" is listed beside "auto":
    // "AutoSelect" splits into two words, "Autoselect" does not.
    auto has = [&words](std::initializer_list<const char16_t*> any) {
        for (const char16_t* w : any)
            if (words.contains(QString::fromUtf16(w)))
                return true;
        return false;
    };
    // Worked out first because it settles two results: with an envelope word it gives 6, alone it
    // gives 4.
    const bool manual = has({u"manual", u"manuale"});
    if (has({u"envelope", u"env", u"buste", u"busta"}))
        return manual ? 6 : 5;
    if (manual)
        return 4;
    // "large" also occurs in the large-format test below, so it needs a second word to decide:
    // "LargeCapacity" gives 11, "LargeFormat" gives 10.
    if (has({u"lcf", u"lct", u"hcf"}) || (has({u"capacity", u"capacità"}) && has({u"large", u"high", u"alta"})))
        return 11;
    if (has({u"format", u"formato"}) && has({u"large", u"grande"}))
        return 10;
    if (has({u"format", u"formato"}) && has({u"small", u"piccolo"}))
        return 9;
    if (has({u"tractor", u"trattore"}))
        return 8;
    if (has({u"auto", u"automatic", u"autoselect", u"automatico", u"automatica"}))
        return 7;
    if (has({u"upper", u"top", u"superiore"}))
        return 1;
    if (has({u"lower", u"bottom", u"inferiore"}))
        return 2;
    if (has({u"middle", u"centrale"}))
        return 3;
    if (has({u"cassette", u"cassetto"}))
        return 14;
    return 0;
}

// For sources recognised as upper, upper and unknown the result is 1, 256, 257: the second upper
// finds 1 taken and gets the next free number. Standard codes end at 14, so they cannot collide
// with the numbers from 256 on.
std::vector<int> frBinCodes(const std::vector<std::pair<QString, QString>>& sources)
{
    std::vector<int> codes;
    codes.reserve(sources.size());
    int next = 256;
    for (const auto& [keyword, name] : sources) {
        int code = frStandardBinCode(keyword, name);
        if (code == 0 || std::find(codes.begin(), codes.end(), code) != codes.end())
            code = next++;
        codes.push_back(code);
    }
    return codes;
}

bool frSameBin(int a, int b) { return a == b || (IsDefaultBin(a) && IsDefaultBin(b)); }

// A backend without a print job of its own cannot print.
bool TfrPrinterBackend::BeginJob(int, const QString&, int, bool)
{
    throw EInvalidOperation(QStringLiteral("La stampante non può stampare"));
}
TCanvas& TfrPrinterBackend::PageCanvas(const QRect&)
{
    throw EInvalidOperation(QStringLiteral("Nessun lavoro di stampa"));
}
// BeginJob above always raises, so a backend that keeps these defaults has no job to advance, end
// or drop.
void TfrPrinterBackend::NewPage() {}
void TfrPrinterBackend::EndJob() {}
void TfrPrinterBackend::AbortJob() {}

// Writes into the global table, not into the object. PaperNames holds copies, so the virtual
// printer shows new names only after ApplySettings runs again.
void TfrPrinter::LocalizePaperNames()
{
    for (int i = 0; i < frPaperTableSize; ++i)
        frPaperInfo[i].Name = frLoadEngineString(55008 + i);
}

// Nothing is attached yet: both printer indexes are 0, so IsVirtual is already true and the
// settings methods work without a backend.
TfrPrinter::TfrPrinter() { LocalizePaperNames(); }

TfrPrinter::~TfrPrinter() = default;

void TfrPrinter::AttachPrinter(std::unique_ptr<TfrPrinterBackend> backend)
{
    // The previous backend is destroyed here. A null one is allowed and leaves the virtual printer
    // alone in the list.
    m_backend = std::move(backend);
    Printers.clear();
    PrinterIndex = 0;
    QStringList names;
    int current = -1;
    if (m_backend) {
        names = m_backend->PrinterNames();
        current = m_backend->CurrentPrinter();
    }
    if (!names.isEmpty()) {
        Printers = names;
        // An index outside the list, including -1 for no current printer, falls back to the first
        // printer.
        PrinterIndex = current >= 0 && current < names.size() ? current : 0;
    }
    m_defaultPrinter = names.isEmpty() ? QString() : names[PrinterIndex];
    Printers.append(frLoadEngineString(55007));
    // With two system printers the virtual one gets index 2, with none it gets 0. This must be set
    // before ReadSettings below, which tests IsVirtual and may switch to this index.
    VirtualPrinterIndex = static_cast<int>(Printers.size()) - 1;
    if (names.isEmpty()) {
        PrinterIndex = VirtualPrinterIndex;
        // Called directly because SetPrinterIndex would see an unchanged index and return without
        // filling the paper and source lists.
        ApplySettings();
    } else {
        ReadSettings();
    }
}

void TfrPrinter::AttachPrinter()
{
    // The backend's current printer is the one last chosen: the system's default stays as first seen.
    const QString defaultPrinter = m_defaultPrinter;
    // The backend moves into the parameter and back into the member, so the same object stays in
    // use.
    AttachPrinter(std::move(m_backend));
    // If the remembered default has left the system, the one just determined stays.
    if (Printers.indexOf(defaultPrinter) >= 0)
        m_defaultPrinter = defaultPrinter;
}

int TfrPrinter::DefaultPrinterIndex() const
{
    const int index = m_defaultPrinter.isEmpty() ? -1 : static_cast<int>(Printers.indexOf(m_defaultPrinter));
    // The virtual entry is no system printer, so a name found only there counts as absent.
    return index >= 0 && index < VirtualPrinterIndex ? index : -1;
}

void TfrPrinter::SetPrinterIndex(int index)
{
    // Choosing the current printer again does nothing, not even a new reading; Update is the way
    // to refresh.
    if (index == PrinterIndex || index < 0 || index >= Printers.size())
        return;
    PrinterIndex = index;
    if (index == VirtualPrinterIndex) {
        ApplySettings();
    } else if (m_backend && VirtualPrinterIndex > 0) {
        // The backend must switch first, as ReadSettings asks it about its current printer. If
        // that reading fails, ReadSettings calls back here with the virtual index; this ends
        // there, because ApplySettings does not read a device for the virtual printer.
        m_backend->SetCurrentPrinter(index);
        ReadSettings();
    }
}

void TfrPrinter::ReadSettings()
{
    if (IsVirtual() || !m_backend)
        return;
    try {
        TfrDeviceSettings device;
        if (!m_backend->ReadSettings(device)) {
            SetPrinterIndex(VirtualPrinterIndex);
            return;
        }
        const TfrDeviceMetrics m = m_backend->Metrics();
        PaperSize = device.PaperSize;
        // The size comes from the physical pixels, so it follows the orientation in force: 4961
        // pixels at 600 per inch give 4961 / 600 * 254, about 2100 tenths of a millimetre. Without
        // a resolution the device's own figure is used.
        PaperWidth = m.LogPixelsX > 0 ? frRound(double(m.PhysicalWidth) / m.LogPixelsX * 254) : device.PaperWidth;
        PaperHeight = m.LogPixelsY > 0 ? frRound(double(m.PhysicalHeight) / m.LogPixelsY * 254) : device.PaperHeight;

        PaperSizes.clear();
        PaperNames.clear();
        for (const TfrDevicePaper& p : m_backend->Papers()) {
            if (static_cast<int>(PaperSizes.size()) >= frMaxPapers)
                break;
            PaperSizes.push_back(p.Code);
            PaperNames.append(p.Name);
        }

        Bin = device.Bin;
        // The default entry takes one of the frMaxBins places, which leaves 255 for device
        // sources. Bins and BinNames must grow together, since they are matched by index.
        Bins.assign(1, -1);
        BinNames = QStringList{frLoadEngineString(55435)};
        for (const TfrDevicePaper& b : m_backend->Bins()) {
            if (static_cast<int>(Bins.size()) >= frMaxBins)
                break;
            Bins.push_back(b.Code);
            BinNames.append(b.Name);
        }
        Orientation = device.Orientation == 1 ? 1 : 0;
    } catch (const std::exception&) {
        // A failure may come after some fields or lists were replaced. Switching to the virtual
        // printer rebuilds both lists, so no half-filled list remains.
        SetPrinterIndex(VirtualPrinterIndex);
    }
}

void TfrPrinter::ApplySettings()
{
    if (IsVirtual() || !m_backend) {
        PaperSizes.clear();
        PaperNames.clear();
        for (const TPaperInfo& info : frPaperInfo) {
            PaperSizes.push_back(info.Typ);
            PaperNames.append(info.Name);
        }
        Bins.assign(1, -1);
        BinNames = QStringList{frLoadEngineString(55435)};
        // A custom size keeps the width and height already in the fields. A code missing from the
        // table, such as -1, also leaves them unchanged.
        if (PaperSize != frCustomPaperSize) {
            for (const TPaperInfo& info : frPaperInfo) {
                if (info.Typ == PaperSize) {
                    // The table is upright, so landscape swaps the sides: code 9 becomes 2970 x
                    // 2100.
                    PaperWidth = Orientation == 1 ? info.Y : info.X;
                    PaperHeight = Orientation == 1 ? info.X : info.Y;
                    break;
                }
            }
        }
        return;
    }
    TfrDeviceSettings device;
    device.PaperSize = PaperSize;
    // A size is sent only with the custom code; for other papers it stays 0 and the code alone
    // names the sheet.
    if (PaperSize == frCustomPaperSize) {
        device.PaperWidth = PaperWidth;
        device.PaperHeight = PaperHeight;
    }
    device.Orientation = Orientation == 1 ? 1 : 0;
    device.Copies = 1;  // copies are made by the engine
    device.Bin = Bin;
    m_backend->ApplySettings(device);
    // The device may keep something other than what was asked, so the fields are replaced by its
    // answer.
    ReadSettings();
}

void TfrPrinter::SetPageSettings(int paperSize, int width, int height, int bin, int orientation, bool force)
{
    // A running job keeps its paper: the request is dropped silently, even with `force`.
    if (m_backend && !IsVirtual() && m_backend->Printing())
        return;
    // Another source is applied even where the paper matches (a custom size compares no source).
    if (!force && MatchesPageSettings(paperSize, width, height, bin, orientation) &&
        (IsDefaultBin(bin) || frSameBin(bin, Bin)))
        return;
    // ApplySettings takes no arguments and reads these fields, so they must be set before it is
    // called.
    PaperSize = paperSize;
    PaperWidth = width;
    PaperHeight = height;
    Bin = bin;
    Orientation = orientation;
    try {
        ApplySettings();
    } catch (...) {
        // Keep what the device still holds, not the refused paper, so that the next request is compared with it.
        ReadSettings();
        throw;
    }
}

bool TfrPrinter::MatchesPageSettings(int paperSize, int width, int height, int bin, int orientation) const
{
    // Sizes pass through whole device pixels, so a tenth of a millimetre of difference is
    // tolerated: 1001 matches 1000, 1002 does not.
    if (paperSize == frCustomPaperSize && PaperSize == frCustomPaperSize)
        return std::abs(width - PaperWidth) <= 1 && std::abs(height - PaperHeight) <= 1 &&
               orientation == Orientation;
    // A request for the default source matches whatever source is set, so it does not cause a
    // change by itself.
    return paperSize == PaperSize && orientation == Orientation && (bin == Bin || IsDefaultBin(bin));
}

void TfrPrinter::GetPageMetrics(TfrPageMetrics& metrics) const
{
    if (IsVirtual() || !m_backend) {
        metrics.PageWidth = frRound(PaperWidth * frUnitsPerInch / 254);
        metrics.PageHeight = frRound(PaperHeight * frUnitsPerInch / 254);
        // The virtual printer has a fixed margin of 50 tenths, 5 mm, on every side; the print area
        // loses it twice in each direction. The device fields are not touched in this branch.
        metrics.OffsetX = metrics.OffsetY = frRound(50 * frUnitsPerInch / 254);
        metrics.PrintWidth = metrics.PageWidth - 2 * metrics.OffsetX;
        metrics.PrintHeight = metrics.PageHeight - 2 * metrics.OffsetY;
        return;
    }
    const TfrDeviceMetrics m = m_backend->Metrics();
    // A resolution of zero yields zero report sizes instead of a division by zero.
    const double kx = m.LogPixelsX > 0 ? frUnitsPerInch / m.LogPixelsX : 0;
    const double ky = m.LogPixelsY > 0 ? frUnitsPerInch / m.LogPixelsY : 0;
    metrics.DevPageWidth = m.PhysicalWidth;
    // Each value is rounded on its own from device pixels, so offsets and print width need not add
    // up exactly to the page width.
    metrics.PageWidth = frRound(kx * metrics.DevPageWidth);
    metrics.DevPageHeight = m.PhysicalHeight;
    metrics.PageHeight = frRound(ky * metrics.DevPageHeight);
    metrics.DevOffsetX = m.PhysicalOffsetX;
    metrics.OffsetX = frRound(kx * metrics.DevOffsetX);
    metrics.DevOffsetY = m.PhysicalOffsetY;
    metrics.OffsetY = frRound(ky * metrics.DevOffsetY);
    metrics.DevPrintWidth = m.PrintWidth;
    metrics.PrintWidth = frRound(kx * metrics.DevPrintWidth);
    metrics.DevPrintHeight = m.PrintHeight;
    metrics.PrintHeight = frRound(ky * metrics.DevPrintHeight);
}

int TfrPrinter::IndexOfPaperSize(int code) const
{
    for (size_t i = 0; i < PaperSizes.size(); ++i)
        if (PaperSizes[i] == code)
            return static_cast<int>(i);
    // An empty list gives -1, which is not a usable index.
    return static_cast<int>(PaperSizes.size()) - 1;
}

int TfrPrinter::IndexOfBin(int code) const
{
    for (size_t i = 0; i < Bins.size(); ++i)
        if (Bins[i] == code)
            return static_cast<int>(i);
    // Codes are compared exactly, so 65535 is not found here, yet it ends at entry 0, which is the
    // default source anyway.
    return 0;
}

void TfrPrinter::ShowPropertiesDialog()
{
    // The wrapper's own settings are read again by Update, after the caller decides.
    if (m_backend && !IsVirtual())
        m_backend->ShowPropertiesDialog();
}

// ---- engine start and stop ---------------------------------------------------------------------------------------

void frPrinterStart()
{
    // A second start keeps the existing wrapper and its settings.
    if (frPrinter)
        return;
    frPrinterReady = false;
    frPrinter = new TfrPrinter;
    try {
        std::unique_ptr<TfrPrinterBackend> backend;
        try {
            if (frPrinterBackendFactory)
                backend = frPrinterBackendFactory();
        } catch (const std::exception&) {
            backend.reset();  // a print system that fails counts as none
        }
        frPrinter->AttachPrinter(std::move(backend));
        // Read after attaching, when the field holds the device's own paper. If printers exist but
        // the current one was unreadable, the wrapper is virtual by now and the next branch
        // applies.
        frDefaultPaperSize = frPrinter->PaperSize;
        if (frPrinter->IsVirtual()) {
            // No usable printer: the wrapper's own code forces the next settings to apply, but new pages get
            // A4 rather than a code that names no paper.
            frPrinter->PaperSize = -1;
            frDefaultPaperSize = 9;
        }
    } catch (const std::exception&) {
    }
    // Set after a failed attachment too, since the wrapper itself exists by then.
    frPrinterReady = true;
}

void frPrinterStop()
{
    // Also destroys the backend the wrapper owns. The factory stays installed, so the engine can
    // be started again.
    delete frPrinter;
    frPrinter = nullptr;
    frPrinterReady = false;
    frDefaultPaperSize = 9;
    // The next start loads the names again through the constructor.
    for (TPaperInfo& info : frPaperInfo)
        info.Name.clear();
}

QString frPaperNamesText()
{
    if (!frPrinter || frPrinter->PaperNames.isEmpty())
        return QStringLiteral("No data");
    return frPrinter->PaperNames.join(u';');
}

QVariant frPaperCodesArray()
{
    // Codes are in the same order as the names of frPaperNamesText, so an index serves both;
    // without a wrapper the array is empty.
    QVariantList codes;
    if (frPrinter)
        for (int code : frPrinter->PaperSizes)
            codes.append(code);
    return VarArrayOf(codes);
}
