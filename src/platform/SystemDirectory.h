#pragma once

#include <string>

namespace barvik {

// Where the program keeps files that Windows kept in its own directory: $BARVIK_SYSTEM_DIR when
// set, else $XDG_CONFIG_HOME, else $HOME/.config, else "/". Always ends in "/".
std::string SystemDirectory();

} // namespace barvik
