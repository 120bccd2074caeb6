#include "download/ScannerSearch.h"

#include "download/PortAccess.h"
#include "download/PortScheduler.h"

#include <algorithm>
#include <optional>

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

namespace {

std::optional<ScannerAnswer> AskOnPort(Csp2Driver& link, std::int32_t port, const TPortDevices& devices,
                                       std::stop_token stop)
{
    if (stop.stop_requested())
        return std::nullopt;
    ScannerAnswer answer;
    answer.port = port;
    answer.device = devices.PathOf(port);
    answer.code = OpenPort(link, port);
    if (answer.code != 0)
        return answer;
    link.SetStop(stop);
    WithOpenPort(link, [&] {
        answer.code = link.csp2WakeUp();
        if (answer.code == 0)
            answer.deviceId = ScannerDeviceId(link);
    });
    link.SetStop({});
    // A wake-up cut short tells nothing about the cradle.
    if (stop.stop_requested() && !answer.Found())
        return std::nullopt;
    return answer;
}

} // namespace

std::vector<ScannerAnswer> AskScanners(Csp2Driver& driver, const RunSettings& settings, std::stop_token stop)
{
    std::vector<std::optional<ScannerAnswer>> asked(settings.ports.size());
    std::vector<ScannerAnswer> answers;
    PortVisitSteps steps;
    steps.prepare = [&](std::size_t i, Csp2Driver& link) {
        asked[i] = AskOnPort(link, settings.ports[i], settings.devices, stop);
    };
    steps.commit = [](std::size_t) {};
    steps.finish = [](std::size_t, Csp2Driver&, bool) {};
    steps.tell = [&](std::size_t i, const std::exception_ptr&) {
        if (asked[i])
            answers.push_back(std::move(*asked[i]));
    };
    VisitPorts(driver, settings.ports.size(), {}, steps);
    return answers;
}

} // namespace barvik
