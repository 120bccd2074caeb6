#pragma once

#include "download/Csp2Driver.h"
#include "download/DownloadTexts.h"
#include "download/PortOutput.h"

#include <cstdint>
#include <optional>
#include <string>

namespace barvik {

// A scanner's clock, set to the PC's local time: after every download of a mapped scanner, and for
// all scanners on the ports from "Zeit setzen".

struct ClockSetting {
    bool set = false;
    std::optional<std::int64_t> drift; // seconds the scanner was ahead (negative: behind); none when unread
};

// Reads the clock of the scanner on the open port, then sets it; a drift worth telling goes to the
// output as a message and, like the setting, as a raw log line.
ClockSetting SetScannerClock(Csp2Driver& link, const DownloadTexts& texts, PortOutput& output);

// Tells a low battery of the scanner on the open port; true when it did.
bool TellBatteryLow(Csp2Driver& link, const std::string& id, const DownloadTexts& texts, PortOutput& output);

} // namespace barvik
