/*
 * Fills a table of serial device paths per COM port from the settings, each Read or Peek also
 * refreshing the one wake-up time shared by all ports; Resolver hands the driver a snapshot of the
 * table.
 */
#include "download/PortSettings.h"

#include "settings/MainSettings.h"

namespace barvik {

void TPortDevices::Read(int port)
{
    paths_[port] = ReadPortDevice(port);
    ReadWakeUpTime();
}

void TPortDevices::Peek(int port)
{
    paths_[port] = PeekPortDevice(port);
    ReadWakeUpTime();
}

void TPortDevices::ReadWakeUpTime()
{
    // When the settings give no wake-up time, an earlier one is cleared rather than kept.
    if (const std::optional<int> wakeUp = ReadWakeUpMilliseconds())
        wakeUpTime_ = std::chrono::milliseconds(*wakeUp);
    else
        wakeUpTime_.reset();
}

void TPortDevices::Set(int port, std::string path) { paths_[port] = std::move(path); }

void TPortDevices::Clear()
{
    paths_.clear();
    wakeUpTime_.reset();
}

std::string TPortDevices::PathOf(int port) const
{
    const auto found = paths_.find(port);
    return found == paths_.end() ? "" : found->second;
}

std::function<PortDevice(int)> TPortDevices::Resolver() const
{
    // The lambda holds its own copy of the table, so a later Set or Clear does not change what the
    // driver resolves.
    return [devices = *this](int port) { return PortDevice(devices.PathOf(port), devices.wakeUpTime_); };
}

} // namespace barvik
