#pragma once
// The paper sources of a CUPS queue: the choices of its PPD's "InputSlot" option, or, for a queue without a PPD,
// the printer's "media-source-supported" values; each with the code the printer wrapper stores and the job option
// that selects it.
#include "report/engine/core/FR_Prntr.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

struct TfrCupsSource {
    int Code = 0;
    QString Name;       // as the device names it
    QByteArray Option;  // "InputSlot" or "media-source"
    QByteArray Value;   // the source's keyword
};

// The queue's sources in the device's order; none when the queue offers no choice or cannot be asked within
// `timeoutMs`.
std::vector<TfrCupsSource> frCupsSources(const QString& queue, int timeoutMs = 10000);

// The answer of `ask`, put to the print system from a worker of its own: the print client keeps its scheduler and
// connection per thread, and a scheduler that does not answer within `timeoutMs` is given up on (none).
template <class T>
std::optional<T> frAskPrintSystem(int timeoutMs, std::function<T()> ask)
{
    struct Answer {
        std::mutex mutex;
        std::condition_variable done;
        std::optional<T> value;
    };
    auto answer = std::make_shared<Answer>();
    std::thread([answer, ask = std::move(ask)] {
        T value = ask();
        std::lock_guard lock(answer->mutex);
        answer->value = std::move(value);
        answer->done.notify_all();
    }).detach();
    std::unique_lock lock(answer->mutex);
    if (!answer->done.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return answer->value.has_value(); }))
        return std::nullopt;
    return std::move(answer->value);
}
