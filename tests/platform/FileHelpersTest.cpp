/*
 * Tests path helpers and file writing on POSIX: atomic replace and create, directory creation, and
 * ExclusiveFile's locked appends and reads. Failure cases such as a size limit or a full file
 * system run in forked children, which report through their exit status, 7 for the expected
 * outcome. This keeps limits and mounts away from the test process. LockHolder and
 * BetweenOpenAndLockHook play another run, another program, or a file replaced during opening.
 */
#include "platform/Error.h"
#include "platform/FileHelpers.h"
#include "platform/ProgramPaths.h"
#include "support/LockHolder.h"
#include "support/TempDir.h"

#include <cstdio>
#include <iostream>
#include <thread>

#include <filesystem>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <csignal>
#include <sys/resource.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace barvik {
namespace {

using namespace std::chrono;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// Counts only regular files directly in dir, so a temporary file left beside the target shows up
// as a count above 1.
int RegularFileCount(const std::string& dir)
{
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        count += entry.is_regular_file() ? 1 : 0;
    return count;
}

TEST(ProgramPaths, NamesAndExtensions)
{
    // ChangeFileExt replaces the extension, or appends a new one where there is none. Dots in the
    // directory, as in bar.vik, are left alone.
    EXPECT_EQ(ChangeFileExt("/opt/barvik/barvik", ".ini"), "/opt/barvik/barvik.ini");
    EXPECT_EQ(ChangeFileExt("/opt/barvik/Barvik.exe", ".ini"), "/opt/barvik/Barvik.ini");
    EXPECT_EQ(ChangeFileExt("/opt/bar.vik/barvik", "_message.EN"), "/opt/bar.vik/barvik_message.EN");
    EXPECT_EQ(ExtractFileDir("/opt/barvik/barvik"), "/opt/barvik");
    EXPECT_EQ(ExtractFileName("/opt/barvik/barvik"), "barvik");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/opt"), "/opt/");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/opt/"), "/opt/");

    SetProgramFile("/opt/barvik/barvik");
    EXPECT_EQ(ProgramDirectory(), "/opt/barvik/");
    EXPECT_EQ(ProgramFileName(), "barvik");
    // With an empty program file, ProgramFileName falls back to a default name.
    SetProgramFile("");
    EXPECT_EQ(ProgramFileName(), "barvik_tests");
}

TEST(FileHelpers, ForceDirectoriesCreatesParents)
{
    TempDir dir;
    // A trailing slash is accepted, and every missing parent is made.
    EXPECT_TRUE(ForceDirectories(dir / "a/b/c/"));
    EXPECT_TRUE(DirectoryExists(dir / "a/b/c"));
    EXPECT_FALSE(FileExists(dir / "a/b/c"));
    WriteBytes(dir / "file", "x");
    // A regular file in the way makes ForceDirectories return false rather than throw.
    EXPECT_FALSE(ForceDirectories(dir / "file/sub"));
}

TEST(FileHelpers, LastWriteTimeChangesOnEveryRewrite)
{
    TempDir dir;
    const std::string path = dir / "f.txt";
    // -1 marks a missing file.
    EXPECT_EQ(FileLastWriteTime(path), -1);
    ReplaceFileAtomically(path, "one");
    const auto first = FileLastWriteTime(path);
    // There is no pause between the writes, so the two times must differ even within one second.
    ReplaceFileAtomically(path, "two");
    EXPECT_NE(FileLastWriteTime(path), first);
}

TEST(FileHelpers, ReplaceKeepsModeAndLeavesNoTemporaryFile)
{
    TempDir dir;
    const std::string path = dir / "Setting.Ini";
    WriteBytes(path, "old");
    // A mode other than the default makes it visible whether the replace keeps it.
    chmod(path.c_str(), 0640);
    ReplaceFileAtomically(path, "new\r\n");
    EXPECT_EQ(ReadBytes(path), "new\r\n");
    struct stat info{};
    stat(path.c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_FALSE(FileExists(dir / "Setting.Ini.tmp"));
    EXPECT_EQ(RegularFileCount(dir.Path()), 1);
}

// A full disk, played by a child process that may write files of at most 1 KiB: the replace fails
// with the system's reason and the old file stays whole, with no temporary file beside it.
TEST(FileHelpers, ReplaceOnAFullDiskKeepsTheOldFile)
{
    TempDir dir;
    const std::string path = dir / "Setting.Ini";
    WriteBytes(path, "[Allgemein]\r\nSprache=STD\r\n");
    // Only the child gets the size limit and the ignored signal; the parent checks the file
    // afterwards.
    const pid_t child = fork();
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN); // the write then fails with EFBIG instead of ending the process
        const rlimit limit{1024, 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        try {
            ReplaceFileAtomically(path, std::string(64 * 1024, 'x'));
            // Reaching this line means the write succeeded despite the limit, and exit 0 fails the
            // check in the parent. _exit skips the atexit handlers and stdio buffers inherited
            // through fork.
            _exit(0);
        } catch (const FileError& e) {
            // The child exits 7 only if the error names the path and carries EFBIG; any other
            // error gives 1.
            _exit(e.Path() == path && e.ErrorNumber() == EFBIG ? 7 : 1);
        }
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 7);
    EXPECT_EQ(ReadBytes(path), "[Allgemein]\r\nSprache=STD\r\n");
    EXPECT_EQ(RegularFileCount(dir.Path()), 1);
}

// An append that runs out of room, through a file-size limit or a full file system, is taken back
// whole: the file keeps its earlier lines and no part of a new one. Each row runs in a child process,
// which gets the limit or mounts a small file system of its own.
TEST(ExclusiveFile, AppendThatRunsOutOfRoomIsTakenBack)
{
    struct Row {
        const char* name;
        int error;
    };
    // Each row pairs one way of running out of room with the errno the append must report.
    const Row rows[] = {{"file-size limit", EFBIG}, {"full file system", ENOSPC}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        const std::string path = dir / "Linear.txt";
        const std::string earlier = "earlier\r\n";
        const pid_t child = fork();
        if (child == 0) {
            signal(SIGXFSZ, SIG_IGN);
            if (row.error == EFBIG) {
                WriteBytes(path, earlier);
                const rlimit limit{4096, 4096};
                // With the 4096-byte limit, the earlier line fits but the 16 KiB append cannot.
                setrlimit(RLIMIT_FSIZE, &limit);
            } else {
                // A new mount namespace with private propagation keeps the 64 KiB tmpfs visible to
                // this child only. Where mounting is not permitted, the child exits 3. The mount
                // hides the directory's former content, so the earlier line is written after it.
                if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                    mount("tmpfs", dir.Path().c_str(), "tmpfs", 0, "size=64k") != 0)
                    _exit(3);
                WriteBytes(path, earlier);
                const int filler = open((dir / "filler").c_str(), O_WRONLY | O_CREAT, 0600);
                const std::string block(4096, 'f');
                // Writes blocks until the file system is full.
                while (write(filler, block.data(), block.size()) > 0) {
                }
                // One page free again: the append below writes part of its bytes, then fails.
                if (ftruncate(filler, lseek(filler, 0, SEEK_END) - 4096) != 0)
                    _exit(1);
                close(filler);
            }
            try {
                ExclusiveFile file(path);
                file.AppendDurably(std::string(16 * 1024, 'x'));
                _exit(0);
            } catch (const FileError& e) {
                // The file must hold exactly the earlier line, so any bytes the failed append
                // wrote were cut away again.
                _exit(e.ErrorNumber() == row.error && ReadBytes(path) == earlier ? 7 : 1);
            }
        }
        int status = 0;
        waitpid(child, &status, 0);
        // Exit 3 means the environment allows no mount, so the row is noted and skipped rather
        // than failed.
        if (WEXITSTATUS(status) == 3) {
            std::cout << "[  NOTE    ] " << row.name << ": no file system of its own can be mounted here" << std::endl;
            continue;
        }
        EXPECT_EQ(WEXITSTATUS(status), 7);
    }
}

// A killed writer leaves its temporary file behind; the next write of the same file removes it, but
// nothing that may still be written or that is not its own.
TEST(FileHelpers, StaleTemporaryFilesGoWithTheNextWrite)
{
    TempDir dir;
    // Old files get access and modification times an hour back, which marks them as stale. Fresh
    // files look like a write still in progress.
    const auto makeFile = [&dir](const std::string& name, bool old) {
        WriteBytes(dir / name, "a full copy");
        if (old) {
            const timespec hourAgo{time(nullptr) - 3600, 0};
            const timespec times[2] = {hourAgo, hourAgo};
            utimensat(AT_FDCWD, (dir / name).c_str(), times, 0);
        }
    };
    struct Row {
        const char* name;
        bool old;
        bool removed;
    };
    const Row rows[] = {
        {"Setting.Ini.barvik-a1B2c3", true, true},
        {"Setting.Ini.barvik-x9Y8z7", false, false}, // may be another run's write in progress
        {"Setting.Ini.barvik-a1B2c", true, false},   // not a name this program makes
        {"Setting.Ini.a1B2c3", true, false},
        {"Other.Ini.barvik-a1B2c3", true, false},    // another file's: goes when that one is written
    };
    for (const Row& row : rows)
        makeFile(row.name, row.old);
    // One replace of Setting.Ini runs the cleanup. By the table, only the first row's file must
    // go.
    ReplaceFileAtomically(dir / "Setting.Ini", "[Allgemein]\r\n");
    for (const Row& row : rows)
        EXPECT_EQ(FileExists(dir / row.name), !row.removed) << row.name;
    EXPECT_EQ(ReadBytes(dir / "Setting.Ini"), "[Allgemein]\r\n");

    // The directory is read for them once per file and process, not with every write.
    makeFile("Setting.Ini.barvik-d4E5f6", true);
    ReplaceFileAtomically(dir / "Setting.Ini", "[Allgemein]\r\nSprache=EN\r\n");
    EXPECT_TRUE(FileExists(dir / "Setting.Ini.barvik-d4E5f6"));
}

TEST(FileHelpers, CreateFileAtomicallyNeverReplaces)
{
    TempDir dir;
    const std::string path = dir / "info.txt";
    // Returns true when it made the file.
    EXPECT_TRUE(CreateFileAtomically(path, "first\r\n", Durability::OnDisk));
    // An existing file makes it return false and keep its first content, whichever durability is
    // asked.
    EXPECT_FALSE(CreateFileAtomically(path, "second\r\n", Durability::WhenTheSystemWrites));
    EXPECT_EQ(ReadBytes(path), "first\r\n");
    EXPECT_EQ(RegularFileCount(dir.Path()), 1);
    // A missing directory is thrown as an error, not returned as false.
    EXPECT_THROW(CreateFileAtomically(dir / "no/such/dir/info.txt", "x", Durability::OnDisk), FileError);
}

TEST(FileHelpers, ReplaceRefusesReadOnlyFileAndKeepsIt)
{
    TempDir dir;
    const std::string path = dir / "ro.ini";
    WriteBytes(path, "keep");
    chmod(path.c_str(), 0444);
    try {
        ReplaceFileAtomically(path, "lost");
        FAIL() << "a read-only file was replaced";
    } catch (const FileError& e) {
        EXPECT_EQ(e.Path(), path);
        EXPECT_EQ(e.Reason(), "Zugriff verweigert.");
    }
    EXPECT_EQ(ReadBytes(path), "keep");
}

TEST(FileHelpers, ReplaceFollowsSymbolicLinks)
{
    TempDir dir;
    WriteBytes(dir / "real.ini", "a");
    ASSERT_EQ(symlink((dir / "real.ini").c_str(), (dir / "link.ini").c_str()), 0);
    // The write goes to the link's target, and the link stays a symbolic link instead of becoming
    // a regular file.
    ReplaceFileAtomically(dir / "link.ini", "b");
    EXPECT_EQ(ReadBytes(dir / "real.ini"), "b");
    struct stat info{};
    lstat((dir / "link.ini").c_str(), &info);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
}

TEST(FileHelpers, ReadingAMissingFileNamesIt)
{
    TempDir dir;
    try {
        ReadFileBytes(dir / "missing.txt");
        FAIL();
    } catch (const FileError& e) {
        EXPECT_EQ(e.Path(), dir / "missing.txt");
        // The file name appears in the message text as well, not only in Path.
        EXPECT_NE(std::string(e.what()).find("missing.txt"), std::string::npos);
    }
}

TEST(ExclusiveFile, AppendsDurablyAndReads)
{
    TempDir dir;
    const std::string path = dir / "Linear.txt";
    WriteBytes(path, "first\r\n");
    {
        ExclusiveFile file(path);
        // ReadAll returns the whole file from its start, including what this holder has appended.
        EXPECT_EQ(file.ReadAll(), "first\r\n");
        file.AppendDurably("second\r\n");
        EXPECT_EQ(file.ReadAll(), "first\r\nsecond\r\n");
    }
    // The content stays on disk after the holder is gone.
    EXPECT_EQ(ReadBytes(path), "first\r\nsecond\r\n");
}

TEST(ExclusiveFile, SecondHolderIsRefusedEvenFromAnotherProcess)
{
    TempDir dir;
    const std::string path = dir / "Linear.txt";
    ExclusiveFile held(path);
    // A zero wait makes a single try; even a second holder in the same process is refused.
    EXPECT_THROW(ExclusiveFile second(path, milliseconds(0)), FileError);

    const pid_t child = fork();
    if (child == 0) {
        try {
            ExclusiveFile other(path, milliseconds(0));
            _exit(0);
        } catch (const FileError& e) {
            // The child is refused too and must get the reason text for a file used by another
            // process.
            _exit(e.Reason() == "Die Datei wird von einem anderen Prozess verwendet." ? 7 : 1);
        }
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 7);
}

TEST(ExclusiveFile, LockOfAnotherBarvikIsWaitedFor)
{
    TempDir dir;
    const std::string path = dir / "Linear.txt";
    // The default kind of LockHolder plays another run of this program, whose lock is waited for.
    test::LockHolder other(path);
    std::thread releaser([&other] {
        std::this_thread::sleep_for(milliseconds(100));
        other.Release();
    });
    ExclusiveFile file(path, hours(1)); // returns once the other run lets go, long before the hour
    file.AppendDurably("line\r\n");
    releaser.join();
    EXPECT_EQ(ReadBytes(path), "line\r\n");
}

TEST(ExclusiveFile, RecordLockOfAnotherProgramIsRefusedAtOnce)
{
    TempDir dir;
    const std::string path = dir / "Linear.txt";
    WriteBytes(path, "read by payroll\r\n");
    test::LockHolder payroll(path, test::LockHolder::Kind::RecordLock);
    try {
        ExclusiveFile file(path, hours(1)); // no waiting: this lock is no Barvik's
        FAIL() << "opened a file under another program's lockf lock";
    } catch (const FileError& e) {
        // The refusal comes at once with EWOULDBLOCK, despite the hour-long wait.
        EXPECT_EQ(e.ErrorNumber(), EWOULDBLOCK);
    }
    EXPECT_EQ(ReadBytes(path), "read by payroll\r\n");
}

TEST(ExclusiveFile, FileReplacedBeforeTheLockIsOpenedAgain)
{
    TempDir dir;
    const std::string path = dir / "Linear.txt";
    // The hook lambda captures nothing, so the path reaches it through a static. The hook clears
    // itself, so only the first open is followed by a replace.
    static std::string replaced;
    replaced = path;
    BetweenOpenAndLockHook = [] {
        WriteBytes(replaced + ".new", "new\r\n");
        std::rename((replaced + ".new").c_str(), replaced.c_str());
        BetweenOpenAndLockHook = nullptr;
    };
    WriteBytes(path, "old\r\n");
    {
        ExclusiveFile file(path);
        file.AppendDurably("appended\r\n");
    }
    // The append landed in the replacing file, so the locked file is the one now at the path, not
    // the old file renamed over.
    EXPECT_EQ(ReadBytes(path), "new\r\nappended\r\n");
}

// A file that is replaced after every opening never gets locked; the wait ends at its deadline.
TEST(ExclusiveFile, AFileReplacedAgainAndAgainEndsTheWait)
{
    TempDir dir;
    static std::string replaced;
    replaced = dir / "Linear.txt";
    // Unlike the test above, the hook stays set, so every open is followed by another replace.
    BetweenOpenAndLockHook = [] {
        WriteBytes(replaced + ".new", "new\r\n");
        std::rename((replaced + ".new").c_str(), replaced.c_str());
    };
    try {
        ExclusiveFile file(replaced, milliseconds(100));
        // ADD_FAILURE, unlike FAIL, does not return, so the hook is still cleared below and later
        // tests are not affected.
        ADD_FAILURE() << "locked a file that was replaced meanwhile";
    } catch (const FileError& e) {
        EXPECT_EQ(e.ErrorNumber(), EWOULDBLOCK);
    }
    BetweenOpenAndLockHook = nullptr;
}

TEST(ExclusiveFile, RemoveDeletesTheFile)
{
    TempDir dir;
    // Opening a missing path creates the file.
    ExclusiveFile file(dir / "empty.txt");
    EXPECT_TRUE(FileExists(dir / "empty.txt"));
    file.Remove();
    EXPECT_FALSE(FileExists(dir / "empty.txt"));
}

TEST(ExclusiveFile, UnopenablePathIsAnErrorNamingIt)
{
    TempDir dir;
    try {
        ExclusiveFile file(dir / "no/such/dir/Linear.txt");
        FAIL();
    } catch (const FileError& e) {
        // The error names the full path that could not be opened.
        EXPECT_EQ(e.Path(), dir / "no/such/dir/Linear.txt");
    }
}

} // namespace
} // namespace barvik
