#include "download/DownloadInfoLog.h"
#include "download/EngineFixture.h"
#include "platform/Error.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace barvik {
namespace {

using test::ReadBytes;
using test::WriteBytes;

class DownloadInfoLogTest : public test::EngineFixture {
protected:
    void MakeFile(const std::string& name, int ageSeconds) const
    {
        WriteBytes(dir_ / name, "x");
        const timespec then{time(nullptr) - ageSeconds, 0};
        const timespec times[2] = {then, then};
        utimensat(AT_FDCWD, (dir_ / name).c_str(), times, 0);
    }
    bool Exists(const std::string& name) const
    {
        struct stat info{};
        return lstat((dir_ / name).c_str(), &info) == 0;
    }
};

TEST_F(DownloadInfoLogTest, ARunInTheSameSecondGetsTheNextName)
{
    EXPECT_EQ(WriteDownloadInfoLog({"eins", "zwei"}, kNow), dir_ / "Log/2024-03-08_10-00-00_Downloadinfo.txt");
    EXPECT_EQ(WriteDownloadInfoLog({"drei"}, kNow), dir_ / "Log/2024-03-08_10-00-00_2_Downloadinfo.txt");
    EXPECT_EQ(ReadBytes(dir_ / "Log/2024-03-08_10-00-00_Downloadinfo.txt"), "eins\r\nzwei\r\n");
    EXPECT_EQ(ReadBytes(dir_ / "Log/2024-03-08_10-00-00_2_Downloadinfo.txt"), "drei\r\n");
}

// Temporary files that killed writers left behind go after a later run, whatever file they were
// meant to replace (a raw log of a past day is never written again); info logs go after the days
// set; raw logs, other files and a temporary file still being written stay.
TEST_F(DownloadInfoLogTest, TidyingRemovesStaleTemporariesAndOldInfoLogsOnly)
{
    ForceDirectories(dir_ / "Log");
    const int hour = 3600;
    const int day = 24 * hour;
    struct Row {
        std::string name;
        int ageSeconds;
        bool kept;
    };
    const std::vector<Row> rows = {
        {"Log/2024_1_2-1A2003F100B.txt.barvik-Ab12Cd", hour, false},
        {"Setting.Ini.barvik-Zz99zz", hour, false},
        {"Log/2024_3_8-1A2003F100B.txt.barvik-fresh1", 10, true},
        {"Log/x.barvik-toolong7", hour, true},
        {"Log/2024-02-07_23-59-59_Downloadinfo.txt", 0, false}, // 30 days before today: past the days set
        {"Log/2024-02-07_08-00-00_3_Downloadinfo.txt", 0, false},
        {"Log/2024-02-08_00-00-00_Downloadinfo.txt", 40 * day, true}, // by its name, not its time
        {"Log/2024-03-08_09-00-00_Downloadinfo.txt", 0, true},
        {"Log/2020_1_1-1A2003F100B.txt", 2000 * day, true},
        {"Log/2020-01-01_notes.txt", 0, true},
        {"Setting.Ini", 2000 * day, true},
    };
    for (const Row& row : rows)
        MakeFile(row.name, row.ageSeconds);
    // A writer that still holds its temporary file keeps it, however old it looks.
    MakeFile("Log/Linear.txt.barvik-held00", hour);
    const int held = open((dir_ / "Log/Linear.txt.barvik-held00").c_str(), O_RDONLY);
    ASSERT_EQ(flock(held, LOCK_EX), 0);

    TidyProgramDirectory(29, kNow);
    close(held);
    for (const Row& row : rows)
        EXPECT_EQ(Exists(row.name), row.kept) << row.name;
    EXPECT_TRUE(Exists("Log/Linear.txt.barvik-held00"));

    TidyProgramDirectory(0, kNow);
    EXPECT_TRUE(Exists("Log/2024-02-08_00-00-00_Downloadinfo.txt")) << "0 keeps every info log";
}

TEST_F(DownloadInfoLogTest, LogAsALinkIsRefusedAndNotTidied)
{
    ForceDirectories(dir_ / "elsewhere");
    MakeFile("elsewhere/2020-01-01_00-00-00_Downloadinfo.txt", 0);
    ASSERT_EQ(symlink((dir_ / "elsewhere").c_str(), (dir_ / "Log").c_str()), 0);
    EXPECT_THROW(WriteDownloadInfoLog({"eins"}, kNow), FileError);
    TidyProgramDirectory(1, kNow);
    EXPECT_TRUE(Exists("elsewhere/2020-01-01_00-00-00_Downloadinfo.txt"));
}

} // namespace
} // namespace barvik
