#include "settings/Config.h"

#include "platform/UserInterface.h"
#include "settings/ConfigHelper.h"
#include "settings/SettingsState.h"

namespace barvik {
namespace {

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

void EraseGlobalSection(const std::string& section) { IniEraseSection(Global(), kShowError, section); }

void ReadGlobalSection(const std::string& section, StringList& list)
{
    IniReadSection(Global(), kShowError, section, list);
}

} // namespace barvik
