/*
 * Keeps the fixed table of COM ports 1 to kComPortCount, stored at index port - 1, each with a
 * tick and a device path, plus one wake-up time for all ports. Every per-port access goes through
 * At, which checks the range. ReadPortTable reads the ticks and fills in the devices of ticked
 * ports, writing missing ones with their defaults. PeekPortTable reads every port through the
 * optional reader instead. SavePortTable writes all ticks but only the paths that changed from a
 * table read earlier. Resolver hands out a copy of the table, so later edits do not reach a
 * resolver already given to the driver.
 */
#include "settings/PortTable.h"

#include "platform/SerialDevices.h"
#include "platform/TextUtils.h"
#include "settings/Config.h"

#include <stdexcept>
#include <utility>

namespace barvik {
namespace {

bool ReadTick(int port) { return ReadLocalBool(kComPortsSection, PortKey(port), false); }

// None when the setting is missing or out of range.
std::optional<std::chrono::milliseconds> ReadWakeUpTime()
{
    // An empty or non-numeric setting gives 0, which like any value out of range means none.
    // "2500" gives 2500 ms; "70000" gives none.
    const int milliseconds = StrToIntDef(Trim(ReadOptionalLocalString(kPortDeviceSection, kWakeUpTimeKey, "")), 0);
    if (milliseconds < 1 || milliseconds > kMaxWakeUpMilliseconds)
        return std::nullopt;
    return std::chrono::milliseconds(milliseconds);
}

} // namespace

const PortTable::Port& PortTable::At(int port) const
{
    if (port < 1 || port > kComPortCount)
        throw std::out_of_range("Es gibt keinen Port COM" + std::to_string(port) + " (nur COM1 bis COM" +
                                std::to_string(kComPortCount) + ").");
    // Port 1 is ports_[0].
    return ports_[static_cast<std::size_t>(port - 1)];
}

// The non-const At reuses the const one's range check; the const_cast only removes the const that
// as_const added to this non-const object.
PortTable::Port& PortTable::At(int port) { return const_cast<Port&>(std::as_const(*this).At(port)); }

bool PortTable::Ticked(int port) const { return At(port).ticked; }

void PortTable::Tick(int port, bool ticked) { At(port).ticked = ticked; }

const std::string& PortTable::PathOf(int port) const { return At(port).path; }

void PortTable::SetPath(int port, std::string path) { At(port).path = std::move(path); }

std::vector<std::int32_t> PortTable::TickedPorts() const
{
    std::vector<std::int32_t> ticked;
    for (int port = 1; port <= kComPortCount; ++port)
        if (Ticked(port))
            ticked.push_back(port);
    return ticked;
}

int PortTable::FirstFreePort() const
{
    for (int port = 1; port <= kComPortCount; ++port) {
        const std::string& path = PathOf(port);
        // A port counts as free with an empty path or its default one. For example, unticked COM3
        // holding "/dev/ttyS2" is free. Since 0 is never a port, it can signal that none is free.
        if (!Ticked(port) && (path.empty() || path == DefaultPortDevice(port)))
            return port;
    }
    return 0;
}

std::vector<int> PortTable::PortsUsing(const std::string& device) const
{
    std::vector<int> using_;
    for (int port = 1; port <= kComPortCount; ++port)
        if (IsSameDevice(PathOf(port), device))
            using_.push_back(port);
    return using_;
}

// A port the table does not hold has no device, as one whose device was not read.
PortResolver PortTable::Resolver() const
{
    // The table is captured by value, so the resolver keeps the devices and wake-up time as they
    // are at this call.
    return [table = *this](std::int32_t port) {
        if (port < 1 || port > kComPortCount)
            return PortDevice{{}, table.wakeUpTime_};
        return PortDevice{table.PathOf(port), table.wakeUpTime_};
    };
}

PortTable ReadPortTable()
{
    PortTable table;
    for (int port = 1; port <= kComPortCount; ++port) {
        // An unticked port keeps an empty path, which the driver reports as no device.
        if (!ReadTick(port))
            continue;
        table.Tick(port, true);
        table.SetPath(port, ReadLocalString(kPortDeviceSection, PortKey(port), DefaultPortDevice(port)));
    }
    table.SetWakeUpTime(ReadWakeUpTime());
    return table;
}

PortTable PeekPortTable()
{
    PortTable table;
    for (int port = 1; port <= kComPortCount; ++port) {
        // Every port, ticked or not, gets its tick and path; a missing device shows its default.
        table.Tick(port, ReadTick(port));
        table.SetPath(port, ReadOptionalLocalString(kPortDeviceSection, PortKey(port), DefaultPortDevice(port)));
    }
    table.SetWakeUpTime(ReadWakeUpTime());
    return table;
}

void SavePortTable(const PortTable& table, const PortTable& read)
{
    // Ticks are written for all ports, changed or not.
    for (int port = 1; port <= kComPortCount; ++port)
        WriteLocalBool(kComPortsSection, PortKey(port), table.Ticked(port));
    for (int port = 1; port <= kComPortCount; ++port)
        if (table.PathOf(port) != read.PathOf(port))
            WriteLocalString(kPortDeviceSection, PortKey(port), table.PathOf(port));
}

} // namespace barvik
