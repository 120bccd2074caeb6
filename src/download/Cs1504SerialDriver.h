#pragma once

#include "download/Cs1504Protocol.h"
#include "download/Csp2Driver.h"

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <termios.h>

namespace barvik {

// How long the driver waits for the scanner. The defaults are those for a scanner in its cradle;
// tests pass shorter ones.
struct Cs1504Timing {
    // Every answer has one deadline, counted from its request: this much time, plus the time its
    // bytes take on the wire as far as the answer tells its length (a get-barcodes answer of a full
    // scanner takes seconds). A silent scanner thus costs this much, an endless answer at most the
    // wire time of the longest frame on top.
    std::chrono::milliseconds answerTimeout{2000};
    // A sleeping scanner is woken by interrogating it again and again: at most this often, each time
    // waiting this long for an answer, so that waking fails within about two seconds.
    int wakeUpAttempts = 8;
    std::chrono::milliseconds wakeUpAnswerWait{250};
};

// The CS1504 on a serial port (or a USB serial adapter, or a pseudo-terminal).
class Cs1504SerialDriver : public Csp2Driver {
public:
    // The serial device of a COM port; empty when the port has none (csp2Init then gives
    // kPortNoSuchDevice). The program hands in the devices read with its settings (TPortDevices).
    using PortPathResolver = std::function<std::string(int)>;
    explicit Cs1504SerialDriver(PortPathResolver resolver, Cs1504Timing timing = {});
    ~Cs1504SerialDriver() override;
    Cs1504SerialDriver(const Cs1504SerialDriver&) = delete;
    Cs1504SerialDriver& operator=(const Cs1504SerialDriver&) = delete;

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
    std::unique_ptr<Csp2Driver> NewConnection() const override;

private:
    using Clock = std::chrono::steady_clock;
    struct Answer {
        std::int32_t result = 0; // 0, or a negative error
        cs1504::Bytes frame;
    };

    std::int32_t OpenDevice(const std::string& path);
    void ReleaseDevice();
    Answer Exchange(std::uint8_t command, std::span<const std::uint8_t> data, std::chrono::milliseconds wait);
    std::int32_t WriteAll(std::span<const std::uint8_t> bytes, Clock::time_point deadline);
    std::int32_t ReceiveAnswer(std::uint8_t command, Clock::time_point requested, std::chrono::milliseconds wait,
                               cs1504::Bytes& received);
    void Trace(const char* direction, std::span<const std::uint8_t> bytes) const;
    std::int32_t EnsureAwake();
    std::int32_t FetchBarcodes();

    PortPathResolver resolver_;
    Cs1504Timing timing_;
    int fd_ = -1;
    std::int32_t port_ = 0;
    termios savedSettings_{};
    std::optional<std::int32_t> wakeUp_; // how waking the scanner on this port ended, once tried
    std::optional<std::array<std::uint8_t, cs1504::kDeviceIdLength>> deviceId_;
    std::uint8_t status_ = cs1504::kStatusNormal; // of the interrogate answer that woke the scanner
    std::optional<std::vector<cs1504::Bytes>> records_;
};

} // namespace barvik
