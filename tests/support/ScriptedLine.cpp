/*
 * Plays a scanner on a manual clock. A write logs the frame and the clock's time, then schedules
 * the next scripted reply, with each arrival set relative to that moment. A read hands out the
 * queued bytes in order of arrival, moving the clock forward to each arrival or to the read's
 * deadline, so no real time passes.
 */
#include "support/ScriptedLine.h"

#include "download/Csp2Driver.h"

#include <algorithm>

namespace barvik::test {

using namespace std::chrono;

// Counted from kStart, one hour after the clock's epoch. For example, after MoveTo(kStart + 250
// ms) this returns 250 ms.
milliseconds ManualClock::Elapsed() const { return duration_cast<milliseconds>(now_ - kStart); }

Reply AnswerAfter(milliseconds after, const cs1504::Bytes& data)
{
    // The reply is one arrival that holds a whole acknowledge frame around the data.
    return {{after, cs1504::BuildFrame(cs1504::kAcknowledge, data)}};
}

Reply Answer(const cs1504::Bytes& data) { return AnswerAfter(milliseconds(10), data); }

std::int32_t ScriptedLine::Write(std::span<const std::uint8_t> bytes, TimePoint)
{
    // A failed write is not logged and takes no reply from the script.
    if (failWrites_)
        return kPortWriteFailed;
    log_.push_back(cs1504::HexText(bytes));
    writeTimes_.push_back(clock_.Elapsed());
    // With no reply left the write still succeeds, but nothing arrives, so later reads run to
    // their deadlines.
    if (script_.empty())
        return 0;
    for (Arrival& arrival : script_.front())
        pending_.push_back({clock_.Now() + arrival.after, std::move(arrival.bytes)});
    script_.pop_front();
    // Replies are merged with bytes still pending from earlier writes; a stable sort keeps
    // arrivals with equal times in script order.
    std::stable_sort(pending_.begin(), pending_.end(), [](const Pending& a, const Pending& b) { return a.at < b.at; });
    return 0;
}

std::ptrdiff_t ScriptedLine::Read(std::span<std::uint8_t> buffer, TimePoint deadline)
{
    // Nothing due by the deadline: MoveTo never goes backwards, and 0 tells the caller the read
    // timed out.
    if (pending_.empty() || pending_.front().at > deadline) {
        clock_.MoveTo(deadline);
        return 0;
    }
    Pending& next = pending_.front();
    clock_.MoveTo(next.at);
    // A short buffer takes the head of the arrival and the rest stays queued at the same time; a
    // 5-byte arrival read into a 3-byte buffer gives 3 and then 2.
    const std::size_t count = std::min(buffer.size(), next.bytes.size());
    std::copy_n(next.bytes.begin(), count, buffer.begin());
    next.bytes.erase(next.bytes.begin(), next.bytes.begin() + static_cast<std::ptrdiff_t>(count));
    if (next.bytes.empty())
        pending_.pop_front();
    return static_cast<std::ptrdiff_t>(count);
}

} // namespace barvik::test
