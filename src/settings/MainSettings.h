#pragma once

#include <string>

namespace barvik {

// Barvik's main settings, each named once with its section, key and default, for the window, the
// download engine and the settings dialog. Read and write them inside a settings batch
// (OpenSettings ... CloseSettings); a missing key is written back with its default.

struct LocalFlag {
    const char* Section;
    const char* Key;
    bool Default;
};
struct LocalText {
    const char* Section;
    const char* Key;
    const char* Default;
};
struct GlobalText {
    const char* Section;
    const char* Key;
    const char* Default;
};

inline constexpr LocalText kLanguage{"Allgemein", "Sprache", "STD"};
inline constexpr LocalFlag kCheckDataAvailable{"Allgemein", "CheckDataAvailable", true};
inline constexpr LocalFlag kAutodownload{"Allgemein", "Autodownload", true};
inline constexpr LocalFlag kAutodownloadActive{"Allgemein", "Autodownload_Active", false};
// The main window shows the cradles of the ticked ports above its memo.
inline constexpr LocalFlag kShowCradles{"Allgemein", "LadestationenZeigen", true};
// Download info logs older than this many days are removed after a run; 0 keeps them all.
inline constexpr LocalText kInfoLogDays{"Allgemein", "DownloadinfoTage", "0"};
inline constexpr GlobalText kDriverLibrary{"Allgemein", "DLL", "Csp2.dll"};

// The program offers the serial ports COM1 to COM40; [Com-Ports] Com<n> ticks port n.
inline constexpr int kComPortCount = 40;
inline constexpr const char* kComPortsSection = "Com-Ports";
// [Com-Geräte] Com<n>: the serial device that stands for COM port n, by default /dev/ttyS<n-1>.
inline constexpr const char* kPortDeviceSection = "Com-Geräte";
// [Com-Geräte] Aufwachzeit: how many milliseconds a sleeping scanner may take to answer, for slow
// scanners; read only when present, and only from 1 to kMaxWakeUpMilliseconds.
inline constexpr const char* kWakeUpTimeKey = "Aufwachzeit";
inline constexpr int kMaxWakeUpMilliseconds = 60000;
// [Linear] FileName: the Linear file, by default Linear.txt in the program's directory.
inline constexpr const char* kLinearSection = "Linear";
inline constexpr const char* kLinearFileNameKey = "FileName";
// Global [DeviceIDMapping]: device ID = person number.
inline constexpr const char* kDeviceMappingSection = "DeviceIDMapping";

std::string PortKey(int port); // "Com<n>"
std::string DefaultPortDevice(int port);
std::string DefaultLinearFileName();

bool ReadSetting(const LocalFlag& setting);
std::string ReadSetting(const LocalText& setting);
std::string ReadSetting(const GlobalText& setting);

std::string ReadLinearFileName();
// Days to keep the download info logs; 0 keeps them all.
int ReadInfoLogDays();

} // namespace barvik
