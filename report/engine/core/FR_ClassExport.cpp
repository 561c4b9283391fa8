// Export driving: the report hands its prepared pages, object by object and text line by text line, to the
// current export filter, which writes the file.
#include "report/engine/core/FR_ClassExportFilter.h"

#include "platform/Exceptions.h"
#include "platform/MessageBox.h"
#include "report/engine/core/FR_ClassEMFPages.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassProgress.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_ClassView.h"
#include "report/engine/core/FR_WriteBuffer.h"

#include <QSaveFile>

// ---- the filter's defaults -----------------------------------------------------------------------------------------

void TfrExportFilter::ClearLines()
{
    // Each chain is walked with the next link read before its record is deleted, since the link
    // lives inside the record. A null head skips the inner loop.
    for (TfrTextRec* head : Lines) {
        while (head) {
            TfrTextRec* next = head->Next;
            delete head;
            head = next;
        }
    }
    Lines.clear();
}

// Answers mrOk so that a filter without a dialog of its own passes the check in ExportTo and the
// export goes on.
int TfrExportFilter::ShowOptionsDialog() { return MessageBoxes::mrOk; }
void TfrExportFilter::BeginExport() {}
void TfrExportFilter::EndExport() {}
void TfrExportFilter::BeginPage() {}
void TfrExportFilter::EndPage() {}
void TfrExportFilter::AddObject(int, int, TfrView*) {}
void TfrExportFilter::AddText(const QRect&, int, TfrView*, int, const QString&, int, int) {}
bool TfrExportFilter::TakesPlainLines() const { return false; }
void TfrExportFilter::AddPlainLine(const TfrPlainLine&) {}
void TfrExportFilter::AbortExport() {}

// ---- driving ---------------------------------------------------------------------------------------------------------

void TfrReport::ExportObject(TfrView* view)
{
    if (CurrentFilter && view)
        CurrentFilter->AddObject(view->Left, view->Top, view);
}

void TfrReport::ExportText(const QRect& drawRect, int x, int y, TfrView* view, int frameTyp, const QString& text,
                           int textWidth)
{
    // The order of arguments changes here: AddText takes y after the text, not next to x.
    if (CurrentFilter)
        CurrentFilter->AddText(drawRect, x, view, frameTyp, text, y, textWidth);
}

void TfrReport::ExportPages()
{
    frProcessPendingEvents();
    const int count = EMFPages->Count();
    // CurrentFilter is tested again after pending events have run, because it may have become null
    // by then. The loop then ends, and neither EndPage nor EndExport is called.
    for (int i = 0; i < count && CurrentFilter; ++i) {
        CurrentFilter->BeginPage();
        EMFPages->ExportPage(i);
        // Progress counts pages from one, so the page at index 0 is reported as 1 once its objects
        // have been exported.
        UpdateProgress(i + 1);
        frProcessPendingEvents();
        if (CurrentFilter)
            CurrentFilter->EndPage();
    }
    if (CurrentFilter)
        CurrentFilter->EndExport();
}

void TfrReport::ExportTo(TfrExportFilter* filter, const QString& fileName)
{
    if (!filter)
        return;
    // The progress window serves one job at a time: an export asked for inside another job is refused before
    // anything is written.
    const bool inWindow = ShowProgress && !OnProgress;
    if (inWindow && frProgressJobRunning())
        throw EInvalidOperation(frJobRefusedText(*this));
    frOutputMode = 1;
    CurrentFilter = filter;
    // Set before OnBeforeExport runs, because the handler receives this field by reference and may
    // change it. From there on the code reads filter->FileName, not the parameter.
    filter->FileName = fileName;
    // Whatever happens the report lets go of the filter, and a preview control gets its pages back.
    const TfrLentPreviewPages lent(*this);
    struct Restore {
        TfrReport* report;
        ~Restore()
        {
            // Stream points to a buffer that is local to ExportTo, so it must not outlive the
            // call. Being declared after the lent pages, this guard runs before they are given
            // back.
            if (report->CurrentFilter)
                report->CurrentFilter->Stream = nullptr;
            report->CurrentFilter = nullptr;
        }
    } restore{this};

    // Without a handler the export goes on. The handler comes before the options dialog, and a
    // refusal by either returns before any file is opened.
    bool goOn = true;
    if (filter->OnBeforeExport)
        filter->OnBeforeExport(filter->FileName, goOn);
    if (!goOn || filter->ShowOptionsDialog() != MessageBoxes::mrOk)
        return;

    // The file the handler named, written whole or not at all: an earlier file of that name stays on failure.
    QSaveFile file(filter->FileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(filter->FileName, file.errorString()));
    // The filter writes into this buffer, not into the file, so its bytes count as written only
    // after the Flush below.
    TfrWriteBuffer buffer(file);
    filter->Stream = &buffer;
    frActiveReport = this;
    frBuildReport = this;
    frTotalPages = EMFPages->Count();
    try {
        filter->BeginExport();
        if (inWindow) {
            const QString caption = frProgressCaption(*this);
            const QString prefix = ProgressPrefix;
            ProgressPrefix = frLoadEngineString(55205);
            // A guard, so that the report's own prefix comes back even when a page throws during
            // the job.
            struct RestorePrefix {
                TfrReport* report;
                QString prefix;
                ~RestorePrefix() { report->ProgressPrefix = prefix; }
            } restorePrefix{this, prefix};
            bool ran = false;
            frRunProgressJob(*this, [this, caption, &ran] {
                ran = true;
                frSetProgressCaption(caption);
                frSetProgressText(ProgressText(1));
                ExportPages();
                frEndProgressJob(MessageBoxes::mrOk);
            });
            // The job's body sets the flag first, so false here means it never started. Throwing
            // inside the try block lets the filter's AbortExport run as for any other failure.
            if (!ran)
                throw EInvalidOperation(frJobRefusedText(*this));
        } else {
            ExportPages();
        }
    } catch (...) {
        // Cleared before AbortExport, which therefore finds no stream to write to. The rethrow
        // then destroys the uncommitted QSaveFile, which discards what was written.
        filter->Stream = nullptr;
        filter->AbortExport();
        throw;
    }
    filter->Stream = nullptr;
    // The buffer must be emptied before the commit, or the bytes it still holds would be missing
    // from the finished file.
    if (!buffer.Flush()) {
        file.cancelWriting();
        throw EWriteError(QStringLiteral("Cannot write file \"%1\". %2").arg(filter->FileName, buffer.errorString()));
    }
    if (!file.commit())
        throw EWriteError(QStringLiteral("Cannot write file \"%1\". %2").arg(filter->FileName, file.errorString()));
    // Called only after the commit, when the file stands complete under its final name. No failed
    // or cancelled export gets here.
    if (filter->OnAfterExport)
        filter->OnAfterExport(filter->FileName);
}
