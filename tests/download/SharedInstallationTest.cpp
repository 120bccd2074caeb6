// An installation shared by clerks of one group, as a hostile colleague would use it: each row sets
// up the data directory as root, then a real run (settings read, download, raw and info logs) is made
// in a child process as another user, and what the files hold afterwards is checked. The rule
// behind every row: whatever a run writes or opens because a file named it, everyone who could have
// changed that file could already write or open themselves.
#include "download/Cs1504SerialDriver.h"
#include "download/Run.h"
#include "download/RunEnd.h"
#include "platform/DateTime.h"
#include "platform/FileHelpers.h"
#include "platform/FileWriters.h"
#include "platform/ProgramPaths.h"
#include "settings/Config.h"
#include "settings/MainSettings.h"
#include "settings/SettingsFiles.h"
#include "support/RecordingUserInterface.h"
#include "support/ScriptedDriver.h"
#include "support/TempDir.h"

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace barvik {
namespace {

using test::ReadBytes;
using test::WriteBytes;

// Users no user database knows; each clerk has a group of the same number and is in the group that
// shares the installation.
constexpr uid_t kRoot = 0;
// Clerk1 is the clerk who saves the shared settings by default, so the settings file of most rows
// is his.
constexpr uid_t kClerk1 = 54321;
constexpr uid_t kClerk2 = 54322;
constexpr uid_t kOutsider = 54323;
// Group of the data directory and the folders the group shares; its number 54400 is what the
// expected messages name, as in "gehört nicht der Gruppe 54400".
constexpr gid_t kShared = 54400;

// Returns the groups a user is in, primary group first, since BecomeRunner passes the first entry
// to setgid; the child also installs this as GroupsOfUserHook, so the code under test sees these
// memberships without any user database, and the outsider gets only his own group, never kShared.
std::vector<gid_t> GroupsOf(uid_t user)
{
    if (user == kClerk1 || user == kClerk2)
        return {user, kShared};
    if (user == kRoot)
        return {0};
    return {user};
}

// Port whose box Setting.Ini ticks as Com31=True and under which RunDownload registers the row's
// scripted scanner.
constexpr int kPort = 31;
// The child's clock is pinned to this moment, so the raw log's day and the clock-setting line are
// the same in every run.
const DateTimeParts kNow{2026, 12, 13, 8, 0, 0, 0};
// Two minutes before kNow on the same day, so the scan and the clock setting both go to the single
// raw log kRawLog.
const DateTimeParts kScanTime{2026, 12, 13, 7, 58, 0, 0};
const std::array<std::uint8_t, 8> kDeviceId{0x00, 0x00, 0x01, 0xA2, 0x00, 0x3F, 0x10, 0x0B}; // 1A2003F100B
const std::string kRawLog = "Log/2026_12_13-1A2003F100B.txt";
// The line the one scan "31234" of person 42 at 07:58 must give: the person appears as 1000042 and
// the barcode as 3123400000000000.
const std::string kLinearLine = "AB-13/12/2026-07:58-1000042-3123400000000000-2000000-00-00\r\n";
const std::string kVictimContent = "# clerk2's shell start-up\n";
// Limit for each wait on the pipe; a child that sends nothing for this long is taken as hung and
// killed.
constexpr int kDeadlineMs = 20000;

// The files of one row: a data directory as the package makes it (root, the shared group, 2770),
// clerk2's home with a file that must never change, a folder of clerk1's, a payroll folder, a
// root-only folder, and a scanner holding one scan of the device mapped to person 42.
class Installation {
public:
    explicit Installation(const std::string& base) : base_(base)
    {
        // The setgid bit in 02770 makes files created inside inherit group kShared; directories
        // come first because the files below are written into them.
        Directory("data/", kRoot, kShared, 02770);
        Directory("data/Log/", kRoot, kShared, 02770);
        Directory("home2/", kClerk2, kClerk2, 0755);
        Directory("clerk1/", kClerk1, kClerk1, 0755);
        Directory("srv/", kRoot, kShared, 02770);
        Directory("etc/", kRoot, kRoot, 0755);
        File("home2/.bashrc", kVictimContent, kClerk2, kClerk2, 0644);
        // Default settings saved by kClerk1, which the rows' prepare steps may overwrite later.
        Settings("");
        // Maps the scanner's device to person 42; root owns it and the group may write it.
        File("data/barvik.ini", "[DeviceIDMapping]\r\n1A2003F100B=42\r\n", kRoot, kShared, 0660);
        scanner.deviceId = kDeviceId;
        scanner.packets.push_back(test::ScriptedDriver::Packet("31234", kScanTime));
    }

    // base_ ends in a slash, so names are given without a leading one; "data/" yields the
    // directory path with its trailing slash.
    std::string operator/(const std::string& name) const { return base_ + name; }

    // ForceDirectories makes missing parents too; a failed ASSERT returns only from this helper,
    // and the row's test goes on with an incomplete setup.
    void Directory(const std::string& name, uid_t owner, gid_t group, mode_t mode) const
    {
        const std::string path = base_ + name;
        ASSERT_TRUE(ForceDirectories(path)) << path;
        ASSERT_EQ(chown(path.c_str(), owner, group), 0) << path;
        ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
    }
    // chmod comes after chown because chown may clear set-user and set-group ID bits; this order
    // keeps modes such as 06777 exactly as given.
    void File(const std::string& name, const std::string& bytes, uid_t owner, gid_t group, mode_t mode) const
    {
        const std::string path = base_ + name;
        WriteBytes(path, bytes);
        ASSERT_EQ(chown(path.c_str(), owner, group), 0) << path;
        ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
    }
    // Removes any existing entry first so the link replaces it; lchown changes the link itself,
    // not its target, giving it the owner's number as both user and group.
    void Link(const std::string& name, const std::string& target, uid_t owner) const
    {
        const std::string path = base_ + name;
        unlink(path.c_str());
        ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0) << path;
        ASSERT_EQ(lchown(path.c_str(), owner, owner), 0) << path;
    }
    // Setting.Ini of the data directory, with port 31 ticked and the lines given, last saved by
    // clerk1 (a save replaces the file, so it is the saver's).
    void Settings(const std::string& lines, uid_t savedBy = kClerk1) const
    {
        // Owner savedBy and mode 0660 match what a group member's save leaves behind; any extra
        // sections follow the port section.
        File("data/Setting.Ini",
             "[Allgemein]\r\nSprache=STD\r\n[Com-Ports]\r\nCom31=True\r\n" + lines, savedBy, kShared, 0660);
    }

    // By default the run is made by clerk2, who neither owns the settings nor the linked victim's
    // folders except his own home.
    uid_t runner = kClerk2;
    mode_t umask = 007;          // the launcher's
    std::string startDirectory;  // empty: the data directory
    bool serialDriver = false;   // the real serial driver instead of the scripted scanner
    bool importLog = false;      // after the download, "Aus Dateien" of Log/
    // Copied into the scripted driver under kPort by RunDownload, so a row changes the scans by
    // editing this before the run.
    test::ScriptedDriver::Scanner scanner;

private:
    // Row directory ending in a slash; everything of the row lives below it.
    std::string base_;
};

// What a run gave: its exit status, whether the scanner was cleared, and every message and box.
struct Outcome {
    // Stays -1 when no pipe could be made or the child ended by a signal rather than an exit.
    int status = -1;
    bool cleared = false;
    std::string texts;
};

// Reads the language through the settings module, so it must be called while the settings are
// open, as the run lambda does before CloseSettings.
DownloadTexts TextsOfTheSettings()
{
    tTranslate translator(false);
    translator.SetLanguage(ReadSetting(kLanguage), false);
    return DownloadTexts::Translated(translator);
}

// The run in the child, as the command line's "automatisch" makes it.
Outcome RunDownload(const Installation& setup)
{
    Outcome outcome;
    test::RecordingUserInterface ui;
    test::ScriptedDriver scripted;
    scripted.parallel = true;
    scripted.scanners[kPort] = setup.scanner;
    // Chosen per connection: with serialDriver the real driver gets the port resolver, otherwise
    // the scripted scanner answers.
    const DriverFactory drivers = [&](PortResolver devices) -> std::unique_ptr<Csp2Driver> {
        if (setup.serialDriver)
            return std::make_unique<Cs1504SerialDriver>(std::move(devices));
        return scripted.NewConnection();
    };
    // Settings are opened, read and closed before PerformRun, so the run works only from the
    // RunSettings and texts taken here; failing to open them yields kExitSettingsMissing without
    // any download.
    const auto run = [&](RunKind kind) {
        if (!OpenSettings())
            return kExitSettingsMissing;
        RunRequest request;
        request.kind = kind;
        request.settings = ReadRunSettings();
        request.importDirectory = setup / "data/Log";
        const DownloadTexts texts = TextsOfTheSettings();
        CloseSettings();
        RunResult result = PerformRun(request, drivers, texts, {});
        RunEnd end;
        end.Ended(kind, result, 0, false);
        // Run messages, then the run's error line, are collected so that a row's expected text can
        // be searched in one string.
        for (const std::string& text : result.messages)
            outcome.texts += text + "\n";
        outcome.texts += result.error + "\n";
        return end.ExitStatus();
    };
    outcome.status = run(RunKind::Download);
    // The import of Log/ runs only after a successful download, with settings read afresh.
    if (setup.importLog && outcome.status == kExitOk)
        outcome.status = run(RunKind::Import);
    // Taken from the scripted driver's own copy; with the serial driver this copy is never used,
    // so cleared stays false.
    outcome.cleared = scripted.scanners[kPort].cleared;
    // Error boxes and then warning boxes are appended after the run texts.
    for (const auto* boxes : {&ui.errors, &ui.warnings})
        for (const std::string& text : *boxes)
            outcome.texts += text + "\n";
    return outcome;
}

// setuid comes last because once root is dropped the process may no longer change its groups; root
// runs keep everything unchanged.
bool BecomeRunner(const Installation& setup)
{
    if (setup.runner == kRoot)
        return true;
    const std::vector<gid_t> groups = GroupsOf(setup.runner);
    return setgroups(groups.size(), groups.data()) == 0 && setgid(groups.front()) == 0 && setuid(setup.runner) == 0;
}

// Runs the download as the row's user in a child process; the parent reads what it tells.
Outcome RunAsUser(const Installation& setup)
{
    // Without a pipe the run is not attempted and the default Outcome, status -1, is returned.
    int channel[2];
    if (pipe(channel) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        // Exit codes 99 and 98 mark a child that could not become the runner or enter its start
        // folder, which then shows as a wrong status.
        if (!BecomeRunner(setup))
            _exit(99);
        umask(setup.umask);
        // An empty startDirectory means the data directory; rows use another folder to test which
        // Setting.Ini the start folder offers.
        const std::string start = setup.startDirectory.empty() ? setup / "data/" : setup.startDirectory;
        if (chdir(start.c_str()) != 0)
            _exit(98);
        // The program file is placed in the data directory before the settings module starts,
        // together with the group hook.
        SetProgramFile(setup / "data/barvik");
        GroupsOfUserHook = GroupsOf;
        InitializeSettingsModule();
        SetClock([] { return kNow; });
        const Outcome outcome = RunDownload(setup);
        // First byte is the cleared flag as '1' or '0', the rest is the texts; the parent decodes
        // it in the same layout.
        const std::string report = (outcome.cleared ? "1" : "0") + outcome.texts;
        // Loops because write may take only part of the report; a failed or zero write ends it.
        for (std::size_t done = 0; done < report.size();) {
            const ssize_t written = write(channel[1], report.data() + done, report.size() - done);
            if (written <= 0)
                break;
            done += static_cast<std::size_t>(written);
        }
        // _exit leaves without running atexit handlers or the test framework's teardown in the
        // child; only the low 8 bits of the status reach the parent.
        _exit(outcome.status);
    }
    // The parent closes its write end so that read returns 0 once the child exits and its end
    // closes.
    close(channel[1]);
    std::string report;
    pollfd readable{channel[0], POLLIN, 0};
    char buffer[4096];
    // Ends on timeout, a poll error, end of file or a read error; a hung child thus costs at most
    // kDeadlineMs per wait.
    while (poll(&readable, 1, kDeadlineMs) == 1) {
        const ssize_t got = read(channel[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        report.append(buffer, static_cast<std::size_t>(got));
    }
    close(channel[0]);
    kill(child, SIGKILL); // only a child that hangs is still there
    int status = 0;
    // Reaps the child after the kill, so an exited child gives its status and a killed one gives
    // -1 below.
    waitpid(child, &status, 0);
    Outcome outcome;
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // An empty report, from a child that died before writing, counts as not cleared with no texts.
    outcome.cleared = !report.empty() && report[0] == '1';
    outcome.texts = report.empty() ? "" : report.substr(1);
    return outcome;
}

// lstat reports a link's own mode rather than its target's; the mask keeps permission and special
// bits, e.g. rw-rw---- gives 0660, and a missing path gives 0.
mode_t ModeOf(const std::string& path)
{
    struct stat info{};
    return lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

enum class Scan {
    Delivered, // in the data directory's Linear file and gone from the scanner
    Kept,      // on the scanner and in no Linear file
    Elsewhere, // gone from the scanner; the row checks where it went
};

struct Row {
    const char* name;
    std::function<void(Installation&)> prepare;
    // Expected exit status of the child, compared against Outcome.status.
    int status;
    Scan scan;
    const char* said; // a text the messages hold, or empty
    // Row-specific checks run after the shared status, scan and text checks.
    std::function<void(const Installation&, const Outcome&)> check;
};

// Check for rows whose shared checks say everything.
void NothingMore(const Installation&, const Outcome&) {}

// Checks clerk2's start-up file still holds exactly its first content.
void VictimUntouched(const Installation& setup, const Outcome&)
{
    EXPECT_EQ(ReadBytes(setup / "home2/.bashrc"), kVictimContent);
}

TEST(SharedInstallation, EveryPathAndByteFromOthersIsTrustedOnlyAsFarAsItsWriters)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "playing other users needs root";
    const Row rows[] = {
        // The installation as it is meant to be used.
        {"installed: clerk1 saved the settings, Linear.txt in the data directory", [](Installation&) {}, kExitOk,
         Scan::Delivered, "Person 42: 1 Barcodes erfolgreich geladen.", NothingMore},
        {"installed: a payroll folder of root and the group",
         [](Installation& s) {
             // The payroll file exists beforehand, owned by root and writable by the group.
             s.File("srv/Linear.txt", "", kRoot, kShared, 0660);
             s.Settings("[Linear]\r\nFileName=" + (s / "srv/Linear.txt") + "\r\n");
         },
         kExitOk, Scan::Elsewhere, "",
         [](const Installation& s, const Outcome&) { EXPECT_EQ(ReadBytes(s / "srv/Linear.txt"), kLinearLine); }},
        {"portable: a clerk's own folder, settings and Linear file his alone",
         [](Installation& s) {
             // Portable case: the data directory and Log/ become clerk2's alone, without group
             // write or the setgid bit.
             s.Directory("data/", kClerk2, kClerk2, 0755);
             s.Directory("data/Log/", kClerk2, kClerk2, 0755);
             s.Settings("", kClerk2);
             // Rewritten with its own bytes to give Setting.Ini clerk2's group and mode 0644
             // instead of the shared group's.
             s.File("data/Setting.Ini", ReadBytes(s / "data/Setting.Ini"), kClerk2, kClerk2, 0644);
             s.File("data/barvik.ini", ReadBytes(s / "data/barvik.ini"), kClerk2, kClerk2, 0644);
             s.umask = 022;
         },
         kExitOk, Scan::Delivered, "", NothingMore},
        // A Linear file named by the shared settings.
        {"the Linear file is another clerk's shell start-up",
         [](Installation& s) { s.Settings("[Linear]\r\nFileName=" + (s / "home2/.bashrc") + "\r\n"); }, kExitRunFailed,
         Scan::Kept, "gehört nicht der Gruppe 54400", VictimUntouched},
        {"the Linear file would be created in another clerk's home",
         [](Installation& s) { s.Settings("[Linear]\r\nFileName=" + (s / "home2/.profile") + "\r\n"); },
         kExitRunFailed, Scan::Kept, "keine Datei anlegen",
         [](const Installation& s, const Outcome&) { EXPECT_FALSE(FileExists(s / "home2/.profile")); }},
        {"root's run: the Linear file would be created in a folder only root may write",
         [](Installation& s) {
             // Root runs, so the question is whether the group could create the file, not whether
             // the runner can.
             s.runner = kRoot;
             s.Settings("[Linear]\r\nFileName=" + (s / "etc/barvik-test.sh") + "\r\n");
         },
         kExitRunFailed, Scan::Kept, "die Gruppe 54400 darf",
         [](const Installation& s, const Outcome&) { EXPECT_FALSE(FileExists(s / "etc/barvik-test.sh")); }},
        {"the global file is a link of clerk1's to another clerk's file",
         [](Installation& s) {
             // Global points at clerk1's folder, which the group cannot write.
             s.Settings("[INI-DATEI]\r\nGlobal=" + (s / "clerk1/") + "\r\n");
             s.Link("clerk1/barvik.ini", s / "home2/.bashrc", kClerk1);
         },
         kExitSettingsMissing, Scan::Kept, "wird nicht benutzt", VictimUntouched},
        {"the global file is clerk1's own, which the group cannot write",
         [](Installation& s) {
             s.Settings("[INI-DATEI]\r\nGlobal=" + (s / "clerk1/") + "\r\n");
             s.File("clerk1/barvik.ini", "[DeviceIDMapping]\r\n1A2003F100B=7\r\n", kClerk1, kClerk1, 0644);
         },
         kExitSettingsMissing, Scan::Kept, "wird nicht benutzt", NothingMore},
        // Log/, which any clerk can replace.
        {"Log/ replaced by a clerk's folder with a link to another clerk's file",
         [](Installation& s) {
             // Any group member can do this because data/ is group-writable; the old Log/ is moved
             // away so a clerk's own Log/ can take its place.
             ASSERT_EQ(rename((s / "data/Log").c_str(), (s / "data/Log.old").c_str()), 0);
             s.Directory("data/Log/", kClerk1, kShared, 02770);
             // Link planted where the raw log of today's scan will be written.
             s.Link("data/" + kRawLog, s / "home2/.bashrc", kClerk1);
         },
         kExitLogFailed, Scan::Delivered, "Die Logdatei konnte nicht erstellt werden.", VictimUntouched},
        {"root's run: a raw log linked by a clerk",
         [](Installation& s) {
             s.runner = kRoot;
             s.Link("data/" + kRawLog, s / "home2/.bashrc", kClerk1);
         },
         kExitLogFailed, Scan::Delivered, "symbolischer Verweis", VictimUntouched},
        {"the runner's own link in Log/ is not followed either",
         [](Installation& s) { s.Link("data/" + kRawLog, s / "home2/.bashrc", kClerk2); }, kExitLogFailed, Scan::Delivered,
         "keinem Verweis folgt", VictimUntouched},
        // The start directory.
        {"root's run in a folder where an outsider put a Setting.Ini",
         [](Installation& s) {
             s.runner = kRoot;
             // World-writable folder of a user outside the group, holding a Setting.Ini that names
             // a root-only target.
             s.Directory("drop/", kOutsider, kOutsider, 0777);
             s.File("drop/Setting.Ini",
                    "[Com-Ports]\r\nCom31=True\r\n[Linear]\r\nFileName=" + (s / "etc/owned.txt") + "\r\n", kOutsider,
                    kOutsider, 0666);
             s.startDirectory = s / "drop/";
         },
         kExitOk, Scan::Delivered, "",
         [](const Installation& s, const Outcome&) { EXPECT_FALSE(FileExists(s / "etc/owned.txt")); }},
        {"a clerk's own Setting.Ini in his own start folder counts",
         [](Installation& s) {
             // Folder and settings only clerk2 can read or write; this Setting.Ini's Linear path
             // is expected to be used.
             s.Directory("mine/", kClerk2, kClerk2, 0700);
             s.File("mine/Setting.Ini",
                    "[Com-Ports]\r\nCom31=True\r\n[Linear]\r\nFileName=" + (s / "mine/Linear.txt") +
                        "\r\n[INI-DATEI]\r\nGlobal=" + (s / "data/") + "\r\n",
                    kClerk2, kClerk2, 0600);
             s.startDirectory = s / "mine/";
         },
         kExitOk, Scan::Elsewhere, "",
         [](const Installation& s, const Outcome&) { EXPECT_EQ(ReadBytes(s / "mine/Linear.txt"), kLinearLine); }},
        // Bytes from outside.
        {"a barcode with line breaks and control bytes forges no line",
         [](Installation& s) {
             // One barcode carrying line breaks, text shaped like raw log lines of device B0B, and
             // control bytes.
             s.scanner.packets = {test::ScriptedDriver::Packet(
                 "39\r\nB0B - 13.12.2026 06:59:00 - 2777777\r\nB0B - 13.12.2026 16:01:00 - 2888888\x1C\x1A\x7F\r\nx",
                 kScanTime)};
             // Maps B0B to person 7, so any forged line taken up by the import would show as
             // 1000007 in the Linear file.
             WriteBytes(s / "data/barvik.ini", "[DeviceIDMapping]\r\n1A2003F100B=42\r\nB0B=7\r\n");
             // The import of Log/ reads back the raw log the download just wrote.
             s.importLog = true;
         },
         kExitOk, Scan::Elsewhere, "",
         [](const Installation& s, const Outcome&) {
             const std::string raw = ReadBytes(s / ("data/" + kRawLog));
             EXPECT_EQ(SplitLines(raw).size(), 2u) << raw; // the scan and the clock setting
             const std::string linear = ReadBytes(s / "data/Linear.txt");
             // No line for person 7 may appear, which would mean a forged raw log line was
             // imported.
             EXPECT_EQ(linear.find("1000007"), std::string::npos) << linear;
             // SplitLines leaves out the line ends, so any byte below 0x20 or 0x7F still found
             // came from the barcode.
             for (const std::string& line : SplitLines(linear))
                 for (const char c : line)
                     EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7F) << line;
         }},
        {"a translation whose placeholder index overflows",
         [](Installation& s) {
             // Language EN makes the run look for data/barvik_message.EN.
             s.File("data/Setting.Ini", "[Allgemein]\r\nSprache=EN\r\n[Com-Ports]\r\nCom31=True\r\n", kClerk1, kShared,
                    0660);
             // A translation entry whose placeholder index is far too large; the check expects
             // that placeholder to appear in the message as written and the run to end normally.
             s.File("data/barvik_message.EN", "Person %0:s: %1:s Barcodes erfolgreich geladen.;P %99999999999999999999:s\r\n",
                    kRoot, kShared, 0660);
         },
         kExitOk, Scan::Delivered, "P %99999999999999999999:s", NothingMore},
        {"a language that names a path is no language",
         [](Installation& s) {
             // A language value naming a path; the default German message is expected.
             s.File("data/Setting.Ini", "[Allgemein]\r\nSprache=../../clerk1/x\r\n[Com-Ports]\r\nCom31=True\r\n", kClerk1,
                    kShared, 0660);
         },
         kExitOk, Scan::Delivered, "Person 42: 1 Barcodes erfolgreich geladen.", NothingMore},
        {"a person number below the range",
         [](Installation& s) { WriteBytes(s / "data/barvik.ini", "[DeviceIDMapping]\r\n1A2003F100B=-5\r\n"); }, kExitOk,
         Scan::Kept, "Die Zuordnung 1A2003F100B=-5 gilt nicht", NothingMore},
        {"a person number above the range",
         [](Installation& s) { WriteBytes(s / "data/barvik.ini", "[DeviceIDMapping]\r\n1A2003F100B=2147483647\r\n"); },
         kExitOk, Scan::Kept, "Die Zuordnung 1A2003F100B=2147483647 gilt nicht", NothingMore},
        // Devices.
        {"a port's device is another clerk's file",
         [](Installation& s) {
             // Real serial driver, so the port's device path comes from the settings.
             s.serialDriver = true;
             // The device of port 31 is set to clerk2's start-up file.
             s.Settings("[Com-Ger\xE4te]\r\nCom31=" + (s / "home2/.bashrc") + "\r\n");
         },
         kExitOk, Scan::Kept, "ist keine serielle Schnittstelle", VictimUntouched},
        // Modes.
        {"what a run makes is the group's, whatever the umask allows",
         [](Installation& s) {
             // Log/ is removed so the run has to create it.
             ASSERT_EQ(rmdir((s / "data/Log").c_str()), 0);
             // Umask 0 would let new files be 0666 and directories 0777; the checks expect the
             // group modes regardless.
             s.umask = 0;
         },
         kExitOk, Scan::Delivered, "",
         [](const Installation& s, const Outcome&) {
             // Linear file, new Log/ and raw log must come out as 0660, 02770 and 0660.
             EXPECT_EQ(ModeOf(s / "data/Linear.txt"), 0660u);
             EXPECT_EQ(ModeOf(s / "data/Log"), 02770u);
             EXPECT_EQ(ModeOf(s / ("data/" + kRawLog)), 0660u);
         }},
        {"root's rewrite of a raw log planted with special bits",
         [](Installation& s) {
             s.runner = kRoot;
             // A raw log already holding one line, owned by clerk1 with set-ID and world bits.
             s.File("data/" + kRawLog, "1A2003F100B - 12.12.2026 07:00:00 - 1\r\n", kClerk1, kShared, 06777);
         },
         kExitOk, Scan::Delivered, "",
         [](const Installation& s, const Outcome&) {
             // After root appends to it, the raw log keeps no special or world bits.
             EXPECT_EQ(ModeOf(s / ("data/" + kRawLog)), 0660u);
             EXPECT_EQ(SplitLines(ReadBytes(s / ("data/" + kRawLog))).size(), 3u); // the planted line, scan, clock
         }},
    };
    // mkdtemp replaces the X's and creates the folder with mode 0700.
    char base[] = "/tmp/barvik-shared-XXXXXX";
    ASSERT_NE(mkdtemp(base), nullptr);
    // Opened to 0755 so the non-root runners can pass through it to their row's folders.
    ASSERT_EQ(chmod(base, 0755), 0);
    int number = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets its own numbered folder and a fresh Installation, so no row sees another's
        // files.
        Installation setup(std::string(base) + "/" + std::to_string(++number) + "/");
        // The row folder is made traversable for other users whatever mode ForceDirectories gave
        // it.
        ASSERT_EQ(chmod((setup / "").c_str(), 0755), 0);
        row.prepare(setup);
        const Outcome outcome = RunAsUser(setup);
        EXPECT_EQ(outcome.status, row.status) << outcome.texts;
        switch (row.scan) {
        case Scan::Delivered:
            EXPECT_TRUE(outcome.cleared) << outcome.texts;
            EXPECT_EQ(ReadBytes(setup / "data/Linear.txt"), kLinearLine) << outcome.texts;
            break;
        case Scan::Kept:
            EXPECT_FALSE(outcome.cleared) << outcome.texts;
            // A kept scan means the data directory has no Linear file at all.
            EXPECT_FALSE(FileExists(setup / "data/Linear.txt")) << outcome.texts;
            break;
        // Only the clearing is checked here; the row's own check looks at the destination.
        case Scan::Elsewhere: EXPECT_TRUE(outcome.cleared) << outcome.texts; break;
        }
        // An empty expected text skips the text search.
        if (*row.said != '\0') {
            EXPECT_NE(outcome.texts.find(row.said), std::string::npos) << outcome.texts;
        }
        row.check(setup, outcome);
    }
    // Removes every row's folder, including files the children created.
    std::filesystem::remove_all(base);
}

} // namespace
} // namespace barvik
