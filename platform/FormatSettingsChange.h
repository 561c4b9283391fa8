#pragma once
// One notification for every change of the process-wide format settings, as a system settings change reaches the
// windows: whoever changes them as a whole (the global values that set the date formats, a reset) calls
// NotifyFormatSettingsChanged, and every listener runs once, in subscription order. A listener unsubscribes before
// it dies; subscribing or unsubscribing during a notification is allowed.
#include <functional>

using TFormatSettingsListener = std::function<void()>;

// Returns the handle that unsubscribes the listener.
int SubscribeFormatSettingsChanged(TFormatSettingsListener listener);
void UnsubscribeFormatSettingsChanged(int handle);
void NotifyFormatSettingsChanged();
