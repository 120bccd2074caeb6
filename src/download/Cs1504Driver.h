#pragma once

#include "download/ByteStream.h"
#include "download/Cs1504Session.h"
#include "download/Csp2Driver.h"

#include <chrono>
#include <optional>

namespace barvik {

// The CS1504 driver over whatever line a subclass opens for a port: each csp2Init opens the port's
// line and starts a conversation with the scanner behind it, which csp2Restore ends.
class Cs1504Driver : public Csp2Driver {
public:
    explicit Cs1504Driver(Cs1504Timing timing);
    Cs1504Driver(const Cs1504Driver&) = delete;
    Cs1504Driver& operator=(const Cs1504Driver&) = delete;

    std::int32_t csp2Init(std::int32_t port) override;
    std::int32_t csp2WakeUp() override;
    std::int32_t csp2DataAvailable() override;
    std::int32_t csp2ReadData() override;
    std::int32_t csp2GetDeviceId(std::span<std::uint8_t> buffer) override;
    std::int32_t csp2GetPacket(std::span<std::uint8_t> buffer, std::int32_t index) override;
    std::int32_t csp2TimeStamp2Str(std::span<const std::uint8_t, 4> packedTime, std::span<char> text) override;
    std::int32_t csp2ClearData() override;
    std::int32_t csp2SetTime(std::span<const std::uint8_t, 6> time) override;
    std::int32_t csp2Restore() override;
    std::int32_t csp2GetStatus() override;
    std::int32_t csp2GetTime(std::span<std::uint8_t, 6> time) override;
    void SetReceiveProgress(ReceiveProgress progress) override;
    void SetStop(std::stop_token stop) override;

protected:
    // The line to a port's scanner, open until CloseLine.
    struct Line {
        ByteStream* stream = nullptr;
        SessionClock clock; // the line's own
        std::optional<std::chrono::milliseconds> wakeUpTime; // the port's own bound, when it has one
    };
    // 0 with the line, or the port summary's error code.
    virtual std::int32_t OpenLine(std::int32_t port, Line& line) = 0;
    virtual void CloseLine() = 0;
    // Ends the conversation and closes the line; a subclass calls it from its destructor.
    void Close();
    const Cs1504Timing& Timing() const { return timing_; }

private:
    Cs1504Timing timing_;
    ReceiveProgress progress_; // handed to every session
    std::stop_token stop_;     // likewise
    std::optional<Cs1504Session> session_; // while the line is open
};

} // namespace barvik
