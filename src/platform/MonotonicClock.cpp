/*
 * Returns steady-clock milliseconds unless a replacement function has been set; both functions
 * share one function-local static holding it.
 */
#include "platform/MonotonicClock.h"

#include <chrono>

namespace barvik {
namespace {

std::function<std::int64_t()>& Override()
{
    static std::function<std::int64_t()> clock;
    return clock;
}

} // namespace

std::int64_t MonotonicMilliseconds()
{
    // An empty function counts as unset.
    if (Override())
        return Override()();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void SetMonotonicClock(std::function<std::int64_t()> clock) { Override() = std::move(clock); }

} // namespace barvik
