#pragma once

#include <string>

namespace barvik {

// What every start of Barvik reads of the settings files beside a run's settings, with a window or
// without: so that any first start writes each of these keys back with its default, and a value
// that is no valid setting is repaired, its box saying so, whichever way the program was started.
struct StartSettings {
    std::string language;            // [Allgemein] Sprache
    bool autodownload = true;        // automatic mode is on at start
    bool autodownloadActive = false; // its button may be used
    int infoLogDays = 0;             // days to keep the download info logs; 0 keeps them all
    bool showCradles = true;         // the window shows its cradle panel
};

// Inside a settings batch. Also writes back the global [Allgemein] DLL with its default, as every
// start always has, so that the file lists it; Barvik has one driver and does not use it.
StartSettings ReadStartSettings();

} // namespace barvik
