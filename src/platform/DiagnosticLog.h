#pragma once

#include <cstdint>
#include <string>

namespace barvik {

// The program's diagnostic log. Named values are written as lines "hh:nn:ss.zzz name = 'value'"
// while the manager is switched on: to the log file when that destination is active, to standard
// error when the viewer destination is active. Nothing is sent over the network.
class DiagnosticLog {
public:
    bool Enabled = true;
    bool ViewerActive = false;
    bool LogFileActive = false;
    std::string LogFileName;
    std::string LogFilePath; // ending in "/"

    // A message of its own: "hh:nn:ss.zzz text".
    void SendMessage(const std::string& text);
    void SendNamedValue(const std::string& name, const std::string& value);
    void SendNamedInteger(const std::string& name, std::int64_t value);
    void SendNamedBoolean(const std::string& name, bool value);

    // What the default destination does, e.g. "Viewer: aus; LogFile: an (/opt/barvik/barvik.csl)".
    std::string DestinationDescription() const;
};

// The process's one diagnostic log.
DiagnosticLog& CodeSite();

} // namespace barvik
