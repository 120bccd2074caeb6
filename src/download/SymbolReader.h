#pragma once

#include "download/Csp2Driver.h"
#include "download/SymbolData.h"
#include "platform/TextUtils.h"
#include "translation/Translate.h"

#include <functional>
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

    // Reads the language, the data check and the driver name from the settings.
    explicit TSymbolReader(Csp2Driver& driver);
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
    StringList RawLogLines;   // the whole content of the raw log file RawLogFileName
    std::string RawLogFileName;

    tTranslate& Translator() { return translator_; }

private:
    struct RawLogEntry {
        std::string fileName;
        std::string line;
    };

    std::int32_t OpenPort(std::int32_t port);
    // Runs work on the open port and ends the connection afterwards, also when work throws, so that
    // no error leaves a port held.
    void WithOpenPort(const std::function<void()>& work);
    bool IsDataReady();
    std::string GetDeviceId();
    void DownloadDevice(std::int32_t port);
    bool SetDeviceClock();
    void Notify(const std::string& text);
    void FreeRecords();

    void AppendRawLog(const std::string& id, const std::string& entry, const std::string& timeText);
    // The raw log line and its file; throws for a time that gives no valid date.
    static RawLogEntry MakeRawLogEntry(const std::string& id, const std::string& entry, const std::string& timeText);
    void AddRawLogEntry(const RawLogEntry& entry);
    void FlushRawLog();
    bool WriteRawLogFile() const;

    Csp2Driver& driver_;
    tTranslate translator_{false};
    bool rawLogUnreadable_ = false; // the buffer's file exists but could not be loaded

    std::string msgUnmapped_;
    std::string msgLineError_;
    std::string msgLoaded_;
    std::string msgLogFailed_;
    std::string msgTimeSet_;
    std::string msgTimeNotSet_;
    std::string msgNotCleared_;
};

} // namespace barvik
