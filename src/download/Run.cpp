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
    for (int port = 1; port <= kComPortCount; ++port) {
        if (ReadPortTicked(port)) {
            settings.ports.push_back(port);
            settings.devices.Read(port);
        }
    }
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

// The ports are asked one after another, so that the first scanner in port order gives the ID.
void ReadDeviceId(TSymbolReader& reader, RunResult& result, const RunRequest& request, const RunEvents& events)
{
    for (const std::int32_t port : request.settings.ports) {
        if (request.stop.stop_requested())
            return;
        if (events.asking)
            events.asking(port);
        reader.Ports = {std::to_string(port)};
        reader.ReadFirstDeviceId(result.deviceId);
        if (!result.deviceId.empty())
            return;
    }
}

} // namespace

RunResult PerformRun(const RunRequest& request, const DriverFactory& drivers, const DownloadTexts& texts,
                     const RunEvents& events)
{
    RunResult result;
    try {
        const std::unique_ptr<Csp2Driver> driver = drivers(request.settings.devices);
        TSymbolReader reader(*driver, texts);
        for (const std::int32_t port : request.settings.ports)
            reader.AddPort(port);
        reader.LinearFileName = request.settings.linearFileName;
        reader.LinearFileWriters = request.settings.linearFileWriters;
        reader.DeviceMapping = request.settings.deviceMapping;
        reader.Devices = request.settings.devices;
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
        case RunKind::ReadDeviceId:
            ReadDeviceId(reader, result, request, events);
            break;
        case RunKind::AskScanners:
            result.answers = reader.AskScanners();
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
    const bool waits = request.kind != RunKind::Download || !request.settings.ports.empty();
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
