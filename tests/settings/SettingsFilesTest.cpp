/*
 * Exercises the settings module, which handles a local Setting.Ini and a global Barvik.ini
 * together. It finds the local file, follows its [INI-DATEI] Global entry to the global file's
 * directory, writes back the keys every opening reads, and saves both files at CloseSettings or at
 * the next OpenSettings. The fixture points the program file into a temporary program directory,
 * makes a separate start directory current, and records warnings and errors through
 * RecordingUserInterface. Tests run InitializeSettingsModule, then OpenSettings, reads and writes,
 * then CloseSettings or DiscardSettings, and finally FinalizeSettingsModule; the fixture restores
 * the global state afterwards.
 */
#include "platform/DateTime.h"
#include "platform/DiagnosticLog.h"
#include "platform/Error.h"
#include "platform/FileHelpers.h"
#include "platform/FormatSettings.h"
#include "platform/ProgramPaths.h"
#include "platform/TextFormat.h"
#include "settings/Config.h"
#include "settings/SettingsFiles.h"
#include "support/RecordingUserInterface.h"
#include "support/TempDir.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace barvik {
namespace {

using test::ReadBytes;
using test::WriteBytes;

// A program directory and a separate start directory; the program file is "Barvik", so the global
// file is Barvik.ini.
class SettingsFilesTest : public ::testing::Test {
protected:
    SettingsFilesTest()
    {
        SetProgramFile(prog_ + "Barvik");
        // FormatSettings is global and OpenSettings may change it, so it is saved here and
        // restored in the destructor.
        savedFormats_ = FormatSettings();
    }
    ~SettingsFilesTest() override
    {
        try {
            // A destructor must not throw, and finalizing may try to write a batch to a file that
            // refuses, so that Error is swallowed.
            FinalizeSettingsModule();
        } catch (const Error&) {
        }
        // Resets the program file, formats and diagnostic log, so the next test does not inherit
        // them.
        SetProgramFile("");
        FormatSettings() = savedFormats_;
        CodeSite() = DiagnosticLog{};
    }
    // Called again inside some tests to reset per-run state, such as warnings that are given only
    // once per run.
    void SetUp() override { InitializeSettingsModule(); }

    // Both files in the program directory, the local one naming it.
    void WriteBothFiles(const std::string& local, const std::string& global)
    {
        // Global names the program directory, so Barvik.ini is looked for beside Setting.Ini.
        WriteBytes(prog_ + "Setting.Ini", "[INI-DATEI]\r\nGlobal=" + prog_ + "\r\n" + local);
        WriteBytes(prog_ + "Barvik.ini", global);
    }

    test::TempDir root_;
    std::string prog_ = root_ / "prog/";
    std::string start_ = root_ / "start/";
    // Members initialise in declaration order: both directories are made after root_ and the paths
    // exist, and before cwd_ enters start_.
    bool directoriesMade_ = ForceDirectories(prog_) && ForceDirectories(start_);
    test::CurrentDirectoryScope cwd_{start_};
    test::RecordingUserInterface ui_;
    TFormatSettings savedFormats_;
};

TEST_F(SettingsFilesTest, LocalFileIsLookedForInTheStartDirectoryFirst)
{
    // With neither file present, the result is an empty path rather than a guess.
    EXPECT_EQ(FindLocalSettingsFile(), "");
    WriteBytes(prog_ + "Setting.Ini", "");
    // When the start directory has no file, the program directory's file is used.
    EXPECT_EQ(FindLocalSettingsFile(), prog_ + "Setting.Ini");
    WriteBytes(start_ + "setting.ini", ""); // as copied from Windows
    // In the start directory a lowercase name still counts and wins over the program directory.
    EXPECT_EQ(FindLocalSettingsFile(), start_ + "setting.ini");
    WriteBytes(start_ + "Setting.Ini", "");
    // The exact spelling is preferred over the lowercase one when both exist.
    EXPECT_EQ(FindLocalSettingsFile(), start_ + "Setting.Ini");
}

// Another user who can write the start directory or its Setting.Ini could aim the runner's writes
// anywhere: such a file is passed over, with one line on standard error.
TEST_F(SettingsFilesTest, LocalFileInAStartDirectoryOthersCanWriteIsPassedOver)
{
    WriteBytes(prog_ + "Setting.Ini", "");
    WriteBytes(start_ + "Setting.Ini", "");
    struct Case { const char* name; mode_t directory; mode_t file; bool used; };
    const Case cases[] = {
        {"only the runner can write", 0700, 0644, true},
        {"the group can write the file", 0755, 0664, false},
        {"everyone can write the file", 0755, 0606, false},
        {"the group can write the directory", 0775, 0644, false},
        {"everyone can replace the file in the directory", 0757, 0644, false},
        {"a sticky directory lets nobody replace the runner's file", 01777, 0644, true},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(chmod(start_.c_str(), c.directory), 0);
        ASSERT_EQ(chmod((start_ + "Setting.Ini").c_str(), c.file), 0);
        // Reinitialising lets the warning for a passed-over file appear again, since it is given
        // only once per run.
        InitializeSettingsModule();
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(FindLocalSettingsFile(), (c.used ? start_ : prog_) + "Setting.Ini") << c.name;
        // A second lookup prints nothing more, so the expected newline count is 0 when the file is
        // used and 1 when it is passed over.
        FindLocalSettingsFile(); // told once per run
        const std::string told = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), c.used ? 0 : 1) << c.name << ": " << told;
    }
    // The data directory's own file counts as the start directory's: the installation's modes hold.
    ASSERT_EQ(chmod(prog_.c_str(), 02775), 0);
    const test::CurrentDirectoryScope inData(prog_);
    InitializeSettingsModule();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(FindLocalSettingsFile(), prog_ + "Setting.Ini");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    ASSERT_EQ(chmod(start_.c_str(), 0700), 0);
}

TEST_F(SettingsFilesTest, GlobalFileInAnotherLetterCaseIsWrittenUnderItsName)
{
    WriteBytes(prog_ + "Setting.Ini", "[INI-DATEI]\r\nGlobal=" + prog_ + "\r\n");
    WriteBytes(prog_ + "BARVIK.INI", "");
    ASSERT_TRUE(OpenSettings());
    WriteGlobalString("DeviceIDMapping", "B0B", "7");
    CloseSettings();
    // Writes go to the file under the name it was found with.
    EXPECT_TRUE(ReadBytes(prog_ + "BARVIK.INI").ends_with("[DeviceIDMapping]\r\nB0B=7\r\n"));
    // No second file is created under the expected spelling.
    EXPECT_FALSE(FileExists(prog_ + "Barvik.ini"));
}

TEST_F(SettingsFilesTest, MissingLocalFileWarnsAndCreatesNothing)
{
    // Without a local file, the opening fails, warns once and creates no file anywhere; reads
    // return their defaults.
    EXPECT_FALSE(OpenSettings());
    EXPECT_EQ(ui_.warnings, (std::vector<std::string>{"Die Setting.Ini konnte nicht gefunden werden."}));
    EXPECT_FALSE(FileExists(prog_ + "Setting.Ini"));
    EXPECT_FALSE(FileExists(start_ + "Setting.Ini"));
    EXPECT_EQ(ReadLocalString("A", "K", "d"), "d");

    ui_.tearingDown = true;
    // With tearingDown set, a second failing opening adds no warning.
    EXPECT_FALSE(OpenSettings());
    EXPECT_EQ(ui_.warnings.size(), 1u);
}

TEST_F(SettingsFilesTest, MissingGlobalFileWarnsAndWritesTheLocalFileBack)
{
    WriteBytes(prog_ + "Setting.Ini", "");
    // The opening fails without a global file, but the local file is still written back with
    // Global naming the program directory.
    EXPECT_FALSE(OpenSettings());
    EXPECT_EQ(ui_.warnings, (std::vector<std::string>{"Die Barvik.ini konnte nicht gefunden werden."}));
    EXPECT_EQ(ReadBytes(prog_ + "Setting.Ini"), "[INI-DATEI]\r\nGlobal=" + prog_ + "\r\n\r\n");
    EXPECT_EQ(ReadGlobalString("A", "K", "d"), "d");

    ui_.tearingDown = true;
    EXPECT_FALSE(OpenSettings());
    EXPECT_EQ(ui_.warnings.size(), 1u);
}

TEST_F(SettingsFilesTest, FreshFilesReceiveEveryKeyReadAtOpening)
{
    WriteBytes(prog_ + "Setting.Ini", "");
    WriteBytes(prog_ + "Barvik.ini", "");
    ASSERT_TRUE(OpenSettings());
    CloseSettings();
    EXPECT_TRUE(ui_.warnings.empty());
    // Both files were empty, so they now hold every key the opening read, with its default.
    // Setting.Ini gets a blank line after each section, Barvik.ini does not.
    EXPECT_EQ(ReadBytes(prog_ + "Setting.Ini"), "[INI-DATEI]\r\nGlobal=" + prog_ +
                                                    "\r\n\r\n[CodeSite]\r\nEinstellungenSetzen=False\r\n\r\n"
                                                    "[System]\r\nProFensterEinTaskiconLokal=Standard\r\n\r\n");
    EXPECT_EQ(ReadBytes(prog_ + "Barvik.ini"),
              "[System]\r\nDatumsformatDeutschErzwingen=False\r\nProFensterEinTaskicon=False\r\n");
}

TEST_F(SettingsFilesTest, GlobalDirectoryComesFromTheLocalFile)
{
    struct Case { std::string value; std::string globalDir; };
    const Case cases[] = {
        {root_ / "daten", root_ / "daten/"},
        {root_ / "daten/", root_ / "daten/"},
        {".", start_},
    };
    // Each case gives Global as absolute without a slash, absolute with a slash, or ".". Reading
    // DLL back proves which directory's Barvik.ini was opened, and "." resolves to the start
    // directory.
    for (const Case& c : cases) {
        ForceDirectories(c.globalDir);
        WriteBytes(c.globalDir + "Barvik.ini", "[Allgemein]\r\nDLL=" + c.value + "\r\n");
        WriteBytes(prog_ + "Setting.Ini", "[INI-DATEI]\r\nGlobal=" + c.value + "\r\n");
        ASSERT_TRUE(OpenSettings()) << c.value;
        EXPECT_EQ(ReadGlobalString("Allgemein", "DLL", "?"), c.value);
        CloseSettings();
        // The file is removed so a later case cannot find it.
        DeleteFile(c.globalDir + "Barvik.ini");
    }
}

TEST_F(SettingsFilesTest, TaskbarFlagLocalOverridesGlobal)
{
    struct Case { const char* global; const char* local; bool expected; };
    // Only exactly "Standard" defers to the global flag: ("True", "Standard") gives true.
    // Otherwise the local value decides, and it is true only for "true" in any case; "standard"
    // and "1" give false.
    const Case cases[] = {
        {"True", "standard", false}, {"True", "1", false},  {"False", "true", true}, {"False", "True", true},
        {"False", "TRUE", true},     {"True", "Standard", true}, {"False", "Standard", false},
    };
    for (const Case& c : cases) {
        WriteBothFiles(std::string("[System]\r\nProFensterEinTaskiconLokal=") + c.local + "\r\n",
                       std::string("[System]\r\nProFensterEinTaskicon=") + c.global + "\r\n");
        ASSERT_TRUE(OpenSettings());
        EXPECT_EQ(TaskbarButtonPerWindow(), c.expected) << c.global << " / " << c.local;
        CloseSettings();
    }
}

TEST_F(SettingsFilesTest, GermanFormatsAreForcedAtTheFirstOpening)
{
    FormatSettings().DateSeparator = "/";
    FormatSettings().ShortDateFormat = "MM/dd/yyyy";
    WriteBothFiles("", "[System]\r\nDatumsformatDeutschErzwingen=True\r\n");
    ASSERT_TRUE(OpenSettings());
    // With DatumsformatDeutschErzwingen=True, the short date for 2009-12-24 comes out as
    // 24.12.2009.
    EXPECT_EQ(FormatDateTime(FormatSettings().ShortDateFormat, {2009, 12, 24}), "24.12.2009");
    CloseSettings();

    // Later openings of the same run leave the formats alone.
    FormatSettings().ShortDateFormat = "MM/dd/yyyy";
    // No reinitialisation took place, so this opening belongs to the same run and leaves the
    // changed format alone.
    ASSERT_TRUE(OpenSettings());
    EXPECT_EQ(FormatSettings().ShortDateFormat, "MM/dd/yyyy");
}

TEST_F(SettingsFilesTest, CodeSiteKeysAreReadOnlyWhenSwitchedOn)
{
    WriteBothFiles("[CodeSite]\r\nEinstellungenSetzen=False\r\nAktiv=True\r\n", "");
    ASSERT_TRUE(OpenSettings());
    CloseSettings();
    // With EinstellungenSetzen=False, Aktiv is not applied and the section is written back without
    // extra keys.
    EXPECT_FALSE(CodeSite().LogFileActive);
    const std::string local = ReadBytes(prog_ + "Setting.Ini");
    EXPECT_NE(local.find("[CodeSite]\r\nEinstellungenSetzen=False\r\nAktiv=True\r\n\r\n"), std::string::npos) << local;
}

TEST_F(SettingsFilesTest, CodeSiteOptionsSetTheDiagnosticLog)
{
    WriteBothFiles("[CodeSite]\r\nEinstellungenSetzen=True\r\nAktiv=True\r\nVerbinde\xDC" "berTPC=True\r\n", "");
    ASSERT_TRUE(OpenSettings());
    CloseSettings();
    const DiagnosticLog& log = CodeSite();
    EXPECT_TRUE(log.Enabled);
    EXPECT_FALSE(log.ViewerActive);
    EXPECT_TRUE(log.LogFileActive);
    // The log file lies in the program directory, named after the program file with the extension
    // csl.
    EXPECT_EQ(log.LogFilePath + log.LogFileName, prog_ + "Barvik.csl");
    const std::string csl = ReadBytes(prog_ + "Barvik.csl");
    EXPECT_NE(csl.find(" CodeSite Einstellungen \xFC" "berschrieben = 'Viewer: aus; LogFile: an (" + prog_ +
                       "Barvik.csl)'\r\n"),
              std::string::npos)
        << csl;
    const std::string local = ReadBytes(prog_ + "Setting.Ini");
    // LiveViewer and LogFile were missing, so they are written back with the values the log ended
    // up with.
    EXPECT_NE(local.find("[CodeSite]\r\nEinstellungenSetzen=True\r\nAktiv=True\r\nVerbinde\xDC" "berTPC=True\r\n"
                         "LiveViewer=False\r\nLogFile=True\r\n\r\n"),
              std::string::npos)
        << local;
}

TEST_F(SettingsFilesTest, UnreadableBooleanInTheGlobalFileIsRepaired)
{
    WriteBothFiles("", "[System]\r\nProFensterEinTaskicon=vielleicht\r\n");
    ASSERT_TRUE(OpenSettings());
    // "vielleicht" is no boolean, so the flag reads false, one error is reported, and Barvik.ini
    // already holds False while the settings are still open.
    EXPECT_FALSE(TaskbarButtonPerWindow());
    EXPECT_EQ(ui_.errors.size(), 1u);
    EXPECT_NE(ReadBytes(prog_ + "Barvik.ini").find("ProFensterEinTaskicon=False\r\n"), std::string::npos);
}

TEST_F(SettingsFilesTest, ReadOnlyLocalFileFailsAtClosingAndKeepsItsContent)
{
    WriteBothFiles("", "");
    ASSERT_TRUE(OpenSettings());
    // A first opening and closing add the keys every opening writes, so "before" is stable.
    CloseSettings();
    const std::string before = ReadBytes(prog_ + "Setting.Ini");
    chmod((prog_ + "Setting.Ini").c_str(), 0444);

    ASSERT_TRUE(OpenSettings());
    WriteLocalString("Linear", "FileName", "/tmp/L.txt");
    try {
        CloseSettings();
        FAIL() << "a read-only Setting.Ini was written";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Datei \"" + prog_ + "Setting.Ini\" kann nicht erstellt werden. Zugriff verweigert.");
    }
    // The failed write leaves the file byte for byte as it was.
    EXPECT_EQ(ReadBytes(prog_ + "Setting.Ini"), before);
    // The failed batch is gone; the next opening reads the file afresh.
    EXPECT_EQ(ReadLocalString("Linear", "FileName", "closed"), "closed");
    ASSERT_TRUE(OpenSettings());
    // The lost FileName write is not in the file, so the default comes back.
    EXPECT_EQ(ReadLocalString("Linear", "FileName", "default"), "default");
}

// The dialog's save: the local changes and the global section reach both files, or, when either
// file refuses, neither; the error names the file that refused.
TEST_F(SettingsFilesTest, LocalChangesAndGlobalSectionAreSavedTogetherOrNotAtAll)
{
    struct Case {
        const char* name;
        const char* readOnly; // the file that refuses, or none
        const char* error;
    };
    const Case cases[] = {
        {"both writable", nullptr, nullptr},
        {"Setting.Ini read-only", "Setting.Ini", "Datei \"%sSetting.Ini\" kann nicht erstellt werden. Zugriff verweigert."},
        {"global file read-only", "Barvik.ini", "In %sBarvik.ini kann nicht geschrieben werden"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBothFiles("[Com-Ports]\r\nCom31=True\r\n", "[DeviceIDMapping]\r\naa=1\r\n[Allgemein]\r\nDLL=Csp2.dll\r\n");
        // This first round writes the keys every opening adds, so the snapshots below differ only
        // by what the save itself would write.
        ASSERT_TRUE(OpenSettings()); // writes the keys that every opening reads
        CloseSettings();
        const std::string local = ReadBytes(prog_ + "Setting.Ini");
        const std::string global = ReadBytes(prog_ + "Barvik.ini");
        // Making a file read-only here makes that file the one that refuses in this case.
        if (c.readOnly != nullptr)
            chmod((prog_ + c.readOnly).c_str(), 0444);

        ASSERT_TRUE(OpenSettings());
        WriteLocalBool("Com-Ports", "Com32", true);
        std::string error;
        try {
            // " X1 =4" and "x1=5" name the same key once trimmed and compared without case. The
            // later line's spelling and value win, placed where the first stood, and the section's
            // old lines (aa=1) are replaced.
            SaveLocalWithGlobalSection("DeviceIDMapping", {" X1 =4", "B0B=7", "x1=5"});
        } catch (const Error& e) {
            error = e.what();
        }
        // Closes without writing the batch again, so the files show only what the save wrote.
        DiscardSettings();
        if (c.readOnly == nullptr) {
            EXPECT_EQ(error, "");
            EXPECT_NE(ReadBytes(prog_ + "Setting.Ini").find("[Com-Ports]\r\nCom31=True\r\nCom32=True\r\n"), std::string::npos);
            const std::string saved = ReadBytes(prog_ + "Barvik.ini");
            // Other global sections keep their place, while the saved section ends up last.
            EXPECT_TRUE(saved.starts_with("[Allgemein]\r\nDLL=Csp2.dll\r\n")) << saved;
            EXPECT_TRUE(saved.ends_with("[DeviceIDMapping]\r\nx1=5\r\nB0B=7\r\n")) << saved; // one line a device
        } else {
            // The %s is filled with prog_, and the message differs by which file refused.
            EXPECT_EQ(error, FormatText(c.error, {prog_}));
            EXPECT_EQ(ReadBytes(prog_ + "Setting.Ini"), local);
            EXPECT_EQ(ReadBytes(prog_ + "Barvik.ini"), global);
            // Write access is restored because the next case rewrites both files.
            chmod((prog_ + c.readOnly).c_str(), 0644);
        }
    }
}

TEST_F(SettingsFilesTest, ProgramRunLeavesBothFilesAsExpected)
{
    // Written by hand on Windows: comments, odd spacing, a key without value, an umlaut.
    WriteBytes(prog_ + "Setting.Ini", "; Barvik\r\n[Allgemein]\r\nSprache = STD\r\nAutodownload=\r\n"
                                      "[Com-Ports]\r\nCom1=True\r\n");
    WriteBytes(prog_ + "Barvik.ini", "[DeviceIDMapping]\r\n1A2003F100B=42\r\n; Lager\r\nFF=7\r\n");

    InitializeSettingsModule();
    ASSERT_TRUE(OpenSettings());
    EXPECT_EQ(ReadLocalString("Allgemein", "Sprache", "STD"), "STD");
    // The empty Autodownload is no boolean, so the default true is returned and written back. This
    // is the single error counted below.
    EXPECT_TRUE(ReadLocalBool("Allgemein", "Autodownload", true)); // repaired
    EXPECT_TRUE(ReadLocalBool("Com-Ports", "Com1", false));
    EXPECT_FALSE(ReadLocalBool("Com-Ports", "Com2", false));
    StringList mapping;
    ReadGlobalSection("DeviceIDMapping", SectionView::KeyValues, mapping);
    // KeyValues skips the comment line between the two mappings.
    EXPECT_EQ(mapping, (StringList{"1A2003F100B=42", "FF=7"}));
    // Reading the missing DLL key writes its default into Barvik.ini, as the final bytes show.
    EXPECT_EQ(ReadGlobalString("Allgemein", "DLL", "Csp2.dll"), "Csp2.dll");
    WriteLocalString("Linear", "FileName", prog_ + "Linear.txt");

    // The second opening writes the batch back before rereading, so the FileName written above is
    // found.
    ASSERT_TRUE(OpenSettings()); // writes the batch back and reads both files afresh
    EXPECT_EQ(ReadLocalString("Linear", "FileName", "?"), prog_ + "Linear.txt");
    WriteGlobalString("DeviceIDMapping", "ABC", "0");
    WriteLocalBool("Allgemein", "Autodownload_Active", true);
    EraseLocalSection("Com-Ports");
    CloseSettings();
    FinalizeSettingsModule();

    EXPECT_EQ(ui_.errors.size(), 1u);
    // In Setting.Ini the comment and the erased Com-Ports section are gone, and new sections
    // follow in the order they were first written.
    EXPECT_EQ(ReadBytes(prog_ + "Setting.Ini"),
              "[Allgemein]\r\nSprache=STD\r\nAutodownload=True\r\nAutodownload_Active=True\r\n\r\n"
              "[INI-DATEI]\r\nGlobal=" + prog_ + "\r\n\r\n"
              "[CodeSite]\r\nEinstellungenSetzen=False\r\n\r\n"
              "[System]\r\nProFensterEinTaskiconLokal=Standard\r\n\r\n"
              "[Linear]\r\nFileName=" + prog_ + "Linear.txt\r\n\r\n");
    // Barvik.ini keeps its comment and existing lines as written. ABC is appended after FF, and
    // its sections are not separated by blank lines.
    EXPECT_EQ(ReadBytes(prog_ + "Barvik.ini"),
              "[DeviceIDMapping]\r\n1A2003F100B=42\r\n; Lager\r\nFF=7\r\nABC=0\r\n"
              "[System]\r\nDatumsformatDeutschErzwingen=False\r\nProFensterEinTaskicon=False\r\n"
              "[Allgemein]\r\nDLL=Csp2.dll\r\n");
    // After finalising, the module reads nothing from the files and returns the default.
    EXPECT_EQ(ReadGlobalString("Allgemein", "DLL", "closed"), "closed");
}

} // namespace
} // namespace barvik
