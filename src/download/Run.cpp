#include "download/Run.h"

#include "download/DeviceMapping.h"
#include "download/DownloadInfoLog.h"
#include "download/SymbolReader.h"
#include "settings/MainSettings.h"
#include "settings/SettingsFiles.h"

namespace barvik {

RunSettings ReadRunSettings()
{
    RunSettings settings;
    settings.ports = ReadPortTable();
    settings.linearFileName = ReadLinearFileName();
    settings.linearFileWriters = LocalSettingsWriters();
    settings.checkDataAvailable = ReadSetting(kCheckDataAvailable);
    ReadDeviceMapping(settings.deviceMapping);
    ReadSetting(kDriverLibrary); // kept in the settings, as it always was; the driver is always the serial one
    return settings;
}

namespace {

void Download(TSymbolReader& reader, RunResult& result, const DownloadTexts& texts)
{
    std::string summary;
    result.found = reader.DownloadAllPorts(summary);
    if (result.found)
        reader.WriteLinearFile();
    reader.OnMessage(summary);
    reader.OnMessage(result.found ? texts.manualDone : texts.noDevice);
}

void Import(TSymbolReader& reader, RunResult& result, const DownloadTexts& texts, const std::string& directory)
{
    result.found = reader.ImportFromDirectory(directory);
    reader.OnMessage(result.found ? texts.manualDone : texts.noDevice);
}

// The ports a run visits, as the driver knows them, with their devices. Asking the scanners numbers
// the devices asked 1, 2, ... for the driver alone: an adapter that no port uses has no port of its own.
struct Visited {
    std::vector<std::int32_t> ports;
    PortResolver devices;
};

Visited VisitedBy(const RunRequest& request)
{
    if (request.kind != RunKind::AskScanners)
        return {request.settings.ports.TickedPorts(), request.settings.ports.Resolver()};
    Visited visited;
    for (std::size_t i = 1; i <= request.asked.size(); ++i)
        visited.ports.push_back(static_cast<std::int32_t>(i));
    visited.devices = [asked = request.asked, wakeUp = request.settings.ports.WakeUpTime()](std::int32_t index) {
        if (index < 1 || static_cast<std::size_t>(index) > asked.size())
            return PortDevice{{}, wakeUp};
        return PortDevice{asked[static_cast<std::size_t>(index - 1)].path, wakeUp};
    };
    return visited;
}

// The answers name the port each device asked stands for.
std::vector<ScannerAnswer> AskScanners(TSymbolReader& reader, const RunRequest& request)
{
    std::vector<ScannerAnswer> answers = reader.AskScanners();
    for (ScannerAnswer& answer : answers)
        answer.port = request.asked.at(static_cast<std::size_t>(answer.port - 1)).port;
    return answers;
}

} // namespace

RunResult PerformRun(const RunRequest& request, const DriverFactory& drivers, const DownloadTexts& texts,
                     const RunEvents& events)
{
    RunResult result;
    try {
        const Visited visited = VisitedBy(request);
        const std::unique_ptr<Csp2Driver> driver = drivers(visited.devices);
        TSymbolReader reader(*driver, texts);
        for (const std::int32_t port : visited.ports)
            reader.AddPort(port);
        reader.LinearFileName = request.settings.linearFileName;
        reader.LinearFileWriters = request.settings.linearFileWriters;
        reader.DeviceMapping = request.settings.deviceMapping;
        reader.Devices = visited.devices;
        reader.CheckDataAvailable = request.settings.checkDataAvailable;
        reader.Stop = request.stop;
        reader.OnMessage = [&result, &events](const std::string& text) {
            result.messages.push_back(text);
            if (events.message)
                events.message(text);
        };
        reader.OnProgress = events.progress;
        reader.OnPortTold = [&result, &events](const PortOutcome& outcome) {
            result.ports.push_back(outcome);
            if (events.portTold)
                events.portTold(outcome);
        };
        switch (request.kind) {
        case RunKind::Download:
            Download(reader, result, texts);
            break;
        case RunKind::SetClocks:
            reader.SetAllClocks();
            break;
        case RunKind::Import:
            Import(reader, result, texts, request.importDirectory);
            break;
        case RunKind::AskScanners:
            result.answers = AskScanners(reader, request);
            break;
        }
        result.logFailed = reader.LogFailed;
    } catch (const std::exception& e) {
        result.error = e.what();
    }
    return result;
}

void StartRun(TBackgroundRun& worker, RunRequest request, DriverFactory drivers, DownloadTexts texts, RunEvents events,
              std::function<void(RunResult& result)> ended)
{
    auto result = std::make_shared<RunResult>();
    // A download with no port ticked waits for nothing: it needs no thread.
    const bool waits = request.kind != RunKind::Download || !request.settings.ports.TickedPorts().empty();
    auto job = [result, request = std::move(request), drivers = std::move(drivers), texts = std::move(texts),
                events = std::move(events)] { *result = PerformRun(request, drivers, texts, events); };
    auto end = [result, ended = std::move(ended)](const std::string& error) {
        if (result->error.empty())
            result->error = error;
        ended(*result);
    };
    if (waits)
        worker.Start(std::move(job), std::move(end));
    else
        worker.StartHere(job, std::move(end));
}

void SaveRunLog(RunResult& result, int infoLogDays, bool tidy)
{
    const DateTimeParts now = NowParts();
    if (!SaveDownloadInfoLog(result.messages, now))
        result.logFailed = true;
    if (tidy)
        TidyProgramDirectory(infoLogDays, now);
}

} // namespace barvik
