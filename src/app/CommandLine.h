#pragma once

#include "download/Run.h"
#include "download/RunEnd.h"

#include <string>
#include <vector>

namespace barvik {

// What the command line asks of the program. The first argument decides. An option it does not know
// is a usage error; another word opens the window, as the one-shot word in another spelling always
// did, but only where a window can be shown: without one it is a usage error too, and no argument
// at all is NoDisplay. "importieren" takes the directory as its second argument and is a usage
// error without one.
enum class CommandLineRequest { Window, OneShot, Import, UsageError, NoDisplay, Help, Version };

CommandLineRequest ParseCommandLine(const std::vector<std::string>& arguments, bool windowPossible = true);

// The text of "barvik --help" for the program named name, whose files are in dataDirectory, in
// English or German.
std::string UsageText(const std::string& name, const std::string& dataDirectory, bool english);
// True when the help is to be English: the language setting of the Setting.Ini that a run would use
// (read only) or the locale (LC_ALL, LC_MESSAGES, LANG) says English. Call after
// InitializeSettingsModule.
bool HelpInEnglish();
// What a start without arguments and without a display says on standard error.
std::string NoDisplayText(const std::string& name, bool english);
// The text of "barvik --version".
std::string VersionText();

// "barvik importieren DIR": what "Aus Dateien" does with DIR, without a window. The messages go to
// standard output and into the download info log, boxes to standard error. Returns a kExit... status:
// without the settings files nothing is imported; a directory that does not exist is an error.
int RunCommandLineImport(const std::string& directory, const DriverFactory& drivers);

// "barvik automatisch" where there is no display: the one download that the window would make,
// without Qt. The same messages on standard output, the same files and the same exit statuses.
int RunCommandLineDownload(const DriverFactory& drivers);

} // namespace barvik
