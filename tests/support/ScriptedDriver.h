#pragma once

#include "download/Cs1504Protocol.h"
#include "download/Csp2Driver.h"

#include <array>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace barvik::test {

// A driver that plays scripted scanners, one per port, and records every call in order, for tests of
// the order in which the program calls the driver.
class ScriptedDriver : public Csp2Driver {
public:
    struct Scanner {
        std::int32_t initResult = 0;
        std::int32_t wakeUpResult = 0;
        std::optional<std::int32_t> dataAvailableResult; // default: the number of packets
        std::optional<std::int32_t> readResult;          // default: the number of packets
        std::array<std::uint8_t, 8> deviceId{};
        std::vector<cs1504::Bytes> packets; // each a whole record, length byte first
        std::int32_t setTimeResult = 0;
        std::int32_t clearResult = 0; // anything else: the scanner did not acknowledge and kept its scans
        std::int32_t status = 0;
        std::optional<DateTimeParts> clock; // default: the PC's time
        // What the program did to the scanner.
        bool cleared = false;
        std::vector<std::uint8_t> timeSet;
    };

    std::map<std::int32_t, Scanner> scanners; // by port number
    std::vector<std::string> calls;
    // With parallel, NewConnection gives connections for more ports at once, each used on a thread
    // of its own; they share this driver's scanners, calls and onCall.
    bool parallel = false;
    // Called first in every call, outside the driver's lock, with the connection's port (the one
    // being opened for csp2Init, -1 when none is open) and the call's name; it may block.
    std::function<void(std::int32_t port, const std::string& call)> onCall;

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

    // A packet as the scanner stores it: length, symbology, barcode, packed time.
    static cs1504::Bytes Packet(const std::string& barcode, const DateTimeParts& time);

private:
    ScriptedDriver& Shared() { return parent_ != nullptr ? *parent_ : *this; }
    // Records the call; the lock it returns guards the shared scanners for the rest of the call.
    [[nodiscard]] std::unique_lock<std::mutex> Record(const std::string& call, std::int32_t port);
    Scanner* Current();
    std::int32_t current_ = -1;
    ScriptedDriver* parent_ = nullptr; // the driver whose connection this is
};

} // namespace barvik::test
