#include "download/Cs1504Session.h"

#include "download/Csp2Driver.h"
#include "platform/DateTime.h"

#include <algorithm>

namespace barvik {
namespace {

using namespace std::chrono;
using TimePoint = ByteStream::TimePoint;

// How many inter-byte times an answer may pause in all.
constexpr int kPausesPerAnswer = 10;
// How much of the bytes skipped or drained goes into the wire trace.
constexpr std::size_t kTracedNoise = 64;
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
    return result == kScannerBadAnswer || result == kScannerWrongChecksum || result == kScannerAnswerCut ||
           result == kScannerRefused;
}

std::string ClockText(const DateTimeParts& time) { return FormatDateTime("dd.mm.yyyy hh:nn:ss", time); }

// Bytes that were no answer, for the wire trace: how many, and the first of them.
class Noise {
public:
    void Add(std::span<const std::uint8_t> bytes)
    {
        count_ += bytes.size();
        const std::size_t kept = std::min(bytes.size(), kTracedNoise - std::min(kTracedNoise, first_.size()));
        first_.insert(first_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(kept));
    }
    bool Empty() const { return count_ == 0; }
    std::string Text() const
    {
        return std::to_string(count_) + " Bytes: " + cs1504::HexText(first_) + (count_ > first_.size() ? " ..." : "");
    }

private:
    std::size_t count_ = 0;
    cs1504::Bytes first_;
};

} // namespace

Cs1504Session::Cs1504Session(ByteStream& line, SessionClock clock, Cs1504Timing timing, TraceSink trace)
    : line_(line), clock_(std::move(clock)), timing_(timing), trace_(std::move(trace))
{
}

steady_clock::duration Cs1504Session::PauseAllowance() const { return kPausesPerAnswer * timing_.interByteTime; }

Cs1504Session::Answer Cs1504Session::Exchange(std::uint8_t command, std::span<const std::uint8_t> data,
                                              milliseconds wait, std::optional<TimePoint> settleBy)
{
    if (!SettleLine(command, settleBy.value_or(clock_() + timing_.answerTimeout + PauseAllowance())))
        return {kScannerBadAnswer, {}};
    const TimePoint start = clock_();
    const cs1504::Bytes request = cs1504::BuildFrame(command, data);
    if (const std::int32_t result = line_.Write(request, start + wait + WireTime(request.size())); result != 0)
        return {result, {}};
    trace_("gesendet", cs1504::HexText(request));

    Answer answer;
    answer.result = ReceiveAnswer(command, start + WireTime(request.size()), wait, answer.frame);
    if (!answer.frame.empty())
        trace_("empfangen", cs1504::HexText(answer.frame));
    // An answer that never began, even with noise on the line, leaves nothing of it to come but
    // the whole answer, late.
    lastCommand_ = command;
    lineState_ = answer.result == 0        ? LineState::InStep
                 : answer.frame.empty()    ? LineState::Silent
                                           : LineState::Unsettled;
    if (answer.result != 0)
        answer.frame.clear();
    return answer;
}

// Before a command the line must be in step: what came unasked is read and dropped, and after an
// exchange that did not end in a whole answer, or when such bytes came, the line must first be
// quiet for the inter-byte time, so that the tail of an old answer can never be read as the new
// one. A silent scanner asked the same again needs no wait: a late answer answers both. False, and
// babbling from then on, when the line cannot be quiet by settleBy.
bool Cs1504Session::SettleLine(std::uint8_t command, TimePoint settleBy)
{
    if (lineState_ == LineState::Babbling)
        return false;
    bool mustWait = lineState_ == LineState::Unsettled || (lineState_ == LineState::Silent && command != lastCommand_);
    TimePoint quietFrom = lineState_ == LineState::Silent ? clock_() : lastByteAt_;
    Noise drained;
    std::uint8_t buffer[4096];
    for (TimePoint until = clock_();;) { // at first only what has come already
        const std::ptrdiff_t got = line_.Read(buffer, until);
        if (got > 0) {
            drained.Add(std::span(buffer, static_cast<std::size_t>(got)));
            quietFrom = lastByteAt_ = clock_();
            mustWait = true;
        } else if (got < 0 || !mustWait || clock_() >= quietFrom + timing_.interByteTime) {
            break; // a line that failed fails the request
        }
        until = quietFrom + timing_.interByteTime;
        if (until > settleBy) {
            lineState_ = LineState::Babbling;
            break;
        }
    }
    if (!drained.Empty())
        trace_("verworfen", drained.Text());
    return lineState_ != LineState::Babbling;
}

// Reads until the bytes hold a whole answer, show that they cannot be one, or time runs out: the
// first byte by the answer time after the request, each further one within the inter-byte time of
// the last, all of them within the answer's bound, which grows with the length the bytes tell.
// Bytes that cannot start an answer are skipped, and so are any behind it. The scans of a get-barcodes answer are reported
// as they come whole; only the whole answer counts, though.
std::int32_t Cs1504Session::ReceiveAnswer(std::uint8_t command, TimePoint requested, milliseconds wait,
                                          cs1504::Bytes& received)
{
    std::uint8_t buffer[4096];
    cs1504::RecordWalk records;
    std::size_t reported = 0;
    Noise skipped;
    const auto result = [&](std::int32_t code) {
        if (!skipped.Empty())
            trace_("ignoriert", skipped.Text());
        return code;
    };
    for (;;) {
        const cs1504::FrameCheck check = cs1504::CheckAnswer(command, received, records);
        if (const std::size_t whole = records.WholeRecords(received.size()); whole > reported && progress_) {
            reported = whole;
            progress_(static_cast<std::int32_t>(whole));
        }
        switch (check.state) {
        case cs1504::FrameState::Complete:
            skipped.Add(std::span(received).subspan(check.length)); // came behind it in the same piece
            received.resize(check.length);
            return result(0);
        case cs1504::FrameState::Invalid: return result(kScannerBadAnswer);
        case cs1504::FrameState::WrongCrc: return result(kScannerWrongChecksum);
        case cs1504::FrameState::Incomplete: break;
        }
        const TimePoint deadline =
            received.empty() ? requested + wait
                             : std::min(lastByteAt_ + timing_.interByteTime,
                                        requested + wait + PauseAllowance() + WireTime(check.length));
        const std::ptrdiff_t got = clock_() < deadline ? line_.Read(buffer, deadline) : 0;
        if (got <= 0) {
            if (!received.empty())
                return result(kScannerAnswerCut);
            return result(skipped.Empty() ? kScannerNoAnswer : kScannerBadAnswer);
        }
        lastByteAt_ = clock_();
        std::span<const std::uint8_t> bytes(buffer, static_cast<std::size_t>(got));
        if (received.empty()) {
            const auto start = std::find_if(bytes.begin(), bytes.end(), [](std::uint8_t byte) {
                return byte == cs1504::kAcknowledge || byte == cs1504::kRefusal;
            });
            skipped.Add(bytes.first(static_cast<std::size_t>(start - bytes.begin())));
            bytes = bytes.subspan(static_cast<std::size_t>(start - bytes.begin()));
        }
        received.insert(received.end(), bytes.begin(), bytes.end());
        if (!received.empty() && received.front() == cs1504::kRefusal)
            return result(kScannerRefused);
    }
}

// A sleeping scanner does not answer its first interrogates. A scanner that answers with broken
// bytes is tried again once the line has been quiet, as long as that is within the wake-up time.
std::int32_t Cs1504Session::WakeUp()
{
    if (wakeUp_)
        return *wakeUp_;
    line_.PulseDtr();
    const TimePoint giveUp = clock_() + timing_.wakeUpTime;
    Answer answer{kScannerBadAnswer, {}};
    for (;;) {
        Answer next = Exchange(cs1504::kInterrogate, {}, timing_.wakeUpAnswerWait, giveUp);
        if (lineState_ == LineState::Babbling)
            break; // not quiet in time to ask again: the last answer stands
        answer = std::move(next);
        if (answer.result == 0 || answer.result == kPortWriteFailed || clock_() >= giveUp || stop_.stop_requested())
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
        // One more try for an answer that broke on the way, once the line is quiet again; a line that
        // never is keeps the first failure.
        if (IsBroken(result))
            if (const std::int32_t again = ReadScans(); lineState_ != LineState::Babbling)
                result = again;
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
    const std::int32_t result = Exchange(cs1504::kClearBarcodes, {}, timing_.answerTimeout).result;
    if (result == 0)
        scans_.reset();
    return result == 0 || result == kPortWriteFailed || !scans_ ? result : SettleClear(result);
}

// The scanner may or may not have cleared: it is asked what it holds now.
std::int32_t Cs1504Session::SettleClear(std::int32_t unconfirmed)
{
    const std::vector<cs1504::Bytes> committed = std::move(*scans_);
    const auto committedId = deviceId_;
    scans_.reset();
    if (FetchScans() < 0) {
        trace_("Loeschen_geprueft", "Scanner nicht lesbar");
        return unconfirmed;
    }
    if (scans_->empty()) {
        trace_("Loeschen_geprueft", "keine Scans mehr: gelöscht");
        return 0;
    }
    if (*scans_ != committed || deviceId_ != committedId) {
        trace_("Loeschen_geprueft", std::to_string(scans_->size()) + " andere Scans: nicht gelöscht");
        return unconfirmed;
    }
    trace_("Loeschen_geprueft", "dieselben Scans: Löschen wiederholt");
    const std::int32_t result = Exchange(cs1504::kClearBarcodes, {}, timing_.answerTimeout).result;
    if (result == 0)
        scans_.reset();
    return result;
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
