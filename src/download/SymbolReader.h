#pragma once

#include "download/Csp2Driver.h"
#include "download/DownloadTexts.h"
#include "download/SymbolData.h"
#include "platform/TextUtils.h"
#include "translation/Translate.h"

#include <functional>
#include <map>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace barvik {

// The download engine. It makes one pass over its COM ports on request: opens each port through the
// driver, reads the scanner, attributes its scans to the person its device ID is mapped to, appends
// them to the Linear file, deletes them on the scanner and sets its clock, and reports every event
// as a translated German message through OnMessage. It owns the program's translator.
class TSymbolReader {
public:
    using MessageCallback = std::function<void(const std::string&)>;
    // A scanner's download has got so far: its port, scans taken so far, the scanner's count.
    using ProgressCallback = std::function<void(std::int32_t port, std::int32_t done, std::int32_t count)>;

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
    // An error writing the Linear file ends the pass and goes to the caller.
    bool DownloadAllPorts(std::string& summary);
    // The device ID of the first scanner found on the ports, empty when none; reads and clears nothing.
    void ReadFirstDeviceId(std::string& id);
    // Sets the clocks of the scanners on all ports to the PC's time.
    void SetAllClocks();
    // Reads every "*.txt" file of the directory (created when missing), in the order ListDirectory
    // gives, with one message per file, and appends their Linear lines; Records are not used. True
    // when a line was taken. A file that cannot be opened throws Error naming it before anything is
    // written; every error is told in a message saying what is in the Linear file.
    bool ImportFromDirectory(const std::string& directory);
    // Appends the Linear lines of all Records and empties Records. Throws Error naming the file when
    // it cannot be opened, locked or written; Records then stay.
    void WriteLinearFile();

    StringList Ports;
    std::vector<TSymbolData> Records;
    StringList DeviceMapping; // "device ID=person number"
    std::string LinearFileName;
    std::string DllName;      // kept for the settings; the driver is always the CS1504 serial driver
    bool CheckDataAvailable = true;
    MessageCallback OnMessage;
    ProgressCallback OnProgress;
    // Asked from another thread to end a pass or the clock setting after the port it is on: no port
    // is left between reading and clearing, and no further port is visited.
    std::stop_token Stop;
    // A raw device log of the last pass or clock setting could not be written; its scans were
    // delivered all the same.
    bool LogFailed = false;
    // The pieces in which an import reads its files and commits its Linear lines, in bytes: memory
    // holds about one read piece and two commit pieces (one of them being written), whatever the
    // size of the files (a line longer than a read piece takes its own length).
    std::size_t ImportReadPiece = std::size_t(1) << 20;
    std::size_t ImportCommitPiece = std::size_t(8) << 20;
    StringList RawLogLines;   // the whole content of the raw log file RawLogFileName
    std::string RawLogFileName;

    tTranslate& Translator() { return translator_; }

private:
    struct RawLogEntry {
        std::string fileName;
        std::string line;
    };

    // How opening a port, waking its scanner and asking it for data went; found out for all ports at
    // once, each on a connection and thread of its own, and told in port order.
    struct PortProbe {
        std::int32_t port = 0;
        std::int32_t code = 0;      // of OpenPort
        std::int32_t awake = 0;     // of csp2WakeUp, when the data check asked
        std::int32_t available = 0; // of csp2DataAvailable, when the scanner woke
    };

    static std::int32_t OpenPort(Csp2Driver& link, std::int32_t port);
    // Runs work on the open port and ends the connection afterwards, also when work throws, so that
    // no error leaves a port held.
    static void WithOpenPort(Csp2Driver& link, const std::function<void()>& work);
    PortProbe ProbePort(Csp2Driver& link, std::int32_t port) const;
    bool IsDataReady(const PortProbe& probe);
    // Downloads the probed port's scanner and ends its connection; false when the port did not open.
    bool VisitPort(const PortProbe& probe, std::string& summary);
    std::string GetDeviceId();
    void DownloadDevice(std::int32_t port);
    // A scanner that could not be read: a message naming the port and what went wrong.
    void NotifyReadFailure(std::int32_t port, std::int32_t code);
    bool SetDeviceClock();
    // The scanner's clock against the PC's, in seconds (ahead: positive); none when it cannot be read.
    std::optional<std::int64_t> ClockDrift();
    void NotifyBatteryLow(const std::string& id);
    void Notify(const std::string& text);
    void FreeRecords();

    // time: of the scan; month 0 (no usable time stamp) takes the current time.
    void AppendRawLog(const std::string& id, const std::string& entry, const DateTimeParts& time);
    // The raw log line and its file; throws for a time that gives no valid date.
    static RawLogEntry MakeRawLogEntry(const std::string& id, const std::string& entry, DateTimeParts time);
    void AddRawLogEntry(const RawLogEntry& entry);
    void FlushRawLog();
    // Empty when written; otherwise why not.
    std::string WriteRawLogFile() const;

    Csp2Driver& driver_;
    Csp2Driver* link_ = &driver_; // the connection of the port being worked on
    tTranslate translator_{false};
    std::string rawLogProblem_; // why the buffer's file could not be loaded, when it could not
    std::int32_t readFailure_ = 0;  // of the port being read, for the port summary

    DownloadTexts texts_;
};

} // namespace barvik
