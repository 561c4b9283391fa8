#include "report/engine/core/FR_ClassReport.h"

#include "platform/FormatSettings.h"
#include "platform/Variant.h"
#include "report/engine/core/FR_ClassDictionary.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassView.h"
#include "report/engine/core/FR_Pars.h"
#include "report/engine/core/FR_Prntr.h"

#include <exception>

// ---- TfrPage ---------------------------------------------------------------------------------------------------

TfrPage::TfrPage() { ApplyPaperMetrics(); }

TfrPage::TfrPage(int size, int width, int height, int bin, int orientation)
{
    ChangePaper(size, width, height, bin, orientation);
}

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
        frPrinter->SetPageSettings(256, width, height, -1, orientation, false);
    }
    pgSize = frPrinter->PaperSize;
    pgWidth = frPrinter->PaperWidth;
    pgHeight = frPrinter->PaperHeight;
    pgOr = frPrinter->Orientation;
    pgBin = frPrinter->Bin == -1 ? 0xFFFF : frPrinter->Bin;
    frPrinter->GetPageMetrics(PrnInfo);
}

TfrPage::~TfrPage()
{
    if (frActivePage == this)
        frActivePage = nullptr;
    Clear();
}

void TfrPage::Add(TfrView* view)
{
    if (view && !m_objects.contains(view))
        m_objects.append(view);
}

void TfrPage::Delete(int index)
{
    if (index >= 0 && index < m_objects.size())
        delete m_objects.takeAt(index);
}

TfrView* TfrPage::Take(int index)
{
    if (index < 0 || index >= m_objects.size())
        return nullptr;
    return m_objects.takeAt(index);
}

void TfrPage::Clear()
{
    const QList<TfrView*> objects = std::exchange(m_objects, {});
    qDeleteAll(objects);
}

TfrView* TfrPage::FindObject(const QString& name) const
{
    for (TfrView* v : m_objects)
        if (v->Name.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    return nullptr;
}

int TfrPage::FindObjectByID(int id) const
{
    for (qsizetype i = 0; i < m_objects.size(); ++i)
        if (m_objects[i]->ObjectId == id)
            return static_cast<int>(i);
    return -1;
}

void TfrPage::ApplyPaperMetrics()
{
    auto units = [](int tenthsMm) { return static_cast<int>(Round(tenthsMm / 254.0 * frUnitsPerInch)); };
    const int w = pgOr == 0 ? pgWidth : pgHeight;
    const int h = pgOr == 0 ? pgHeight : pgWidth;
    PrnInfo = TfrPageMetrics{};
    PrnInfo.PageWidth = PrnInfo.PrintWidth = PrnInfo.DevPageWidth = PrnInfo.DevPrintWidth = units(w);
    PrnInfo.PageHeight = PrnInfo.PrintHeight = PrnInfo.DevPageHeight = PrnInfo.DevPrintHeight = units(h);
}

int TfrPage::GetLeftMargin() const
{
    if (!UseMargins)
        return 0;
    return LeftMargin != 0 ? LeftMargin : PrnInfo.OffsetX;
}

int TfrPage::GetTopMargin() const
{
    if (!UseMargins)
        return 0;
    return TopMargin != 0 ? TopMargin : PrnInfo.OffsetY;
}

int TfrPage::GetRightMargin() const
{
    if (!UseMargins)
        return PrnInfo.PageWidth;
    return RightMargin != 0 ? PrnInfo.PageWidth - RightMargin : PrnInfo.OffsetX + PrnInfo.PrintWidth;
}

int TfrPage::GetBottomMargin() const
{
    // The page footer's height is taken off in output mode once pages carry their runtime bands.
    if (!UseMargins)
        return PrnInfo.PageHeight;
    return BottomMargin != 0 ? PrnInfo.PageHeight - BottomMargin : PrnInfo.OffsetY + PrnInfo.PrintHeight;
}

void TfrPage::CreateUniqueName()
{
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
    auto* page = new TfrPage(frDefaultPaperSize, 0, 0, -1, 0);
    m_pages.append(page);
    return page;
}

void TfrPages::Add(TfrPage* page)
{
    if (page && !m_pages.contains(page))
        m_pages.append(page);
}

void TfrPages::Delete(int index)
{
    if (index >= 0 && index < m_pages.size())
        delete m_pages.takeAt(index);
}

void TfrPages::Move(int from, int to)
{
    if (from < 0 || from >= m_pages.size() || to < 0 || to >= m_pages.size())
        return;
    m_pages.move(from, to);
}

void TfrPages::Clear()
{
    const QList<TfrPage*> pages = std::exchange(m_pages, {});
    qDeleteAll(pages);
}

// ---- TfrReport -------------------------------------------------------------------------------------------------

TfrReport::TfrReport(QObject* owner) : QObject(owner), Pages(this), Dictionary(new TfrDataDictionary(this))
{
    FileName = frLoadEngineString(55209);
    ResetReportInfo();
}

TfrReport::~TfrReport()
{
    delete Dictionary;
    if (frActiveReport == this)
        frActiveReport = nullptr;
    if (frBuildReport == this)
        frBuildReport = nullptr;
}

TfrView* TfrReport::FindObject(const QString& name) const
{
    for (TfrPage* page : Pages.Pages())
        if (TfrView* v = page->FindObject(name))
            return v;
    return nullptr;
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
    PrinterName = name;
}

QString TfrReport::GetValueText(const QString& expression)
{
    if (!frParser)
        return {};
    return VarToStr(frParser->EvaluateExpression(expression));
}

void TfrReport::DoBeforePrint(QStringList& memo, TfrView* view)
{
    if (OnBeforePrint)
        OnBeforePrint(memo, view);
}

void TfrReport::ExportObject(TfrView*) {}

void TfrReport::ExportText(const QRect&, int, int, TfrView*, int, const QString&) {}
