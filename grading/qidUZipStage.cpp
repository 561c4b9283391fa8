#include "grading/qidUZipStage.h"

#include "grading/Zip.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

namespace {

void TakeFaults(const TZip& zip, qidImport::TStageReport& report)
{
    report.cancelled = zip.Cancelled;
    for (qsizetype i = 0; i < zip.FaultyFiles().size(); ++i)
        report.faults.append({QFileInfo(zip.FaultyFiles()[i]).fileName(),
                              qidImport::SkipReasonText(zip.Faults()[i].Reason, zip.Faults()[i].Note)});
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
