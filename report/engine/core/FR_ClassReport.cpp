/*
 * Implements the tree of report, pages and views, and the ways it is shown and edited. A report
 * owns its pages, its prepared pages in EMFPages and its Dictionary, and a page owns its views.
 * frObjectsChanged() marks the tree as changed, and TfrReport::FindObject() then rebuilds its name
 * index at the next lookup. ShowReport() prepares the report and hands it to the preview hooks,
 * while DesignReport() and EditPreparedPage() run a designer on the pages and afterwards restore
 * the state they switched. The globals frPrinter, frDesigner, frActiveReport and frOutputMode are
 * shared by these paths and also steer paper, page names and margins.
 */
#include "report/engine/core/FR_ClassReport.h"

#include "platform/FormatSettings.h"
#include "platform/Help.h"
#include "platform/MessageBox.h"
#include "platform/Variant.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "report/engine/core/FR_ClassDesigner.h"
#include "report/engine/core/FR_ClassDictionary.h"
#include "report/engine/core/FR_ClassEMFPages.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassMessages.h"
#include "report/engine/core/FR_ClassProgress.h"
#include "report/engine/core/FR_ClassValues.h"
#include "report/engine/core/FR_ClassView.h"
#include "report/engine/core/FR_DBRel.h"
#include "report/engine/core/FR_Pars.h"
#include "report/engine/core/FR_Prntr.h"

#include <QBuffer>
#include <QCursor>
#include <QGuiApplication>
#include <QHash>

#include <algorithm>
#include <exception>
#include <memory>

// ---- TfrPage ---------------------------------------------------------------------------------------------------

TfrPage::TfrPage() { ApplyPaperMetrics(); }

TfrPage::TfrPage(int size, int width, int height, int bin, int orientation)
{
    ChangePaper(size, width, height, bin, orientation);
}

// Sets the page's paper and refreshes PrnInfo from it. Without a printer the request is stored as
// given; with one, the page takes over what the printer reports after the request, which may
// differ from what was asked.
void TfrPage::ChangePaper(int size, int width, int height, int bin, int orientation)
{
    if (!frPrinter) {
        pgSize = size;
        pgWidth = width;
        pgHeight = height;
        pgBin = bin;
        pgOr = orientation;
        ApplyPaperMetrics();
        return;
    }
    try {
        frPrinter->SetPageSettings(size, width, height, bin, orientation, false);
    } catch (const std::exception&) {
        // The second try keeps width, height and orientation but gives up the size code and the
        // paper source. If it throws as well, the exception reaches the caller and the page keeps
        // its old paper, because the fields are assigned only below.
        frPrinter->SetPageSettings(256, width, height, -1, orientation, false);
    }
    pgSize = frPrinter->PaperSize;
    pgWidth = frPrinter->PaperWidth;
    pgHeight = frPrinter->PaperHeight;
    pgOr = frPrinter->Orientation;
    // A page on the default source stays there, whatever source a page before left on the printer.
    pgBin = frSameBin(bin, -1) || frPrinter->Bin == -1 ? 0xFFFF : frPrinter->Bin;
    frPrinter->GetPageMetrics(PrnInfo);
}

// Clear() deletes the views while the page's members still exist, and frActivePage is reset so
// that it does not point to a freed page.
TfrPage::~TfrPage()
{
    FinishBuild();
    if (frActivePage == this)
        frActivePage = nullptr;
    Clear();
}

void TfrPage::Add(TfrView* view)
{
    if (view && !m_objects.contains(view)) {
        m_objects.append(view);
        frObjectsChanged();
    }
}

// An index out of range is clamped: on a page with three objects, 99 appends and -1 puts the view
// first. Null and a view already on the page are ignored.
void TfrPage::Insert(int index, TfrView* view)
{
    if (view && !m_objects.contains(view)) {
        m_objects.insert(std::clamp<qsizetype>(index, 0, m_objects.size()), view);
        frObjectsChanged();
    }
}

void TfrPage::Delete(int index)
{
    if (index >= 0 && index < m_objects.size())
        delete m_objects.takeAt(index);
}

// Ownership passes to the caller, who has to delete the view or add it to a page again. Null for
// an index out of range.
TfrView* TfrPage::Take(int index)
{
    if (index < 0 || index >= m_objects.size())
        return nullptr;
    frObjectsChanged();
    return m_objects.takeAt(index);
}

void TfrPage::Clear()
{
    // The list is emptied before the views are deleted, so a view's destructor that reaches back
    // to the page does not meet half-deleted entries.
    const QList<TfrView*> objects = std::exchange(m_objects, {});
    qDeleteAll(objects);
    frObjectsChanged();
}

TfrView* TfrPage::FindObject(const QString& name) const
{
    for (TfrView* v : m_objects)
        if (v->Name.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    return nullptr;
}

// Returns the position in the object list, not the ID, so the result holds only until the list
// changes; -1 when no object has the ID.
int TfrPage::FindObjectByID(int id) const
{
    for (qsizetype i = 0; i < m_objects.size(); ++i)
        if (m_objects[i]->ObjectId == id)
            return static_cast<int>(i);
    return -1;
}

void TfrPage::ApplyPaperMetrics()
{
    // An inch is 254 tenths of a millimetre, so a width of 2100 gives 2100 / 254 = 8.27 inches,
    // times frUnitsPerInch and rounded.
    auto units = [](int tenthsMm) { return static_cast<int>(Round(tenthsMm / 254.0 * frUnitsPerInch)); };
    // pgWidth and pgHeight are stored for the upright sheet and swapped for any orientation but 0:
    // 2100 x 2970 with pgOr 1 is laid out 2970 wide and 2100 high.
    const int w = pgOr == 0 ? pgWidth : pgHeight;
    const int h = pgOr == 0 ? pgHeight : pgWidth;
    PrnInfo = TfrPageMetrics{};
    // Without a printer there is no unprintable edge to allow for, so the printable size equals
    // the whole sheet.
    PrnInfo.PageWidth = PrnInfo.PrintWidth = PrnInfo.DevPageWidth = PrnInfo.DevPrintWidth = units(w);
    PrnInfo.PageHeight = PrnInfo.PrintHeight = PrnInfo.DevPageHeight = PrnInfo.DevPrintHeight = units(h);
}

int TfrPage::GetLeftMargin() const
{
    if (!UseMargins)
        return 0;
    // A margin of 0 means "not set" and falls back to the printer's own unprintable edge.
    return LeftMargin != 0 ? LeftMargin : PrnInfo.OffsetX;
}

int TfrPage::GetTopMargin() const
{
    if (!UseMargins)
        return 0;
    return TopMargin != 0 ? TopMargin : PrnInfo.OffsetY;
}

// Returns the x position of the right edge, not the width of the margin: with PageWidth 756 and
// RightMargin 36 it is 720. Without margins it is the sheet's edge, and with a margin of 0 the end
// of the printable area.
int TfrPage::GetRightMargin() const
{
    if (!UseMargins)
        return PrnInfo.PageWidth;
    return RightMargin != 0 ? PrnInfo.PageWidth - RightMargin : PrnInfo.OffsetX + PrnInfo.PrintWidth;
}

int TfrPage::GetBottomMargin() const
{
    int result = !UseMargins        ? PrnInfo.PageHeight
                 : BottomMargin != 0 ? PrnInfo.PageHeight - BottomMargin
                                     : PrnInfo.OffsetY + PrnInfo.PrintHeight;
    // In output mode the room for the page footer is taken off whichever bottom edge was chosen
    // above, so it also applies to a page without margins.
    if (frOutputMode == 1)
        result -= PageFooterHeight();
    return result;
}

bool TfrPage::EditScript()
{
    if (!frDesigner)
        return false;
    // The editor edits objects: a control carries the script (a control shows only the script pane).
    TfrControl holder;
    holder.Name = Name;
    holder.ParentPage = this;
    holder.Script = Script;
    if (!frDesigner->EditScript(holder))
        return false;
    // The designer worked on the holder's copy, so a cancelled edit leaves the page's script as it
    // was.
    Script = holder.Script;
    return true;
}

void TfrPage::CreateUniqueName()
{
    // Takes the lowest free number, so gaps are filled: beside Page1 and Page3 the new name is
    // Page2. Only the pages of frActiveReport are compared, and without an active report the name
    // is Page1. If all 10000 candidates are taken, the name stays unchanged.
    for (int n = 1; n <= 10000; ++n) {
        const QString candidate = QStringLiteral("Page") + QString::number(n);
        bool taken = false;
        if (frActiveReport) {
            for (TfrPage* p : frActiveReport->Pages.Pages())
                if (p != this && p->Name.compare(candidate, Qt::CaseInsensitive) == 0)
                    taken = true;
        }
        if (!taken) {
            Name = candidate;
            return;
        }
    }
}

// ---- TfrPages --------------------------------------------------------------------------------------------------

TfrPages::~TfrPages() { Clear(); }

TfrPage* TfrPages::Add()
{
    // The constructor goes through ChangePaper(), so a new page takes its paper from the printer
    // selected at this moment.
    auto* page = new TfrPage(frDefaultPaperSize, 0, 0, -1, 0);
    m_pages.append(page);
    frObjectsChanged();
    return page;
}

void TfrPages::Add(TfrPage* page)
{
    if (page && !m_pages.contains(page)) {
        m_pages.append(page);
        frObjectsChanged();
    }
}

void TfrPages::Delete(int index)
{
    if (index >= 0 && index < m_pages.size()) {
        delete m_pages.takeAt(index);
        frObjectsChanged();
    }
}

// The page is handed to the caller undeleted; EditPreparedPage() relies on this to give back a
// page that it does not own.
TfrPage* TfrPages::Take(int index)
{
    if (index < 0 || index >= m_pages.size())
        return nullptr;
    frObjectsChanged();
    return m_pages.takeAt(index);
}

void TfrPages::Move(int from, int to)
{
    if (from < 0 || from >= m_pages.size() || to < 0 || to >= m_pages.size())
        return;
    m_pages.move(from, to);
    // Nothing was added or removed, but the page order decides which of two objects with the same
    // name FindObject() returns, so the index has to be rebuilt.
    frObjectsChanged();
}

void TfrPages::Clear()
{
    const QList<TfrPage*> pages = std::exchange(m_pages, {});
    qDeleteAll(pages);
    frObjectsChanged();
}

// ---- TfrReport -------------------------------------------------------------------------------------------------

TfrPreviewHook frPreviewHook;

// Disconnects the report's preview for the lifetime of this object. The decision is made once and
// kept in m_lent, so the destructor reconnects only what the constructor disconnected, also when
// the scope is left by an exception.
TfrLentPreviewPages::TfrLentPreviewPages(TfrReport& report)
    : m_report(report), m_lent(report.Preview && report.EMFPages->Count() == 0 && frPreviewHook.Disconnect)
{
    if (m_lent)
        frPreviewHook.Disconnect(report.Preview, report);
}

TfrLentPreviewPages::~TfrLentPreviewPages()
{
    // Preview is tested again because it may have been cleared in the meantime.
    if (m_lent && frPreviewHook.Connect && m_report.Preview)
        frPreviewHook.Connect(m_report.Preview, m_report);
}

namespace {
// One counter serves all reports, so a change in one makes the others rebuild their index as well
// at their next lookup. That costs time but cannot give a wrong answer.
quint64 g_objectGeneration = 1;
}

void frObjectsChanged() { ++g_objectGeneration; }

TfrReport::TfrReport(QObject* owner)
    : QObject(owner), Pages(this), EMFPages(new TfrEMFPages(this)), Dictionary(new TfrDataDictionary(this))
{
    FileName = frLoadEngineString(55209);
    ResetReportInfo();
}

// The parser is unbound while the Dictionary and the pages still exist. The pages are cleared here
// and not left to the destructor of Pages, so they go before the two globals are reset, and
// neither global is left pointing to this report.
TfrReport::~TfrReport()
{
    frUnbindParser(this);
    delete Dictionary;
    delete EMFPages;
    Pages.Clear();
    if (frActiveReport == this)
        frActiveReport = nullptr;
    if (frBuildReport == this)
        frBuildReport = nullptr;
}

TfrView* TfrReport::FindObject(const QString& name) const
{
    // The index is rebuilt only when the generation has moved since the last build, so repeated
    // lookups cost one hash access. A renamed object is found under its new name only after a
    // frObjectsChanged().
    if (m_objectIndexGeneration != g_objectGeneration) {
        m_objectIndex.clear();
        for (TfrPage* page : Pages.Pages())
            for (TfrView* v : page->Objects())
            {
                const QString key = v->Name.toUpper();
                // The first object of a name wins, in page order and then in object order, as a
                // plain walk would give.
                if (!m_objectIndex.contains(key))
                    m_objectIndex.insert(key, v);
            }
        m_objectIndexGeneration = g_objectGeneration;
    }
    return m_objectIndex.value(name.toUpper(), nullptr);
}

void TfrReport::ResetReportInfo()
{
    ReportComment.clear();
    ReportName.clear();
    ReportAutor.clear();
    ReportVersionMajor.clear();
    ReportVersionMinor.clear();
    ReportVersionRelease.clear();
    ReportVersionBuild.clear();
    ReportCreateDate = Now();
    ReportLastChange = ReportCreateDate;
    ReportPasswordProtected = false;
    ReportPassword.clear();
    ReportGeneratorVersion = 88;
}

void TfrReport::Clear()
{
    Pages.Clear();
    Dictionary->Clear();
    DoublePass = false;
    frOutputMode = 0;
    // ResetReportInfo() would put the generator version back to its default, so the current value
    // is carried across the reset.
    const quint8 generator = ReportGeneratorVersion;
    ResetReportInfo();
    ReportGeneratorVersion = generator;
}

void TfrReport::SelectPrinterByName(const QString& name)
{
    if (!PrintToDefault && frPrinter) {
        const qsizetype index = frPrinter->Printers.indexOf(name);
        try {
            if (index >= 0)
                frPrinter->SetPrinterIndex(static_cast<int>(index));
        } catch (const std::exception&) {
            // A printer that fails to answer leaves the wrapper on the one it had; pages follow it.
        }
    }
    // The name is kept even if no such printer exists here or the default printer is used, so the
    // report's own choice is not lost.
    PrinterName = name;
}

// Selects a printer and refits all pages to it. On failure it shows a message, tries to return to
// the old printer and answers false.
bool TfrReport::ChangePrinter(int oldIndex, int newIndex)
{
    if (!frPrinter)
        return false;
    // Every page takes its paper again on the printer now selected.
    auto reapplyPapers = [this] {
        frPrinter->PaperSize = -1;
        // The page's stored paper is passed as the request, and ChangePaper() writes back what the
        // selected printer made of it.
        for (TfrPage* page : Pages.Pages())
            page->ChangePaper(page->pgSize, page->pgWidth, page->pgHeight, page->pgBin, page->pgOr);
    };
    try {
        frPrinter->SetPrinterIndex(newIndex);
        // A printer that cannot give its settings leaves the wrapper on another one: that is no valid choice.
        if (frPrinter->PrinterIndex != newIndex)
            throw EInvalidOperation(QStringLiteral("printer %1 not selected").arg(newIndex));
        PrinterName = frPrinter->Printers.value(newIndex);
        reapplyPapers();
        return true;
    } catch (const std::exception&) {
        frShowMessage(this, frLoadEngineString(55210), frLoadEngineString(55206), MessageBoxes::Icon::Error);
        try {
            frPrinter->SetPrinterIndex(oldIndex);
        } catch (const std::exception&) {
            // The wrapper stays where its own fallback put it.
        }
        // Read from the wrapper's actual index and not from oldIndex, since going back may have
        // failed too.
        PrinterName = frPrinter->Printers.value(frPrinter->PrinterIndex);
        try {
            // The pages may have been refitted in part before the failure, so all are fitted
            // again. A further error is swallowed here, as the user has already been told.
            reapplyPapers();
        } catch (const std::exception&) {
        }
        return false;
    }
}

// ---- building and output -----------------------------------------------------------------------------------------

void TfrReport::ShowReport()
{
    PrepareReport();
    ShowPreparedReport();
}

QString TfrReport::PreviewCaption() const
{
    QString caption = frLoadEngineString(55207);
    if (!Title.isEmpty())
        caption += QStringLiteral(" - ") + Title;
    return caption;
}

void TfrReport::ShowPreparedReport()
{
    // These are set before the page count is tested, so they change even when there is nothing to
    // show.
    frActiveReport = this;
    frBuildReport = this;
    frOutputMode = 1;
    frActiveBand = nullptr;
    if (EMFPages->Count() == 0)
        return;
    const QString caption = PreviewCaption();
    // With a Preview attached and no designer running, only Connect is considered; the separate
    // window is not a fallback for a missing Connect. While m_designing is set, the output goes to
    // that window even if a Preview exists.
    if (!m_designing && Preview) {
        if (frPreviewHook.Connect)
            frPreviewHook.Connect(Preview, *this);
    } else if (frPreviewHook.Show) {
        frPreviewHook.Show(*this, caption);
    }
    frProcessPendingEvents();
}

int TfrReport::DesignReport()
{
    // The printer is selected first because a page added below takes its paper from it.
    SelectPrinterByName(PrinterName);
    if (Pages.Count() == 0)
        Pages.Add();
    frActiveReport = this;
    if (!frDesignerClass)
        return MessageBoxes::mrCancel;
    const QString helpFile = Help::ApplicationHelpFile();
    Help::SetApplicationHelpFile(QStringLiteral("VAvive.hlp"));
    TfrReportDesigner* const previous = frDesigner;
    m_designing = true;
    // Declared before the designer, so it is destroyed after it: the designer is freed first, and
    // then the earlier designer, the flag and the help file come back. This holds for the early
    // return and for an exception as well.
    struct Restore {
        TfrReport* report;
        TfrReportDesigner* previous;
        QString help;
        ~Restore()
        {
            frDesigner = previous;
            report->m_designing = false;
            Help::SetApplicationHelpFile(help);
        }
    } restore{this, previous, helpFile};
    std::unique_ptr<TfrReportDesigner> designer(frDesignerClass(true));
    if (!designer)
        return MessageBoxes::mrCancel;
    designer->Page = Pages[0];
    frDesigner = designer.get();
    return designer->ShowModal();
}

// Lends the report's page list to one prepared page so that the normal designer can edit it. The
// template is saved to memory and the list emptied, the prepared page is put in, and the Restore
// object reverses this on every way out after it is set up.
void TfrReport::EditPreparedPage(int index)
{
    if (!frDesignerClass || index < 0 || index >= EMFPages->Count())
        return;
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    bool cursorShown = true;
    // Called on both the normal and the failing path; the flag makes sure the one override set
    // above is removed only once.
    auto restoreCursor = [&cursorShown] {
        if (cursorShown)
            QGuiApplication::restoreOverrideCursor();
        cursorShown = false;
    };
    // The designer already open lets go of its page while this one edits the prepared page.
    TfrReportDesigner* const kept = frDesigner;
    if (kept)
        kept->Page = nullptr;
    QByteArray snapshot;
    {
        QBuffer buffer(&snapshot);
        buffer.open(QIODevice::WriteOnly);
        SaveTemplateToStream(buffer);
    }
    Pages.Clear();
    std::unique_ptr<TfrReportDesigner> designer;
    // Whatever happens, the prepared page goes back to its owner and the template is restored.
    struct Restore {
        TfrReport* report;
        QByteArray& snapshot;
        TfrReportDesigner* kept;
        std::unique_ptr<TfrReportDesigner>& designer;
        ~Restore()
        {
            // The pages are taken out and not deleted: the prepared page still belongs to its
            // EMFPages entry, and Pages.Clear() would free it a second time. This has to happen
            // before the template is loaded into the same list.
            while (report->Pages.Count() > 0)
                report->Pages.Take(0);
            QBuffer buffer(&snapshot);
            buffer.open(QIODevice::ReadOnly);
            report->LoadTemplateFromStream(buffer);
            designer.reset();
            frDesigner = kept;
            // Clearing the list freed the pages the kept designer knew, so it gets the first page
            // of the reloaded template, or null if there is none.
            if (kept)
                kept->Page = report->Pages.Count() > 0 ? report->Pages[0] : nullptr;
        }
    } restore{this, snapshot, kept, designer};
    try {
        EMFPages->LoadPage(index);
    } catch (...) {
        restoreCursor();
        throw;
    }
    // get() only borrows the pointer; the entry in EMFPages stays the owner while Pages lists the
    // page too.
    TfrPage* page = EMFPages->Pages(index).Page.get();
    Pages.Add(page);
    frActiveReport = this;
    designer.reset(frDesignerClass(false));
    restoreCursor();
    if (!designer)
        return;
    designer->Page = page;
    frDesigner = designer.get();
    designer->ShowModal();
    if (designer->GetModified()) {
        const int answer = frShowMessage(this, frLoadEngineString(55306) + u'?', frLoadEngineString(55006),
                                         MessageBoxes::Icon::Question, {MessageBoxes::mrYes, MessageBoxes::mrNo});
        if (answer == MessageBoxes::mrYes)
            EMFPages->StorePage(index);
    }
}

// ---- callbacks of objects and bands --------------------------------------------------------------------------------

void TfrReport::DoBeforePrint(QStringList& memo, TfrView* view)
{
    // Only blob fields load: a bound date or number field keeps going through the text's own formatting.
    if (TField* field = view ? view->BlobContentField() : nullptr)
        view->LoadFromBlobField(*field);
    // Runs after the blob has been loaded, so the handler sees the view with its content and has
    // the last word on the memo.
    if (OnBeforePrint)
        OnBeforePrint(memo, view);
}

void TfrReport::BeginColumn(TfrBand* band)
{
    if (OnBeginColumn)
        OnBeginColumn(band);
}

// The width is passed by reference, so a handler can change it for the caller; without a handler
// it stays as it came.
void TfrReport::PrintColumn(int colNo, int& width)
{
    if (OnPrintColumn)
        OnPrintColumn(colNo, width);
}

QString TfrReport::ProgressText(int n) const
{
    // The prefix, two spaces and the number come first. In the final pass of a prepared double
    // pass, or with a CurrentFilter, the joining text and frTotalPages follow, for example "3",
    // text 55199 and "12".
    QString text = ProgressPrefix + QStringLiteral("  ") + QString::number(n);
    if ((DoublePassPrepared && FinalPass) || CurrentFilter)
        text += u' ' + frLoadEngineString(55199) + u' ' + QString::number(frTotalPages);
    return text;
}

void TfrReport::UpdateProgress(int n)
{
    // A handler replaces the built-in text even when ShowProgress is on. Pending events are
    // processed in either case, so the windows stay responsive during a long run.
    if (OnProgress) {
        OnProgress(n);
    } else if (ShowProgress) {
        frSetProgressText(ProgressText(n));
    }
    frProcessPendingEvents();
}

// ---- page script properties ------------------------------------------------------------------------------------

namespace {

// Numbering starts at 1 because PagePropIdOf() returns 0 for an unknown name, which then falls to
// the default branch of both switches.
enum PagePropId {
    ppType = 1, ppVisible, ppBorderStyle, ppCaption, ppColor, ppLeft, ppTop, ppWidth, ppHeight, ppPosition,
    ppOnActivate, ppSize, ppLeftMargin, ppTopMargin, ppRightMargin, ppBottomMargin, ppOrientation,
    ppPrintToPrevPage, ppStretchToPrintable, ppColumns, ppColumnWidth, ppColumnGap, ppOnBeforePrint, ppName,
};

// The table is built once and its keys are upper case, so property names match in any letter case.
// A new property needs an entry here, in DescribeProperties() and in the two accessors.
int PagePropIdOf(const QString& name)
{
    static const QHash<QString, int> ids = {
        {QStringLiteral("TYPE"), ppType}, {QStringLiteral("VISIBLE"), ppVisible},
        {QStringLiteral("BORDERSTYLE"), ppBorderStyle}, {QStringLiteral("CAPTION"), ppCaption},
        {QStringLiteral("COLOR"), ppColor}, {QStringLiteral("LEFT"), ppLeft}, {QStringLiteral("TOP"), ppTop},
        {QStringLiteral("WIDTH"), ppWidth}, {QStringLiteral("HEIGHT"), ppHeight},
        {QStringLiteral("POSITION"), ppPosition}, {QStringLiteral("ONACTIVATE"), ppOnActivate},
        {QStringLiteral("SIZE"), ppSize}, {QStringLiteral("LEFTMARGIN"), ppLeftMargin},
        {QStringLiteral("TOPMARGIN"), ppTopMargin}, {QStringLiteral("RIGHTMARGIN"), ppRightMargin},
        {QStringLiteral("BOTTOMMARGIN"), ppBottomMargin}, {QStringLiteral("ORIENTATION"), ppOrientation},
        {QStringLiteral("PRINTTOPREVPAGE"), ppPrintToPrevPage},
        {QStringLiteral("STRETCHTOPRINTABLE"), ppStretchToPrintable}, {QStringLiteral("COLUMNS"), ppColumns},
        {QStringLiteral("COLUMNWIDTH"), ppColumnWidth}, {QStringLiteral("COLUMNGAP"), ppColumnGap},
        {QStringLiteral("ONBEFOREPRINT"), ppOnBeforePrint}, {QStringLiteral("NAME"), ppName},
    };
    return ids.value(name.toUpper(), 0);
}

// Report units to tenths of a millimetre and back.
int UnitsToTenths(const QVariant& value) { return static_cast<int>(Round(VarAsFloat(value) * 10 * 5 / 18)); }
// 18 units are 5 mm, so 2100 tenths give 210 * 18 / 5 = 756 units, and 756 gives 2100 again. Whole
// units survive the trip through tenths, but tenths may not: 1 tenth is 0.36 units and rounds to
// 0.
int TenthsToUnits(int tenths) { return static_cast<int>(Round(tenths / 10.0 * 18 / 5)); }

}  // namespace

void TfrPage::DescribeProperties()
{
    // Emptying the list first lets the description be made again without doubling the entries.
    ClearProperties();
    // Shared by OnActivate and OnBeforePrint, which both edit the one Script of the page. The
    // editor changes a copy, which is taken over only when it was confirmed.
    TfrPropEditor scriptEditor = [this] {
        QStringList lines = Script;
        if (frDesigner && frDesigner->EditLines(lines))
            Script = lines;
    };
    AddEnumProperty(QStringLiteral("Type"), QStringLiteral("ptReport;ptDialog"), VarArrayOf({0, 1}));
    AddProperty(QStringLiteral("Visible"), frdtBoolean);
    // Names and values pair by position: bsDialog stands for 3 and bsSizeable for 2. Adding a name
    // means adding its value at the same place.
    AddEnumProperty(QStringLiteral("BorderStyle"), QStringLiteral("bsDialog;bsSizeable"), VarArrayOf({3, 2}));
    AddProperty(QStringLiteral("Caption"), frdtString);
    AddProperty(QStringLiteral("Color"), frdtColor);
    AddProperty(QStringLiteral("Left"), frdtInteger);
    AddProperty(QStringLiteral("Top"), frdtInteger);
    AddProperty(QStringLiteral("Width"), frdtInteger);
    AddProperty(QStringLiteral("Height"), frdtInteger);
    AddEnumProperty(QStringLiteral("Position"), QStringLiteral("poDesigned;poScreenCenter"), VarArrayOf({0, 4}));
    AddProperty(QStringLiteral("OnActivate"), frdtHasEditor | frdtOneObject, scriptEditor);
    AddEnumProperty(QStringLiteral("Size"), frPaperNamesText(), frPaperCodesArray());
    AddProperty(QStringLiteral("LeftMargin"), frdtInteger);
    AddProperty(QStringLiteral("TopMargin"), frdtInteger);
    AddProperty(QStringLiteral("RightMargin"), frdtInteger);
    AddProperty(QStringLiteral("BottomMargin"), frdtInteger);
    AddEnumProperty(QStringLiteral("Orientation"), QStringLiteral("poPortrait;poLandscape"), VarArrayOf({0, 1}));
    AddProperty(QStringLiteral("PrintToPrevPage"), frdtBoolean);
    AddProperty(QStringLiteral("StretchToPrintable"), frdtBoolean);
    AddProperty(QStringLiteral("Columns"), frdtInteger);
    AddProperty(QStringLiteral("ColumnWidth"), frdtInteger);
    AddProperty(QStringLiteral("ColumnGap"), frdtInteger);
    AddProperty(QStringLiteral("OnBeforePrint"), frdtHasEditor | frdtOneObject, scriptEditor);
    AddProperty(QStringLiteral("Name"), frdtString | frdtOneObject);
}

// Takes values from scripts and the designer. Several are brought into range: Type and Orientation
// become 0 for anything but 1, and Columns is at least 1.
void TfrPage::SetProperty(const QString& name, const QVariant& value)
{
    TfrObject::SetProperty(name, value);
    const bool dialog = PageType == 1;
    switch (PagePropIdOf(name)) {
    case ppType: PageType = VarAsInteger(value) == 1 ? 1 : 0; break;
    case ppVisible: Visible = VarAsBoolean(value); break;
    case ppBorderStyle: BorderStyle = VarAsInteger(value); break;
    case ppCaption: Caption = VarToStr(value); break;
    case ppColor: Color = VarAsInteger(value); break;
    case ppLeft: Left = VarAsInteger(value); break;
    case ppTop: Top = VarAsInteger(value); break;
    case ppWidth:
        if (dialog)
            Width = VarAsInteger(value);
        else
            ChangePaper(frCustomPaperSize, UnitsToTenths(value), pgHeight, pgBin, pgOr);
        break;
    case ppHeight:
        if (dialog)
            Height = VarAsInteger(value);
        else
            ChangePaper(frCustomPaperSize, pgWidth, UnitsToTenths(value), pgBin, pgOr);
        break;
    case ppPosition: Position = VarAsInteger(value); break;
    case ppSize: ChangePaper(VarAsInteger(value), pgWidth, pgHeight, pgBin, pgOr); break;
    case ppLeftMargin: LeftMargin = VarAsInteger(value); break;
    case ppTopMargin: TopMargin = VarAsInteger(value); break;
    case ppRightMargin: RightMargin = VarAsInteger(value); break;
    case ppBottomMargin: BottomMargin = VarAsInteger(value); break;
    case ppOrientation: ChangePaper(pgSize, pgWidth, pgHeight, pgBin, VarAsInteger(value) == 1 ? 1 : 0); break;
    case ppPrintToPrevPage: PrintToPrevPage = VarAsBoolean(value); break;
    // The property is the opposite of the field: stretching to the printable area turns UseMargins
    // off.
    case ppStretchToPrintable: UseMargins = !VarAsBoolean(value); break;
    case ppColumns: Columns = std::max(1, VarAsInteger(value)); break;
    case ppColumnWidth: ColumnWidth = VarAsInteger(value); break;
    case ppColumnGap: ColumnGap = VarAsInteger(value); break;
    case ppName: Name = VarToStr(value); break;
    default: break;  // the script events are edited, not set
    }
}

QVariant TfrPage::GetProperty(const QString& name)
{
    QVariant result = TfrObject::GetProperty(name);
    // An answer from the base class comes first; the page's own properties are consulted only when
    // that is null.
    if (!VarIsNull(result))
        return result;
    const bool dialog = PageType == 1;
    const bool output = frOutputMode == 1;
    switch (PagePropIdOf(name)) {
    case ppType: return PageType;
    case ppVisible: return Visible;
    case ppBorderStyle: return BorderStyle;
    case ppCaption: return Caption;
    case ppColor: return Color;
    case ppLeft: return Left;
    case ppTop: return Top;
    case ppWidth: return dialog ? Width : TenthsToUnits(pgWidth);
    case ppHeight: return dialog ? Height : TenthsToUnits(pgHeight);
    case ppPosition: return Position;
    case ppOnActivate:
    case ppOnBeforePrint: return Script.join(QStringLiteral("\r\n"));
    case ppSize: return pgSize;
    case ppLeftMargin: return output ? GetLeftMargin() : LeftMargin;
    case ppTopMargin: return output ? GetTopMargin() : TopMargin;
    // In output mode this is a position on the sheet, otherwise the stored margin: with a page
    // width of 756 and a margin of 36 a script reads 720 during output and 36 before. Writing the
    // property sets the stored margin in both modes.
    case ppRightMargin: return output ? GetRightMargin() : RightMargin;
    case ppBottomMargin: return output ? GetBottomMargin() : BottomMargin;
    case ppOrientation: return pgOr;
    case ppPrintToPrevPage: return PrintToPrevPage;
    case ppStretchToPrintable: return !UseMargins;
    case ppColumns: return Columns;
    case ppColumnGap: return ColumnGap;
    case ppName: return Name;
    default: return VarNull();  // ColumnWidth is not read back
    }
}
