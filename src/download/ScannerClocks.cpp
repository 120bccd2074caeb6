/*
 * Sets the clock of each ticked port's scanner through the port visitor; each port collects its
 * messages and raw log lines in its own PortOutput, and tell replays them through one RawLogWriter
 * so that they reach the caller in port order.
 */
#include "download/ScannerClocks.h"

#include "download/DeviceClock.h"
#include "download/PortAccess.h"
#include "download/PortScheduler.h"
#include "download/RawLog.h"
#include "platform/TextFormat.h"

#include <vector>

namespace barvik {

namespace {

void SetClockOnPort(Csp2Driver& link, std::int32_t port, const PortResolver& devices, const DownloadTexts& texts,
                    PortOutput& output)
{
    if (const std::int32_t code = OpenPort(link, port); code != 0) {
        TellOpenFailure(texts, devices, port, code, output);
        return;
    }
    WithOpenPort(link, [&] {
        const bool set = SetScannerClock(link, texts, output).set;
        const std::string id = ScannerDeviceId(link);
        TellBatteryLow(link, id, texts, output);
        output.Tell(FormatText(set ? texts.timeSet : texts.timeNotSet, {id}));
        output.EndLog();
    });
}

} // namespace

bool SetAllClocks(Csp2Driver& driver, const RunSettings& settings, const DownloadTexts& texts, std::stop_token stop,
                  const std::function<void(const std::string&)>& tell)
{
    const std::vector<std::int32_t> ports = settings.ports.TickedPorts();
    const PortResolver devices = settings.ports.Resolver();
    std::vector<PortOutput> outputs(ports.size());
    RawLogWriter log(texts.logFailed);
    PortVisitSteps steps;
    steps.prepare = [&](std::size_t i, Csp2Driver& link) {
        // The stop is checked as each port is prepared: a port already begun runs to its end,
        // later ones are skipped and their outputs stay empty.
        if (!stop.stop_requested())
            SetClockOnPort(link, ports[i], devices, texts, outputs[i]);
    };
    // Setting a clock has nothing to commit or finish; only prepare and tell do work.
    steps.commit = [](std::size_t) {};
    steps.finish = [](std::size_t, Csp2Driver&, bool) {};
    steps.tell = [&](std::size_t i, const std::exception_ptr&) { ReplayPortOutput(outputs[i], log, tell); };
    VisitPorts(driver, ports.size(), {}, steps);
    // True when the writer failed to write any raw log file while the outputs were replayed.
    return log.Failed();
}

} // namespace barvik
