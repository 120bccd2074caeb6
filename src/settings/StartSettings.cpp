/*
 * Gathers the values every start needs by reading each key through ReadSetting, which writes back
 * defaults and repairs invalid values as it reads.
 */
#include "settings/StartSettings.h"

#include "settings/MainSettings.h"

namespace barvik {

StartSettings ReadStartSettings()
{
    StartSettings settings;
    settings.language = ReadSetting(kLanguage);
    settings.autodownload = ReadSetting(kAutodownload);
    settings.autodownloadActive = ReadSetting(kAutodownloadActive);
    settings.infoLogDays = ReadInfoLogDays();
    settings.showCradles = ReadSetting(kShowCradles);
    ReadSetting(kDriverLibrary);
    return settings;
}

} // namespace barvik
