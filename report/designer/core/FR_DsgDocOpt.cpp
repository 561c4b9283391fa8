/*
 * Copies a report's document options into plain values for a dialog and writes the edited values
 * back. Filling leaves the report unchanged; applying switches the printer, stores the texts and
 * version parts, then settles the password. The two dates go out as text and are not written back.
 */
#include "report/designer/core/FR_DsgDocOpt.h"

#include "platform/FormatSettings.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_Prntr.h"

void frDocOptFill(const TfrReport& report, TfrDocOptValues& v)
{
    v.SelectPrinterOnLoad = !report.PrintToDefault;
    v.DoublePass = report.DoublePass;
    v.Comment = report.ReportComment;
    v.Name = report.ReportName;
    v.Author = report.ReportAutor;
    v.Major = report.ReportVersionMajor;
    v.Minor = report.ReportVersionMinor;
    v.Release = report.ReportVersionRelease;
    v.Build = report.ReportVersionBuild;
    v.Protected = report.ReportPasswordProtected;
    v.Created = DateTimeToStr(report.ReportCreateDate);
    v.Changed = DateTimeToStr(report.ReportLastChange);
    // Without a printer object the index is 0; the apply step then skips the printer change, so
    // this 0 has no effect there.
    v.PrinterIndex = frPrinter ? frPrinter->PrinterIndex : 0;
}

void frDocOptApply(TfrReport& report, TfrDocOptValues& v, const TfrDsgPasswordPrompt& ask)
{
    report.PrintToDefault = !v.SelectPrinterOnLoad;
    report.DoublePass = v.DoublePass;
    if (frPrinter && v.PrinterIndex != frPrinter->PrinterIndex)
        report.ChangePrinter(frPrinter->PrinterIndex, v.PrinterIndex);
    report.ReportComment = v.Comment;
    report.ReportName = v.Name;
    report.ReportAutor = v.Author;
    report.ReportVersionMajor = v.Major;
    report.ReportVersionMinor = v.Minor;
    report.ReportVersionRelease = v.Release;
    report.ReportVersionBuild = v.Build;
    // A report that was already protected and stays so skips the prompt and keeps its password.
    if (!report.ReportPasswordProtected && v.Protected) {
        QString first;
        if (ask && ask(first, false)) {
            QString second;
            if (ask(second, true) && second == first) {
                report.ReportPasswordProtected = true;
                report.ReportPassword = first;
            } else {
                v.Protected = false;
            }
        } else {
            report.ReportPassword.clear();
            report.ReportPasswordProtected = false;
            v.Protected = false;
        }
    }
    // A failed second answer has only cleared v.Protected, so this line carries the result to the
    // report.
    report.ReportPasswordProtected = v.Protected;
    if (!v.Protected)
        report.ReportPassword.clear();
}
