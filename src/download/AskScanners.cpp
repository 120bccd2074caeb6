/*
 * Collects the device IDs of the scanners on a list of ports through VisitPorts, where only the
 * prepare and tell steps do work. For each port, prepare opens the port, wakes the scanner with
 * the stop token attached, and stores the result in that port's own slot. tell then moves the
 * filled slots into the result, so ports that were stopped before they answered are left out.
 */
#include "download/AskScanners.h"

#include "download/PortAccess.h"
#include "download/PortScheduler.h"

#include <optional>

namespace barvik {

namespace {

std::optional<ScannerAnswer> AskOnPort(Csp2Driver& link, std::int32_t port, const PortResolver& devices,
                                       std::stop_token stop)
{
    // A stop that comes before this port is touched leaves it out entirely.
    if (stop.stop_requested())
        return std::nullopt;
    ScannerAnswer answer;
    answer.port = port;
    answer.device = devices(port).path;
    answer.code = OpenPort(link, port);
    // An open failure is still returned, with its code, so the caller sees ports it could not
    // open.
    if (answer.code != 0)
        return answer;
    // The stop token is attached only for the wake-up and cleared afterwards, so later use of the
    // link is not cut short by this token.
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

std::vector<ScannerAnswer> AskScanners(Csp2Driver& driver, const std::vector<std::int32_t>& ports,
                                       const PortResolver& devices, std::stop_token stop)
{
    // One slot per port, indexed like ports; each prepare writes only its own slot.
    std::vector<std::optional<ScannerAnswer>> asked(ports.size());
    std::vector<ScannerAnswer> answers;
    PortVisitSteps steps;
    steps.prepare = [&](std::size_t i, Csp2Driver& link) {
        asked[i] = AskOnPort(link, ports[i], devices, stop);
    };
    // Asking reads and clears nothing, so there is nothing to commit or finish.
    steps.commit = [](std::size_t) {};
    steps.finish = [](std::size_t, Csp2Driver&, bool) {};
    steps.tell = [&](std::size_t i, const std::exception_ptr&) {
        if (asked[i])
            answers.push_back(std::move(*asked[i]));
    };
    VisitPorts(driver, ports.size(), {}, steps);
    return answers;
}

} // namespace barvik
