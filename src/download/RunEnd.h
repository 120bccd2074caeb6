#pragma once

#include "download/Run.h"

#include <string>

namespace barvik {

// Exit statuses of the one-shot modes "automatisch" and "importieren".
inline constexpr int kExitOk = 0;
inline constexpr int kExitRunFailed = 1;        // an error ended the download or import
inline constexpr int kExitSettingsMissing = 2;  // Setting.Ini or the global file could not be opened
inline constexpr int kExitStartFailed = 3;      // Barvik could not start (its own path, the display)
inline constexpr int kExitLogFailed = 4;        // every scan was delivered, but a log or a later step failed

// The end of the runs of one start, the window's and the command line's alike: what a run's end
// shows and writes, and the exit status that the start's runs add up to. An error outweighs missing
// settings, which outweigh a failed log.
class RunEnd {
public:
    // At every read of the settings files: whether they could be opened.
    void SettingsFound(bool found) { settingsMissing_ = !found; }
    // An error that ended a run or another step: shown in an error box, and the status is 1.
    void Failed(const std::string& error);
    // A run has ended. Its error is shown as Failed does, and nothing is written; otherwise a
    // download or an import writes its download info log from the messages (one that cannot be
    // written is a warning and sets the result's logFailed) and, when tidy is set, tidies the data
    // directory. A log that failed in the run or here makes the status 4.
    void Ended(RunKind kind, RunResult& result, int infoLogDays, bool tidy);
    int ExitStatus() const;

private:
    bool settingsMissing_ = false;
    bool failed_ = false;
    bool logFailed_ = false;
};

} // namespace barvik
