#include "grading/qidUZipStage.h"

#include "grading/Zip.h"

#include <QDir>
#include <QScopeGuard>

namespace {

// The files the component skipped, under their whole names (the part that makes a name unsafe included).
void TakeFaults(const TZip& zip, qidImport::TStageReport& report)
{
    report.cancelled = zip.Cancelled;
    for (qsizetype i = 0; i < zip.FaultyFiles().size(); ++i)
        report.faults.append({zip.FaultyFiles()[i], qidImport::SkipReasonText(zip.Faults()[i].Reason)});
}

}  // namespace

void qidStageWithZip(TZip& zip, const QString& target, qidImport::TStageReport& report)
{
    const QString current = QDir::currentPath();
    const auto back = qScopeGuard([&] { QDir::setCurrent(current); });
    // Damaged data is found by reading everything through first, without a question for each file.
    zip.ExtractFolder = target;
    zip.ExtractFlags = 4;
    zip.ExtractArchive();
    if (zip.Cancelled || zip.SkipReasonCount > 0) {
        TakeFaults(zip, report);
        return;
    }
    zip.ExtractFlags = 1;
    zip.ExtractArchive();
    TakeFaults(zip, report);
}
