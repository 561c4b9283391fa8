#include "report/engine/core/FR_ClassPrint.h"

#include "platform/Canvas.h"
#include "platform/Exceptions.h"
#include "platform/FormatSettings.h"
#include "platform/MessageBox.h"
#include "report/engine/core/FR_ClassEMFPages.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassMessages.h"
#include "report/engine/core/FR_ClassProgress.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_Prntr.h"

#include <QRect>

#include <algorithm>
#include <array>
#include <vector>

TfrPrintDialogHook frPrintDialogHook;

QList<int> frParsePageList(const QString& source, int pageCount)
{
    QString text;
    text.reserve(source.size() + 8);
    for (QChar c : source)
        if (c != u' ')
            text.append(c);
    QList<int> pages;
    if (text.isEmpty())
        return pages;
    if (text.endsWith(u'-'))
        text += QString::number(pageCount);
    text += u',';
    bool range = false;
    int rangeStart = 0;
    QString number;
    for (QChar c : text) {
        if (c == u',') {
            const int n = StrToInt(number);
            if (!range) {
                pages.append(n);
            } else {
                // Pages past the report's end are never printed: a range to a huge number adds only real pages.
                const int last = std::min(n, std::max(pageCount, rangeStart));
                for (int i = rangeStart; i <= last; ++i)
                    pages.append(i);
            }
            range = false;
            number.clear();
        } else if (c == u'-') {
            range = true;
            rangeStart = StrToInt(number);
            number.clear();
        } else {
            number.append(c);
        }
    }
    return pages;
}

bool frPageListSelects(const QString& text, int pageCount)
{
    try {
        const QList<int> pages = frParsePageList(text, pageCount);
        if (pages.isEmpty())
            return text.trimmed().isEmpty();
        return std::any_of(pages.begin(), pages.end(), [pageCount](int n) { return n >= 1 && n <= pageCount; });
    } catch (const EConvertError&) {
        return false;
    }
}

int frCopiesOf(const QString& text)
{
    int copies = 0;
    for (QChar c : text) {
        if (!c.isDigit())
            break;
        copies = std::min(copies * 10 + c.digitValue(), 9999);
    }
    return std::max(copies, 1);
}

namespace {

// One run of PrintPreparedPages: the job under way and whether it still waits for its first page.
class TfrPrintRun {
public:
    TfrPrintRun(TfrReport& report, TfrPrinterBackend& backend) : m_report(report), m_backend(backend) {}

    bool Begin()
    {
        m_title = m_report.Title.isEmpty() ? frLoadEngineString(55209) : m_report.Title;
        m_started = m_backend.BeginJob(frPrinter->PrinterIndex, m_title, m_jobCopies, m_report.PrintCollate);
        m_firstPage = true;
        m_pagesInJob = 0;
        return m_started;
    }
    // A job that got no page is dropped rather than sent empty.
    void End()
    {
        if (m_started && m_pagesInJob == 0) {
            Abort();
        } else if (m_started) {
            m_started = false;
            m_backend.EndJob();
        }
    }
    void Abort()
    {
        if (m_started) {
            m_started = false;
            m_backend.AbortJob();
        }
    }
    bool Started() const { return m_started; }

    // The page's paper on the printer; a paper it refuses is asked for as the custom size of the same
    // dimensions, as building does. Raises when that is refused as well: no page is printed on another paper.
    void ApplyPaper(const TfrEMFPage& page)
    {
        m_applied = {page.pgSize, page.pgWidth, page.pgHeight, page.pgBin, page.pgOr};
        // A page on the default source after one on another source sends none rather than keeping that one.
        const bool force = !frSameBin(page.pgBin, frPrinter->Bin);
        try {
            frPrinter->SetPageSettings(page.pgSize, page.pgWidth, page.pgHeight, page.pgBin, page.pgOr, force);
        } catch (const std::exception&) {
            frPrinter->SetPageSettings(frCustomPaperSize, page.pgWidth, page.pgHeight, -1, page.pgOr, true);
        }
    }

    // False when printing is to stop (a later job was not started).
    bool PrintOnePage(int index)
    {
        TfrEMFPages& pages = *m_report.EMFPages;
        TfrEMFPage& page = pages[index];
        const int number = index + 1;
        if (!Wanted(m_report, index))
            return true;
        // The paper applied last stands for itself even when the printer took it as the custom size. A job
        // carries one source: a page on another one (the default too) starts the next job.
        const std::array<int, 5> paper{page.pgSize, page.pgWidth, page.pgHeight, page.pgBin, page.pgOr};
        if (paper == m_applied ||
            (frSameBin(page.pgBin, frPrinter->Bin) &&
             frPrinter->MatchesPageSettings(page.pgSize, page.pgWidth, page.pgHeight, page.pgBin, page.pgOr))) {
            if (!m_firstPage)
                m_backend.NewPage();
        } else {
            End();
            ApplyPaper(page);
            if (!Begin())
                return false;
        }
        frPrinter->GetPageMetrics(page.PrnInfo);
        page.Visible = true;
        const TfrPageMetrics& m = page.PrnInfo;
        QRect target;  // left, top, width, height
        if (page.UseMargins) {
            target = QRect(-m.DevOffsetX, -m.DevOffsetY, m.DevPageWidth, m.DevPageHeight);
        } else {
            auto scaled = [](int margin, int dev, int units) {
                return units > 0 ? static_cast<int>(Round(double(margin) * dev / units)) : 0;
            };
            const int left = scaled(page.LeftMargin, m.DevPrintWidth, m.PrintWidth);
            const int top = scaled(page.TopMargin, m.DevPrintHeight, m.PrintHeight);
            const int right = m.DevPrintWidth - scaled(page.RightMargin, m.DevPrintWidth, m.PrintWidth);
            const int bottom = m.DevPrintHeight - scaled(page.BottomMargin, m.DevPrintHeight, m.PrintHeight);
            target = QRect(left, top, right - left, bottom - top);
        }
        TCanvas& canvas = m_backend.PageCanvas(target);
        pages.Draw(index, canvas, target);
        page.Visible = false;
        pages.Draw(index, canvas, QRect());  // frees the page's loaded objects
        m_report.UpdateProgress(number);
        m_firstPage = false;
        ++m_pagesInJob;
        return true;
    }

    // The odd/even choice.
    static bool Wanted(const TfrReport& report, int index)
    {
        const int number = index + 1;
        return !((report.PrintPagesSelector == 1 && number % 2 == 0) ||
                 (report.PrintPagesSelector == 2 && number % 2 == 1));
    }

    int m_jobCopies = 1;

private:
    TfrReport& m_report;
    TfrPrinterBackend& m_backend;
    QString m_title;
    bool m_started = false;
    bool m_firstPage = true;
    int m_pagesInJob = 0;
    std::array<int, 5> m_applied{-1, -1, -1, -1, -1};
};

void ShowPrintError(TfrReport& report, const QString& text)
{
    frShowMessage(&report, text, frLoadEngineString(55206), MessageBoxes::Icon::Error);
}

}  // namespace

void TfrReport::PrintPreparedReportWithDialog()
{
    if (EMFPages->Count() == 0 || !frPrinter || frPrinter->Printers.size() < 2)
        return;
    if (Preview && frPreviewHook.Print) {
        frPreviewHook.Print(Preview);
        return;
    }
    TfrPrintOptions options;
    options.Copies = std::max(DefaultCopies, 1);
    options.Collate = DefaultCollate;
    if (ShowPrintDialog && (!frPrintDialogHook.Run || !frPrintDialogHook.Run(*this, options)))
        return;
    PrintPreparedReport(options.PageNumbers, options.Copies, options.PagesSelector, options.Collate);
}

void TfrReport::PrintPreparedReport(const QString& pageNumbers, int copies, quint8 pagesSelector, bool collate)
{
    if (ShowProgress && !OnProgress && frProgressJobRunning()) {
        ShowPrintError(*this, frJobRefusedText(*this));
        return;
    }
    PrintPageNumbers = pageNumbers;
    PrintCopies = copies;
    PrintPagesSelector = pagesSelector;
    PrintCollate = collate;
    StopRequested = false;
    frActiveReport = this;
    frBuildReport = this;
    // A preview control that holds the pages lends them for the time of printing.
    const TfrLentPreviewPages lent(*this);

    if (OnProgress || !ShowProgress) {
        auto mouseOver = std::move(OnMouseOverObject);
        OnMouseOverObject = nullptr;
        struct Restore {
            TfrReport* report;
            std::function<void(TfrView*, int&)> handler;
            ~Restore() { report->OnMouseOverObject = std::move(handler); }
        } restore{this, std::move(mouseOver)};
        PrintPreparedPages();
        return;
    }
    const QString caption = frProgressCaption(*this);
    const QString prefix = ProgressPrefix;
    ProgressPrefix = frLoadEngineString(55208);
    bool ran = false;
    frRunProgressJob(*this, [this, caption, &ran] {
        ran = true;
        frSetProgressCaption(caption);
        PrintPreparedPages();
        frEndProgressJob(MessageBoxes::mrOk);
    });
    ProgressPrefix = prefix;
    // Refused because another job runs: nothing was printed, and the user is told.
    if (!ran)
        ShowPrintError(*this, frJobRefusedText(*this));
}

void TfrReport::PrintPreparedPages()
{
    if (!frPrinter)
        return;
    frPrinter->AttachPrinter();
    TfrPrinterBackend* backend = frPrinter->Backend();
    const int count = EMFPages->Count();
    if (!backend || frPrinter->IsVirtual() || count == 0)
        return;
    QList<int> list;
    try {
        list = frParsePageList(PrintPageNumbers, count);
    } catch (const std::exception& e) {
        ShowPrintError(*this, QString::fromUtf8(e.what()));
        return;
    }
    // A list that names pages prints those of them that exist; only an empty text means every page.
    const bool allPages = PrintPageNumbers.trimmed().isEmpty();
    std::vector<bool> selected(static_cast<size_t>(count), allPages);
    for (int n : list)
        if (n >= 1 && n <= count)
            selected[static_cast<size_t>(n - 1)] = true;
    int firstIndex = -1;
    for (int i = 0; i < count && firstIndex < 0; ++i)
        if (selected[static_cast<size_t>(i)] && TfrPrintRun::Wanted(*this, i))
            firstIndex = i;
    if (firstIndex < 0)
        return;  // nothing selected: no job, not even an empty one

    const int copies = std::max(PrintCopies, 1);
    TfrPrintRun run(*this, *backend);
    try {
        // The job starts on the paper of the first page it prints, so that it does not open on another.
        TfrEMFPage& first = (*EMFPages)[firstIndex];
        run.ApplyPaper(first);
        frPrinter->GetPageMetrics(first.PrnInfo);
        if (OnPrintReport)
            OnPrintReport();
        // Collated copies are made by repeating the pages; uncollated ones by the job's copy count, which every
        // job carries (the device's own count is 1 after each change of paper).
        run.m_jobCopies = PrintCollate ? 1 : copies;
        const int repeats = PrintCollate ? copies : 1;
        if (!run.Begin())
            return;
        for (int r = 0; r < repeats; ++r) {
            for (int i = 0; i < count; ++i) {
                if (!selected[static_cast<size_t>(i)])
                    continue;
                if (!run.PrintOnePage(i))
                    return;
                if (StopRequested) {
                    run.Abort();
                    return;
                }
            }
        }
        run.End();
    } catch (const std::exception& e) {
        run.Abort();
        ShowPrintError(*this, QString::fromUtf8(e.what()));
    }
}
