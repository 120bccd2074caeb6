#pragma once

#include <string>

namespace barvik {

// Where the program keeps files that Windows kept in its own directory: $BARVIK_SYSTEM_DIR when
// set, else $XDG_CONFIG_HOME, else .config in the user's home ($HOME, else the home that the password
// database names). Ends in "/"; empty when the user has no home of their own (none, or "/").
std::string SystemDirectory();

} // namespace barvik
