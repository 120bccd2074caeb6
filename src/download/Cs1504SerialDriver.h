#pragma once

#include "download/Cs1504Session.h"
#include "download/Csp2Driver.h"
#include "download/PortSettings.h"
#include "download/SerialPort.h"

#include <functional>
#include <optional>
#include <string>

namespace barvik {

// The CS1504 on a serial port (or a USB serial adapter, or a pseudo-terminal): each csp2Init opens
// the port and starts a conversation with the scanner behind it, which csp2Restore ends.
class Cs1504SerialDriver : public Csp2Driver {
public:
    // The serial device of a COM port; an empty path when the port has none (csp2Init then gives
    // kPortNoSuchDevice). The program hands in the devices read with its settings (TPortDevices).
    using PortPathResolver = std::function<PortDevice(int)>;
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
    void SetReceiveProgress(ReceiveProgress progress) override;
    void SetStop(std::stop_token stop) override;
    std::unique_ptr<Csp2Driver> NewConnection() const override;

private:
    void Close();

    PortPathResolver resolver_;
    Cs1504Timing timing_;
    ReceiveProgress progress_; // handed to every session
    std::stop_token stop_;     // likewise
    SerialPort port_;
    std::optional<Cs1504Session> session_; // while the port is open
};

} // namespace barvik
