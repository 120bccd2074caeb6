#pragma once

#include "download/ByteStream.h"

#include <string>
#include <termios.h>

namespace barvik {

// A serial device set up for the CS1504 (9600 8O1, raw, DTR and RTS up), locked against every other
// Barvik process and, where the device allows it, against other programs. Its deadlines count on
// the steady clock. Closing gives the device back with the settings it had.
class SerialPort : public ByteStream {
public:
    SerialPort() = default;
    ~SerialPort() override;
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // 0, or the port summary's error code (kPortNoSuchDevice, kPortBusy, kPortNotATerminal,
    // kPortCannotConfigure, kPortAccessDenied). Closes what was open before.
    std::int32_t Open(const std::string& path);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }

    std::int32_t Write(std::span<const std::uint8_t> bytes, TimePoint deadline) override;
    std::ptrdiff_t Read(std::span<std::uint8_t> buffer, TimePoint deadline) override;
    void PulseDtr() override;

private:
    int fd_ = -1;
    bool pseudoTerminal_ = false;
    termios savedSettings_{};
};

} // namespace barvik
