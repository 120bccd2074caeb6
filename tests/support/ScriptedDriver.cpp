#include "support/ScriptedDriver.h"

#include <algorithm>

namespace barvik::test {
namespace {

// A function-local static gives one mutex for every driver and connection, created on first use.
std::mutex& DriverLock()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace

// onCall runs before the lock is taken; the returned lock stays held by the caller for the rest of
// its method, so the scanner's state changes under it.
std::unique_lock<std::mutex> ScriptedDriver::Record(const std::string& call, std::int32_t port)
{
    if (Shared().onCall)
        Shared().onCall(port, call);
    std::unique_lock lock(DriverLock());
    Shared().calls.push_back(call);
    return lock;
}

std::unique_ptr<Csp2Driver> ScriptedDriver::NewConnection() const
{
    // A connection of a connection gets the same root parent, so the parallel check always looks
    // at the root driver.
    if (!parallel && (parent_ == nullptr || !parent_->parallel))
        return nullptr;
    auto connection = std::make_unique<ScriptedDriver>();
    connection->parent_ = parent_ != nullptr ? parent_ : const_cast<ScriptedDriver*>(this);
    return connection;
}

ScriptedDriver::Scanner* ScriptedDriver::Current()
{
    // Returns nullptr both after a failed or missing csp2Init and after csp2Restore.
    const auto it = Shared().scanners.find(current_);
    return it == Shared().scanners.end() ? nullptr : &it->second;
}

std::int32_t ScriptedDriver::csp2Init(std::int32_t port)
{
    const auto lock = Record("csp2Init(" + std::to_string(port) + ")", port);
    const auto it = Shared().scanners.find(port);
    const std::int32_t result = it == Shared().scanners.end() ? -1 : it->second.initResult;
    // Only a result of 0 or 1 selects the port; any other, e.g. -1 for an unscripted port, leaves
    // later calls answering kScannerNoAnswer.
    current_ = result == 0 || result == 1 ? port : -1;
    return result;
}

std::int32_t ScriptedDriver::csp2WakeUp()
{
    const auto lock = Record("csp2WakeUp", current_);
    return Current() ? Current()->wakeUpResult : kScannerNoAnswer;
}

std::int32_t ScriptedDriver::csp2DataAvailable()
{
    const auto lock = Record("csp2DataAvailable", current_);
    if (!Current())
        return kScannerNoAnswer;
    // Without a scripted override, the answer is the packet count: three packets give 3.
    return Current()->dataAvailableResult.value_or(static_cast<std::int32_t>(Current()->packets.size()));
}

std::int32_t ScriptedDriver::csp2ReadData()
{
    const auto lock = Record("csp2ReadData", current_);
    if (!Current())
        return kScannerNoAnswer;
    return Current()->readResult.value_or(static_cast<std::int32_t>(Current()->packets.size()));
}

std::int32_t ScriptedDriver::csp2GetDeviceId(std::span<std::uint8_t> buffer)
{
    const auto lock = Record("csp2GetDeviceId", current_);
    // The buffer is zeroed first, so a 10-byte buffer gets 8 id bytes and two zeros, and without a
    // scanner it stays all zeros with result 0.
    std::fill(buffer.begin(), buffer.end(), 0);
    if (Current())
        std::copy_n(Current()->deviceId.begin(), std::min<std::size_t>(8, buffer.size()), buffer.begin());
    return 0;
}

std::int32_t ScriptedDriver::csp2GetPacket(std::span<std::uint8_t> buffer, std::int32_t index)
{
    const auto lock = Record("csp2GetPacket(" + std::to_string(index) + ")", current_);
    if (!Current() || index < 0 || static_cast<std::size_t>(index) >= Current()->packets.size())
        return kNoSuchPacket;
    const cs1504::Bytes& packet = Current()->packets[static_cast<std::size_t>(index)];
    const std::size_t length = std::min(packet.size(), buffer.size());
    std::copy_n(packet.begin(), length, buffer.begin());
    // The full packet size is returned even when the buffer is shorter: a 12-byte packet into an
    // 8-byte buffer copies 8 and returns 12.
    return static_cast<std::int32_t>(packet.size());
}

std::int32_t ScriptedDriver::csp2TimeStamp2Str(std::span<const std::uint8_t, 4> packedTime, std::span<char> text)
{
    const auto lock = Record("csp2TimeStamp2Str", current_);
    cs1504::WriteTimeStampText(packedTime, text);
    return 0;
}

std::int32_t ScriptedDriver::csp2ClearData()
{
    const auto lock = Record("csp2ClearData", current_);
    // Clearing with no scanner selected reports 0, unlike the other calls.
    if (!Current())
        return 0;
    // A scripted failure leaves the packets in place and cleared false.
    if (Current()->clearResult != 0)
        return Current()->clearResult;
    Current()->cleared = true;
    Current()->packets.clear();
    return 0;
}

std::int32_t ScriptedDriver::csp2SetTime(std::span<const std::uint8_t, 6> time)
{
    const auto lock = Record("csp2SetTime", current_);
    if (!Current())
        return kScannerNoAnswer;
    // The time is kept even when setTimeResult reports a failure.
    Current()->timeSet.assign(time.begin(), time.end());
    return Current()->setTimeResult;
}

std::int32_t ScriptedDriver::csp2Restore()
{
    const auto lock = Record("csp2Restore", current_);
    current_ = -1;
    return 0;
}

std::int32_t ScriptedDriver::csp2GetStatus()
{
    const auto lock = Record("csp2GetStatus", current_);
    return Current() ? Current()->status : kScannerNoAnswer;
}

std::int32_t ScriptedDriver::csp2GetTime(std::span<std::uint8_t, 6> time)
{
    const auto lock = Record("csp2GetTime", current_);
    if (!Current())
        return kScannerNoAnswer;
    // Without a scripted clock the scanner reports the current time.
    const auto bytes = cs1504::ClockBytes(Current()->clock.value_or(NowParts()));
    std::copy(bytes.begin(), bytes.end(), time.begin());
    return 0;
}

cs1504::Bytes ScriptedDriver::Packet(const std::string& barcode, const DateTimeParts& time)
{
    return cs1504::EncodeRecord(0x16, barcode, time);
}

} // namespace barvik::test
