#pragma once

#include "download/Run.h"
#include "platform/SerialDevices.h"
#include "settings/MainSettings.h"

#include <array>
#include <string>
#include <vector>

namespace barvik {

// The ports as the settings dialog holds them while the user gives them their devices.
struct PortChoices {
    std::array<bool, kComPortCount> ticked{};
    std::array<std::string, kComPortCount> devices; // of ports 1 to 40

    // The first port that is not ticked and names no device but its default; 0 when there is none.
    int FirstFreePort() const;
    // The ports that name the device, in port order.
    std::vector<int> PortsUsing(const std::string& device) const;
};

// The USB serial adapters among the listed devices that no port's device is yet, in list order: the
// ones a search for scanners asks. A ttyS is never asked: it may be the machine's console.
std::vector<std::string> UnusedUsbAdapters(const std::vector<SerialDevice>& listed,
                                           const std::vector<std::string>& portDevices);

// A run that asks the scanner behind each device for its device ID, all at once; the answers carry
// the port numbers firstPort, firstPort + 1, ... settings: the ports' devices as the settings give
// them, for the time a scanner may take to wake.
RunRequest AskScannersRequest(const std::vector<std::string>& devices, TPortDevices settings = {}, int firstPort = 1);

} // namespace barvik
