#include "platform/FormatSettingsChange.h"

#include <algorithm>
#include <vector>

namespace {

struct Listener {
    int handle;
    TFormatSettingsListener function;
};

std::vector<Listener>& Listeners()
{
    static std::vector<Listener> listeners;
    return listeners;
}

}  // namespace

int SubscribeFormatSettingsChanged(TFormatSettingsListener listener)
{
    static int lastHandle = 0;
    Listeners().push_back({++lastHandle, std::move(listener)});
    return lastHandle;
}

void UnsubscribeFormatSettingsChanged(int handle)
{
    std::erase_if(Listeners(), [handle](const Listener& l) { return l.handle == handle; });
}

void NotifyFormatSettingsChanged()
{
    // By handle: a listener that drops itself or another one during the round leaves no stale call behind, and
    // one added during it waits for the next change.
    std::vector<int> handles;
    for (const Listener& l : Listeners())
        handles.push_back(l.handle);
    for (int handle : handles) {
        const auto& listeners = Listeners();
        const auto it = std::find_if(listeners.begin(), listeners.end(),
                                     [handle](const Listener& l) { return l.handle == handle; });
        if (it == listeners.end())
            continue;
        const TFormatSettingsListener function = it->function;
        function();
    }
}
