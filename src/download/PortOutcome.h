#pragma once

#include "download/DeviceMapping.h"

#include <cstdint>
#include <optional>
#include <string>

namespace barvik {

// What a download pass found at one ticked port: whether a scanner stood in its cradle, whose it is,
// what was read from it and what needs a person's attention.
struct PortOutcome {
    enum class Cradle {
        Empty,   // nothing answered
        Scanner, // a scanner made itself known
        Idle,    // a scanner answered the data check with no scans: left alone, not even asked for its ID
        Failed,  // the device, the line or the scanner failed; error says how
    };

    std::int32_t port = 0;
    std::string device; // the port's serial device
    Cradle cradle = Cradle::Empty;
    std::string error;  // Failed: in the words of the run's message
    std::string deviceId;
    std::int32_t person = kNoPerson; // kNoPerson: the scanner is mapped to nobody
    bool read = false;               // its scans were read and are in the Linear file
    std::int32_t scans = 0;          // scans on the scanner at the visit
    bool batteryLow = false;
    std::optional<std::int64_t> clockDrift; // the scanner's clock against the PC's, in seconds (ahead: positive)
    bool clearUnconfirmed = false;          // the scanner did not confirm deleting its scans
    // A file the run writes failed, not the port: the Linear file (the scanner keeps its scans), or a
    // raw log or the memory of uncleared scans.
    bool linearFileFailed = false;
    bool logFailed = false;

    bool Unmapped() const { return cradle == Cradle::Scanner && person == kNoPerson; }
};

} // namespace barvik
