#pragma once

#include "download/ByteStream.h"
#include "download/Cs1504Protocol.h"
#include "download/Csp2Driver.h"

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace barvik {

// How long waking a sleeping scanner may take, unless the settings give a port another bound. How
// long a real scanner needs is not known; this is what an empty cradle costs on every pass.
inline constexpr std::chrono::milliseconds kDefaultWakeUpTime{2000};

// How long the session waits for the scanner. The defaults are those for a scanner in its cradle;
// tests pass shorter ones.
struct Cs1504Timing {
    // The first byte of an answer must come within this much time of its request (plus the request's
    // own wire time). A silent scanner thus costs this much.
    std::chrono::milliseconds answerTimeout{2000};
    // A sleeping scanner is woken by interrogating it again and again, each time waiting this long
    // for an answer, until it answers or the wake-up time has passed.
    std::chrono::milliseconds wakeUpTime = kDefaultWakeUpTime;
    std::chrono::milliseconds wakeUpAnswerWait{250};
    // An answer that has begun fails for lack of bytes only once none has come for this long, and a
    // line counts as quiet only then. USB serial adapters hand bytes on in pieces and a busy scanner
    // pauses between them: pauses of one and a half seconds have been seen. In all, an answer may
    // take its answer time, ten such pauses and the wire time of its bytes as far as they tell its
    // length; an endless answer is cut there, or at the longest frame.
    std::chrono::milliseconds interByteTime{2000};
};

// One conversation with a CS1504 over a byte stream, from waking it to powering it down: each
// command one exchange of frames, each answer read against its deadline. What the scanner told
// (device ID, status, stored scans) is kept for the rest of the conversation. Results are 0 or the
// driver's negative error codes.
class Cs1504Session {
public:
    // Receives the wire trace: what ("gesendet", "empfangen", "ignoriert" for bytes around an
    // answer that are none of it, "verworfen" for bytes drained from the line between exchanges,
    // "Loeschen_geprueft", "Zeit_abweichend") and its text.
    using TraceSink = std::function<void(const std::string& what, const std::string& text)>;

    Cs1504Session(ByteStream& line, SessionClock clock, Cs1504Timing timing, TraceSink trace);

    // Told the whole scans so far while the stored scans arrive, before their answer is checked whole.
    void SetReceiveProgress(ReceiveProgress progress) { progress_ = std::move(progress); }
    // Ends the waking of a sleeping scanner after the interrogate going on, as if it had not answered.
    void SetStop(std::stop_token stop) { stop_ = std::move(stop); }

    // Wakes the scanner once; later calls give how that ended, at once.
    std::int32_t WakeUp();
    // 0 normal, cs1504::kStatusBatteryLow also when the time bytes carried the low-battery marks.
    std::int32_t Status();
    std::int32_t DeviceId(std::span<std::uint8_t, cs1504::kDeviceIdLength> id);
    // Fetches the stored scans once per conversation; the number of scans.
    std::int32_t FetchScans();
    // Scan index whole, length byte first, once fetched; nullptr for no such scan.
    const cs1504::Bytes* Scan(std::size_t index) const;
    // Only for scans that are committed. A clear that the scanner does not confirm is settled by
    // reading the scanner again: without scans it has cleared (0); with exactly the scans fetched
    // before, the clear is sent once more and its answer decides; else the first result stays.
    std::int32_t ClearScans();
    // Second, minute, hour, day, month, year - 2000.
    std::int32_t SetClock(std::span<const std::uint8_t, cs1504::kTimeLength> time);
    std::int32_t GetClock(std::span<std::uint8_t, cs1504::kTimeLength> time);
    // Sends a scanner that was woken back to sleep; its answer is not waited for long.
    void PowerDown();

private:
    struct Answer {
        std::int32_t result = 0; // 0, or a negative error
        cs1504::Bytes frame;
    };

    // How the line stands after the last exchange: in step (a whole answer came), silent (no answer
    // began, though noise may have come), unsettled (an answer broke off or was refused: more of it
    // may follow), or babbling (never quiet long enough to send again: every later exchange fails
    // at once).
    enum class LineState { InStep, Silent, Unsettled, Babbling };

    // settleBy: by when the line must be quiet before the request; default: within an answer's time.
    Answer Exchange(std::uint8_t command, std::span<const std::uint8_t> data, std::chrono::milliseconds wait,
                    std::optional<ByteStream::TimePoint> settleBy = std::nullopt);
    bool SettleLine(std::uint8_t command, ByteStream::TimePoint settleBy);
    std::int32_t ReceiveAnswer(std::uint8_t command, ByteStream::TimePoint requested, std::chrono::milliseconds wait,
                               cs1504::Bytes& received);
    std::chrono::steady_clock::duration PauseAllowance() const;
    std::int32_t ReadScans();
    std::int32_t SettleClear(std::int32_t unconfirmed);
    using Clock = std::array<std::uint8_t, cs1504::kTimeLength>;
    std::optional<Clock> ClockAnswer(const Answer& answer, std::uint8_t unknownSecond);

    ByteStream& line_;
    SessionClock clock_;
    Cs1504Timing timing_;
    TraceSink trace_;
    ReceiveProgress progress_;
    std::stop_token stop_;
    std::optional<std::int32_t> wakeUp_;
    std::optional<std::array<std::uint8_t, cs1504::kDeviceIdLength>> deviceId_;
    std::uint8_t status_ = cs1504::kStatusNormal; // of the interrogate answer that woke the scanner
    bool batteryMarks_ = false;
    std::optional<std::vector<cs1504::Bytes>> scans_;
    LineState lineState_ = LineState::InStep;
    std::uint8_t lastCommand_ = 0;
    ByteStream::TimePoint lastByteAt_{};
};

} // namespace barvik
