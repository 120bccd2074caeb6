#pragma once

#include <cstdint>
#include <span>

namespace barvik {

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
    // Deletes the scans on the scanner.
    virtual std::int32_t csp2ClearData() = 0;
    // Second, minute, hour, day, month, year - 2000. 0: clock set.
    virtual std::int32_t csp2SetTime(std::span<const std::uint8_t, 6> time) = 0;
    // Ends the connection to the port.
    virtual std::int32_t csp2Restore() = 0;
};

// Buffer sizes the engine passes.
inline constexpr std::size_t kDeviceIdBufferSize = 9;
inline constexpr std::size_t kPacketBufferSize = 101;
inline constexpr std::size_t kTimeTextBufferSize = 31;

} // namespace barvik
