// A clerk of the shared directory puts traps where Barvik reads and writes: a FIFO, a link of his own,
// a link to /dev/zero, a directory, a huge file. Each cell of the table runs in a child process under
// a deadline, so that a trap that holds Barvik shows as a hang instead of stalling the suite.
#include "download/DownloadInfoLog.h"
#include "download/EngineFixture.h"
#include "platform/Error.h"
#include "platform/FileHelpers.h"
#include "platform/ProgramPaths.h"
#include "settings/Config.h"
#include "settings/SettingsFiles.h"
#include "settings/UpdaterRegistration.h"
#include "support/RecordingUserInterface.h"
#include "support/ScriptedDriver.h"
#include "support/TempDir.h"

#include <fcntl.h>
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

enum class Trap { Fifo, ForeignLink, OwnLink, LinkToDevZero, Directory, Oversized };
enum class Kind { Settings, Language, RawLog, InfoLog, LogDirectory, Linear, Import, Registration };

// What became of a cell, as the child process tells it by its exit status.
enum Outcome : int {
    Followed = 10,      // the file behind the trap was read or written as if it stood there
    RefusedNamed = 11,  // refused, with a message that names the file
    Ignored = 12,       // passed over without a message: a language file, a folder among import files
    NextName = 13,      // the info log took the next free name and left the trap alone
    RefusedUnnamed = 20,
    ScansLost = 21,     // the Linear file and the scanner disagree: a scan lost or delivered twice
    Unexpected = 22,
};

const char* Name(int outcome)
{
    switch (outcome) {
    case Followed: return "followed";
    case RefusedNamed: return "refused, file named";
    case Ignored: return "ignored";
    case NextName: return "next name";
    case RefusedUnnamed: return "refused without naming the file";
    case ScansLost: return "scans lost or doubled";
    case Unexpected: return "unexpected";
    default: return "killed or crashed";
    }
}

constexpr uid_t kOtherUser = 54321;
constexpr int kDeadlineMs = 20000;
const DateTimeParts kNow{2024, 3, 8, 10, 0, 0, 0};
const std::string kLinearLine = "AB-07/03/2024-14:05-1000042-3123400000000000-2000000-00-00\r\n";

// The cell's files in a directory of its own; the trap stands at path, and a link of the trap points
// at the real file "target", which holds what the file would hold.
class Cell {
public:
    explicit Cell(const std::string& dir) : dir_(dir) {}

    std::string TrapPath(Kind kind) const
    {
        switch (kind) {
        case Kind::Settings: return dir_ + "Setting.Ini";
        case Kind::Language: return dir_ + "Barvik.EN";
        case Kind::RawLog: return dir_ + "Log/2024_3_7-1A2003F100B.txt";
        case Kind::InfoLog: return dir_ + "Log/2024-03-08_10-00-00_Downloadinfo.txt";
        case Kind::LogDirectory: return dir_ + "Log";
        case Kind::Linear: return dir_ + "Linear.txt";
        case Kind::Import: return dir_ + "import/a.txt";
        case Kind::Registration: return dir_ + "system/KorvanaUpdates.ini";
        }
        return "";
    }

    // The content that a link of the trap leads to.
    static std::string TargetContent(Kind kind)
    {
        switch (kind) {
        case Kind::Settings: return "[Allgemein]\r\nSprache=FOLLOWED\r\n";
        case Kind::Language: return "Zeit setzen;Set the clock\r\n";
        case Kind::Import: return "7 - 07.03.2024 14:05:09 - 99\r\n";
        default: return "";
        }
    }

    void Prepare(Kind kind, Trap trap) const
    {
        ForceDirectories(dir_ + "Log");
        ForceDirectories(dir_ + "import");
        ForceDirectories(dir_ + "system");
        WriteBytes(dir_ + "Setting.Ini", "[Allgemein]\r\nSprache=EN\r\n");
        WriteBytes(dir_ + "Barvik.ini", "[DeviceIDMapping]\r\n1A2003F100B=42\r\n");
        WriteBytes(dir_ + "import/b.txt", "8 - 07.03.2024 14:05:09 - 1\r\n");
        const std::string path = TrapPath(kind);
        if (kind == Kind::LogDirectory)
            rmdir(path.c_str());
        else
            unlink(path.c_str());
        const std::string target = dir_ + (kind == Kind::LogDirectory ? "elsewhere/" : "target");
        if (kind == Kind::LogDirectory)
            ForceDirectories(target);
        else
            WriteBytes(target, TargetContent(kind));
        switch (trap) {
        case Trap::Fifo: ASSERT_EQ(mkfifo(path.c_str(), 0666), 0); break;
        case Trap::ForeignLink:
            ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
            ASSERT_EQ(lchown(path.c_str(), kOtherUser, kOtherUser), 0);
            break;
        case Trap::OwnLink: ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0); break;
        case Trap::LinkToDevZero: ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0); break;
        case Trap::Directory: ASSERT_TRUE(ForceDirectories(path)); break;
        case Trap::Oversized: {
            const int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0666);
            ASSERT_GE(fd, 0);
            const off_t size = static_cast<off_t>((std::size_t{1} << 30) + 1); // sparse: no disk used
            ASSERT_EQ(ftruncate(fd, size), 0);
            close(fd);
            break;
        }
        }
    }

    // Runs in the child: Barvik does what touches the file of kind, and the outcome is judged.
    int Run(Kind kind) const
    {
        test::RecordingUserInterface ui;
        std::vector<std::string> texts;
        const std::string path = TrapPath(kind);
        const auto named = [&] {
            const std::string name = ExtractFileName(path);
            for (const auto* list : {&texts, &ui.errors, &ui.warnings})
                for (const std::string& text : *list)
                    if (text.find(name) != std::string::npos)
                        return true;
            return false;
        };
        const auto refused = [&] { return named() ? RefusedNamed : RefusedUnnamed; };
        try {
            switch (kind) {
            case Kind::Settings: {
                if (!OpenSettings())
                    return refused();
                const std::string language = ReadLocalString("Allgemein", "Sprache", "");
                CloseSettings();
                return language == "FOLLOWED" ? Followed : Unexpected;
            }
            case Kind::Language: {
                tTranslate translator(false);
                translator.SetLanguage("EN", false);
                const bool translated =
                    translator.TranslateText("Zeit setzen", tTranslate::kFormDictionary) == "Set the clock";
                return translated ? Followed : Ignored;
            }
            case Kind::RawLog:
            case Kind::Linear: return Download(kind, texts, refused);
            case Kind::InfoLog: return WriteDownloadInfoLog({"Meldung"}, kNow) == path ? Followed : NextName;
            case Kind::LogDirectory: WriteDownloadInfoLog({"Meldung"}, kNow); return Followed;
            case Kind::Import: {
                RunSettings settings;
                settings.linearFileName = dir_ + "Linear.txt";
                if (!ImportFromDirectory(settings, test::GermanTexts(), dir_ + "import",
                                         [&](const std::string& text) { texts.push_back(text); }))
                    return Unexpected;
                const std::size_t lines = SplitLines(ReadBytes(dir_ + "Linear.txt")).size();
                return lines == 2 ? Followed : lines == 1 ? Ignored : Unexpected;
            }
            case Kind::Registration:
                RegisterProgramLocation("/opt/barvik/barvik");
                if (!ui.errors.empty())
                    return refused();
                return ReadBytes(dir_ + "target") == "barvik=/opt/barvik/\r\n" ? Followed : Unexpected;
            }
        } catch (const std::exception& e) {
            texts.push_back(e.what());
            return refused();
        }
        return Unexpected;
    }

private:
    // One scan of person 42. Whatever the trap does, the scan is either in the Linear file and gone
    // from the scanner, or still on the scanner and not in the Linear file.
    template <typename Refused>
    int Download(Kind kind, std::vector<std::string>& texts, const Refused& refused) const
    {
        test::ScriptedDriver driver;
        driver.scanners[1].deviceId = {0x00, 0x00, 0x01, 0xA2, 0x00, 0x3F, 0x10, 0x0B};
        driver.scanners[1].packets.push_back(test::ScriptedDriver::Packet("31234", {2024, 3, 7, 14, 5, 9, 0}));
        RunSettings settings;
        settings.ports.Tick(1, true);
        settings.linearFileName = dir_ + "Linear.txt";
        settings.deviceMapping = {"1A2003F100B=42"};
        RunEvents events;
        events.message = [&](const std::string& text) { texts.push_back(text); };
        TSymbolReader reader(driver, settings, test::GermanTexts(), {}, events);
        std::string summary;
        bool failed = false;
        try {
            reader.DownloadAllPorts(summary);
        } catch (const Error& e) {
            texts.push_back(e.what());
            failed = true;
        }
        const bool delivered = kind == Kind::Linear
                                   ? ReadBytes(dir_ + "target") == kLinearLine || ReadTail(dir_ + "Linear.txt") == kLinearLine
                                   : ReadBytes(dir_ + "Linear.txt") == kLinearLine;
        if (delivered != driver.scanners[1].cleared)
            return ScansLost;
        if (failed || reader.LogFailed())
            return refused();
        if (kind == Kind::RawLog)
            return ReadBytes(dir_ + "target") == "1A2003F100B - 07.03.2024 14:05:09 - 31234\r\n" ? Followed : Unexpected;
        return delivered ? Followed : Unexpected;
    }

    // The last line of a huge sparse file, without reading all of it; nothing from a FIFO or a device.
    static std::string ReadTail(const std::string& path)
    {
        const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
        std::string tail(kLinearLine.size(), '\0');
        struct stat info{};
        const bool read = fd >= 0 && fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                          pread(fd, tail.data(), tail.size(), info.st_size - static_cast<off_t>(tail.size())) ==
                              static_cast<ssize_t>(tail.size());
        if (fd >= 0)
            close(fd);
        return read ? tail : "";
    }

    std::string dir_;
};

// Runs the cell in a child process; the outcome, or -1 when it did not end within the deadline.
int RunCell(const std::string& dir, Kind kind, Trap trap)
{
    const pid_t child = fork();
    if (child == 0) {
        const Cell cell(dir);
        cell.Prepare(kind, trap);
        if (::testing::Test::HasFatalFailure())
            _exit(Unexpected);
        if (chdir(dir.c_str()) != 0)
            _exit(Unexpected);
        SetProgramFile(dir + "Barvik");
        setenv("BARVIK_SYSTEM_DIR", (dir + "system/").c_str(), 1);
        InitializeSettingsModule();
        SetClock([] { return kNow; });
        _exit(cell.Run(kind));
    }
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    pollfd ended{pidfd, POLLIN, 0};
    const bool inTime = pidfd >= 0 && poll(&ended, 1, kDeadlineMs) == 1;
    if (!inTime)
        kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    if (pidfd >= 0)
        close(pidfd);
    if (!inTime)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 0;
}

TEST(SharedDirectoryTraps, EveryTrapIsRefusedOrHarmlessWithinTheDeadline)
{
    constexpr Trap kTraps[] = {Trap::Fifo,          Trap::ForeignLink, Trap::OwnLink,
                               Trap::LinkToDevZero, Trap::Directory,   Trap::Oversized};
    struct Row {
        Kind kind;
        const char* name;
        int outcomes[6]; // in the order of kTraps
    };
    constexpr int R = RefusedNamed, F = Followed, I = Ignored, N = NextName;
    const Row rows[] = {
        {Kind::Settings, "Setting.Ini", {R, R, F, R, R, R}},
        // Translation never reports: a file it cannot take leaves the texts German.
        {Kind::Language, "language file", {I, I, F, I, I, I}},
        // Nothing in Log/ is followed, not even the runner's own link.
        {Kind::RawLog, "raw log", {R, R, R, R, R, R}},
        {Kind::InfoLog, "info log", {N, N, N, N, N, N}},
        // Log/ must be a real directory, also when the link is the runner's own.
        {Kind::LogDirectory, "Log/", {R, R, R, R, F, R}},
        // The Linear file is only appended to, so its size does not matter.
        {Kind::Linear, "Linear file", {R, R, F, R, R, F}},
        // A folder among the import files is no file to import.
        {Kind::Import, "import file", {R, R, F, R, I, R}},
        {Kind::Registration, "registration", {R, R, F, R, R, R}},
    };
    const bool root = geteuid() == 0;
    test::TempDir base;
    int cellNumber = 0;
    for (const Row& row : rows) {
        for (std::size_t t = 0; t < std::size(kTraps); ++t) {
            if (kTraps[t] == Trap::ForeignLink && !root)
                continue; // only root can give a link to another user; the rule is checked below
            const std::string dir = base / (std::to_string(++cellNumber) + "/");
            ASSERT_TRUE(ForceDirectories(dir));
            const int outcome = RunCell(dir, row.kind, kTraps[t]);
            EXPECT_EQ(Name(outcome), std::string(Name(row.outcomes[t])))
                << row.name << ", trap " << t << (outcome == -1 ? ": did not end within the deadline" : "");
        }
    }
    if (!root)
        GTEST_SKIP() << "links of another user need root; the other traps were checked";
}

} // namespace
} // namespace barvik
