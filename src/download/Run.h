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

// Inside a settings batch: the ticked ports with their devices, the Linear file, the data check and
// the device mapping. Like every read of the batch it writes missing keys back with their defaults.
RunSettings ReadRunSettings();

enum class RunKind {
    Download,     // every ticked port's scanner into the Linear file
    SetClocks,    // every ticked port's scanner's clock to the PC's time
    Import,       // the raw logs of a directory into the Linear file
    ReadDeviceId, // the device ID of the first scanner that answers; nothing is read or cleared
    AskScanners,  // every port's scanner for its device ID, all at once; nothing is read or cleared
};

struct RunRequest {
    RunKind kind = RunKind::Download;
    RunSettings settings;
    std::string importDirectory; // of an import
    std::stop_token stop;        // ends a pass or a device ID read before the next port
};

// How a run ended. Whoever shows it writes nothing that a run without a window would not write.
struct RunResult {
    StringList messages;    // every message, in the order told
    std::string error;      // the error that ended the run; empty when none did
    bool found = false;     // a download: a port opened; an import: a line was taken
    // A raw device log or the download info log could not be written, or another step failed after
    // the scans it concerned were delivered.
    bool logFailed = false;
    std::string deviceId;   // a device ID read: the ID found, empty when no scanner answered
    std::vector<ScannerAnswer> answers; // asking the scanners: what each port asked gave
    std::vector<PortOutcome> ports;     // a download: what each port told found, in port order
};

// Makes the driver a run talks to its scanners through, for the run's port devices.
using DriverFactory = std::function<std::unique_ptr<Csp2Driver>(const TPortDevices& devices)>;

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
