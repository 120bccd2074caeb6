#pragma once

#include <string>
#include <vector>

namespace barvik {

class Csp2Driver;

// Exit statuses of the one-shot modes "automatisch" and "importieren".
inline constexpr int kExitOk = 0;
inline constexpr int kExitRunFailed = 1;        // an error ended the download or import
inline constexpr int kExitSettingsMissing = 2;  // Setting.Ini or the global file could not be opened
inline constexpr int kExitStartFailed = 3;      // Barvik could not start (its own path, the display)
inline constexpr int kExitLogFailed = 4;        // every scan was delivered, but a log could not be written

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
int RunCommandLineImport(const std::string& directory, Csp2Driver& driver);

} // namespace barvik
