/*
 * Writes one run's messages as a CP1252 file with CRLF line ends into Log/ below the program
 * directory, and prunes that directory after a run. An info log is recognised only by its name,
 * whose leading yyyy-mm-dd gives the day that RemoveOldInfoLogs compares against the keep bound.
 * TidyProgramDirectory enters Log/ only when it is a real directory.
 */
#include "download/DownloadInfoLog.h"

#include "platform/Cp1252.h"
#include "platform/Error.h"
#include "platform/FileHelpers.h"
#include "platform/ProgramPaths.h"
#include "platform/UserInterface.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace barvik {
namespace {

constexpr std::string_view kInfoLogSuffix = "_Downloadinfo.txt";
// TDateTime counts milliseconds here, so a day is 86,400,000 of them.
constexpr TDateTime kMillisecondsPerDay = 24 * 60 * 60 * kMillisecondsPerSecond;

std::string LogDirectory() { return ProgramDirectory() + "Log/"; }

// The day in an info log's name ("2024-03-07_..."), 0 when the name is not one of an info log.
TDateTime InfoLogDay(std::string_view name)
{
    // A name shaped like "yyyy-mm-dd_hh-nn-ss_Downloadinfo.txt" passes. A date that does not
    // encode, such as month 13, gives 0, and such a file is never removed.
    if (name.size() < 10 + kInfoLogSuffix.size() || !name.ends_with(kInfoLogSuffix) || name[4] != '-' ||
        name[7] != '-')
        return 0;
    DateTimeParts day;
    day.year = StrToIntDef(name.substr(0, 4), 0);
    day.month = StrToIntDef(name.substr(5, 2), 0);
    day.day = StrToIntDef(name.substr(8, 2), 0);
    return EncodeDateTimeOrZero(day);
}

void RemoveOldInfoLogs(int keepDays, const DateTimeParts& today)
{
    DateTimeParts midnight{today.year, today.month, today.day};
    // With keepDays 2 the bound is midnight two days back: a log dated two days ago is kept, and
    // one dated three days ago is removed.
    const TDateTime oldestKept = EncodeDateTimeOrZero(midnight) - keepDays * kMillisecondsPerDay;
    const std::string dir = LogDirectory();
    DIR* entries = opendir(dir.c_str());
    if (entries == nullptr)
        return;
    while (const dirent* entry = readdir(entries)) {
        const TDateTime day = InfoLogDay(entry->d_name);
        struct stat info{};
        const std::string path = dir + entry->d_name;
        // lstat and S_ISREG leave links and directories alone; a failed unlink is ignored.
        if (day != 0 && day < oldestKept && lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            unlink(path.c_str());
    }
    closedir(entries);
}

} // namespace

std::string WriteDownloadInfoLog(const StringList& messages, const DateTimeParts& now)
{
    const std::string stamp = LogDirectory() + FormatDateTime("yyyy-mm-dd_hh-nn-ss", now);
    const std::string content = EncodeCp1252(JoinLinesCrLf(messages));
    ForceRealDirectory(LogDirectory());
    // Names are tried as stamp, stamp_2, stamp_3 and so on until CreateFileAtomically reports a
    // file created. The loop has no other exit than that or an exception.
    for (int n = 1;; ++n) {
        const std::string path = stamp + (n == 1 ? "" : "_" + std::to_string(n)) + std::string(kInfoLogSuffix);
        if (CreateFileAtomically(path, content, Durability::WhenTheSystemWrites))
            return path;
    }
}

bool SaveDownloadInfoLog(const StringList& messages, const DateTimeParts& now)
{
    try {
        WriteDownloadInfoLog(messages, now);
        return true;
    } catch (const FileError& e) {
        CurrentUserInterface().ShowWarning("Die Downloadinfo \"" + e.Path() + "\" kann nicht geschrieben werden. " +
                                           e.Reason());
        return false;
    }
}

void TidyProgramDirectory(int keepDays, const DateTimeParts& today)
{
    RemoveStaleTemporaryFiles(ProgramDirectory());
    struct stat log{};
    const std::string logDirectory = LogDirectory();
    // Without the final "/", which would follow a link.
    if (lstat(logDirectory.substr(0, logDirectory.size() - 1).c_str(), &log) != 0 || !S_ISDIR(log.st_mode))
        return;
    RemoveStaleTemporaryFiles(LogDirectory());
    // Zero or a negative keepDays removes no info log.
    if (keepDays > 0)
        RemoveOldInfoLogs(keepDays, today);
}

} // namespace barvik
