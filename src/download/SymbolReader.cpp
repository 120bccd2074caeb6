#include "download/SymbolReader.h"

#include "download/DeviceClock.h"
#include "download/DeviceMapping.h"
#include "download/LinearFile.h"
#include "download/PortAccess.h"
#include "download/PortOutput.h"
#include "download/PortScheduler.h"
#include "download/SymbolData.h"
#include "platform/DiagnosticLog.h"
#include "platform/Error.h"
#include "platform/ProgramPaths.h"
#include "platform/TextFormat.h"

#include <algorithm>
#include <array>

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

// How opening a port, waking its scanner and asking it for data went.
struct PortProbe {
    std::int32_t code = 0;      // of OpenPort
    std::int32_t awake = 0;     // of csp2WakeUp, when the data check asked
    std::int32_t available = 0; // of csp2DataAvailable, when the scanner woke
};

} // namespace

// One port's part of a pass, on a connection and thread of its own.
struct TSymbolReader::PortVisit {
    std::int32_t port = 0;
    Csp2Driver* link = nullptr;
    PortProbe probe;
    std::int32_t readFailure = 0; // for the port summary
    // The scanner made itself known and is mapped: after its records are committed it is cleared
    // (when its scans were read) and its clock is set.
    bool mapped = false;
    bool read = false;
    std::string id;
    std::int32_t person = 0;
    std::int32_t count = 0;
    std::int32_t taken = 0;
    bool batteryTold = false; // once per scanner, whichever answer showed it
    std::vector<TSymbolData> records; // read, waiting for their commit
    std::vector<RawLogEntry> scanLog; // their raw log lines, written after the commit, before the clear
    StringList logProblems;           // why a raw log of the scans could not be written
    bool undecodable = false;         // a scan whose time gives no date is in its raw log only
    // The raw log lines of every scan on the scanner that is in the Linear file once this port is
    // committed, and how many of them were there from an earlier pass whose clear failed.
    StringList committedLines;
    std::int32_t alreadyDelivered = 0;
    bool remembered = false; // an earlier pass left scans of this scanner uncleared
    PortOutput output;
    PortOutcome outcome;
    bool failedAfterCommit = false; // told as a message: the port's scans were delivered
    bool linearFileFailed = false;  // the commit failed: the scanner keeps its scans
    // The port is committed, but its scanner keeps its scans; the pass goes on and then ends with this.
    std::exception_ptr kept;
};

TSymbolReader::TSymbolReader(Csp2Driver& driver, RunSettings settings, DownloadTexts texts, std::stop_token stop,
                             RunEvents events)
    : driver_(driver), settings_(std::move(settings)), ports_(settings_.ports.TickedPorts()),
      devices_(settings_.ports.Resolver()), texts_(std::move(texts)), stop_(std::move(stop)),
      events_(std::move(events)), uncleared_(UnclearedScansFile())
{
}

void TSymbolReader::Tell(const std::string& text) const
{
    if (events_.message)
        events_.message(text);
}

void TSymbolReader::NotifyReadFailure(PortVisit& visit, std::int32_t code) const
{
    visit.readFailure = code;
    visit.outcome.cradle = PortOutcome::Cradle::Failed;
    visit.outcome.error = texts_.ReadFailure(visit.port, code);
    visit.output.Tell(visit.outcome.error);
}

void TSymbolReader::ProbePort(PortVisit& visit) const
{
    visit.probe.code = OpenPort(*visit.link, visit.port);
    if (visit.probe.code != 0) {
        visit.outcome.cradle = PortOutcome::Cradle::Failed;
        visit.outcome.error = TellOpenFailure(texts_, devices_, visit.port, visit.probe.code, visit.output);
    } else if (settings_.checkDataAvailable) {
        visit.probe.awake = visit.link->csp2WakeUp();
        if (visit.probe.awake == 0)
            visit.probe.available = visit.link->csp2DataAvailable();
    }
}

// An empty cradle, where nothing answers at all, stays quiet; a scanner that answers but cannot be
// read is reported.
bool TSymbolReader::IsDataReady(PortVisit& visit) const
{
    if (!settings_.checkDataAvailable)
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

// Every port is opened, woken, read and, once committed, cleared on a thread of its own where the
// driver allows, so that empty cradles cost one answer timeout together and full scanners are
// finished together. Only the commit goes one port after another in port order: the Linear append
// and the scans' raw log, then, once the port is finished, its clock's raw log lines and messages.
bool TSymbolReader::DownloadAllPorts(std::string& summary)
{
    summary = "Port";
    RawLogWriter log(texts_.logFailed);
    std::vector<PortVisit> visits(ports_.size());
    bool opened = false;
    bool failedAfterCommit = false;
    PortVisitSteps steps;
    steps.prepare = [&](std::size_t i, Csp2Driver& link) {
        visits[i].port = ports_[i];
        visits[i].link = &link;
        PrepareVisit(visits[i]);
    };
    steps.commit = [&](std::size_t i) {
        PortVisit& visit = visits[i];
        CodeSite().SendNamedInteger("Init_Port_" + std::to_string(visit.port) + "_Error", visit.probe.code);
        Commit(visit, log);
        summary += ", " + std::to_string(visit.port);
        if (visit.probe.code != 0)
            summary += "-Error:" + std::to_string(visit.probe.code);
        else if (visit.readFailure != 0)
            summary += "-Error:" + std::to_string(visit.readFailure);
        opened = opened || visit.probe.code == 0;
    };
    steps.finish = [&](std::size_t i, Csp2Driver&, bool committed) {
        FinishVisit(visits[i], committed && !visits[i].kept);
    };
    steps.tell = [&](std::size_t i, const std::exception_ptr& error) {
        TellVisit(visits[i], error ? error : visits[i].kept, log);
        failedAfterCommit = failedAfterCommit || visits[i].failedAfterCommit;
    };
    VisitPorts(driver_, visits.size(), stop_, steps);
    logFailed_ = failedAfterCommit || log.Failed();
    for (const PortVisit& visit : visits)
        if (visit.kept)
            std::rethrow_exception(visit.kept);
    return opened;
}

void TSymbolReader::PrepareVisit(PortVisit& visit) const
{
    visit.outcome.port = visit.port;
    visit.outcome.device = devices_(visit.port).path;
    // The scans are counted as they arrive, whichever call fetches them; how many there are is
    // known only once all have come.
    if (events_.progress)
        visit.link->SetReceiveProgress(
            [this, port = visit.port](std::int32_t received) { events_.progress(port, received, -1); });
    ProbePort(visit);
    if (visit.probe.code == 0 && IsDataReady(visit)) {
        CodeSite().SendNamedBoolean("DataAvailable", true);
        ReadScanner(visit);
    }
}

// Once the port's lines are committed its scans are delivered: what fails after that is told and
// ends nothing, since no scan of this port is left to keep.
void TSymbolReader::FinishVisit(PortVisit& visit, bool committed)
{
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
    if (committed)
        afterCommit([&] { FinishScanner(visit); });
    afterCommit([&] {
        if (visit.probe.code == 0)
            visit.link->csp2Restore();
        visit.link->SetReceiveProgress({});
    });
}

void TSymbolReader::ReadScanner(PortVisit& visit) const
{
    Csp2Driver& link = *visit.link;
    visit.count = link.csp2ReadData();
    CodeSite().SendNamedInteger("ReadAndClearData", visit.count);
    visit.id = ScannerDeviceId(link);
    if (visit.count < 0 && visit.id.empty()) { // no scanner made itself known
        if (visit.count != kScannerNoAnswer)
            NotifyReadFailure(visit, visit.count);
        return;
    }
    visit.outcome.cradle = PortOutcome::Cradle::Scanner;
    visit.outcome.deviceId = visit.id;
    visit.outcome.scans = std::max(visit.count, 0);
    visit.batteryTold = TellBatteryLow(link, visit.id, texts_, visit.output);
    visit.person = LookupPerson(settings_.deviceMapping, visit.id);
    visit.outcome.person = visit.person;
    if (visit.person == kNoPerson) {
        const std::string entry = MappingEntryOf(settings_.deviceMapping, visit.id);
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
    TakeScans(visit);
}

void TSymbolReader::TakeScans(PortVisit& visit) const
{
    StringList known = uncleared_.Of(visit.id);
    visit.remembered = !known.empty();
    for (std::int32_t i = 0; i < visit.count; ++i) {
        std::array<std::uint8_t, kPacketBufferSize> packet{};
        const std::int32_t length = visit.link->csp2GetPacket(packet, i);
        if (length <= 5)
            continue;
        std::string rawText;
        try {
            TSymbolData record = RecordFromPacket(*visit.link, packet, length, visit.person, rawText);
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

bool TSymbolReader::Remember(PortVisit& visit)
{
    try {
        uncleared_.Set(visit.id, visit.committedLines);
        return true;
    } catch (const FileError& e) {
        visit.failedAfterCommit = true;
        visit.logProblems.push_back(texts_.logFailed + " " + e.what());
        return false;
    }
}

// The scans leave the scanner only once their Linear lines are on the disk: when that write fails,
// the scanner keeps them (the next pass reads them again), the records and their raw log lines are
// dropped and the error ends the pass.
void TSymbolReader::Commit(PortVisit& visit, RawLogWriter& log)
{
    if (!visit.records.empty()) {
        const std::vector<TSymbolData> records = std::move(visit.records);
        try {
            AppendLinearLines(settings_.linearFileName, settings_.linearFileWriters, records, texts_,
                              [this](const std::string& text) { Tell(text); });
        } catch (...) {
            visit.linearFileFailed = true;
            throw;
        }
    }
    WriteScanLog(visit, log);
    // A scan whose time gives no date has no Linear line: its raw log line is its only record, so
    // without it the scanner keeps its scans. Kept without being remembered, the scans already
    // appended would be appended again at every pass: then the scanner is cleared after all, and the
    // scan without a date is left to the message that named it.
    if (visit.undecodable && !visit.logProblems.empty() && Remember(visit)) {
        for (const std::string& problem : visit.logProblems)
            visit.output.Tell(problem);
        visit.kept = std::make_exception_ptr(
            Error(FormatText(texts_.keptForLog, {std::to_string(visit.person), std::to_string(visit.port)})));
    }
}

// Right after the port's Linear lines are on the disk and before its scanner is cleared, so that a
// crash after the clear finds every scan in the raw log, which "Aus Dateien" reads back.
void TSymbolReader::WriteScanLog(PortVisit& visit, RawLogWriter& log) const
{
    const auto keep = [&visit](std::string problem) {
        if (!problem.empty())
            visit.logProblems.push_back(std::move(problem));
    };
    for (const RawLogEntry& entry : visit.scanLog)
        keep(log.Add(entry));
    keep(log.Flush());
    visit.scanLog.clear();
}

// Once the lines and the raw log are on the disk the scans are delivered, and the clear follows at
// once. The clock's answers may show a low battery that the scans did not.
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
        TellClear(visit, cleared);
    }
    visit.outcome.clockDrift = SetScannerClock(*visit.link, texts_, visit.output).drift;
    if (!visit.batteryTold)
        visit.batteryTold = TellBatteryLow(*visit.link, visit.id, texts_, visit.output);
    visit.output.EndLog();
}

// A clear that the scanner does not acknowledge keeps the lines: the scans may or may not be gone,
// and taking the lines back could lose them. They are remembered instead, so that the next pass
// appends only what was scanned since; the memory goes once the scanner is cleared.
void TSymbolReader::TellClear(PortVisit& visit, bool cleared)
{
    if (events_.progress)
        events_.progress(visit.port, visit.count, visit.count);
    visit.output.Tell(FormatText(texts_.loaded, {std::to_string(visit.person), std::to_string(visit.taken)}));
    if (visit.alreadyDelivered > 0)
        visit.output.Tell(
            FormatText(texts_.alreadyDelivered, {std::to_string(visit.person), std::to_string(visit.alreadyDelivered)}));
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

void TSymbolReader::TellVisit(PortVisit& visit, const std::exception_ptr& error, RawLogWriter& log)
{
    ReplayPortOutput(visit.output, log, [this](const std::string& text) { Tell(text); });
    PortOutcome& outcome = visit.outcome;
    outcome.batteryLow = visit.batteryTold;
    // A file that could not be written is the files' fault, not the port's: the row keeps the scanner.
    outcome.linearFileFailed = visit.linearFileFailed;
    outcome.logFailed = !visit.logProblems.empty();
    const bool fileError = visit.linearFileFailed || (error && error == visit.kept);
    if ((error && !fileError) || !outcome.error.empty()) {
        outcome.cradle = PortOutcome::Cradle::Failed;
        if (outcome.error.empty())
            outcome.error = texts_.OnPort(visit.port, WhatOf(error));
    }
    if (events_.portTold)
        events_.portTold(outcome);
}

} // namespace barvik
