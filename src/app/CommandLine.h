#pragma once

#include "download/Run.h"

#include <string>
#include <vector>

namespace barvik {

// What the command line asks of the program. The first argument decides; an argument it does not
// know opens the window, as the one-shot word in another spelling always did. "importieren" takes
// the directory as its second argument and is a usage error without one.
enum class CommandLineRequest { Window, OneShot, Import, UsageError, Help, Version };

CommandLineRequest ParseCommandLine(const std::vector<std::string>& arguments);

// The text of "barvik --help" for the program named name, whose files are in dataDirectory.
std::string UsageText(const std::string& name, const std::string& dataDirectory);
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
