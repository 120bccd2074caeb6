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

// How long the driver waits for the scanner to say something before it gives up on an exchange.
inline constexpr std::chrono::milliseconds kAnswerTimeout{2000};
// A sleeping scanner is woken by interrogating it again and again: at most this often, each time
// waiting this long for an answer, so that waking fails within about two seconds.
inline constexpr int kWakeUpAttempts = 8;
inline constexpr std::chrono::milliseconds kWakeUpAnswerWait{250};

// The CS1504 on a serial port (or a USB serial adapter, or a pseudo-terminal).
class Cs1504SerialDriver : public Csp2Driver {
public:
    using PortPathResolver = std::function<std::string(int)>;
    // By default each port's device path comes from the settings.
    explicit Cs1504SerialDriver(PortPathResolver resolver = {});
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

private:
    using Clock = std::chrono::steady_clock;
    struct Answer {
        std::int32_t result = 0; // 0, or a negative error
        cs1504::Bytes frame;
    };

    std::int32_t OpenDevice(const std::string& path);
    void ReleaseDevice();
    Answer Exchange(std::uint8_t command, std::span<const std::uint8_t> data, std::chrono::milliseconds silence);
    std::int32_t WriteAll(std::span<const std::uint8_t> bytes);
    std::int32_t EnsureAwake();
    std::int32_t FetchBarcodes();

    PortPathResolver resolver_;
    int fd_ = -1;
    termios savedSettings_{};
    bool awake_ = false;
    std::optional<std::array<std::uint8_t, cs1504::kDeviceIdLength>> deviceId_;
    std::optional<std::vector<cs1504::Bytes>> records_;
};

} // namespace barvik
