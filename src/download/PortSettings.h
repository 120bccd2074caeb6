#pragma once

#include <functional>
#include <map>
#include <string>

namespace barvik {

// Which serial device stands for each ticked COM port. The window reads the devices with the other
// main settings, inside its own settings batch, and the driver asks the table when it opens a
// port; the driver never opens the settings itself.
class TPortDevices {
public:
    // Inside a settings batch: reads the port's device from Setting.Ini, writing a missing entry
    // back with its default.
    void Read(int port);
    void Clear();
    // The device read for the port; empty for a port that was not read, which the driver reports
    // as no device rather than guessing one (the default of COM1 is often the machine's console).
    std::string PathOf(int port) const;
    // PathOf of this table, for the driver.
    std::function<std::string(int)> Resolver() const;

private:
    std::map<int, std::string> paths_;
};

} // namespace barvik
