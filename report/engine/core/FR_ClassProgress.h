#pragma once
// How long work in the engine core reaches the progress window: a detail line and the processing of pending
// events (through which the window's Cancel sets the report's StopRequested). The window library fills the hook;
// without it pending events are processed directly and the detail goes nowhere.
#include <QString>

#include <functional>

struct TfrProgressHook {
    std::function<void(const QString& text)> SetDetail;  // the window's second line
    std::function<void()> ProcessEvents;
};

extern TfrProgressHook frProgressHook;

void frShowProgressDetail(const QString& text);
void frProcessPendingEvents();
