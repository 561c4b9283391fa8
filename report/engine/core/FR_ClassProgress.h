#pragma once
// How long work in the engine core reaches the progress window: building, printing and export run as the window's
// job inside its modal loop, update its lines and process pending events (through which the window's Cancel sets
// the report's StopRequested). The window library fills the hook; without it a job runs directly, the lines go
// nowhere and pending events are processed directly.
#include <QString>

#include <functional>

class TfrReport;

struct TfrProgressHook {
    std::function<void(const QString& text)> SetDetail;  // the window's second line
    std::function<void()> ProcessEvents;
    std::function<void(const QString& caption)> SetCaption;
    std::function<void(const QString& text)> SetText;    // the window's first line
    // Shows the window modally for the report, starts the job inside its loop and returns the modal result.
    std::function<int(TfrReport& report, const std::function<void()>& job)> RunModal;
    // The job has finished: the window's loop ends with this result (a Cancel already pressed stays).
    std::function<void(int result)> EndModal;
    // Shows or hides the window; whether it was visible before.
    std::function<bool(bool visible)> SetVisible;
};

extern TfrProgressHook frProgressHook;

void frShowProgressDetail(const QString& text);
void frProcessPendingEvents();
// Processes Qt's pending events, at most once every few milliseconds: a call costs microseconds even when nothing
// waits, and a long report asks after every page. A call after a quiet spell always processes.
void frProcessQtEvents();
void frSetProgressCaption(const QString& caption);
// The progress window's caption for a report: "Preparazione report", with " - " and the title when it has one.
QString frProgressCaption(const TfrReport& report);
void frSetProgressText(const QString& text);

// Runs the job as the progress window's job for the report and returns the modal result: mrOk when the job
// ended with it, mrCancel when it was cancelled. The engine globals belong to one job at a time: a job started
// while another runs (its events are processed inside the first) is refused with mrCancel, nothing done.
int frRunProgressJob(TfrReport& report, const std::function<void()>& job);
// Called by the job when it has finished.
void frEndProgressJob(int result);
bool frProgressJobRunning();
// What a refused job says: the report's work could not start while another job runs.
QString frJobRefusedText(const TfrReport& report);
