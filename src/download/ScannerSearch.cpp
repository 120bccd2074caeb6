/*
 * Builds the device list for asking scanners, either the USB adapters no port uses (as port 0) or
 * each ticked port's device, wraps it into an AskScanners request and picks the first device ID
 * the answers found.
 */
#include "download/ScannerSearch.h"


#include <algorithm>

namespace barvik {

std::vector<AskedDevice> UnusedUsbAdapters(const std::vector<SerialDevice>& listed, const PortTable& ports)
{
    std::vector<AskedDevice> unused;
    for (const SerialDevice& device : listed)
        if (device.IsUsbAdapter() && ports.PortsUsing(device.path).empty())
            unused.push_back({0, device.path});
    return unused;
}

std::vector<AskedDevice> TickedDevices(const PortTable& ports)
{
    std::vector<AskedDevice> ticked;
    for (const std::int32_t port : ports.TickedPorts())
        ticked.push_back({port, ports.PathOf(port)});
    return ticked;
}

RunRequest AskScannersRequest(std::vector<AskedDevice> devices, const PortTable& ports)
{
    RunRequest request;
    request.kind = RunKind::AskScanners;
    // The ports go along so that the run's resolver can take their wake-up time.
    request.settings.ports = ports;
    request.asked = std::move(devices);
    return request;
}

std::string FirstDeviceIdFound(const std::vector<ScannerAnswer>& answers)
{
    const auto found = std::find_if(answers.begin(), answers.end(), [](const ScannerAnswer& answer) { return answer.Found(); });
    // Empty when no answer found a scanner.
    return found == answers.end() ? "" : found->deviceId;
}

} // namespace barvik
