/*
 * Checks RegisterProgramLocation, which puts a "name=directory/" line for a program path into a
 * shared registration file, here KorvanaUpdates.ini in the directory that BARVIK_SYSTEM_DIR names.
 * The fixture points that variable at a temporary directory and restores it afterwards, and
 * RecordingUserInterface collects the error boxes the code shows. The cases cover adding or
 * replacing the line in its place and leaving an up-to-date file untouched. They also cover
 * reporting a file that cannot be opened, rewriting in place where a rename cannot work, and
 * giving up without a home. The rest cover creating the directory, registering once per
 * settings-module run, and several processes registering at once.
 */
#include "platform/FileHelpers.h"
#include "platform/ProgramPaths.h"
#include "settings/SettingsFiles.h"
#include "settings/UpdaterRegistration.h"
#include "support/RecordingUserInterface.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace barvik {
namespace {

using test::ReadBytes;
using test::WriteBytes;

// The system directory of each test is a temporary one.
class UpdaterRegistrationTest : public ::testing::Test {
protected:
    UpdaterRegistrationTest()
    {
        // getenv's pointer is copied into saved_ before setenv, because a later setenv may change
        // the storage that pointer refers to.
        const char* saved = std::getenv("BARVIK_SYSTEM_DIR");
        saved_ = saved == nullptr ? "" : saved;
        setenv("BARVIK_SYSTEM_DIR", dir_.Path().c_str(), 1);
    }
    ~UpdaterRegistrationTest() override { setenv("BARVIK_SYSTEM_DIR", saved_.c_str(), 1); }

    std::string File() const { return dir_ / "KorvanaUpdates.ini"; }
    // Gives all-zero fields when stat fails, because the struct is value-initialised and stat's
    // result is ignored; tests compare the inode, owner, mode and modification time from it.
    static struct stat Stat(const std::string& path)
    {
        struct stat s{};
        stat(path.c_str(), &s);
        return s;
    }

    test::TempDir dir_;
    test::RecordingUserInterface ui_;
    std::string saved_;
};

TEST_F(UpdaterRegistrationTest, TheProgramsLineIsAddedOrReplacedInItsPlace)
{
    // RegistrationFilePath follows BARVIK_SYSTEM_DIR, so every case here works on the temporary
    // file.
    EXPECT_EQ(RegistrationFilePath(), File());
    struct Case { const char* name; std::string before; std::string after; };
    const Case cases[] = {
        {"no file yet", "", "barvik=/opt/barvik/\r\n"},
        {"other programs' lines", "[KVU]\r\nLumo.exe=C:\\Lumo\\\r\n", "[KVU]\r\nLumo.exe=C:\\Lumo\\\r\nbarvik=/opt/barvik/\r\n"},
        {"a stale line in another case, kept in its place",
         "Lumo.exe=C:\\Lumo\\\r\nBARVIK=C:\\ALT\\\r\nKorvana=\xE4\r\nbarvik=/second/\r\n",
         "Lumo.exe=C:\\Lumo\\\r\nbarvik=/opt/barvik/\r\nKorvana=\xE4\r\nbarvik=/second/\r\n"},
        {"the directory differs only in case", "barvik=/OPT/barvik/\r\n", "barvik=/opt/barvik/\r\n"},
        {"a last line without its line end", "Lumo.exe=C:\\Lumo\\", "Lumo.exe=C:\\Lumo\\\r\nbarvik=/opt/barvik/\r\n"},
    };
    for (const Case& c : cases) {
        // Each case starts from no file; an empty "before" leaves it absent, which is the "no file
        // yet" case.
        DeleteFile(File());
        if (!c.before.empty())
            WriteBytes(File(), c.before);
        // The line's name is the last part of the program path and its value is the directory with
        // its trailing slash: "/opt/barvik/barvik" gives "barvik=/opt/barvik/". The name matches
        // without regard to case and only the first matching line is replaced, so "BARVIK=" is
        // rewritten and the later "barvik=/second/" stays; the directory is compared exactly, so
        // "/OPT/barvik/" is rewritten.
        RegisterProgramLocation("/opt/barvik/barvik");
        EXPECT_EQ(ReadBytes(File()), c.after) << c.name;
    }
    EXPECT_TRUE(ui_.errors.empty());
}

TEST_F(UpdaterRegistrationTest, AnUpToDateLineWritesNothing)
{
    // LF line ends and a name in another case: the name matches without case and the directory
    // matches exactly, so the file must not be touched at all.
    WriteBytes(File(), "Lumo.exe=C:\\Lumo\\\nBarvik=/opt/barvik/\n");
    const struct stat before = Stat(File());
    RegisterProgramLocation("/opt/barvik/barvik");
    const struct stat after = Stat(File());
    // The same inode and the same modification time to the nanosecond show the file was neither
    // replaced nor written.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
}

TEST_F(UpdaterRegistrationTest, AFileThatCannotBeOpenedGivesTheErrorBox)
{
    // A plain file used as a directory part makes opening the registration file fail with "not a
    // directory", whose text ends the error box message after the file's path.
    WriteBytes(dir_ / "not-a-directory", "");
    setenv("BARVIK_SYSTEM_DIR", (dir_ / "not-a-directory/").c_str(), 1);
    RegisterProgramLocation("/opt/barvik/barvik");
    EXPECT_EQ(ui_.errors, std::vector<std::string>{"Auf die KVU-Konfigurationsdatei konnte nicht zugegriffen werden. Datei \"" +
                                                   dir_ / "not-a-directory/KorvanaUpdates.ini" +
                                                   "\": Ein Teil des Pfades ist kein Verzeichnis."});
}

// A rename would need a directory that takes new files and would hand another user's file to this
// one: such a file is rewritten where it is. Each case needs the right user to be set up.
TEST_F(UpdaterRegistrationTest, AFileThatCannotBeReplacedIsRewrittenInPlace)
{
    // Which case can run depends on the effective user.
    const bool root = geteuid() == 0;
    struct Case { const char* name; bool needsRoot; mode_t directoryMode; uid_t owner; };
    const Case cases[] = {
        {"a directory that takes no new file", false, 0555, geteuid()},
        {"another user's file in a shared directory", true, 01777, 4242},
    };
    for (const Case& c : cases) {
        // Root passes directory write permissions, so the locked directory only locks out other
        // users; and only root may chown the file to user 4242.
        if (c.needsRoot != root)
            continue; // root may write any directory, and only root can give a file away
        const std::string dir = dir_ / (std::string(c.needsRoot ? "shared" : "locked") + "/");
        ASSERT_TRUE(ForceDirectories(dir));
        const std::string file = dir + "KorvanaUpdates.ini";
        WriteBytes(file, "Lumo.exe=C:\\Lumo\\\r\nbarvik=/alt/\r\n");
        ASSERT_EQ(chmod(file.c_str(), 0666), 0);
        ASSERT_EQ(chown(file.c_str(), c.owner, static_cast<gid_t>(-1)), 0);
        // The directory is locked last, after the file has been written and given its mode and
        // owner.
        ASSERT_EQ(chmod(dir.c_str(), c.directoryMode), 0);
        const struct stat before = Stat(file);
        setenv("BARVIK_SYSTEM_DIR", dir.c_str(), 1);
        RegisterProgramLocation("/opt/barvik/barvik");
        chmod(dir.c_str(), 0755);
        EXPECT_EQ(ReadBytes(file), "Lumo.exe=C:\\Lumo\\\r\nbarvik=/opt/barvik/\r\n") << c.name;
        const struct stat after = Stat(file);
        // The same inode, owner and mode show the file was rewritten where it is, not replaced by
        // a renamed new file.
        EXPECT_EQ(after.st_ino, before.st_ino) << c.name;
        EXPECT_EQ(after.st_uid, c.owner) << c.name;
        EXPECT_EQ(after.st_mode, before.st_mode) << c.name;
    }
    EXPECT_TRUE(ui_.errors.empty());
}

TEST_F(UpdaterRegistrationTest, WithoutAHomeNothingIsRegistered)
{
    const test::CurrentDirectoryScope cwd(dir_.Path());
    unsetenv("BARVIK_SYSTEM_DIR");
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const std::string savedXdg = xdg == nullptr ? "" : xdg;
    const char* home = std::getenv("HOME");
    const std::string savedHome = home == nullptr ? "" : home;
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", "/", 1);
    // An empty path means there is no home to register in; RegisterProgramLocation then writes
    // nothing and shows no error box.
    EXPECT_EQ(RegistrationFilePath(), "");
    RegisterProgramLocation(dir_ / "barvik");
    setenv("HOME", savedHome.c_str(), 1);
    if (!savedXdg.empty())
        setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
    EXPECT_FALSE(FileExists("/KorvanaUpdates.ini"));
    EXPECT_FALSE(FileExists("/.config/KorvanaUpdates.ini"));
    EXPECT_TRUE(ui_.errors.empty());
}

TEST_F(UpdaterRegistrationTest, AMissingSystemDirectoryIsCreated)
{
    // Neither "home" nor ".config" exists yet; both are created along with the file.
    setenv("BARVIK_SYSTEM_DIR", (dir_ / "home/.config/").c_str(), 1);
    RegisterProgramLocation("/opt/barvik/barvik");
    EXPECT_EQ(ReadBytes(dir_ / "home/.config/KorvanaUpdates.ini"), "barvik=/opt/barvik/\r\n");
    EXPECT_TRUE(ui_.errors.empty());
}

TEST_F(UpdaterRegistrationTest, TheSettingsModuleRegistersOncePerRun)
{
    const test::CurrentDirectoryScope cwd(dir_.Path());
    // The settings module takes the name and the directory from the program file: dir_/"Barvik"
    // gives "Barvik=" followed by the temporary directory's path.
    SetProgramFile(dir_ / "Barvik");
    InitializeSettingsModule();
    FinalizeSettingsModule();
    EXPECT_EQ(ReadBytes(File()), "Barvik=" + dir_.Path() + "\r\n");
    // After the file is deleted, a second Finalize must not write it again, because registration
    // happens once per run.
    DeleteFile(File());
    FinalizeSettingsModule();
    EXPECT_FALSE(FileExists(File()));
    // Clears the program file so that later tests start without one.
    SetProgramFile("");
}

// Programs registering at the same moment: each ends with its line, whoever writes last.
TEST_F(UpdaterRegistrationTest, ConcurrentRegistrationsKeepEveryLine)
{
    // Twenty rounds of four forked processes register at the same moment; each round starts from a
    // file holding one other program's line, which must stay first.
    constexpr int kPrograms = 4;
    for (int round = 0; round < 20; ++round) {
        WriteBytes(File(), "Lumo.exe=C:\\Lumo\\\r\n");
        int start[2];
        // The pipe is the start signal: each child blocks in read until every write end is closed,
        // and that gives end-of-file to all of them together.
        ASSERT_EQ(pipe(start), 0);
        std::vector<pid_t> children;
        for (int program = 0; program < kPrograms; ++program) {
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                // The child closes its inherited write end; otherwise its own copy would keep the
                // pipe open and read would never return.
                close(start[1]);
                char go;
                (void)!read(start[0], &go, 1); // all start together when the pipe closes
                RegisterProgramLocation("/opt/p" + std::to_string(program) + "/prog" + std::to_string(program));
                // _exit skips the test framework's exit handlers and static destructors in the
                // child; the exit status carries whether the child saw an error box.
                _exit(ui_.errors.empty() ? 0 : 1);
            }
            children.push_back(child);
        }
        // Closing the parent's write end after all the forks releases the children.
        close(start[0]);
        close(start[1]);
        for (const pid_t child : children) {
            int status = 0;
            waitpid(child, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        const std::string content = ReadBytes(File());
        EXPECT_TRUE(content.starts_with("Lumo.exe=C:\\Lumo\\\r\n")) << content;
        for (int program = 0; program < kPrograms; ++program)
            EXPECT_NE(content.find("prog" + std::to_string(program) + "=/opt/p" + std::to_string(program) + "/\r\n"),
                      std::string::npos)
                << "round " << round << ": " << content;
    }
}

} // namespace
} // namespace barvik
