#pragma once

#include <string>
#include <vector>

namespace barvik {

// What the command line asks of the program. Only the first argument counts; an argument it does
// not know opens the window, as the one-shot word in another spelling always did.
enum class CommandLineRequest { Window, OneShot, Help, Version };

CommandLineRequest ParseCommandLine(const std::vector<std::string>& arguments);

// The text of "barvik --help" for the program named name, whose files are in dataDirectory.
std::string UsageText(const std::string& name, const std::string& dataDirectory);
// The text of "barvik --version".
std::string VersionText();

} // namespace barvik
