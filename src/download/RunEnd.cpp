/*
 * Gathers what the runs of one start left into three flags and turns them into one exit status; a
 * run's error is shown at once, otherwise a download or import saves its info log.
 */
#include "download/RunEnd.h"

#include "download/DownloadInfoLog.h"
#include "platform/UserInterface.h"

namespace barvik {

void RunEnd::Failed(const std::string& error)
{
    failed_ = true;
    CurrentUserInterface().ShowError(error);
}

void RunEnd::Ended(RunKind kind, RunResult& result, int infoLogDays, bool tidy)
{
    if (!result.error.empty()) {
        Failed(result.error);
        return;
    }
    if (kind == RunKind::Download || kind == RunKind::Import) {
        const DateTimeParts now = NowParts();
        if (!SaveDownloadInfoLog(result.messages, now))
            result.logFailed = true;
        if (tidy)
            TidyProgramDirectory(infoLogDays, now);
    }
    // Sticky across runs: one failed log keeps the status at 4 even when later runs of the start
    // write theirs.
    logFailed_ = logFailed_ || result.logFailed;
}

int RunEnd::ExitStatus() const
{
    if (failed_)
        return kExitRunFailed;
    if (settingsMissing_)
        return kExitSettingsMissing;
    return logFailed_ ? kExitLogFailed : kExitOk;
}

} // namespace barvik
