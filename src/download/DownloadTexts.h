#pragma once

#include "translation/Translate.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace barvik {

// Where the parts of a run tell their messages, in the order told.
using TellText = std::function<void(const std::string& text)>;

// The messages of downloads, clock settings and imports in the program's language, translated once
// on the thread that owns the translator and handed to each run as a value.
struct DownloadTexts {
    // The texts of the translator's language; the German keys under "STD".
    static DownloadTexts Translated(tTranslate& translator);

    // "COM<port>: Der Scanner konnte nicht gelesen werden (<reason>). ..." for a driver result.
    std::string ReadFailure(std::int32_t port, std::int32_t code) const;
    // "COM<port>: <text>".
    std::string OnPort(std::int32_t port, const std::string& text) const;
    // Why a device could not be opened (a result of csp2Init, or a command that could not be sent):
    // "Das Gerät <device> ist nicht erreichbar: <reason>.", or that the port has no device.
    std::string OpenFailure(const std::string& device, std::int32_t code) const;
    // The reason alone, as ReadFailure gives it.
    std::string ReadFailureReason(std::int32_t code) const;

    std::string unmapped;
    std::string invalidPerson;
    std::string lineError;
    std::string loaded;
    std::string logFailed;
    std::string timeSet;
    std::string timeNotSet;
    std::string notCleared;
    std::string alreadyDelivered;
    std::string keptForLog;
    std::string readFailed;
    std::string batteryLow;
    std::string clockDrift;
    std::string importNothingWritten;
    std::string importPartlyWritten;
    std::string importResumed;
    std::string importTailCut;
    std::string importTailShort;
    std::string manualDone;
    std::string noDevice;
    std::string onPort;
    std::string unreachable;
    std::string noDeviceSet;
    std::string scannerFound;
    std::string scannerFoundUnmapped;
    std::string noScanner;
    std::string scannerUnreadable;
    std::map<std::int32_t, std::string> readFailureReasons;
    std::map<std::int32_t, std::string> openFailureReasons;
};

} // namespace barvik
