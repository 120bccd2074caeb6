#include "download/Run.h"

#include "download/AskScanners.h"
#include "download/DeviceMapping.h"
#include "download/LinearFile.h"
#include "download/RawFileImport.h"
#include "download/ScannerClocks.h"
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
    return settings;
}

namespace {

// The devices asked, by their number in the request.
PortResolver AskedResolver(const RunRequest& request)
{
    return [asked = request.asked, wakeUp = request.settings.ports.WakeUpTime()](std::int32_t number) {
        if (number < 1 || static_cast<std::size_t>(number) > asked.size())
            return PortDevice{{}, wakeUp};
        return PortDevice{asked[static_cast<std::size_t>(number - 1)].path, wakeUp};
    };
}

// The Linear file is opened after every pass that found a scanner, also without a scan, so that one
// that cannot be used is told at once rather than at the first scan.
void Download(Csp2Driver& driver, const RunRequest& request, const DownloadTexts& texts, const RunEvents& events,
              RunResult& result)
{
    TSymbolReader pass(driver, request.settings, texts, request.stop, events);
    std::string summary;
    result.found = pass.DownloadAllPorts(summary);
    result.logFailed = pass.LogFailed();
    if (result.found)
        AppendLinearLines(request.settings.linearFileName, request.settings.linearFileWriters, {}, texts, events.message);
    events.message(summary);
    events.message(result.found ? texts.manualDone : texts.noDevice);
}

void Import(const RunRequest& request, const DownloadTexts& texts, const RunEvents& events, RunResult& result)
{
    result.found = ImportFromDirectory(request.settings, texts, request.importDirectory, events.message);
    events.message(result.found ? texts.manualDone : texts.noDevice);
}

// Asking the scanners numbers the devices asked 1, 2, ... for the driver alone (an adapter that no
// port uses has no port of its own); the answers name the port each device stands for.
std::vector<ScannerAnswer> AskAll(Csp2Driver& driver, const RunRequest& request)
{
    std::vector<std::int32_t> numbers;
    for (std::size_t i = 1; i <= request.asked.size(); ++i)
        numbers.push_back(static_cast<std::int32_t>(i));
    std::vector<ScannerAnswer> answers = AskScanners(driver, numbers, AskedResolver(request), request.stop);
    for (ScannerAnswer& answer : answers)
        answer.port = request.asked.at(static_cast<std::size_t>(answer.port - 1)).port;
    return answers;
}

void Perform(Csp2Driver& driver, const RunRequest& request, const DownloadTexts& texts, const RunEvents& events,
             RunResult& result)
{
    switch (request.kind) {
    case RunKind::Download:
        Download(driver, request, texts, events, result);
        break;
    case RunKind::SetClocks:
        result.logFailed = SetAllClocks(driver, request.settings, texts, request.stop, events.message);
        break;
    case RunKind::Import:
        Import(request, texts, events, result);
        break;
    case RunKind::AskScanners:
        result.answers = AskAll(driver, request);
        break;
    }
}

} // namespace

RunResult PerformRun(const RunRequest& request, const DriverFactory& drivers, const DownloadTexts& texts,
                     const RunEvents& events)
{
    RunResult result;
    // Every message and port outcome goes into the result as well as to the caller's events.
    RunEvents told = events;
    told.message = [&result, &events](const std::string& text) {
        result.messages.push_back(text);
        if (events.message)
            events.message(text);
    };
    told.portTold = [&result, &events](const PortOutcome& outcome) {
        result.ports.push_back(outcome);
        if (events.portTold)
            events.portTold(outcome);
    };
    try {
        const std::unique_ptr<Csp2Driver> driver =
            drivers(request.kind == RunKind::AskScanners ? AskedResolver(request) : request.settings.ports.Resolver());
        Perform(*driver, request, texts, told, result);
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

} // namespace barvik
