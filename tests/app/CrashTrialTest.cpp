// barvik automatisch against two emulated scanners, killed at random instants across its run. After
// each kill every scan is in the Linear file once or still on its scanner (both only when the kill
// fell between the write and the clear), no line is cut, and the next run finishes the job.
// BARVIK_CRASH_TRIALS sets the number of trials (default 30); the seed is fixed.
#include "emulator/Cs1504Emulator.h"
#include "platform/FileHelpers.h"
#include "support/ProgramProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <regex>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

namespace barvik {
namespace {

using namespace std::chrono;

constexpr int kScansPerScanner = 20;
constexpr std::uint32_t kSeed = 16;

int Trials()
{
    const char* value = std::getenv("BARVIK_CRASH_TRIALS");
    return value != nullptr ? std::max(1, std::atoi(value)) : 30;
}

struct Person {
    int number;
    std::array<std::uint8_t, 8> deviceId;
};
const Person kPersons[] = {{42, {0, 0, 0x01, 0xA2, 0x00, 0x3F, 0x10, 0x0B}}, {7, {0, 0, 0, 0, 0, 0, 0x0B, 0x0B}}};

class CrashTrialTest : public ::testing::Test {
protected:
    CrashTrialTest()
    {
        std::filesystem::copy_file(BARVIK_BINARY, dir_ / "barvik");
        test::WriteBytes(dir_ / "barvik.ini", "[DeviceIDMapping]\r\n1A2003F100B=42\r\nB0B=7\r\n");
        test::WriteBytes(dir_ / "Setting.Ini", "[Allgemein]\r\nAutodownload=False\r\n[Com-Ports]\r\nCom31=True\r\n"
                                               "Com32=True\r\n[Com-Ger\xE4te]\r\nCom31=" + dir_ / "scanner31" +
                                                   "\r\nCom32=" + dir_ / "scanner32" + "\r\n");
    }

    // Scans two minutes apart, each its own Linear line, told apart by group value 2.
    void StartScanners(int trial)
    {
        scanners_.clear();
        for (std::size_t s = 0; s < std::size(kPersons); ++s) {
            EmulatorConfig config;
            config.deviceId = kPersons[s].deviceId;
            config.linkPath = dir_ / ("scanner" + std::to_string(31 + s));
            for (int i = 0; i < kScansPerScanner; ++i)
                config.scans.push_back({"2" + std::to_string(ScanValue(trial, static_cast<int>(s), i)), 0x16,
                                        {2024, 3, 7, 8, 2 * i, 0, 0}});
            scanners_.push_back(std::make_unique<Cs1504Emulator>(config));
        }
    }
    static int ScanValue(int trial, int scanner, int scan) { return 100000 + trial * 1000 + scanner * 100 + scan; }

    pid_t StartBarvik() { return test::StartProgramWithoutDisplay(dir_.Path(), {"automatisch"}); }
    int RunBarvik()
    {
        int status = 0;
        waitpid(StartBarvik(), &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // How often each scan value stands in the Linear file; every line must be whole and well formed.
    std::map<int, int> LinearScans()
    {
        std::map<int, int> counts;
        if (!FileExists(dir_ / "Linear.txt"))
            return counts;
        const std::string content = test::ReadBytes(dir_ / "Linear.txt");
        EXPECT_TRUE(content.empty() || content.ends_with("\r\n")) << "cut line at the end";
        static const std::regex line(R"(AB-07/03/2024-08:\d\d-1(000042|000007)-30{15}-2(\d{6})-00-00)");
        std::size_t start = 0;
        for (std::size_t end; (end = content.find("\r\n", start)) != std::string::npos; start = end + 2) {
            std::smatch match;
            const std::string text = content.substr(start, end - start);
            if (std::regex_match(text, match, line))
                ++counts[std::stoi(match[2])];
            else
                ADD_FAILURE() << "not a whole Linear line: " << text;
        }
        return counts;
    }

    test::TempDir dir_;
    std::vector<std::unique_ptr<Cs1504Emulator>> scanners_;
};

TEST_F(CrashTrialTest, KilledRunsLoseNoScan)
{
    // One whole run first, to know how long a run takes.
    StartScanners(0);
    const auto start = steady_clock::now();
    ASSERT_EQ(RunBarvik(), 0);
    const auto runTime = duration_cast<microseconds>(steady_clock::now() - start);
    ASSERT_EQ(LinearScans().size(), std::size(kPersons) * kScansPerScanner);

    // Where the kills fell, per scanner: before its lines were written, between write and clear, after the clear.
    int beforeWrite = 0;
    int betweenWriteAndClear = 0;
    int afterClear = 0;
    std::mt19937 random(kSeed);
    std::uniform_int_distribution<long> instant(0, runTime.count());
    const int trials = Trials();
    for (int trial = 1; trial <= trials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        std::filesystem::remove(dir_ / "Linear.txt");
        StartScanners(trial);
        const pid_t barvik = StartBarvik();
        std::this_thread::sleep_for(microseconds(instant(random)));
        kill(barvik, SIGKILL);
        waitpid(barvik, nullptr, 0);

        const std::map<int, int> afterKill = LinearScans();
        std::vector<bool> stillOnScanner;
        for (std::size_t s = 0; s < std::size(kPersons); ++s) {
            const std::size_t remaining = scanners_[s]->RemainingScans();
            ASSERT_TRUE(remaining == 0 || remaining == kScansPerScanner) << remaining;
            stillOnScanner.push_back(remaining != 0);
            const bool written = afterKill.contains(ScanValue(trial, static_cast<int>(s), 0));
            ++(!stillOnScanner[s] ? afterClear : written ? betweenWriteAndClear : beforeWrite);
            for (int i = 0; i < kScansPerScanner; ++i) {
                const int value = ScanValue(trial, static_cast<int>(s), i);
                const int times = afterKill.contains(value) ? afterKill.at(value) : 0;
                EXPECT_LE(times, 1) << value;
                if (!stillOnScanner[s]) {
                    EXPECT_EQ(times, 1) << "scan " << value << " was cleared but is not in the Linear file";
                }
            }
        }

        ASSERT_EQ(RunBarvik(), 0);
        const std::map<int, int> afterNextRun = LinearScans();
        for (std::size_t s = 0; s < std::size(kPersons); ++s) {
            EXPECT_EQ(scanners_[s]->RemainingScans(), 0u) << "scanner " << s << " was not read by the next run";
            for (int i = 0; i < kScansPerScanner; ++i) {
                const int value = ScanValue(trial, static_cast<int>(s), i);
                const int times = afterNextRun.contains(value) ? afterNextRun.at(value) : 0;
                // Written, and not cleared when looked at: a clear the killed run had sent may still
                // have reached the scanner after that, so the scan comes once or twice.
                if (stillOnScanner[s] && afterKill.contains(value))
                    EXPECT_TRUE(times == 1 || times == 2) << value << ": " << times;
                else
                    EXPECT_EQ(times, 1) << value;
            }
        }
        if (HasFailure())
            break;
    }
    std::printf("Scanner kills: %d before the write, %d between write and clear, %d after the clear (run %lld us)\n",
                beforeWrite, betweenWriteAndClear, afterClear, static_cast<long long>(runTime.count()));
}

} // namespace
} // namespace barvik
