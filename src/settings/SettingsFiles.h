#pragma once

#include "platform/FileWriters.h"

#include <string>

namespace barvik {

// The local settings file Setting.Ini (start directory first, then the program's directory) and the
// global file <program>.ini in the directory that the local file's [INI-DATEI] Global names.

inline constexpr const char* kLocalSettingsFileName = "Setting.Ini";

// Full path of the local settings file, or empty text when there is none. Both files are also found
// under a name that differs only in letter case ("setting.ini"), and are then kept under it. The one
// in the start directory counts only when nobody but the runner or root can change it (or the start
// directory is the data directory); otherwise standard error says so, once per run.
std::string FindLocalSettingsFile();

// Who can change the local settings file that is open: every path it names must be theirs to write.
// Nobody when none is open.
FileWriters LocalSettingsWriters();

// Writes back whatever is still open, then opens both files; the first successful opening of a run
// applies the start-up options. False (after a warning box, unless the application is being torn
// down) when either file is missing, or the global file is one that somebody who can change the local
// file could not write; then nothing is open.
bool OpenSettings();

// Closes the global file, then writes the local file back whole and closes it. A failed write-back
// throws Error "Datei "<path>" kann nicht erstellt werden. <reason>"; the file keeps its content.
void CloseSettings();

// Closes both files without writing the local file back: for a look at the settings that must change
// nothing on disk, not even a missing key.
void DiscardSettings();

// Module start, before any window: records the start directory (none when it has been deleted)
// and the global file's name, and with it the program file once for the run.
void InitializeSettingsModule();
// Module stop, after the windows are gone: closes what is open, discards the window layout lists
// without writing them, records the program's location for the updater (once per run) and forgets
// the names.
void FinalizeSettingsModule();

bool TaskbarButtonPerWindow();

} // namespace barvik
