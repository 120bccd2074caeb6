#pragma once

#include "platform/TextUtils.h"
#include "settings/MemIniFile.h"
#include "settings/WriteThroughIniFile.h"

#include <memory>
#include <optional>
#include <string>

namespace barvik {

// The process's one settings state. Both files are open only between a successful OpenSettings and
// the next CloseSettings.
struct SettingsState {
    std::unique_ptr<TMemIniFile> LocalFile;  // Setting.Ini, held in memory
    std::unique_ptr<TIniFile> GlobalFile;    // <program>.ini, written through
    std::string GlobalFileName;              // <program>.ini, without directory
    std::string StartDirectory;              // ending in "/"
    bool CodeSiteApplied = false;
    bool DateFormatApplied = false;
    bool TaskbarButtonPerWindow = false;
    // "name=value" entries of [Fensterpositionen] and [GridLayouts]: absent until LoadLayouts, and
    // again after SaveLayouts and the module stop.
    std::optional<StringList> WindowPositions;
    std::optional<StringList> GridLayouts;
    bool LocationRegistered = false;         // the updater registration is made once per run
    bool StartDirectoryFileRefused = false;  // standard error has said why the start directory's file is not used
};

SettingsState& Settings();

} // namespace barvik
