#pragma once

#include "platform/TextUtils.h"

#include <string>

namespace barvik {

// The configuration file of the maker's update tool, KVU: lines "program file name=its directory/".
// Barvik keeps its own line up to date and every other line as it is.

// "KorvanaUpdates.ini" in the system directory; empty when the user has no home of their own.
std::string RegistrationFilePath();

// Whether the first line named name (the part before the first "=", without regard to case) holds
// exactly directory.
bool IsRegistered(const StringList& lines, const std::string& name, const std::string& directory);
// Sets that line to name=directory in its place, or appends it.
void SetRegistration(StringList& lines, const std::string& name, const std::string& directory);

// Records the program's location: writes only when its line is missing or out of date, under the
// file's lock (held by other writers for a moment at most, so it is waited for about two seconds),
// rereading the file once locked so that other programs' lines are kept, and replacing it whole, so
// that a crash or a full disk leaves the old file or the new one. A file in a directory that takes no
// new file from this user, or one that belongs to another user, is rewritten in place under its lock
// instead, keeping its owner. When the file cannot be opened or written, the error box "Auf die
// KVU-Konfigurationsdatei konnte nicht zugegriffen werden." and the next run tries again. Without a
// home of the user's own nothing is registered.
void RegisterProgramLocation(const std::string& programFile);

} // namespace barvik
