/*
 * Forwards captions, text lines and event processing to the installed hook, and lets one job run
 * at a time, in the hook's modal loop or directly. A direct job hands its result to
 * frEndProgressJob, which stores it for frRunProgressJob to return.
 */
#include "report/engine/core/FR_ClassProgress.h"

#include "platform/MessageBox.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassReport.h"

#include <QCoreApplication>
#include <QElapsedTimer>

TfrProgressHook frProgressHook;

namespace {
bool g_jobRunning = false;
int g_directResult = MessageBoxes::mrOk;
// When Qt's events were last processed; invalid before the first time.
QElapsedTimer g_sinceQtEvents;
constexpr qint64 kQtEventsEveryMs = 10;
}  // namespace

void frShowProgressDetail(const QString& text)
{
    if (frProgressHook.SetDetail)
        frProgressHook.SetDetail(text);
}

void frProcessPendingEvents()
{
    if (frProgressHook.ProcessEvents)
        frProgressHook.ProcessEvents();
    else
        frProcessQtEvents();
}

void frProcessQtEvents()
{
    if (!QCoreApplication::instance())
        return;
    // An invalid timer has no meaningful elapsed time, so validity is tested first; 4 ms after the
    // last processing returns here, 10 ms goes on.
    if (g_sinceQtEvents.isValid() && g_sinceQtEvents.elapsed() < kQtEventsEveryMs)
        return;
    QCoreApplication::processEvents();
    // Restarted after processing, so time spent in event handlers does not count towards the
    // interval.
    g_sinceQtEvents.start();
}

void frSetProgressCaption(const QString& caption)
{
    if (frProgressHook.SetCaption)
        frProgressHook.SetCaption(caption);
}

QString frProgressCaption(const TfrReport& report)
{
    QString caption = frLoadEngineString(55203);
    if (!report.Title.isEmpty())
        caption += QStringLiteral(" - ") + report.Title;
    return caption;
}

void frSetProgressText(const QString& text)
{
    if (frProgressHook.SetText)
        frProgressHook.SetText(text);
}

int frRunProgressJob(TfrReport& report, const std::function<void()>& job)
{
    if (g_jobRunning)
        return MessageBoxes::mrCancel;
    g_jobRunning = true;
    // Clears the flag on every exit, also when the job throws; otherwise all later jobs would be
    // refused.
    struct Done {
        ~Done() { g_jobRunning = false; }
    } done;
    if (frProgressHook.RunModal)
        return frProgressHook.RunModal(report, job);
    // Drops the previous job's result; a direct job that never reports one yields mrOk.
    g_directResult = MessageBoxes::mrOk;
    if (job)
        job();
    return g_directResult;
}

void frEndProgressJob(int result)
{
    // Without RunModal the job ran directly, so its result must be stored even if EndModal is set.
    if (frProgressHook.EndModal && frProgressHook.RunModal)
        frProgressHook.EndModal(result);
    else
        g_directResult = result;
}

bool frProgressJobRunning() { return g_jobRunning; }

QString frJobRefusedText(const TfrReport& report)
{
    return QStringLiteral("Impossibile eseguire il lavoro del report \"%1\" mentre è in corso un altro lavoro.")
        .arg(report.objectName());
}
