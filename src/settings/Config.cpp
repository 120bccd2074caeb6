/*
 * Typed reads and writes of the local and global settings files, each handing the Ini helpers the
 * file from the shared settings state and a callback that shows an error box.
 * SaveLocalWithGlobalSection keeps the local file's bytes, writes the local file and then the
 * global section, and puts the old bytes back if the global write throws.
 */
#include "settings/Config.h"

#include "platform/Error.h"
#include "platform/FileHelpers.h"
#include "platform/UserInterface.h"
#include "settings/ConfigHelper.h"
#include "settings/SettingsState.h"

namespace barvik {
namespace {

// Looked up on each call, so opening and closing settings changes which file the accessors use;
// null while no settings are open.
TCustomIniFile* Local() { return Settings().LocalFile.get(); }
TCustomIniFile* Global() { return Settings().GlobalFile.get(); }
const ErrorCallback kShowError = ShowSettingsError;

} // namespace

void ShowSettingsError(const std::string& text) { CurrentUserInterface().ShowError(text); }

std::string ReadLocalString(const std::string& section, const std::string& key, const std::string& defaultValue)
{
    return IniReadString(Local(), kShowError, section, key, defaultValue);
}

std::string ReadOptionalLocalString(const std::string& section, const std::string& key, const std::string& defaultValue)
{
    // Reads the file directly rather than through IniReadString and its error callback; without a
    // file it gives the default.
    return Local() != nullptr ? Local()->ReadString(section, key, defaultValue) : defaultValue;
}

bool ReadLocalBool(const std::string& section, const std::string& key, bool defaultValue)
{
    return IniReadBool(Local(), kShowError, section, key, defaultValue);
}

void WriteLocalString(const std::string& section, const std::string& key, const std::string& value)
{
    IniWriteString(Local(), kShowError, section, key, value);
}

void WriteLocalBool(const std::string& section, const std::string& key, bool value)
{
    IniWriteBool(Local(), kShowError, section, key, value);
}

void EraseLocalSection(const std::string& section) { IniEraseSection(Local(), kShowError, section); }

std::string ReadGlobalString(const std::string& section, const std::string& key, const std::string& defaultValue)
{
    return IniReadString(Global(), kShowError, section, key, defaultValue);
}

bool ReadGlobalBool(const std::string& section, const std::string& key, bool defaultValue)
{
    return IniReadBool(Global(), kShowError, section, key, defaultValue);
}

void WriteGlobalString(const std::string& section, const std::string& key, const std::string& value)
{
    IniWriteString(Global(), kShowError, section, key, value);
}

void ReadGlobalSection(const std::string& section, SectionView view, StringList& list)
{
    IniReadSection(Global(), kShowError, section, view, list);
}

// The local file is written first, as it is the one a user more often cannot write; its old bytes are
// put back when the global file then refuses.
void SaveLocalWithGlobalSection(const std::string& section, const StringList& entries)
{
    SettingsState& state = Settings();
    // Without both files there is nothing to keep in step, and nothing is thrown.
    if (!state.LocalFile || !state.GlobalFile)
        return;
    const std::string localPath = state.LocalFile->FileName();
    // Read before UpdateFile, so these bytes are the state that a restore must return to.
    const std::string before = ReadFileBytes(localPath);
    // Outside the try, so a failing local write propagates without any restore.
    state.LocalFile->UpdateFile();
    try {
        state.GlobalFile->ReplaceSection(section, entries);
    } catch (const Error& e) {
        try {
            // Only a FileError from the restore is caught; the combined message then names both
            // failures.
            ReplaceFileAtomically(localPath, before);
        } catch (const FileError& restore) {
            throw Error(std::string(e.what()) + "\n" + restore.what());
        }
        // Rethrows the global file's error with its own type once the local file has its old bytes
        // again.
        throw;
    }
}

} // namespace barvik
