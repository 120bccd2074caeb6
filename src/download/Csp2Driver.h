#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <span>

namespace barvik {

// Receives the number of whole scans that have come from the scanner so far.
using ReceiveProgress = std::function<void(std::int32_t scansReceived)>;

// The scanner driver's operations, as the download engine calls them. The driver keeps one current
// port: csp2Init opens it, the other calls act on it, csp2Restore ends the connection.
class Csp2Driver {
public:
    virtual ~Csp2Driver() = default;

    // 0 or 1: port ready; anything else is an error code for the port summary.
    virtual std::int32_t csp2Init(std::int32_t port) = 0;
    // 0: the scanner answers.
    virtual std::int32_t csp2WakeUp() = 0;
    // Greater than 0: the scanner holds scans.
    virtual std::int32_t csp2DataAvailable() = 0;
    // Number of scans fetched, each then readable as a packet; negative: failure.
    virtual std::int32_t csp2ReadData() = 0;
    // Bytes 0 to 7 of the buffer receive the device ID.
    virtual std::int32_t csp2GetDeviceId(std::span<std::uint8_t> buffer) = 0;
    // Copies packet index into the buffer and returns its length L.
    virtual std::int32_t csp2GetPacket(std::span<std::uint8_t> buffer, std::int32_t index) = 0;
    // Writes the zero-terminated time text of a packed scan time into the buffer.
    virtual std::int32_t csp2TimeStamp2Str(std::span<const std::uint8_t, 4> packedTime, std::span<char> text) = 0;
    // Deletes the scans on the scanner; called only once the scans read on this connection are
    // committed. 0: deleted, as far as the driver could find out.
    virtual std::int32_t csp2ClearData() = 0;
    // Second, minute, hour, day, month, year - 2000. 0: clock set.
    virtual std::int32_t csp2SetTime(std::span<const std::uint8_t, 6> time) = 0;
    // Ends the connection to the port.
    virtual std::int32_t csp2Restore() = 0;
    // The status the scanner reported when it woke: 0 normal, kBatteryLowStatus; negative: failure.
    virtual std::int32_t csp2GetStatus() = 0;
    // Reads the scanner's clock: second, minute, hour, day, month, year - 2000. 0: read.
    virtual std::int32_t csp2GetTime(std::span<std::uint8_t, 6> time) = 0;

    // While the scanner sends its scans, progress is told the number of whole scans received so far,
    // each time it grows: on the thread that calls the driver, from within the call that fetches the
    // scans (csp2DataAvailable or csp2ReadData, whichever asks first). A retry after a broken answer
    // counts from the start again. A driver that cannot tell never calls it.
    virtual void SetReceiveProgress(ReceiveProgress /*progress*/) {}

    // A stop that ends the waking of a sleeping scanner early, as if it had not answered. A driver
    // that cannot tell ignores it.
    virtual void SetStop(std::stop_token /*stop*/) {}

    // A driver of the same kind for one more port at the same time, used on a thread of its own;
    // none when the driver can hold only one port. It starts without receive progress.
    virtual std::unique_ptr<Csp2Driver> NewConnection() const { return nullptr; }
};

// Buffer sizes the engine passes. A packet is one stored scan, length byte first; the length byte
// allows 255 more bytes, so the buffer takes the longest record whole.
inline constexpr std::size_t kDeviceIdBufferSize = 9;
inline constexpr std::size_t kPacketBufferSize = 1 + 255;
inline constexpr std::size_t kTimeTextBufferSize = 31;

inline constexpr std::int32_t kBatteryLowStatus = 22;

// Results of csp2Init other than 0 and 1: the port summary's error codes.
inline constexpr std::int32_t kPortNoSuchDevice = -1;     // nothing at the configured path
inline constexpr std::int32_t kPortBusy = -2;             // another program holds the device
inline constexpr std::int32_t kPortNotATerminal = -3;     // the path is no serial device
inline constexpr std::int32_t kPortCannotConfigure = -4;  // the device refused 9600 8O1 raw
inline constexpr std::int32_t kPortAccessDenied = -5;     // no permission (group dialout?)
// Results of the other operations.
inline constexpr std::int32_t kScannerNoAnswer = -10;     // silent, asleep or unplugged: not a byte came
inline constexpr std::int32_t kScannerBadAnswer = -11;    // bytes that cannot be the answer (garbage, overlong), or a line never quiet
inline constexpr std::int32_t kPortNotOpen = -12;
inline constexpr std::int32_t kNoSuchPacket = -13;
inline constexpr std::int32_t kPortWriteFailed = -14;
inline constexpr std::int32_t kScannerWrongChecksum = -15; // a whole frame whose CRC does not match
inline constexpr std::int32_t kScannerAnswerCut = -16;     // the answer began but was not whole by its deadline
inline constexpr std::int32_t kScannerRefused = -17;       // the scanner answered with a refusal (NAK)

} // namespace barvik
