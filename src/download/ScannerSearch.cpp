#include "download/ScannerSearch.h"


#include <algorithm>

namespace barvik {

int PortChoices::FirstFreePort() const
{
    for (int port = 1; port <= kComPortCount; ++port) {
        const std::string& device = devices[static_cast<std::size_t>(port - 1)];
        if (!ticked[static_cast<std::size_t>(port - 1)] && (device.empty() || device == DefaultPortDevice(port)))
            return port;
    }
    return 0;
}

std::vector<int> PortChoices::PortsUsing(const std::string& device) const
{
    std::vector<int> ports;
    for (int port = 1; port <= kComPortCount; ++port)
        if (IsSameDevice(devices[static_cast<std::size_t>(port - 1)], device))
            ports.push_back(port);
    return ports;
}

std::vector<std::string> UnusedUsbAdapters(const std::vector<SerialDevice>& listed,
                                           const std::vector<std::string>& portDevices)
{
    std::vector<std::string> unused;
    for (const SerialDevice& device : listed) {
        const bool used = std::any_of(portDevices.begin(), portDevices.end(),
                                      [&device](const std::string& path) { return IsSameDevice(device.path, path); });
        if (device.IsUsbAdapter() && !used)
            unused.push_back(device.path);
    }
    return unused;
}

RunRequest AskScannersRequest(const std::vector<std::string>& devices, TPortDevices settings, int firstPort)
{
    RunRequest request;
    request.kind = RunKind::AskScanners;
    request.settings.devices = std::move(settings);
    int port = firstPort;
    for (const std::string& path : devices) {
        request.settings.ports.push_back(port);
        request.settings.devices.Set(port++, path);
    }
    return request;
}

} // namespace barvik
