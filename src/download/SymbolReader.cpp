#include "download/SymbolReader.h"

#include "download/DeviceMapping.h"
#include "platform/DiagnosticLog.h"
#include "platform/Error.h"
#include "platform/ProgramPaths.h"
#include "platform/TextFormat.h"
#include "settings/MainSettings.h"
#include "settings/SettingsFiles.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <thread>

namespace barvik {

namespace {

std::string UnclearedScansFile() { return ProgramDirectory() + "NichtGeloescht.log"; }

std::string WhatOf(const std::exception_ptr& error)
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unbekannter Fehler";
    }
}

} // namespace

TSymbolReader::TSymbolReader(Csp2Driver& driver) : driver_(driver), uncleared_(UnclearedScansFile())
{
    if (OpenSettings()) {
        DllName = ReadSetting(kDriverLibrary);
        translator_.SetLanguage(ReadSetting(kLanguage), false);
        CheckDataAvailable = ReadSetting(kCheckDataAvailable);
        CloseSettings();
    }
    texts_ = DownloadTexts::Translated(translator_);
}

TSymbolReader::TSymbolReader(Csp2Driver& driver, DownloadTexts texts)
    : driver_(driver), uncleared_(UnclearedScansFile()), texts_(std::move(texts))
{
}

TSymbolReader::~TSymbolReader() { translator_.SaveNewTexts(); }

void TSymbolReader::ClearPorts() { Ports.clear(); }

void TSymbolReader::AddPort(std::int32_t port) { Ports.push_back(std::to_string(port)); }

void TSymbolReader::Notify(const std::string& text)
{
    if (OnMessage)
        OnMessage(text);
}

void TSymbolReader::FreeRecords() { Records.clear(); }

std::int32_t TSymbolReader::OpenPort(Csp2Driver& link, std::int32_t port)
{
    const std::int32_t result = link.csp2Init(port);
    return result == 0 || result == 1 ? 0 : result;
}

void TSymbolReader::WithOpenPort(Csp2Driver& link, const std::function<void()>& work)
{
    try {
        work();
    } catch (...) {
        link.csp2Restore();
        throw;
    }
    link.csp2Restore();
}

void TSymbolReader::NotifyReadFailure(PortVisit& visit, std::int32_t code) const
{
    visit.readFailure = code;
    visit.outcome.cradle = PortOutcome::Cradle::Failed;
    visit.outcome.error = texts_.ReadFailure(visit.port, code);
    visit.output.Tell(visit.outcome.error);
}

std::string TSymbolReader::TellOpenFailure(std::int32_t port, std::int32_t code, PortOutput& output) const
{
    std::string text = texts_.OnPort(port, texts_.OpenFailure(Devices.PathOf(port), code));
    output.Tell(text);
    return text;
}

void TSymbolReader::ProbePort(PortVisit& visit) const
{
    visit.probe.code = OpenPort(*visit.link, visit.port);
    if (visit.probe.code != 0) {
        visit.outcome.cradle = PortOutcome::Cradle::Failed;
        visit.outcome.error = TellOpenFailure(visit.port, visit.probe.code, visit.output);
    } else if (CheckDataAvailable) {
        visit.probe.awake = visit.link->csp2WakeUp();
        if (visit.probe.awake == 0)
            visit.probe.available = visit.link->csp2DataAvailable();
    }
}

// An empty cradle, where nothing answers at all, stays quiet; a scanner that answers but cannot be
// read is reported.
bool TSymbolReader::IsDataReady(PortVisit& visit) const
{
    if (!CheckDataAvailable)
        return true;
    const PortProbe& probe = visit.probe;
    if (probe.awake != 0) {
        if (probe.awake != kScannerNoAnswer)
            NotifyReadFailure(visit, probe.awake);
        return false;
    }
    if (probe.available < 0)
        NotifyReadFailure(visit, probe.available);
    else if (probe.available == 0)
        visit.outcome.cradle = PortOutcome::Cradle::Idle;
    return probe.available > 0;
}

std::string TSymbolReader::GetDeviceId(Csp2Driver& link)
{
    std::array<std::uint8_t, kDeviceIdBufferSize> buffer{};
    link.csp2GetDeviceId(buffer);
    CodeSite().SendNamedValue("DeviceID", DeviceIdHex(buffer));
    return DeviceIdText(buffer);
}

std::vector<std::unique_ptr<Csp2Driver>> TSymbolReader::ExtraConnections(std::size_t ports) const
{
    std::vector<std::unique_ptr<Csp2Driver>> connections;
    for (std::size_t i = 1; i < ports; ++i) {
        connections.push_back(driver_.NewConnection());
        if (!connections.back())
            return {};
    }
    return connections;
}

void TSymbolReader::ForEachPort(const std::function<void(std::size_t index, Csp2Driver& link)>& visit,
                                const std::function<void(std::size_t index)>& told)
{
    const std::vector<std::unique_ptr<Csp2Driver>> connections = ExtraConnections(Ports.size());
    std::vector<std::exception_ptr> errors(Ports.size());
    const auto run = [&](std::size_t i) {
        try {
            visit(i, *LinkFor(i, connections));
        } catch (...) {
            errors[i] = std::current_exception();
        }
    };
    const auto tell = [&](std::size_t i) {
        told(i);
        if (errors[i])
            std::rethrow_exception(errors[i]);
    };
    if (connections.empty()) {
        for (std::size_t i = 0; i < Ports.size(); ++i) {
            run(i);
            tell(i);
        }
        return;
    }
    {
        std::vector<std::jthread> threads;
        for (std::size_t i = 0; i < Ports.size(); ++i)
            threads.emplace_back(run, i);
    }
    for (std::size_t i = 0; i < Ports.size(); ++i)
        tell(i);
}

Csp2Driver* TSymbolReader::LinkFor(std::size_t index, const std::vector<std::unique_ptr<Csp2Driver>>& connections)
{
    return index > 0 && !connections.empty() ? connections[index - 1].get() : &driver_;
}

// Every port is opened, woken, read and, once committed, cleared on a thread of its own, so that
// empty cradles cost one answer timeout together and full scanners are finished together. Only the
// commit goes one port after another in port order: the Linear append and the scans' raw log, then,
// once the port is finished, its clock's raw log lines and messages. A driver that holds one port
// only visits them one after another.
bool TSymbolReader::DownloadAllPorts(std::string& summary)
{
    summary = "Port";
    LogFailed = false;
    logFailuresTold_.clear();
    const std::vector<std::unique_ptr<Csp2Driver>> connections = ExtraConnections(Ports.size());
    const bool atOnce = !connections.empty();
    std::vector<PortVisit> visits(Ports.size());
    std::vector<std::thread> threads;
    std::size_t decided = 0; // the ports told whether they were committed
    // Whatever ends the pass, also an error of its own, every port started is told to leave its
    // scanner as it is unless it was committed, and every thread is waited for.
    const auto leaveTheRest = [&] {
        for (; decided < threads.size(); ++decided)
            visits[decided].commitDone.set_value(false);
        for (std::thread& thread : threads)
            if (thread.joinable())
                thread.join();
    };
    const std::unique_ptr<void, std::function<void(void*)>> waitForAll(&visits, [&](void*) { leaveTheRest(); });
    const auto start = [&](std::size_t i) {
        visits[i].port = StrToIntDef(Ports[i], 0);
        visits[i].outcome.port = visits[i].port;
        visits[i].outcome.device = Devices.PathOf(visits[i].port);
        visits[i].link = LinkFor(i, connections);
        threads.emplace_back([this, &visit = visits[i]] { VisitPort(visit); });
    };
    if (atOnce)
        for (std::size_t i = 0; i < visits.size(); ++i)
            start(i);

    // The committed ports' output, in port order, as far as they have finished.
    std::size_t told = 0;
    const auto tellFinished = [&](bool wait) {
        for (; told < decided; ++told) {
            std::future<void>& finished = visits[told].finished;
            if (!wait && finished.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
                return;
            finished.wait();
            TellVisit(visits[told]);
        }
    };
    bool opened = false;
    std::exception_ptr failure;
    for (std::size_t i = 0; i < visits.size() && !Stop.stop_requested(); ++i) {
        if (!atOnce)
            start(i);
        PortVisit& visit = visits[i];
        visit.readDone.get_future().wait();
        if (visit.error) {
            tellFinished(true);
            TellVisit(visit); // what its port told before the error, after the ports before it
            failure = visit.error;
            break;
        }
        CodeSite().SendNamedInteger("Init_Port_" + std::to_string(visit.port) + "_Error", visit.probe.code);
        try {
            Commit(visit);
        } catch (...) {
            tellFinished(true);
            visit.error = std::current_exception();
            TellVisit(visit);
            failure = visit.error;
            break;
        }
        summary += ", " + std::to_string(visit.port);
        if (visit.probe.code != 0)
            summary += "-Error:" + std::to_string(visit.probe.code);
        else if (visit.readFailure != 0)
            summary += "-Error:" + std::to_string(visit.readFailure);
        opened = opened || visit.probe.code == 0;
        visit.commitDone.set_value(true);
        ++decided;
        tellFinished(!atOnce);
    }
    tellFinished(true);
    leaveTheRest();
    for (std::size_t i = 0; i < decided; ++i) {
        LogFailed = LogFailed || visits[i].failedAfterCommit;
        if (!failure)
            failure = visits[i].error;
    }
    if (failure)
        std::rethrow_exception(failure);
    return opened;
}

void TSymbolReader::VisitPort(PortVisit& visit)
{
    try {
        // The scans are counted as they arrive, whichever call fetches them; how many there are is
        // known only once all have come.
        if (OnProgress)
            visit.link->SetReceiveProgress([this, port = visit.port](std::int32_t received) { OnProgress(port, received, -1); });
        ProbePort(visit);
        if (visit.probe.code == 0 && IsDataReady(visit)) {
            CodeSite().SendNamedBoolean("DataAvailable", true);
            ReadScanner(visit);
        }
    } catch (...) {
        visit.error = std::current_exception();
    }
    visit.readDone.set_value();
    const bool committed = visit.commitDone.get_future().get() && !visit.error;
    // Once the port's lines are committed its scans are delivered: what fails after that is told and
    // ends nothing, since no scan of this port is left to keep.
    const auto afterCommit = [&](const auto& step) {
        try {
            step();
        } catch (const std::exception& e) {
            if (!committed)
                throw;
            TellFailureAfterCommit(visit, e.what());
            visit.output.EndLog(); // the raw log lines told so far are still written
        }
    };
    try {
        if (committed)
            afterCommit([&] { FinishScanner(visit); });
        afterCommit([&] {
            if (visit.probe.code == 0)
                visit.link->csp2Restore();
            visit.link->SetReceiveProgress({});
        });
    } catch (...) {
        if (!visit.error)
            visit.error = std::current_exception();
    }
    visit.finishedPromise.set_value();
}

void TSymbolReader::ReadScanner(PortVisit& visit) const
{
    Csp2Driver& link = *visit.link;
    visit.count = link.csp2ReadData();
    CodeSite().SendNamedInteger("ReadAndClearData", visit.count);
    visit.id = GetDeviceId(link);
    if (visit.count < 0 && visit.id.empty()) { // no scanner made itself known
        if (visit.count != kScannerNoAnswer)
            NotifyReadFailure(visit, visit.count);
        return;
    }
    visit.outcome.cradle = PortOutcome::Cradle::Scanner;
    visit.outcome.deviceId = visit.id;
    visit.outcome.scans = std::max(visit.count, 0);
    visit.batteryTold = NotifyBatteryLow(link, visit.id, visit.output);
    visit.person = LookupPerson(DeviceMapping, visit.id);
    visit.outcome.person = visit.person;
    if (visit.person == kNoPerson) {
        const std::string entry = MappingEntryOf(DeviceMapping, visit.id);
        if (!entry.empty())
            visit.output.Tell(FormatText(texts_.invalidPerson, {entry}));
        visit.output.Tell(FormatText(texts_.unmapped, {visit.id}));
        return;
    }
    visit.mapped = true;
    if (visit.count < 0) {
        NotifyReadFailure(visit, visit.count);
        return;
    }
    visit.read = true;
    StringList known = uncleared_.Of(visit.id);
    visit.remembered = !known.empty();
    for (std::int32_t i = 0; i < visit.count; ++i) {
        std::array<std::uint8_t, kPacketBufferSize> packet{};
        const std::int32_t length = link.csp2GetPacket(packet, i);
        if (length <= 5)
            continue;
        std::string rawText;
        try {
            TSymbolData record = RecordFromPacket(link, packet, length, visit.person, rawText);
            RawLogEntry entry = MakeRawLogEntry(visit.id, record.Barcode, record.Time);
            visit.committedLines.push_back(entry.line);
            if (const auto found = std::find(known.begin(), known.end(), entry.line); found != known.end()) {
                known.erase(found); // in the Linear file since a pass whose clear failed
                ++visit.alreadyDelivered;
                continue;
            }
            visit.scanLog.push_back(std::move(entry));
            visit.records.push_back(std::move(record));
            ++visit.taken;
        } catch (const std::exception& e) {
            visit.undecodable = true;
            visit.scanLog.push_back(MakeRawLogEntry(visit.id, rawText + " - Fehler " + e.what(), {}));
            visit.output.Tell(FormatText(texts_.lineError, {rawText, e.what()}));
        }
    }
}

void TSymbolReader::TellFailureAfterCommit(PortVisit& visit, const std::string& error) const
{
    const std::string text = texts_.OnPort(visit.port, error);
    visit.output.Tell(text);
    visit.failedAfterCommit = true;
    if (visit.outcome.error.empty())
        visit.outcome.error = text;
}

void TSymbolReader::Remember(PortVisit& visit)
{
    try {
        uncleared_.Set(visit.id, visit.committedLines);
    } catch (const FileError& e) {
        visit.failedAfterCommit = true;
        visit.logProblems.push_back(texts_.logFailed + " " + e.what());
    }
}

// The scans leave the scanner only once their Linear lines are on the disk: when that write fails,
// the scanner keeps them (the next pass reads them again), the records and their raw log lines are
// dropped and the error ends the pass.
void TSymbolReader::Commit(PortVisit& visit)
{
    if (!visit.records.empty()) {
        Records = std::move(visit.records);
        try {
            WriteLinearFile();
        } catch (...) {
            FreeRecords();
            throw;
        }
    }
    WriteScanLog(visit);
    // A scan whose time gives no date has no Linear line: its raw log line is its only record, so
    // without it the scanner keeps its scans.
    if (visit.undecodable && !visit.logProblems.empty()) {
        Remember(visit);
        for (const std::string& problem : visit.logProblems)
            visit.output.Tell(problem);
        visit.error = std::make_exception_ptr(
            Error(FormatText(texts_.keptForLog, {std::to_string(visit.person), std::to_string(visit.port)})));
    }
}

// Once the lines and the raw log are on the disk the scans are delivered, and the clear follows at
// once. A clear that the scanner does not acknowledge keeps the lines: the scans may or may not be
// gone, and taking the lines back could lose them. They are remembered instead, so that the next pass
// appends only what was scanned since; the memory goes once the scanner is cleared. The clock's
// answers may show a low battery that the scans did not.
void TSymbolReader::FinishScanner(PortVisit& visit)
{
    if (!visit.mapped)
        return;
    if (visit.read) {
        // A clear that fails on the line is one the scanner did not confirm.
        bool cleared = false;
        try {
            cleared = visit.link->csp2ClearData() == 0;
        } catch (const std::exception& e) {
            TellFailureAfterCommit(visit, e.what());
        }
        if (OnProgress)
            OnProgress(visit.port, visit.count, visit.count);
        visit.output.Tell(FormatText(texts_.loaded, {std::to_string(visit.person), std::to_string(visit.taken)}));
        if (visit.alreadyDelivered > 0)
            visit.output.Tell(FormatText(texts_.alreadyDelivered,
                                         {std::to_string(visit.person), std::to_string(visit.alreadyDelivered)}));
        visit.outcome.read = true;
        if (!cleared && visit.count > 0) {
            visit.outcome.clearUnconfirmed = true;
            Remember(visit);
            visit.output.Tell(FormatText(texts_.notCleared, {std::to_string(visit.person), std::to_string(visit.port)}));
        } else if (cleared && visit.remembered) {
            uncleared_.Set(visit.id, {});
        }
        for (const std::string& problem : visit.logProblems)
            visit.output.Tell(problem);
    }
    visit.outcome.clockDrift = SetDeviceClock(*visit.link, visit.output).drift;
    if (!visit.batteryTold)
        visit.batteryTold = NotifyBatteryLow(*visit.link, visit.id, visit.output);
    visit.output.EndLog();
}

void TSymbolReader::TellVisit(PortVisit& visit)
{
    Replay(visit.output);
    PortOutcome& outcome = visit.outcome;
    outcome.batteryLow = visit.batteryTold;
    if (visit.error || visit.failedAfterCommit) {
        outcome.cradle = PortOutcome::Cradle::Failed;
        if (outcome.error.empty())
            outcome.error = visit.logProblems.empty() ? texts_.OnPort(visit.port, WhatOf(visit.error))
                                                      : visit.logProblems.front();
    }
    if (OnPortTold)
        OnPortTold(outcome);
}

void TSymbolReader::Replay(const PortOutput& output)
{
    for (const PortOutput::Item& item : output.Items()) {
        switch (item.kind) {
        case PortOutput::Kind::Message:
            Notify(item.message);
            break;
        case PortOutput::Kind::RawLogLine:
            if (const std::string problem = AddRawLogEntry(item.entry); !problem.empty())
                Notify(problem);
            break;
        case PortOutput::Kind::RawLogEnd:
            if (const std::string problem = FlushRawLog(); !problem.empty())
                Notify(problem);
            break;
        }
    }
}

std::vector<ScannerAnswer> TSymbolReader::AskScanners()
{
    std::vector<std::optional<ScannerAnswer>> asked(Ports.size());
    ForEachPort(
        [this, &asked](std::size_t i, Csp2Driver& link) {
            if (Stop.stop_requested())
                return;
            ScannerAnswer& answer = asked[i].emplace();
            answer.port = StrToIntDef(Ports[i], 0);
            answer.device = Devices.PathOf(answer.port);
            answer.code = OpenPort(link, answer.port);
            if (answer.code != 0)
                return;
            link.SetStop(Stop);
            WithOpenPort(link, [&] {
                answer.code = link.csp2WakeUp();
                if (answer.code == 0)
                    answer.deviceId = GetDeviceId(link);
            });
            link.SetStop({});
            // A wake-up cut short tells nothing about the cradle.
            if (Stop.stop_requested() && !answer.Found())
                asked[i].reset();
        },
        [](std::size_t) {});
    std::vector<ScannerAnswer> answers;
    for (std::optional<ScannerAnswer>& answer : asked)
        if (answer)
            answers.push_back(std::move(*answer));
    return answers;
}

void TSymbolReader::ReadFirstDeviceId(std::string& id)
{
    id.clear();
    for (const std::string& entry : Ports) {
        if (OpenPort(driver_, StrToIntDef(entry, 0)) != 0)
            continue;
        WithOpenPort(driver_, [&] {
            if (driver_.csp2ReadData() >= 0)
                id = GetDeviceId(driver_);
        });
        if (!id.empty())
            return;
    }
}

} // namespace barvik
