/*
 * Builds port keys and default paths, and reads the main settings through the local and global
 * config readers, using each constant's section, key and default.
 */
#include "settings/MainSettings.h"

#include "platform/ProgramPaths.h"
#include "platform/TextUtils.h"
#include "settings/Config.h"

#include <algorithm>

namespace barvik {

std::string PortKey(int port) { return "Com" + std::to_string(port); }

// Ports count from 1 and devices from 0: port 1 gives "/dev/ttyS0".
std::string DefaultPortDevice(int port) { return "/dev/ttyS" + std::to_string(port - 1); }

std::string DefaultLinearFileName() { return ProgramDirectory() + "Linear.txt"; }

bool ReadSetting(const LocalFlag& setting) { return ReadLocalBool(setting.Section, setting.Key, setting.Default); }

std::string ReadSetting(const LocalText& setting)
{
    return ReadLocalString(setting.Section, setting.Key, setting.Default);
}

std::string ReadSetting(const GlobalText& setting)
{
    return ReadGlobalString(setting.Section, setting.Key, setting.Default);
}

// Text that is not a number gives 0, and negatives are clamped: "-5" gives 0, "14" gives 14.
int ReadInfoLogDays() { return std::max(0, StrToIntDef(ReadSetting(kInfoLogDays), 0)); }

std::string ReadLinearFileName()
{
    return ReadLocalString(kLinearSection, kLinearFileNameKey, DefaultLinearFileName());
}

} // namespace barvik
