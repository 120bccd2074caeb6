#pragma once

#include "download/Csp2Driver.h"
#include "download/DownloadTexts.h"
#include "download/PortOutcome.h"
#include "download/PortOutput.h"
#include "download/ScannerAnswer.h"
#include "download/SymbolData.h"
#include "download/UnclearedScans.h"
#include "platform/FileWriters.h"
#include "platform/TextUtils.h"
#include "settings/PortTable.h"
#include "translation/Translate.h"

#include <exception>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

namespace barvik {

class TLinearFile;

// The download engine. It makes one pass over its COM ports on request: opens each port through the
// driver, reads the scanner, attributes its scans to the person its device ID is mapped to, appends
// them to the Linear file, deletes them on the scanner and sets its clock, and reports every event
// as a translated German message through OnMessage. It owns the program's translator.
class TSymbolReader {
public:
    using MessageCallback = std::function<void(const std::string&)>;
    // A scanner's download has got so far: its port, scans received so far, the scanner's count (-1
    // while the scans arrive: the scanner tells it only with the last one). Called on the port's
    // thread.
    using ProgressCallback = std::function<void(std::int32_t port, std::int32_t done, std::int32_t count)>;
    // A port of a pass is told: what it found, in port order, right after its messages.
    using PortCallback = std::function<void(const PortOutcome& outcome)>;

    // Reads the language, the data check and the driver name from the settings.
    explicit TSymbolReader(Csp2Driver& driver);
    // An engine for one run, with texts translated beforehand; it reads no settings.
    TSymbolReader(Csp2Driver& driver, DownloadTexts texts);
    // Lets the translator save the texts it met for the first time.
    ~TSymbolReader();
    TSymbolReader(const TSymbolReader&) = delete;
    TSymbolReader& operator=(const TSymbolReader&) = delete;

    void ClearPorts();
    void AddPort(std::int32_t port);
    // One pass over the ports; true when at least one port opened. summary: "Port, 1, 3-Error:-2".
    // The ports are visited at the same time where the driver allows; their lines, raw logs and
    // messages come out in port order, as from one port after another. An error writing the Linear
    // file ends the pass and goes to the caller; the scanners not committed yet keep their scans.
    bool DownloadAllPorts(std::string& summary);
    // Asks every port's scanner for its device ID, all at once where the driver allows; reads and
    // clears nothing. The answers in port order. A stop ends the waking of the scanners being asked
    // and leaves out every port that has not answered by then.
    std::vector<ScannerAnswer> AskScanners();
    // Sets the clocks of the scanners on all ports to the PC's time, all at once where the driver
    // allows; the messages come in port order.
    void SetAllClocks();
    // Reads every "*.txt" file of the directory (created when missing), in the order ListDirectory
    // gives, with one message per file, and appends their Linear lines; Records are not used. True
    // when a line was taken. A file that cannot be opened throws Error naming it before anything is
    // written; every error is told in a message saying what is in the Linear file. The lines go out
    // in whole pieces; a journal of how far they reach (ImportJournal.h) lets the same import, run
    // again after an error, a kill or SIGTERM, append only the lines still missing.
    bool ImportFromDirectory(const std::string& directory);
    // Appends the Linear lines of all Records and empties Records. Throws Error naming the file when
    // it cannot be opened, locked or written; Records then stay.
    void WriteLinearFile();

    StringList Ports;
    std::vector<TSymbolData> Records;
    StringList DeviceMapping; // "device ID=person number"
    PortResolver Devices = PortTable().Resolver(); // the device of each port, as the messages name it
    std::string LinearFileName;
    FileWriters LinearFileWriters; // of the settings file that named it
    std::string DllName;      // kept for the settings; the driver is always the CS1504 serial driver
    bool CheckDataAvailable = true;
    MessageCallback OnMessage;
    ProgressCallback OnProgress;
    PortCallback OnPortTold;
    // Asked from another thread to end a pass or the clock setting: no further port's lines are
    // committed and no further clock is set; a scanner whose lines are committed is still cleared, so
    // that none is left between a write and a clear.
    std::stop_token Stop;
    // A raw device log of the last pass or clock setting could not be written, or another step
    // after a port's scans were committed failed; those scans were delivered all the same.
    bool LogFailed = false;
    // The pieces in which an import reads its files and commits its Linear lines, in bytes: memory
    // holds about one read piece and two commit pieces (one of them being written), whatever the
    // size of the files (a line longer than a read piece takes its own length).
    std::size_t ImportReadPiece = std::size_t(1) << 20;
    std::size_t ImportCommitPiece = std::size_t(8) << 20;
    StringList RawLogLines;   // the whole content of the raw log file RawLogFileName
    std::string RawLogFileName;

private:
    // How opening a port, waking its scanner and asking it for data went.
    struct PortProbe {
        std::int32_t code = 0;      // of OpenPort
        std::int32_t awake = 0;     // of csp2WakeUp, when the data check asked
        std::int32_t available = 0; // of csp2DataAvailable, when the scanner woke
    };

    // One port's part of a pass or of the clock setting, on a connection and thread of its own.
    struct PortVisit {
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
        std::exception_ptr error;
        bool failedAfterCommit = false; // told as a message: the port's scans were delivered
        std::promise<void> readDone;
        std::promise<bool> commitDone; // true: committed, go on; false: leave the scanner as it is
        std::promise<void> finishedPromise;
        std::future<void> finished = finishedPromise.get_future(); // the port is closed
    };

    static std::int32_t OpenPort(Csp2Driver& link, std::int32_t port);
    // Runs work on the open port and ends the connection afterwards, also when work throws, so that
    // no error leaves a port held.
    static void WithOpenPort(Csp2Driver& link, const std::function<void()>& work);
    // Runs visit for the port at every index, all at once on connections and threads of their own
    // where the driver allows, else one after another; then, in port order, told for it. An error
    // of a visit reaches the caller after told for its port.
    void ForEachPort(const std::function<void(std::size_t index, Csp2Driver& link)>& visit,
                     const std::function<void(std::size_t index)>& told);
    // Why the port's device could not be opened, in words.
    std::string TellOpenFailure(std::int32_t port, std::int32_t code, PortOutput& output) const;
    // Connections for all ports at once, the engine's driver first; empty when the driver holds one
    // port only.
    std::vector<std::unique_ptr<Csp2Driver>> ExtraConnections(std::size_t ports) const;
    // The connection of the port at index: the engine's driver for the first, or when there are no
    // extra connections.
    Csp2Driver* LinkFor(std::size_t index, const std::vector<std::unique_ptr<Csp2Driver>>& connections);
    // A port's download on its own thread: opens, reads, waits for the commit, then finishes.
    void VisitPort(PortVisit& visit);
    void ProbePort(PortVisit& visit) const;
    bool IsDataReady(PortVisit& visit) const;
    // Reads the scanner's scans into the visit's records; nothing is changed on the scanner.
    void ReadScanner(PortVisit& visit) const;
    // Appends the visit's records to the Linear file and writes their raw log; throws, keeping nothing,
    // when the Linear file cannot be written.
    void Commit(PortVisit& visit);
    // After the commit: the clear, the messages about it, and the clock.
    void FinishScanner(PortVisit& visit);
    void Replay(const PortOutput& output);
    // The port's messages and raw log lines, then what it found.
    void TellVisit(PortVisit& visit);
    // The port's committed scans stay on its scanner: they are remembered, so that the next pass does
    // not append them again. What fails goes to the port's raw log problems.
    void Remember(PortVisit& visit);
    static std::string GetDeviceId(Csp2Driver& link);
    // A scanner that could not be read: a message naming the port and what went wrong.
    void NotifyReadFailure(PortVisit& visit, std::int32_t code) const;
    // A step after the port's commit failed: told, and the port's scans count as delivered.
    void TellFailureAfterCommit(PortVisit& visit, const std::string& error) const;
    struct ClockSetting {
        bool set = false;
        std::optional<std::int64_t> drift;
    };
    ClockSetting SetDeviceClock(Csp2Driver& link, PortOutput& output) const;
    // The scanner's clock against the PC's, in seconds (ahead: positive); none when it cannot be read.
    static std::optional<std::int64_t> ClockDrift(Csp2Driver& link);
    // Tells a low battery; true when it did.
    bool NotifyBatteryLow(Csp2Driver& link, const std::string& id, PortOutput& output) const;
    void Notify(const std::string& text);
    // What opening the Linear file did to the end an unfinished import left, in a message.
    void TellTailCheck(const TLinearFile& file);
    void FreeRecords();

    // time: of the scan; month 0 (no usable time stamp) takes the current time. Nothing without an ID.
    static void AppendRawLog(const std::string& id, const std::string& entry, const DateTimeParts& time,
                             PortOutput& output);
    // The raw log line and its file; throws for a time that gives no valid date.
    static RawLogEntry MakeRawLogEntry(const std::string& id, const std::string& entry, DateTimeParts time);
    // Both give why the buffered raw log could not be written, empty when it was.
    std::string AddRawLogEntry(const RawLogEntry& entry);
    std::string FlushRawLog();
    // The scans' raw log lines of a committed port, written at once; what failed goes to the visit.
    void WriteScanLog(PortVisit& visit);
    // Empty when written; otherwise why not.
    std::string WriteRawLogFile() const;

    Csp2Driver& driver_;
    tTranslate translator_{false};
    UnclearedScans uncleared_;
    std::string rawLogProblem_; // why the buffer's file could not be loaded, when it could not
    std::set<std::string> logFailuresTold_; // the raw logs of this run that could not be written

    DownloadTexts texts_;
};

} // namespace barvik
