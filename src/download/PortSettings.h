#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace barvik {

// What the driver needs to know of a COM port: its serial device and, where the settings give one,
// how long a scanner on it may take to wake.
struct PortDevice {
    PortDevice(std::string devicePath = {}, std::optional<std::chrono::milliseconds> wakeUp = {})
        : path(std::move(devicePath)), wakeUpTime(wakeUp)
    {
    }
    std::string path;
    std::optional<std::chrono::milliseconds> wakeUpTime;
};

// Which serial device stands for each ticked COM port. The window reads the devices with the other
// main settings, inside its own settings batch, and the driver asks the table when it opens a
// port; the driver never opens the settings itself.
class TPortDevices {
public:
    // Inside a settings batch: reads the port's device from Setting.Ini, writing a missing entry
    // back with its default, and the wake-up time that holds for every port.
    void Read(int port);
    // The same, but a missing entry stays missing: for a look at the settings that must change nothing.
    void Peek(int port);
    // The port's device as the user chose it, for a run that asks it.
    void Set(int port, std::string path);
    void Clear();
    // The device read for the port; empty for a port that was not read, which the driver reports
    // as no device rather than guessing one (the default of COM1 is often the machine's console).
    std::string PathOf(int port) const;
    // The port's device and wake-up time, for the driver: the table as it is now, kept by the driver.
    std::function<PortDevice(int)> Resolver() const;

private:
    void ReadWakeUpTime();

    std::map<int, std::string> paths_;
    std::optional<std::chrono::milliseconds> wakeUpTime_;
};

} // namespace barvik
