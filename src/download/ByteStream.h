#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace barvik {

// The clock a scanner session counts its deadlines on. It must be the clock of the byte stream the
// session talks through; tests hand a scripted stream and a clock they move themselves.
using SessionClock = std::function<std::chrono::steady_clock::time_point()>;

// A line to a scanner: bytes out and bytes in, each against an absolute deadline, so that a silent
// or babbling device can never hold a caller longer than the caller allows.
class ByteStream {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~ByteStream() = default;

    // Writes all the bytes by the deadline: 0, or kPortWriteFailed.
    virtual std::int32_t Write(std::span<const std::uint8_t> bytes, TimePoint deadline) = 0;
    // Waits until at least one byte has come or the deadline has passed; the number of bytes read,
    // 0 when none came in time, negative when the line itself failed.
    virtual std::ptrdiff_t Read(std::span<std::uint8_t> buffer, TimePoint deadline) = 0;
    // Drops DTR for a moment and raises it again, for cradles that wake a scanner on that line;
    // nothing where the line has no DTR.
    virtual void PulseDtr() = 0;
};

} // namespace barvik
