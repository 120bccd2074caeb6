/*
 * Locates, opens and closes the two settings files held in the process-wide SettingsState. The
 * local file is searched first in the start directory, then next to the program. The global file
 * is searched in the directory that the local file's [INI-DATEI] Global key names. OpenSettings
 * always closes first and opens the local file in memory, then reads that key through it. It
 * refuses a global file that not all writers of the local file could write. The start-up options
 * are applied on the first successful open of a run, and the module's initialize and finalize
 * functions reset the state and register the program's location.
 */
#include "settings/SettingsFiles.h"

#include "platform/Error.h"
#include "platform/FileHelpers.h"
#include "platform/FileLookup.h"
#include "platform/FileWriters.h"
#include "platform/ProgramPaths.h"
#include "platform/UserInterface.h"
#include "settings/Config.h"
#include "settings/SettingsState.h"
#include "settings/StartupOptions.h"
#include "settings/UpdaterRegistration.h"

#include <iostream>
#include <sys/stat.h>

namespace barvik {
namespace {

void WarnUnlessTearingDown(const std::string& text)
{
    // During teardown the box is suppressed, so a failed open at shutdown reports nothing, but the
    // caller still gets its false.
    UserInterface& ui = CurrentUserInterface();
    if (!ui.IsTearingDown())
        ui.ShowWarning(text);
}

} // namespace

SettingsState& Settings()
{
    // Constructed on the first call and shared by every settings file of the process;
    // InitializeSettingsModule overwrites it rather than creating a new one.
    static SettingsState state;
    return state;
}

namespace {

bool SameDirectory(const std::string& a, const std::string& b)
{
    struct stat first{};
    struct stat second{};
    // Device and inode are compared, so two spellings of the same directory (a link, a trailing
    // "/.") count as one; a path that cannot be stat'd counts as different and falls through to
    // the writers check.
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

// A Setting.Ini that someone else could have put into the start directory would hand them the
// runner's rights (where the Linear file goes, which global file is written): it counts only where
// nobody but the runner or root can change it, or in the data directory itself, whose own rules hold.
bool StartDirectoryFileTrusted(const std::string& path)
{
    SettingsState& state = Settings();
    // Either condition suffices: being the program directory itself, or no writer besides the
    // runner and root.
    if (SameDirectory(state.StartDirectory, ProgramDirectory()) || WritersOf(path).OnlyRunnerOrRoot())
        return true;
    // FindLocalSettingsFile runs on every OpenSettings and LoadLayouts, so without this flag the
    // refusal would be printed each time.
    if (!state.StartDirectoryFileRefused) {
        state.StartDirectoryFileRefused = true;
        std::cerr << "Barvik: Die Datei \"" << path
                  << "\" wird nicht benutzt: andere Benutzer können sie oder ihr Verzeichnis ändern. Barvik nimmt die "
                  << kLocalSettingsFileName << " in \"" << ProgramDirectory() << "\".\n";
    }
    return false;
}

} // namespace

std::string FindLocalSettingsFile()
{
    // StartDirectory ends in "/", so the name is appended directly; an empty start directory skips
    // this lookup entirely.
    const std::string inStartDirectory =
        Settings().StartDirectory.empty() ? "" : FindFileIgnoringCase(Settings().StartDirectory + kLocalSettingsFileName);
    if (FileExists(inStartDirectory) && StartDirectoryFileTrusted(inStartDirectory))
        return inStartDirectory;
    const std::string inDataDirectory = FindFileIgnoringCase(ProgramDirectory() + kLocalSettingsFileName);
    return FileExists(inDataDirectory) ? inDataDirectory : "";
}

FileWriters LocalSettingsWriters()
{
    const SettingsState& state = Settings();
    return state.LocalFile ? WritersOf(state.LocalFile->FileName()) : FileWriters{};
}

bool OpenSettings()
{
    // A still-open local file is written back first, so reopening loses none of its in-memory
    // changes.
    CloseSettings();
    SettingsState& state = Settings();

    const std::string localPath = FindLocalSettingsFile();
    if (localPath.empty()) {
        WarnUnlessTearingDown("Die Setting.Ini konnte nicht gefunden werden.");
        return false;
    }
    // Must be set before the next line, because ReadLocalString reads through the open local file.
    state.LocalFile = std::make_unique<TMemIniFile>(localPath);

    // "." means the start directory recorded at module start, not the current directory now: with
    // Global=. and start directory /home/u/work/ the global file is looked for as
    // /home/u/work/<program>.ini.
    std::string globalDir = ReadLocalString("INI-DATEI", "Global", ProgramDirectory());
    if (globalDir == ".")
        globalDir = state.StartDirectory;
    globalDir = IncludeTrailingPathDelimiter(globalDir);

    const std::string globalPath = FindFileIgnoringCase(globalDir + state.GlobalFileName);
    if (!FileExists(globalPath)) {
        // Writes the local file back, including any key defaults the read above created, so
        // nothing stays open on failure.
        CloseSettings();
        WarnUnlessTearingDown("Die " + state.GlobalFileName + " konnte nicht gefunden werden.");
        return false;
    }
    // LocalSettingsWriters reads state.LocalFile, so this check needs the local file still open.
    const std::string distrust = WhyNotWritableByAllWriters(LocalSettingsWriters(), globalPath);
    if (!distrust.empty()) {
        CloseSettings();
        WarnUnlessTearingDown("Die Datei \"" + globalPath + "\" wird nicht benutzt: " + distrust + ".");
        return false;
    }
    state.GlobalFile = std::make_unique<TIniFile>(globalPath);

    // These flags outlive CloseSettings and are reset only by InitializeSettingsModule, so both
    // options are applied once per run; the taskbar choice is reread on every open.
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
    // Moving the pointer out first leaves the state closed even when UpdateFile throws; the local
    // owner then deletes the file object during unwinding.
    if (const std::unique_ptr<TMemIniFile> local = std::move(state.LocalFile))
        local->UpdateFile();
}

void DiscardSettings()
{
    SettingsState& state = Settings();
    state.GlobalFile.reset();
    // No UpdateFile: in-memory changes, including created default keys, are dropped.
    state.LocalFile.reset();
}

void InitializeSettingsModule()
{
    SettingsState& state = Settings();
    // Replacing the whole state also clears the once-per-run flags and any layout lists left from
    // an earlier initialization.
    state = SettingsState{};
    state.GlobalFileName = ChangeFileExt(ProgramFileName(), ".ini");
    try {
        // When this throws, StartDirectory stays empty, which FindLocalSettingsFile treats as
        // having no start directory.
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
    // The flag keeps a second finalize in the same run from registering again.
    if (!state.LocationRegistered) {
        state.LocationRegistered = true;
        RegisterProgramLocation(ProgramFile());
    }
    state.StartDirectory.clear();
    state.GlobalFileName.clear();
}

// The value cached by the last successful OpenSettings; false before any.
bool TaskbarButtonPerWindow() { return Settings().TaskbarButtonPerWindow; }

} // namespace barvik
