#include "support/ScriptedDriver.h"

#include <algorithm>

namespace barvik::test {

ScriptedDriver::Scanner* ScriptedDriver::Current()
{
    const auto it = scanners.find(current_);
    return it == scanners.end() ? nullptr : &it->second;
}

std::int32_t ScriptedDriver::csp2Init(std::int32_t port)
{
    calls.push_back("csp2Init(" + std::to_string(port) + ")");
    const auto it = scanners.find(port);
    const std::int32_t result = it == scanners.end() ? -1 : it->second.initResult;
    current_ = result == 0 || result == 1 ? port : -1;
    return result;
}

std::int32_t ScriptedDriver::csp2WakeUp()
{
    calls.push_back("csp2WakeUp");
    return Current() ? Current()->wakeUpResult : kScannerNoAnswer;
}

std::int32_t ScriptedDriver::csp2DataAvailable()
{
    calls.push_back("csp2DataAvailable");
    if (!Current())
        return kScannerNoAnswer;
    return Current()->dataAvailableResult.value_or(static_cast<std::int32_t>(Current()->packets.size()));
}

std::int32_t ScriptedDriver::csp2ReadData()
{
    calls.push_back("csp2ReadData");
    if (!Current())
        return kScannerNoAnswer;
    return Current()->readResult.value_or(static_cast<std::int32_t>(Current()->packets.size()));
}

std::int32_t ScriptedDriver::csp2GetDeviceId(std::span<std::uint8_t> buffer)
{
    calls.push_back("csp2GetDeviceId");
    std::fill(buffer.begin(), buffer.end(), 0);
    if (Current())
        std::copy_n(Current()->deviceId.begin(), std::min<std::size_t>(8, buffer.size()), buffer.begin());
    return 0;
}

std::int32_t ScriptedDriver::csp2GetPacket(std::span<std::uint8_t> buffer, std::int32_t index)
{
    calls.push_back("csp2GetPacket(" + std::to_string(index) + ")");
    if (!Current() || index < 0 || static_cast<std::size_t>(index) >= Current()->packets.size())
        return kNoSuchPacket;
    const cs1504::Bytes& packet = Current()->packets[static_cast<std::size_t>(index)];
    const std::size_t length = std::min(packet.size(), buffer.size());
    std::copy_n(packet.begin(), length, buffer.begin());
    return static_cast<std::int32_t>(packet.size());
}

std::int32_t ScriptedDriver::csp2TimeStamp2Str(std::span<const std::uint8_t, 4> packedTime, std::span<char> text)
{
    calls.push_back("csp2TimeStamp2Str");
    cs1504::WriteTimeStampText(packedTime, text);
    return 0;
}

std::int32_t ScriptedDriver::csp2ClearData()
{
    calls.push_back("csp2ClearData");
    if (!Current())
        return 0;
    if (Current()->clearResult != 0)
        return Current()->clearResult;
    Current()->cleared = true;
    Current()->packets.clear();
    return 0;
}

std::int32_t ScriptedDriver::csp2SetTime(std::span<const std::uint8_t, 6> time)
{
    calls.push_back("csp2SetTime");
    if (!Current())
        return kScannerNoAnswer;
    Current()->timeSet.assign(time.begin(), time.end());
    return Current()->setTimeResult;
}

std::int32_t ScriptedDriver::csp2Restore()
{
    calls.push_back("csp2Restore");
    current_ = -1;
    return 0;
}

cs1504::Bytes ScriptedDriver::Packet(const std::string& barcode, const DateTimeParts& time)
{
    return cs1504::EncodeRecord(0x16, barcode, time);
}

} // namespace barvik::test
