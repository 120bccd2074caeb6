#pragma once

#include "platform/TextUtils.h"
#include "settings/IniFiles.h"

#include <string>

namespace barvik {

// The typed accessors of the two settings files. Call them between a successful OpenSettings and
// the following CloseSettings; outside that, reads give their defaults and writes do nothing.

// Shows the text in an error box with one OK button.
void ShowSettingsError(const std::string& text);

std::string ReadLocalString(const std::string& section, const std::string& key, const std::string& defaultValue);
bool ReadLocalBool(const std::string& section, const std::string& key, bool defaultValue);
// The same as ReadLocalString, but a missing key stays missing: for settings that only a few need.
std::string ReadOptionalLocalString(const std::string& section, const std::string& key, const std::string& defaultValue);
void WriteLocalString(const std::string& section, const std::string& key, const std::string& value);
void WriteLocalBool(const std::string& section, const std::string& key, bool value);
void EraseLocalSection(const std::string& section);

std::string ReadGlobalString(const std::string& section, const std::string& key, const std::string& defaultValue);
bool ReadGlobalBool(const std::string& section, const std::string& key, bool defaultValue);
void WriteGlobalString(const std::string& section, const std::string& key, const std::string& value);
void ReadGlobalSection(const std::string& section, SectionView view, StringList& list);

// Writes what has been written to the local file so far and replaces the global file's section by
// the "name=value" entries: both files or neither. Throws Error naming the file that could not be
// written; the local file then keeps its bytes from before.
void SaveLocalWithGlobalSection(const std::string& section, const StringList& entries);

} // namespace barvik
