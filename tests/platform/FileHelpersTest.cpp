#include "platform/Error.h"
#include "platform/FileHelpers.h"
#include "platform/ProgramPaths.h"
#include "support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace barvik {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

int RegularFileCount(const std::string& dir)
{
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        count += entry.is_regular_file() ? 1 : 0;
    return count;
}

TEST(ProgramPaths, NamesAndExtensions)
{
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
    SetProgramFile("");
    EXPECT_EQ(ProgramFileName(), "barvik_tests");
}

TEST(FileHelpers, ForceDirectoriesCreatesParents)
{
    TempDir dir;
    EXPECT_TRUE(ForceDirectories(dir / "a/b/c/"));
    EXPECT_TRUE(DirectoryExists(dir / "a/b/c"));
    EXPECT_FALSE(FileExists(dir / "a/b/c"));
    WriteBytes(dir / "file", "x");
    EXPECT_FALSE(ForceDirectories(dir / "file/sub"));
}

TEST(FileHelpers, LastWriteTimeChangesOnEveryRewrite)
{
    TempDir dir;
    const std::string path = dir / "f.txt";
    EXPECT_EQ(FileLastWriteTime(path), -1);
    ReplaceFileAtomically(path, "one");
    const auto first = FileLastWriteTime(path);
    ReplaceFileAtomically(path, "two");
    EXPECT_NE(FileLastWriteTime(path), first);
}

TEST(FileHelpers, ReplaceKeepsModeAndLeavesNoTemporaryFile)
{
    TempDir dir;
    const std::string path = dir / "Setting.Ini";
    WriteBytes(path, "old");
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
    const pid_t child = fork();
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN); // the write then fails with EFBIG instead of ending the process
        const rlimit limit{1024, 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        try {
            ReplaceFileAtomically(path, std::string(64 * 1024, 'x'));
            _exit(0);
        } catch (const FileError& e) {
            _exit(e.Path() == path && e.ErrorNumber() == EFBIG ? 7 : 1);
        }
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 7);
    EXPECT_EQ(ReadBytes(path), "[Allgemein]\r\nSprache=STD\r\n");
    EXPECT_EQ(RegularFileCount(dir.Path()), 1);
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
        EXPECT_EQ(file.ReadAll(), "first\r\n");
        file.AppendDurably("second\r\n");
        EXPECT_EQ(file.ReadAll(), "first\r\nsecond\r\n");
    }
    EXPECT_EQ(ReadBytes(path), "first\r\nsecond\r\n");
}

TEST(ExclusiveFile, SecondHolderIsRefusedEvenFromAnotherProcess)
{
    TempDir dir;
    const std::string path = dir / "Linear.txt";
    ExclusiveFile held(path);
    EXPECT_THROW(ExclusiveFile second(path), FileError);

    const pid_t child = fork();
    if (child == 0) {
        try {
            ExclusiveFile other(path);
            _exit(0);
        } catch (const FileError& e) {
            _exit(e.Reason() == "Die Datei wird von einem anderen Prozess verwendet." ? 7 : 1);
        }
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 7);
}

TEST(ExclusiveFile, RemoveDeletesTheFile)
{
    TempDir dir;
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
        EXPECT_EQ(e.Path(), dir / "no/such/dir/Linear.txt");
    }
}

} // namespace
} // namespace barvik
