#include "download/Cs1504SerialDriver.h"
#include "download/PortSettings.h"
#include "emulator/Cs1504Emulator.h"
#include "platform/FileHelpers.h"
#include "platform/ProgramPaths.h"
#include "settings/SettingsFiles.h"
#include "support/RecordingUserInterface.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <csignal>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace barvik {
namespace {

using namespace std::chrono;
using cs1504::Bytes;

// A call that fails must do so within the driver's deadline, never hang; the bound is generous so
// that a loaded machine does not make the test flaky.
constexpr auto kHangBound = kAnswerTimeout + seconds(2);

const DateTimeParts kScanTime{2024, 3, 7, 14, 5, 9, 0};

EmulatorConfig ScannerWith(std::vector<std::string> barcodes)
{
    EmulatorConfig config;
    for (const std::string& barcode : barcodes)
        config.scans.push_back({barcode, 0x16, kScanTime});
    config.clock = DateTimeParts{2020, 1, 1, 0, 0, 0, 0};
    return config;
}

// Port 1 is the emulator, port 2 a path where nothing is, port 3 a plain file.
class SerialDriverTest : public ::testing::Test {
protected:
    void Start(EmulatorConfig config)
    {
        emulator_ = std::make_unique<Cs1504Emulator>(std::move(config));
        test::WriteBytes(dir_ / "plain.txt", "");
    }
    std::string PathOf(int port) const
    {
        switch (port) {
        case 1: return emulator_->DevicePath();
        case 2: return dir_ / "no-such-device";
        default: return dir_ / "plain.txt";
        }
    }
    Cs1504SerialDriver::PortPathResolver Resolver() const
    {
        return [this](int port) { return PathOf(port); };
    }

    test::TempDir dir_;
    std::unique_ptr<Cs1504Emulator> emulator_;
    Cs1504SerialDriver driver_{Resolver()};
};

TEST_F(SerialDriverTest, DownloadsTheWholeSequence)
{
    Start(ScannerWith({"0042", "31234", "217"}));
    ASSERT_EQ(driver_.csp2Init(1), 0);
    EXPECT_EQ(driver_.csp2WakeUp(), 0);
    EXPECT_EQ(driver_.csp2DataAvailable(), 3);
    EXPECT_EQ(driver_.csp2ReadData(), 3);

    std::uint8_t id[kDeviceIdBufferSize];
    driver_.csp2GetDeviceId(id);
    EXPECT_EQ(Bytes(id, id + 9), (Bytes{0x00, 0x00, 0x01, 0xA2, 0x00, 0x3F, 0x10, 0x0B, 0x00}));

    std::uint8_t packet[kPacketBufferSize] = {};
    EXPECT_EQ(driver_.csp2GetPacket(packet, 1), 11);
    EXPECT_EQ(Bytes(packet, packet + 11), cs1504::EncodeRecord(0x16, "31234", kScanTime));
    EXPECT_LT(driver_.csp2GetPacket(packet, 3), 0);
    EXPECT_LT(driver_.csp2GetPacket(packet, -1), 0);

    char text[kTimeTextBufferSize];
    driver_.csp2TimeStamp2Str(std::span<const std::uint8_t, 4>(packet + 7, 4), text);
    EXPECT_STREQ(text, "02:05:09 PM 03/07/24");

    EXPECT_EQ(driver_.csp2ClearData(), 0);
    EXPECT_EQ(emulator_->RemainingScans(), 0u);

    const std::uint8_t time[6] = {9, 5, 14, 7, 3, 24};
    EXPECT_EQ(driver_.csp2SetTime(time), 0);
    const DateTimeParts clock = emulator_->ScannerClock();
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", clock), "2024-03-07 14:05");

    EXPECT_EQ(driver_.csp2Restore(), 0);
    EXPECT_TRUE(emulator_->Asleep());
    // One get-barcodes exchange served both the data check and the read.
    EXPECT_EQ(emulator_->ReceivedCommands(), (Bytes{cs1504::kInterrogate, cs1504::kGetBarcodes, cs1504::kClearBarcodes,
                                                    cs1504::kSetTime, cs1504::kPowerDown}));
}

TEST_F(SerialDriverTest, WakesASleepingScannerAndReadsWithoutDataCheck)
{
    EmulatorConfig config = ScannerWith({"1"});
    config.sleepThroughInterrogates = 3;
    Start(config);
    ASSERT_EQ(driver_.csp2Init(1), 0);
    EXPECT_EQ(driver_.csp2ReadData(), 1); // wakes it first
    EXPECT_EQ(emulator_->ReceivedCommands(),
              (Bytes{cs1504::kInterrogate, cs1504::kInterrogate, cs1504::kInterrogate, cs1504::kInterrogate,
                     cs1504::kGetBarcodes}));
    driver_.csp2Restore();

    // Powered down by the restore; the next pass wakes it again.
    ASSERT_EQ(driver_.csp2Init(1), 0);
    EXPECT_EQ(driver_.csp2WakeUp(), 0);
    EXPECT_FALSE(emulator_->Asleep());
    driver_.csp2Restore();
}

TEST_F(SerialDriverTest, EmptyScannerAndDeviceIdWithoutRead)
{
    EmulatorConfig config = ScannerWith({});
    config.status = cs1504::kStatusBatteryLow;
    config.deviceId = {0, 0, 0, 0, 0, 0, 0, 0x2A};
    Start(config);
    ASSERT_EQ(driver_.csp2Init(1), 0);
    const std::uint8_t time[6] = {0, 0, 12, 24, 12, 9};
    EXPECT_EQ(driver_.csp2SetTime(time), 0);
    std::uint8_t id[kDeviceIdBufferSize];
    driver_.csp2GetDeviceId(id);
    EXPECT_EQ(id[7], 0x2A);
    EXPECT_EQ(driver_.csp2DataAvailable(), 0);
    driver_.csp2Restore();
}

TEST_F(SerialDriverTest, PortsThatCannotBeOpened)
{
    Start(ScannerWith({}));
    const auto start = steady_clock::now();
    EXPECT_EQ(driver_.csp2Init(2), kPortNoSuchDevice);
    EXPECT_EQ(driver_.csp2Init(3), kPortNotATerminal);
    EXPECT_LT(steady_clock::now() - start, kWakeUpAnswerWait); // at once, not after a time-out

    ASSERT_EQ(driver_.csp2Init(1), 0);
    Cs1504SerialDriver second(Resolver());
    EXPECT_EQ(second.csp2Init(1), kPortBusy);
    driver_.csp2Restore();
    EXPECT_EQ(second.csp2Init(1), 0);
    EXPECT_EQ(driver_.csp2WakeUp(), kPortNotOpen);
}

TEST_F(SerialDriverTest, RestoreGivesBackTheTerminalSettings)
{
    Start(ScannerWith({}));
    const auto settings = [this] {
        const int fd = open(emulator_->TerminalPath().c_str(), O_RDWR | O_NOCTTY);
        termios t{};
        tcgetattr(fd, &t);
        close(fd);
        return t;
    };
    const termios before = settings();
    ASSERT_EQ(driver_.csp2Init(1), 0);
    const termios during = settings();
    EXPECT_EQ(during.c_cflag & CSIZE, static_cast<tcflag_t>(CS8)); // a pseudo-terminal keeps no parity
    EXPECT_EQ(during.c_lflag & (ECHO | ICANON), 0u);
    EXPECT_EQ(cfgetospeed(&during), static_cast<speed_t>(B9600));
    driver_.csp2Restore();
    const termios after = settings();
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
}

// A run killed while it talks to the scanner releases nothing: the next run must still get the port.
TEST_F(SerialDriverTest, PortOfAKilledRunOpensForTheNextRun)
{
    Start(ScannerWith({"1"}));
    const std::string path = emulator_->DevicePath();
    const pid_t killed = fork();
    if (killed == 0) {
        Cs1504SerialDriver doomed([&path](int) { return path; });
        if (doomed.csp2Init(1) != 0 || doomed.csp2WakeUp() != 0)
            _exit(1);
        raise(SIGKILL);
    }
    int status = 0;
    waitpid(killed, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the run to be killed could not talk to the scanner";

    const int fd = open(emulator_->TerminalPath().c_str(), O_RDWR | O_NOCTTY);
    int exclusive = -1;
    ioctl(fd, TIOCGEXCL, &exclusive);
    close(fd);
    EXPECT_EQ(exclusive, 0); // else no one but root could open it
    ASSERT_EQ(driver_.csp2Init(1), 0);
    EXPECT_EQ(driver_.csp2ReadData(), 1);
    driver_.csp2Restore();
}

TEST_F(SerialDriverTest, FaultsFailWithTheirCodeWithinTheDeadline)
{
    struct Case { const char* name; EmulatorFault fault; std::int32_t expected; };
    const Case cases[] = {
        {"no answer", EmulatorFault::NoAnswer, kScannerNoAnswer},
        {"late answer", EmulatorFault::LateAnswer, kScannerNoAnswer},
        {"wrong CRC", EmulatorFault::WrongCrc, kScannerBadAnswer},
        {"truncated", EmulatorFault::Truncated, kScannerNoAnswer},
        {"garbage", EmulatorFault::Garbage, kScannerBadAnswer},
    };
    for (const Case& c : cases) {
        for (const bool onlyTheRead : {false, true}) {
            EmulatorConfig config = ScannerWith({"1", "2"});
            config.fault = c.fault;
            if (onlyTheRead)
                config.faultOnlyFor = cs1504::kGetBarcodes;
            Start(config);
            ASSERT_EQ(driver_.csp2Init(1), 0);
            const auto start = steady_clock::now();
            const std::int32_t result = onlyTheRead ? driver_.csp2ReadData() : driver_.csp2WakeUp();
            EXPECT_EQ(result, c.expected) << c.name << (onlyTheRead ? " on read" : " on wake-up");
            EXPECT_LT(steady_clock::now() - start, kHangBound) << c.name;
            driver_.csp2Restore();
            EXPECT_EQ(emulator_->RemainingScans(), 2u);
        }
    }
}

TEST(PortSettings, DevicePathComesFromTheSettings)
{
    test::TempDir dir;
    test::RecordingUserInterface ui;
    test::CurrentDirectoryScope cwd(dir.Path());
    SetProgramFile(dir / "Barvik");
    InitializeSettingsModule();
    test::WriteBytes(dir / "Setting.Ini", "");
    test::WriteBytes(dir / "Barvik.ini", "");

    EXPECT_EQ(ConfiguredPortPath(0), "");
    EXPECT_EQ(ConfiguredPortPath(3), "/dev/ttyS2");
    EXPECT_NE(test::ReadBytes(dir / "Setting.Ini").find("[Com-Ger\xE4te]\r\nCom3=/dev/ttyS2\r\n"), std::string::npos);

    Cs1504Emulator emulator(ScannerWith({"7"}));
    test::WriteBytes(dir / "Setting.Ini", "[Com-Ger\xE4te]\r\nCom4=" + emulator.DevicePath() + "\r\n");
    Cs1504SerialDriver driver;
    ASSERT_EQ(driver.csp2Init(4), 0);
    EXPECT_EQ(driver.csp2ReadData(), 1);
    driver.csp2Restore();
    EXPECT_TRUE(ui.warnings.empty());
    FinalizeSettingsModule();
    SetProgramFile("");
}

TEST(Cs1504Emulator, LinkPointsAtTheDevice)
{
    test::TempDir dir;
    EmulatorConfig config = ScannerWith({"5"});
    config.linkPath = dir / "scanner";
    {
        Cs1504Emulator emulator(config);
        EXPECT_EQ(emulator.DevicePath(), dir / "scanner");
        Cs1504SerialDriver driver([&](int) { return emulator.DevicePath(); });
        ASSERT_EQ(driver.csp2Init(1), 0);
        EXPECT_EQ(driver.csp2ReadData(), 1);
        driver.csp2Restore();
    }
    EXPECT_FALSE(FileExists(dir / "scanner"));
}

} // namespace
} // namespace barvik
