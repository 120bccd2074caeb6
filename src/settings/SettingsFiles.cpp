#include "settings/SettingsFiles.h"

#include "platform/Error.h"
#include "platform/FileHelpers.h"
#include "platform/FileLookup.h"
#include "platform/ProgramPaths.h"
#include "platform/UserInterface.h"
#include "settings/Config.h"
#include "settings/SettingsState.h"
#include "settings/StartupOptions.h"
#include "settings/UpdaterRegistration.h"

namespace barvik {
namespace {

void WarnUnlessTearingDown(const std::string& text)
{
    UserInterface& ui = CurrentUserInterface();
    if (!ui.IsTearingDown())
        ui.ShowWarning(text);
}

} // namespace

SettingsState& Settings()
{
    static SettingsState state;
    return state;
}

std::string FindLocalSettingsFile()
{
    for (const std::string& dir : {Settings().StartDirectory, ProgramDirectory()}) {
        if (dir.empty())
            continue;
        const std::string path = FindFileIgnoringCase(dir + kLocalSettingsFileName);
        if (FileExists(path))
            return path;
    }
    return "";
}

bool OpenSettings()
{
    CloseSettings();
    SettingsState& state = Settings();

    const std::string localPath = FindLocalSettingsFile();
    if (localPath.empty()) {
        WarnUnlessTearingDown("Die Setting.Ini konnte nicht gefunden werden.");
        return false;
    }
    state.LocalFile = std::make_unique<TMemIniFile>(localPath);

    std::string globalDir = ReadLocalString("INI-DATEI", "Global", ProgramDirectory());
    if (globalDir == ".")
        globalDir = state.StartDirectory;
    globalDir = IncludeTrailingPathDelimiter(globalDir);

    const std::string globalPath = FindFileIgnoringCase(globalDir + state.GlobalFileName);
    if (!FileExists(globalPath)) {
        CloseSettings();
        WarnUnlessTearingDown("Die " + state.GlobalFileName + " konnte nicht gefunden werden.");
        return false;
    }
    state.GlobalFile = std::make_unique<TIniFile>(globalPath);

    if (!state.CodeSiteApplied) {
        ApplyCodeSiteOptions();
        state.CodeSiteApplied = true;
    }
    if (!state.DateFormatApplied) {
        ApplyDateFormatOption();
        state.DateFormatApplied = true;
    }
    state.TaskbarButtonPerWindow = ReadTaskbarButtonPerWindow();
    return true;
}

void CloseSettings()
{
    SettingsState& state = Settings();
    state.GlobalFile.reset();
    if (const std::unique_ptr<TMemIniFile> local = std::move(state.LocalFile))
        local->UpdateFile();
}

void DiscardSettings()
{
    SettingsState& state = Settings();
    state.GlobalFile.reset();
    state.LocalFile.reset();
}

void InitializeSettingsModule()
{
    SettingsState& state = Settings();
    state = SettingsState{};
    state.GlobalFileName = ChangeFileExt(ProgramFileName(), ".ini");
    try {
        state.StartDirectory = CurrentDirectory();
    } catch (const Error&) {
        // The start directory has been deleted: Setting.Ini is looked for next to the program only,
        // as when the start directory holds none.
    }
}

void FinalizeSettingsModule()
{
    SettingsState& state = Settings();
    CloseSettings();
    state.WindowPositions.reset(); // only SaveLayouts writes them
    state.GridLayouts.reset();
    if (!state.LocationRegistered) {
        state.LocationRegistered = true;
        RegisterProgramLocation(ProgramFile());
    }
    state.StartDirectory.clear();
    state.GlobalFileName.clear();
}

bool TaskbarButtonPerWindow() { return Settings().TaskbarButtonPerWindow; }

} // namespace barvik
