#pragma once

#include "download/DownloadTexts.h"
#include "platform/TextUtils.h"

#include <cstdint>
#include <string>

namespace barvik {

// What asking a port's device for the scanner in its cradle gave.
struct ScannerAnswer {
    std::int32_t port = 0;
    std::string device;    // the path asked; empty when the port has none
    std::int32_t code = 0; // 0: a scanner answered; else the driver's error
    std::string deviceId;  // of the scanner that answered

    bool Found() const { return code == 0 && !deviceId.empty(); }
};

// In words: the scanner found with its device ID and person, an empty cradle, a scanner that answers
// wrongly, or why the device could not be reached.
std::string DescribeAnswer(const ScannerAnswer& answer, const StringList& mapping, const DownloadTexts& texts);

} // namespace barvik
