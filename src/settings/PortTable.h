#pragma once

#include "settings/MainSettings.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace barvik {

// What the driver needs to know of a port: its serial device and, where the settings give one, how
// long a scanner on it may take to wake.
struct PortDevice {
    PortDevice(std::string devicePath = {}, std::optional<std::chrono::milliseconds> wakeUp = {})
        : path(std::move(devicePath)), wakeUpTime(wakeUp)
    {
    }
    std::string path; // empty: the port has no device
    std::optional<std::chrono::milliseconds> wakeUpTime;
};

// The port's device for the driver, which asks it when it opens the port.
using PortResolver = std::function<PortDevice(std::int32_t port)>;

// The COM ports 1 to kComPortCount, each ticked for the downloads or not and with the serial device
// that stands for it, and the wake-up time, which holds for every port. A run takes a copy; the
// settings dialogs edit copies of their own.
class PortTable {
public:
    // A port outside 1 to kComPortCount throws std::out_of_range naming it.
    bool Ticked(int port) const;
    void Tick(int port, bool ticked);
    // The port's device; empty for a port whose device was not read, which the driver reports as no
    // device rather than guessing one (the default of COM1 is often the machine's console).
    const std::string& PathOf(int port) const;
    void SetPath(int port, std::string path);
    std::optional<std::chrono::milliseconds> WakeUpTime() const { return wakeUpTime_; }
    void SetWakeUpTime(std::optional<std::chrono::milliseconds> wakeUpTime) { wakeUpTime_ = wakeUpTime; }

    // The ticked ports, in port order.
    std::vector<std::int32_t> TickedPorts() const;
    // The first port that is not ticked and names no device but its default; 0 when there is none.
    int FirstFreePort() const;
    // The ports that name the device, in port order.
    std::vector<int> PortsUsing(const std::string& device) const;
    // The ports' devices and the wake-up time as they are now, for the driver.
    PortResolver Resolver() const;

private:
    struct Port {
        bool ticked = false;
        std::string path;
    };
    const Port& At(int port) const;
    Port& At(int port);

    std::array<Port, kComPortCount> ports_;
    std::optional<std::chrono::milliseconds> wakeUpTime_;
};

// Inside a settings batch, as a run needs the ports: every port's tick and the device of each ticked
// one, writing a missing entry back with its default, and the wake-up time.
PortTable ReadPortTable();
// The same for a look that must change nothing in the files: every port's device, a missing one as
// its default without writing it.
PortTable PeekPortTable();
// Inside a settings batch: every port's tick, and the device of each port whose device differs from
// the one read, so that an entry nobody changed stays as the file has it (or missing). The wake-up
// time is the administrator's; it is never written.
void SavePortTable(const PortTable& table, const PortTable& read);

} // namespace barvik
