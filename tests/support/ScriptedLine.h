#pragma once

#include "download/ByteStream.h"
#include "download/Cs1504Protocol.h"

#include <chrono>
#include <deque>
#include <string>
#include <vector>

namespace barvik::test {

// A clock that stands still until a scripted line waits on it.
class ManualClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    TimePoint Now() const { return now_; }
    void MoveTo(TimePoint t) { now_ = std::max(now_, t); }
    SessionClock Function() { return [this] { return now_; }; }
    // Milliseconds since the clock was made.
    std::chrono::milliseconds Elapsed() const;

private:
    static constexpr TimePoint kStart = TimePoint(std::chrono::hours(1));
    TimePoint now_ = kStart;
};

// Bytes the scanner sends, this long after the command that they answer was written.
struct Arrival {
    std::chrono::milliseconds after;
    cs1504::Bytes bytes;
};
using Reply = std::vector<Arrival>;

// 06 02 data 00 CRC, this long after the command.
Reply AnswerAfter(std::chrono::milliseconds after, const cs1504::Bytes& data);
// The same a moment after the command.
Reply Answer(const cs1504::Bytes& data);

// A byte stream that plays a scanner from a script: each write takes the next reply of the script
// (none left: silence), whose bytes arrive at their times on the manual clock. Waiting for bytes
// moves the clock on to the next arrival or to the deadline, so a test waits no real time.
class ScriptedLine : public ByteStream {
public:
    explicit ScriptedLine(ManualClock& clock) : clock_(clock) {}

    void Then(Reply reply) { script_.push_back(std::move(reply)); }
    void FailWrites() { failWrites_ = true; }

    // What happened on the line: "DTR" for a pulse, the hex text of each frame written.
    const std::vector<std::string>& Log() const { return log_; }
    // When each frame was written.
    const std::vector<std::chrono::milliseconds>& WriteTimes() const { return writeTimes_; }

    std::int32_t Write(std::span<const std::uint8_t> bytes, TimePoint deadline) override;
    std::ptrdiff_t Read(std::span<std::uint8_t> buffer, TimePoint deadline) override;
    void PulseDtr() override { log_.push_back("DTR"); }

private:
    struct Pending {
        TimePoint at;
        cs1504::Bytes bytes;
    };

    ManualClock& clock_;
    std::deque<Reply> script_;
    std::deque<Pending> pending_; // in order of arrival
    bool failWrites_ = false;
    std::vector<std::string> log_;
    std::vector<std::chrono::milliseconds> writeTimes_;
};

} // namespace barvik::test
