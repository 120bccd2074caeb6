#pragma once

#include "platform/FileWriters.h"
#include "platform/TextUtils.h"
#include "settings/PortTable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace barvik {

// Everything a run needs of the settings files, taken when it starts (its texts come beside it,
// translated): what the user changes meanwhile (in the settings dialog, in the files) reaches the
// next run, never the running one. No part of a run reads the settings files itself.
struct RunSettings {
    PortTable ports;                 // the ticked COM ports with their devices
    std::string linearFileName;
    FileWriters linearFileWriters;   // who can change the settings file that names it
    StringList deviceMapping;        // "device ID=person number"
    bool checkDataAvailable = true;
};

} // namespace barvik
