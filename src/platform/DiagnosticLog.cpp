/*
 * Formats timestamped log lines and sends each to standard error, appends it to the log file, or
 * both, as the public flags say; CodeSite hands out the one instance.
 */
#include "platform/DiagnosticLog.h"

#include "platform/Cp1252.h"
#include "platform/DateTime.h"
#include "platform/Error.h"
#include "platform/GuardedOpen.h"

#include <fcntl.h>
#include <unistd.h>
#include <iostream>
#include <mutex>

namespace barvik {
namespace {

std::string OnOff(bool on) { return on ? "an" : "aus"; }

} // namespace

void DiagnosticLog::SendNamedValue(const std::string& name, const std::string& value)
{
    SendMessage(name + " = '" + value + "'");
}

void DiagnosticLog::SendMessage(const std::string& text)
{
    // Checked first, so a disabled log costs no clock read or formatting.
    if (!Enabled)
        return;
    const std::string line = FormatDateTime("hh:nn:ss.zzz", NowParts()) + " " + text;
    // Ports are probed on threads of their own; their lines must not run into each other.
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    if (ViewerActive)
        std::cerr << line << std::endl;
    if (LogFileActive && !LogFileName.empty()) {
        // Diagnostics must never disturb the program: a log file that cannot be written is skipped.
        try {
            // Opened anew for each line with O_APPEND and O_CREAT, so each line goes at the
            // current end and a file removed between lines is created again.
            const int fd = OpenGuarded(LogFilePath + LogFileName, O_WRONLY | O_APPEND | O_CREAT, kNewFileMode);
            // Written in Windows-1252 with CRLF line ends, like the program's other files.
            const std::string bytes = EncodeCp1252(line) + "\r\n";
            [[maybe_unused]] const ssize_t written = write(fd, bytes.data(), bytes.size());
            close(fd);
        } catch (const Error&) {
        }
    }
}

void DiagnosticLog::SendNamedInteger(const std::string& name, std::int64_t value)
{
    SendNamedValue(name, std::to_string(value));
}

void DiagnosticLog::SendNamedBoolean(const std::string& name, bool value)
{
    SendNamedValue(name, std::string(value ? "True" : "False"));
}

std::string DiagnosticLog::DestinationDescription() const
{
    std::string logFile = OnOff(LogFileActive);
    if (LogFileActive)
        logFile += " (" + LogFilePath + LogFileName + ")";
    // For example "Viewer: an; LogFile: aus" when only the viewer is on.
    return "Viewer: " + OnOff(ViewerActive) + "; LogFile: " + logFile;
}

DiagnosticLog& CodeSite()
{
    static DiagnosticLog log;
    return log;
}

} // namespace barvik
