#pragma once

#include "platform/TextUtils.h"

#include <mutex>
#include <string>

namespace barvik {

// The scans that are in the Linear file but that their scanner may still hold, because it did not
// confirm their clear or was not cleared: per device ID, as raw log lines, in a file of Barvik's own
// in the data directory (not *.txt, so that no import takes it; not in Log/, whose failure is one
// reason to remember). The next pass appends those scans not again; once the scanner is cleared, it
// is forgotten. Safe to use from the threads of one pass.
class UnclearedScans {
public:
    explicit UnclearedScans(std::string fileName) : fileName_(std::move(fileName)) {}

    // The scanner's remembered lines, none when the file cannot be read.
    StringList Of(const std::string& deviceId) const;
    // Replaces what is remembered of the scanner (nothing: forgets it), durably. Throws FileError.
    void Set(const std::string& deviceId, const StringList& lines);

private:
    StringList ReadAll() const;

    std::string fileName_;
    mutable std::mutex mutex_;
};

} // namespace barvik
