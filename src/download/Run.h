#pragma once

#include "download/Csp2Driver.h"
#include "download/DownloadTexts.h"
#include "download/PortOutcome.h"
#include "download/RunEvents.h"
#include "download/RunSettings.h"
#include "download/ScannerAnswer.h"
#include "platform/BackgroundRun.h"
#include "platform/FileWriters.h"
#include "platform/TextUtils.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

namespace barvik {

// Inside a settings batch: the ticked ports with their devices (ReadPortTable), the Linear file, the
// data check and the device mapping. Like every read of the batch it writes missing keys back with their defaults.
RunSettings ReadRunSettings();

enum class RunKind {
    Download,     // every ticked port's scanner into the Linear file
    SetClocks,    // every ticked port's scanner's clock to the PC's time
    Import,       // the raw logs of a directory into the Linear file
    AskScanners,  // the scanner behind each device asked for its device ID, all at once; nothing is read or cleared
};

// A device that asking the scanners asks: a port's, or one that no port uses yet (port 0).
struct AskedDevice {
    std::int32_t port = 0;
    std::string path;
};

struct RunRequest {
    RunKind kind = RunKind::Download;
    RunSettings settings;
    std::string importDirectory;    // of an import
    std::stop_token stop;           // ends a pass after the port it is on, the asking of the scanners at once
    std::vector<AskedDevice> asked; // of asking the scanners, with the ports' wake-up time
};

// How a run ended. Whoever shows it writes nothing that a run without a window would not write.
struct RunResult {
    StringList messages;    // every message, in the order told
    std::string error;      // the error that ended the run; empty when none did
    bool found = false;     // a download: a port opened; an import: a line was taken
    // A raw device log or the download info log could not be written, or another step failed after
    // the scans it concerned were delivered.
    bool logFailed = false;
    std::vector<ScannerAnswer> answers; // asking the scanners: what each device asked gave, in the order asked
    std::vector<PortOutcome> ports;     // a download: what each port told found, in port order
};

// Makes the driver a run talks to its scanners through, for the devices of the ports it visits.
using DriverFactory = std::function<std::unique_ptr<Csp2Driver>(PortResolver devices)>;

// Carries the run out on the calling thread. A download and an import end their messages with the
// pass summary ("Port, 31, 32-Error:-1", downloads only) and "Manueller Download durchgeführt" or
// "Kein Gerät gefunden.". An error is caught into the result, after the messages it left.
RunResult PerformRun(const RunRequest& request, const DriverFactory& drivers, const DownloadTexts& texts,
                     const RunEvents& events);

// Carries the run out on the worker's thread; ended follows on the owner's thread with the result,
// whose error also holds one that escaped the run.
void StartRun(TBackgroundRun& worker, RunRequest request, DriverFactory drivers, DownloadTexts texts, RunEvents events,
              std::function<void(RunResult& result)> ended);

} // namespace barvik
