#include "download/ScannerSearch.h"

#include <algorithm>

namespace barvik {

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

RunRequest AskScannersRequest(const std::map<int, std::string>& devices, std::stop_token stop)
{
    RunRequest request;
    request.kind = RunKind::AskScanners;
    for (const auto& [port, path] : devices) {
        request.settings.ports.push_back(port);
        request.settings.devices.Set(port, path);
    }
    request.stop = std::move(stop);
    return request;
}

} // namespace barvik
