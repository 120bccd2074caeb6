#include "download/PortSettings.h"

#include "platform/Error.h"
#include "settings/Config.h"
#include "settings/SettingsFiles.h"

namespace barvik {

std::string DefaultPortPath(int port) { return "/dev/ttyS" + std::to_string(port - 1); }

std::string ConfiguredPortPath(int port)
{
    if (port < 1)
        return "";
    std::string path = DefaultPortPath(port);
    if (OpenSettings()) {
        path = ReadLocalString(kPortDeviceSection, "Com" + std::to_string(port), path);
        try {
            CloseSettings();
        } catch (const Error&) {
            // The path has been read; a Setting.Ini that cannot be written back is reported
            // wherever the program saves its settings, not on every port opened.
        }
    }
    return path;
}

} // namespace barvik
