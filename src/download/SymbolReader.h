#pragma once

#include "download/Csp2Driver.h"
#include "download/DownloadTexts.h"
#include "download/RawLog.h"
#include "download/RunEvents.h"
#include "download/RunSettings.h"
#include "download/UnclearedScans.h"

#include <cstdint>
#include <exception>
#include <stop_token>
#include <string>
#include <vector>

namespace barvik {

// The download pass. It makes one pass over the run's ports: opens each port through the driver,
// reads the scanner, attributes its scans to the person its device ID is mapped to, appends them to
// the Linear file, deletes them on the scanner and sets its clock, and tells every event as a
// message in the run's language. It is built from the run's values and reads no settings file.
class TSymbolReader {
public:
    // stop, asked from another thread, ends a pass before its next port: no further port's lines are
    // committed; a scanner whose lines are committed is still cleared, so that none is left between a
    // write and a clear. The events are told from the pass's threads (progress from a port's own).
    TSymbolReader(Csp2Driver& driver, RunSettings settings, DownloadTexts texts, std::stop_token stop,
                  RunEvents events);
    TSymbolReader(const TSymbolReader&) = delete;
    TSymbolReader& operator=(const TSymbolReader&) = delete;

    // One pass over the ports; true when at least one port opened. summary: "Port, 1, 3-Error:-2".
    // The ports are visited at the same time where the driver allows; their lines, raw logs and
    // messages come out in port order, as from one port after another, each port's as soon as it is
    // finished. An error writing the Linear file ends the pass and goes to the caller; the scanners
    // not committed yet keep their scans.
    bool DownloadAllPorts(std::string& summary);
    // A raw device log of the last pass could not be written, or another step after a port's scans
    // were committed failed; those scans were delivered all the same.
    bool LogFailed() const { return logFailed_; }

private:
    struct PortVisit;

    void Tell(const std::string& text) const;
    // A port's download on its own thread, up to the commit: opens, wakes and reads.
    void PrepareVisit(PortVisit& visit) const;
    void ProbePort(PortVisit& visit) const;
    bool IsDataReady(PortVisit& visit) const;
    // Reads the scanner's scans into the visit's records; nothing is changed on the scanner.
    void ReadScanner(PortVisit& visit) const;
    // Skips the scans already in the Linear file since a pass whose clear failed.
    void TakeScans(PortVisit& visit) const;
    // Appends the visit's records to the Linear file and writes their raw log; throws, keeping nothing,
    // when the Linear file cannot be written.
    void Commit(PortVisit& visit, RawLogWriter& log);
    // On the port's thread once its commit is decided: the clear, the clock and the port closed.
    void FinishVisit(PortVisit& visit, bool committed);
    // After the commit: the clear, the messages about it, and the clock.
    void FinishScanner(PortVisit& visit);
    void TellClear(PortVisit& visit, bool cleared);
    // The port's messages and raw log lines, then what it found.
    void TellVisit(PortVisit& visit, const std::exception_ptr& error, RawLogWriter& log);
    // The port's committed scans stay on its scanner: they are remembered, so that the next pass does
    // not append them again. False when that failed; what failed goes to the port's raw log problems.
    bool Remember(PortVisit& visit);
    // A scanner that could not be read: a message naming the port and what went wrong.
    void NotifyReadFailure(PortVisit& visit, std::int32_t code) const;
    // A step after the port's commit failed: told, and the port's scans count as delivered.
    void TellFailureAfterCommit(PortVisit& visit, const std::string& error) const;
    // The scans' raw log lines of a committed port, written at once; what failed goes to the visit.
    void WriteScanLog(PortVisit& visit, RawLogWriter& log) const;

    Csp2Driver& driver_;
    const RunSettings settings_;
    const std::vector<std::int32_t> ports_; // the ticked ones, in port order
    const PortResolver devices_;
    const DownloadTexts texts_;
    const std::stop_token stop_;
    const RunEvents events_;
    UnclearedScans uncleared_;
    bool logFailed_ = false;
};

} // namespace barvik
