/*
 * Adapts a Cs1504 session to the csp2-style driver calls. csp2Init opens a line and builds a
 * session on its stream and clock; every other call is passed to the session, or returns
 * kPortNotOpen when there is none. The progress callback and the stop token are kept in the driver
 * so that each new session receives them, and a setter also hands them to the current session.
 * Close destroys the session before it closes the line the session talks through.
 */
#include "download/Cs1504Driver.h"

#include "platform/DiagnosticLog.h"

#include <algorithm>

namespace barvik {

Cs1504Driver::Cs1504Driver(Cs1504Timing timing) : timing_(timing) {}

std::int32_t Cs1504Driver::csp2Init(std::int32_t port)
{
    // Closing first means a repeated init drops the old session and line; a failed OpenLine then
    // leaves the driver closed.
    Close();
    Line line;
    if (const std::int32_t result = OpenLine(port, line); result != 0)
        return result;
    Cs1504Timing timing = timing_;
    // A wake-up time given by the line overrides the default one; every other timing comes from
    // timing_.
    timing.wakeUpTime = line.wakeUpTime.value_or(timing_.wakeUpTime);
    // The wire trace: with the diagnostic log switched on, one line per frame, so that a user can
    // send us what a cradle said.
    const std::string prefix = "Port_" + std::to_string(port) + "_";
    // The trace callback captures the prefix by value, so port 3 logs names such as "Port_3_"
    // followed by what.
    session_.emplace(*line.stream, std::move(line.clock), timing,
                     [prefix](const std::string& what, const std::string& text) {
                         CodeSite().SendNamedValue(prefix + what, text);
                     });
    session_->SetReceiveProgress(progress_);
    session_->SetStop(stop_);
    return 0;
}

void Cs1504Driver::Close()
{
    // The session goes first because it uses the line's stream, which CloseLine ends.
    session_.reset();
    CloseLine();
}

std::int32_t Cs1504Driver::csp2WakeUp() { return session_ ? session_->WakeUp() : kPortNotOpen; }

std::int32_t Cs1504Driver::csp2DataAvailable() { return session_ ? session_->FetchScans() : kPortNotOpen; }

// Reading data is the same fetch of the stored scans as asking whether data is available.
std::int32_t Cs1504Driver::csp2ReadData() { return csp2DataAvailable(); }

std::int32_t Cs1504Driver::csp2GetDeviceId(std::span<std::uint8_t> buffer)
{
    std::array<std::uint8_t, cs1504::kDeviceIdLength> id{};
    const std::int32_t result = session_ ? session_->DeviceId(id) : kPortNotOpen;
    if (result != 0)
        return result;
    // The buffer is zeroed before the copy: a longer buffer gets trailing zeros, and a shorter one
    // gets the ID cut to its size.
    std::fill(buffer.begin(), buffer.end(), 0);
    std::copy_n(id.begin(), std::min(buffer.size(), id.size()), buffer.begin());
    return 0;
}

std::int32_t Cs1504Driver::csp2GetPacket(std::span<std::uint8_t> buffer, std::int32_t index)
{
    // A negative index is rejected before the cast, where it would wrap to a huge size_t; a
    // missing scan or a buffer too small for it gives kNoSuchPacket and leaves the buffer
    // untouched.
    const cs1504::Bytes* scan = session_ && index >= 0 ? session_->Scan(static_cast<std::size_t>(index)) : nullptr;
    if (scan == nullptr || scan->size() > buffer.size())
        return kNoSuchPacket;
    std::copy(scan->begin(), scan->end(), buffer.begin());
    // On success, the result is the number of bytes copied.
    return static_cast<std::int32_t>(scan->size());
}

std::int32_t Cs1504Driver::csp2TimeStamp2Str(std::span<const std::uint8_t, 4> packedTime, std::span<char> text)
{
    // Needs no session and always succeeds.
    cs1504::WriteTimeStampText(packedTime, text);
    return 0;
}

std::int32_t Cs1504Driver::csp2ClearData() { return session_ ? session_->ClearScans() : kPortNotOpen; }

std::int32_t Cs1504Driver::csp2SetTime(std::span<const std::uint8_t, 6> time)
{
    return session_ ? session_->SetClock(time) : kPortNotOpen;
}

std::int32_t Cs1504Driver::csp2Restore()
{
    if (!session_)
        return kPortNotOpen;
    // After the power-down the driver is closed, so later calls return kPortNotOpen until csp2Init
    // runs again.
    session_->PowerDown();
    Close();
    return 0;
}

std::int32_t Cs1504Driver::csp2GetStatus() { return session_ ? session_->Status() : kPortNotOpen; }

std::int32_t Cs1504Driver::csp2GetTime(std::span<std::uint8_t, 6> time)
{
    return session_ ? session_->GetClock(time) : kPortNotOpen;
}

void Cs1504Driver::SetReceiveProgress(ReceiveProgress progress)
{
    progress_ = std::move(progress);
    // Takes effect at once on an open session as well as on later ones.
    if (session_)
        session_->SetReceiveProgress(progress_);
}

void Cs1504Driver::SetStop(std::stop_token stop)
{
    stop_ = std::move(stop);
    if (session_)
        session_->SetStop(stop_);
}

} // namespace barvik
