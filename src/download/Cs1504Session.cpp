#include "download/Cs1504Session.h"

#include "download/Csp2Driver.h"
#include "platform/DateTime.h"

#include <algorithm>

namespace barvik {
namespace {

using namespace std::chrono;
using TimePoint = ByteStream::TimePoint;

// A line counts as quiet once no byte has come for this long: some forty byte times.
constexpr milliseconds kQuietLine{50};
// How far the time a scanner confirms after set time may stray from the time sent: its clock may
// have ticked on, and a scanner may confirm a little differently.
constexpr seconds kSetTimeTolerance{5};

steady_clock::duration WireTime(std::size_t bytes)
{
    const duration<double> seconds(static_cast<double>(bytes) * cs1504::kSecondsPerByte);
    return duration_cast<steady_clock::duration>(seconds);
}

// An answer came but could not be used: worth one more try once the line is quiet.
bool IsBroken(std::int32_t result)
{
    return result == kScannerBadAnswer || result == kScannerWrongChecksum || result == kScannerAnswerCut;
}

std::string ClockText(const DateTimeParts& time) { return FormatDateTime("dd.mm.yyyy hh:nn:ss", time); }

} // namespace

Cs1504Session::Cs1504Session(ByteStream& line, SessionClock clock, Cs1504Timing timing, TraceSink trace)
    : line_(line), clock_(std::move(clock)), timing_(timing), trace_(std::move(trace))
{
}

Cs1504Session::Answer Cs1504Session::Exchange(std::uint8_t command, std::span<const std::uint8_t> data,
                                              milliseconds wait)
{
    const TimePoint requested = clock_();
    line_.DropInput(); // what came late for an earlier command must not start this answer
    const cs1504::Bytes request = cs1504::BuildFrame(command, data);
    if (const std::int32_t result = line_.Write(request, requested + wait + WireTime(request.size())); result != 0)
        return {result, {}};
    trace_("gesendet", cs1504::HexText(request));

    Answer answer;
    answer.result = ReceiveAnswer(command, requested + WireTime(request.size()), wait, answer.frame);
    if (!answer.frame.empty())
        trace_("empfangen", cs1504::HexText(answer.frame));
    if (answer.result != 0)
        answer.frame.clear();
    return answer;
}

// Reads until the bytes hold a whole answer, show that they cannot be one, or the answer's deadline
// passes. The deadline is fixed by the request and the answer's length as far as it is known, never
// by the time of the last byte, so that no stream of bytes holds the line for longer. The scans of a
// get-barcodes answer are reported as they come whole; only the whole answer counts, though.
std::int32_t Cs1504Session::ReceiveAnswer(std::uint8_t command, TimePoint requested, milliseconds wait,
                                          cs1504::Bytes& received)
{
    std::uint8_t buffer[4096];
    cs1504::RecordWalk records;
    std::size_t reported = 0;
    for (;;) {
        const cs1504::FrameCheck check = cs1504::CheckAnswer(command, received, records);
        if (const std::size_t whole = records.WholeRecords(received.size()); whole > reported && progress_) {
            reported = whole;
            progress_(static_cast<std::int32_t>(whole));
        }
        switch (check.state) {
        case cs1504::FrameState::Complete: received.resize(check.length); return 0;
        case cs1504::FrameState::Invalid: return kScannerBadAnswer;
        case cs1504::FrameState::WrongCrc: return kScannerWrongChecksum;
        case cs1504::FrameState::Incomplete: break;
        }
        const TimePoint deadline = requested + wait + WireTime(check.length);
        const std::ptrdiff_t got = clock_() < deadline ? line_.Read(buffer, deadline) : -1;
        if (got < 0)
            return received.empty() ? kScannerNoAnswer : kScannerAnswerCut;
        received.insert(received.end(), buffer, buffer + got);
    }
}

// Reads and drops bytes until none has come for a while; false when the line is still busy at the
// deadline. Sending again while an old answer still streams would put every later exchange out of
// step.
bool Cs1504Session::AwaitQuietLine(TimePoint deadline)
{
    std::uint8_t buffer[4096];
    for (;;) {
        const TimePoint quietAt = clock_() + kQuietLine;
        if (quietAt > deadline)
            return false;
        const std::ptrdiff_t got = line_.Read(buffer, quietAt);
        if (got < 0)
            return false;
        if (got == 0 && clock_() >= quietAt)
            return true;
    }
}

// A sleeping scanner does not answer its first interrogates. A scanner that answers with broken
// bytes is tried again once it has finished them.
std::int32_t Cs1504Session::WakeUp()
{
    if (wakeUp_)
        return *wakeUp_;
    line_.PulseDtr();
    const TimePoint giveUp = clock_() + timing_.wakeUpTime;
    Answer answer;
    for (;;) {
        answer = Exchange(cs1504::kInterrogate, {}, timing_.wakeUpAnswerWait);
        if (answer.result == 0 || answer.result == kPortWriteFailed || clock_() >= giveUp || stop_.stop_requested())
            break;
        if (IsBroken(answer.result) && !AwaitQuietLine(giveUp))
            break;
    }
    if (answer.result == 0) {
        // Version, status, device ID, software version.
        const auto data = cs1504::FrameData(answer.frame);
        status_ = data[1];
        deviceId_.emplace();
        std::copy_n(data.begin() + 2, cs1504::kDeviceIdLength, deviceId_->begin());
    }
    wakeUp_ = answer.result;
    return answer.result;
}

std::int32_t Cs1504Session::Status()
{
    if (const std::int32_t result = WakeUp(); result != 0)
        return result;
    return batteryMarks_ && status_ == cs1504::kStatusNormal ? cs1504::kStatusBatteryLow : status_;
}

std::int32_t Cs1504Session::DeviceId(std::span<std::uint8_t, cs1504::kDeviceIdLength> id)
{
    if (!deviceId_)
        if (const std::int32_t result = WakeUp(); result != 0)
            return result;
    std::copy(deviceId_->begin(), deviceId_->end(), id.begin());
    return 0;
}

std::int32_t Cs1504Session::FetchScans()
{
    if (!scans_) {
        if (const std::int32_t result = WakeUp(); result != 0)
            return result;
        std::int32_t result = ReadScans();
        // One more try for an answer that broke on the way, once the line is quiet again.
        if (IsBroken(result) && AwaitQuietLine(clock_() + timing_.answerTimeout))
            result = ReadScans();
        if (result != 0)
            return result;
    }
    return static_cast<std::int32_t>(scans_->size());
}

std::int32_t Cs1504Session::ReadScans()
{
    const Answer answer = Exchange(cs1504::kGetBarcodes, {}, timing_.answerTimeout);
    if (answer.result != 0)
        return answer.result;
    const auto data = cs1504::FrameData(answer.frame);
    auto scans = cs1504::SplitRecords(data.subspan(cs1504::kDeviceIdLength));
    if (!scans)
        return kScannerBadAnswer;
    deviceId_.emplace();
    std::copy_n(data.begin(), cs1504::kDeviceIdLength, deviceId_->begin());
    batteryMarks_ = batteryMarks_ || std::any_of(scans->begin(), scans->end(), [](const cs1504::Bytes& scan) {
                        return cs1504::ScanMarksBatteryLow(scan);
                    });
    scans_ = std::move(*scans);
    return 0;
}

const cs1504::Bytes* Cs1504Session::Scan(std::size_t index) const
{
    return scans_ && index < scans_->size() ? &(*scans_)[index] : nullptr;
}

std::int32_t Cs1504Session::ClearScans()
{
    if (const std::int32_t result = WakeUp(); result != 0)
        return result;
    const Answer answer = Exchange(cs1504::kClearBarcodes, {}, timing_.answerTimeout);
    if (answer.result == 0)
        scans_.reset();
    return answer.result;
}

// The clock bytes of a set-time or get-time answer: 06, then the six bytes. A clock second that
// marks a low battery is noted and stands as the given second.
std::optional<Cs1504Session::Clock> Cs1504Session::ClockAnswer(const Answer& answer, std::uint8_t unknownSecond)
{
    const auto data = cs1504::FrameData(answer.frame);
    if (data.size() != 1 + cs1504::kTimeLength || data[0] != cs1504::kAcknowledge)
        return std::nullopt;
    Clock clock{};
    std::copy(data.begin() + 1, data.end(), clock.begin());
    if (clock[0] == cs1504::kClockSecondBatteryLow) {
        batteryMarks_ = true;
        clock[0] = unknownSecond;
    }
    return clock;
}

// The scanner confirms the time it has now set. A confirmed time a few seconds off the one sent (a
// clock that ticked on) counts as set, and the difference goes into the wire trace.
std::int32_t Cs1504Session::SetClock(std::span<const std::uint8_t, cs1504::kTimeLength> time)
{
    if (const std::int32_t result = WakeUp(); result != 0)
        return result;
    std::uint8_t data[1 + cs1504::kTimeLength] = {cs1504::kAcknowledge};
    std::copy(time.begin(), time.end(), data + 1);
    const Answer answer = Exchange(cs1504::kSetTime, data, timing_.answerTimeout);
    if (answer.result != 0)
        return answer.result;
    const std::optional<Clock> confirmed = ClockAnswer(answer, time[0]);
    if (!confirmed)
        return kScannerBadAnswer;
    if (std::equal(time.begin(), time.end(), confirmed->begin()))
        return 0;
    const DateTimeParts sentTime = cs1504::ClockFromBytes(time);
    const DateTimeParts confirmedTime = cs1504::ClockFromBytes(*confirmed);
    const TDateTime sent = EncodeDateTimeOrZero(sentTime);
    const TDateTime got = EncodeDateTimeOrZero(confirmedTime);
    if (sent == 0 || got == 0 || milliseconds(got > sent ? got - sent : sent - got) > kSetTimeTolerance)
        return kScannerBadAnswer;
    trace_("Zeit_abweichend", "gesendet " + ClockText(sentTime) + ", bestätigt " + ClockText(confirmedTime));
    return 0;
}

std::int32_t Cs1504Session::GetClock(std::span<std::uint8_t, cs1504::kTimeLength> time)
{
    if (const std::int32_t result = WakeUp(); result != 0)
        return result;
    const Answer answer = Exchange(cs1504::kGetTime, {}, timing_.answerTimeout);
    if (answer.result != 0)
        return answer.result;
    const std::optional<Clock> clock = ClockAnswer(answer, 0);
    if (!clock)
        return kScannerBadAnswer;
    std::copy(clock->begin(), clock->end(), time.begin());
    return 0;
}

void Cs1504Session::PowerDown()
{
    if (wakeUp_ == 0)
        Exchange(cs1504::kPowerDown, {}, timing_.wakeUpAnswerWait);
}

} // namespace barvik
