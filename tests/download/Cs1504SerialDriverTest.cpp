#include "download/Cs1504SerialDriver.h"
#include "settings/PortTable.h"
#include "emulator/Cs1504Emulator.h"
#include "platform/DiagnosticLog.h"
#include "platform/FileHelpers.h"
#include "platform/TextUtils.h"
#include "platform/ProgramPaths.h"
#include "settings/Config.h"
#include "settings/SettingsFiles.h"
#include "support/RecordingUserInterface.h"
#include "support/ShortTiming.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <sys/time.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace barvik {
namespace {

using namespace std::chrono;
using cs1504::Bytes;

using test::kShortTiming;

const DateTimeParts kScanTime{2024, 3, 7, 14, 5, 9, 0};

EmulatorConfig ScannerWith(std::vector<std::string> barcodes)
{
    EmulatorConfig config;
    for (const std::string& barcode : barcodes)
        config.scans.push_back({barcode, 0x16, kScanTime});
    config.clock = DateTimeParts{2020, 1, 1, 0, 0, 0, 0};
    return config;
}

// Port 1 is the emulator, port 2 a path where nothing is, port 3 a plain file, port 4 a directory,
// port 5 a FIFO.
class SerialDriverTest : public ::testing::Test {
protected:
    void Start(EmulatorConfig config)
    {
        emulator_ = std::make_unique<Cs1504Emulator>(std::move(config));
        test::WriteBytes(dir_ / "plain.txt", "");
        mkfifo((dir_ / "fifo").c_str(), 0600);
    }
    std::string PathOf(int port) const
    {
        switch (port) {
        case 1: return emulator_->DevicePath();
        case 2: return dir_ / "no-such-device";
        case 3: return dir_ / "plain.txt";
        case 5: return dir_ / "fifo";
        default: return dir_.Path();
        }
    }
    PortResolver Resolver() const
    {
        return [this](int port) { return PathOf(port); };
    }

    test::TempDir dir_;
    std::unique_ptr<Cs1504Emulator> emulator_;
    Cs1504SerialDriver driver_{Resolver()};
    Cs1504SerialDriver shortDriver_{Resolver(), kShortTiming};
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

// A full scanner's answer takes seconds on the wire: its scans are reported while the scanner still
// sends them, on the thread that reads, also for a connection opened after the reports were asked for.
TEST_F(SerialDriverTest, ScansAreReportedWhileTheScannerStillSendsThem)
{
    EmulatorConfig config = ScannerWith(std::vector<std::string>(200, "4001234"));
    config.paced = true;
    Start(config);
    struct Report {
        std::int32_t scans;
        std::size_t bytesSentSoFar;
        std::thread::id thread;
    };
    std::vector<Report> reports;
    driver_.SetReceiveProgress([this, &reports](std::int32_t scans) {
        reports.push_back({scans, emulator_->BytesSent(), std::this_thread::get_id()});
    });
    std::int32_t read = 0;
    std::thread::id reader;
    std::thread reading([&] {
        reader = std::this_thread::get_id();
        if (driver_.csp2Init(1) == 0)
            read = driver_.csp2ReadData();
    });
    reading.join();
    const std::size_t bytesSentInAll = emulator_->BytesSent();
    driver_.csp2Restore();

    EXPECT_EQ(read, 200);
    ASSERT_FALSE(reports.empty());
    EXPECT_LT(reports.front().bytesSentSoFar, bytesSentInAll); // before the scanner had finished
    const auto notGrowing = std::adjacent_find(reports.begin(), reports.end(),
                                               [](const Report& a, const Report& b) { return a.scans >= b.scans; });
    EXPECT_EQ(notGrowing, reports.end());
    EXPECT_EQ(reports.back().scans, 200);
    EXPECT_TRUE(std::all_of(reports.begin(), reports.end(), [&](const Report& r) { return r.thread == reader; }));
}

// Reports go to the connection that was open when they were asked for, and to later ones of the same
// driver; a new connection for another port starts without them.
TEST_F(SerialDriverTest, NewConnectionStartsWithoutReceiveProgress)
{
    Start(ScannerWith({"1", "2", "3"}));
    std::vector<std::int32_t> counts;
    ASSERT_EQ(driver_.csp2Init(1), 0);
    driver_.SetReceiveProgress([&counts](std::int32_t scans) { counts.push_back(scans); });
    EXPECT_EQ(driver_.csp2DataAvailable(), 3); // the data check fetches the scans, so it reports them
    ASSERT_FALSE(counts.empty());
    EXPECT_EQ(counts.back(), 3);
    const std::size_t reported = counts.size();
    EXPECT_EQ(driver_.csp2ReadData(), 3);
    EXPECT_EQ(counts.size(), reported);
    driver_.csp2Restore();

    counts.clear();
    const std::unique_ptr<Csp2Driver> connection = driver_.NewConnection();
    ASSERT_EQ(connection->csp2Init(1), 0);
    EXPECT_EQ(connection->csp2ReadData(), 3);
    connection->csp2Restore();
    EXPECT_TRUE(counts.empty());
}

TEST_F(SerialDriverTest, WakesASleepingScannerAndReadsWithoutDataCheck)
{
    EmulatorConfig config = ScannerWith({"1"});
    config.sleepThroughInterrogates = 1;
    Start(config);
    ASSERT_EQ(shortDriver_.csp2Init(1), 0);
    EXPECT_EQ(shortDriver_.csp2ReadData(), 1); // wakes it first
    EXPECT_EQ(emulator_->ReceivedCommands(), (Bytes{cs1504::kInterrogate, cs1504::kInterrogate, cs1504::kGetBarcodes}));
    shortDriver_.csp2Restore();

    // Powered down by the restore; the next pass wakes it again.
    ASSERT_EQ(shortDriver_.csp2Init(1), 0);
    EXPECT_EQ(shortDriver_.csp2WakeUp(), 0);
    EXPECT_FALSE(emulator_->Asleep());
    shortDriver_.csp2Restore();
}

// The emulator's battery marks reach the engine as a low battery and sound times.
TEST_F(SerialDriverTest, BatteryMarksReadAsBatteryLow)
{
    for (const EmulatorFault fault : {EmulatorFault::ClockBatteryMark, EmulatorFault::ScanBatteryMark}) {
        EmulatorConfig config = ScannerWith({"1"});
        config.fault = fault;
        Start(config);
        ASSERT_EQ(driver_.csp2Init(1), 0);
        ASSERT_EQ(driver_.csp2ReadData(), 1);
        std::uint8_t packet[kPacketBufferSize] = {};
        ASSERT_EQ(driver_.csp2GetPacket(packet, 0), 7);
        char text[kTimeTextBufferSize];
        driver_.csp2TimeStamp2Str(std::span<const std::uint8_t, 4>(packet + 3, 4), text);
        std::uint8_t clock[6] = {};
        EXPECT_EQ(driver_.csp2GetTime(clock), 0);
        const std::uint8_t time[6] = {9, 5, 14, 7, 3, 24};
        EXPECT_EQ(driver_.csp2SetTime(time), 0);
        EXPECT_EQ(driver_.csp2GetStatus(), kBatteryLowStatus);
        if (fault == EmulatorFault::ScanBatteryMark) {
            EXPECT_STREQ(text, "02:05:00 PM 03/07/24");
        } else {
            EXPECT_STREQ(text, "02:05:09 PM 03/07/24");
            EXPECT_EQ(clock[0], 0);
        }
        driver_.csp2Restore();
    }
}

// Another program for this scanner asks for 9600 8O1 each time it opens the device, and must get it
// again and again, before and after Barvik has used the port.
TEST_F(SerialDriverTest, AnotherProgramOpensTheScannerAgainAndAgain)
{
    Start(ScannerWith({"1"}));
    const auto openLikeAnotherProgram = [this] {
        const int fd = open(emulator_->TerminalPath().c_str(), O_RDWR | O_NOCTTY);
        termios t{};
        tcgetattr(fd, &t);
        cfmakeraw(&t);
        t.c_cflag |= PARENB | PARODD;
        cfsetspeed(&t, B9600);
        const bool taken = tcsetattr(fd, TCSANOW, &t) == 0;
        close(fd);
        return taken;
    };
    const auto parityForgotten = [this] {
        const auto giveUp = steady_clock::now() + seconds(5);
        termios t{};
        do {
            std::this_thread::sleep_for(milliseconds(10));
            const int fd = open(emulator_->TerminalPath().c_str(), O_RDWR | O_NOCTTY);
            tcgetattr(fd, &t);
            close(fd);
        } while ((t.c_cflag & (PARENB | PARODD)) != 0 && steady_clock::now() < giveUp);
        return (t.c_cflag & (PARENB | PARODD)) == 0;
    };
    for (int round = 0; round < 3; ++round) {
        EXPECT_TRUE(openLikeAnotherProgram()) << round;
        EXPECT_TRUE(parityForgotten()) << round;
        ASSERT_EQ(driver_.csp2Init(1), 0) << round;
        driver_.csp2Restore();
        EXPECT_TRUE(parityForgotten()) << round;
    }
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
    EXPECT_EQ(driver_.csp2Init(4), kPortNotATerminal);
    EXPECT_LT(steady_clock::now() - start, Cs1504Timing{}.wakeUpAnswerWait); // at once, not after a time-out

    ASSERT_EQ(driver_.csp2Init(1), 0);
    Cs1504SerialDriver second(Resolver());
    EXPECT_EQ(second.csp2Init(1), kPortBusy);
    driver_.csp2Restore();
    EXPECT_EQ(second.csp2Init(1), 0);
    EXPECT_EQ(driver_.csp2WakeUp(), kPortNotOpen);
}

// Whatever a port's setting names, only a character device is opened: a FIFO's writer would wake,
// a file would be taken for a line. The kernel tells every open of a watched file.
TEST_F(SerialDriverTest, OpensNothingButACharacterDevice)
{
    Start(ScannerWith({}));
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    for (const int port : {3, 4, 5})
        ASSERT_GE(inotify_add_watch(watch, PathOf(port).c_str(), IN_OPEN), 0) << port;
    for (const int port : {3, 4, 5})
        EXPECT_EQ(driver_.csp2Init(port), kPortNotATerminal) << port;
    char events[4096];
    EXPECT_EQ(read(watch, events, sizeof events), -1) << "a path that is no device was opened";
    close(watch);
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
    EXPECT_EQ(after.c_cflag, before.c_cflag); // no odd parity left behind for the next program
    EXPECT_EQ(after.c_cflag & (PARENB | PARODD), 0u);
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

TEST_F(SerialDriverTest, ReadsRecordsOfEveryLengthTheProtocolCarries)
{
    const std::string longest(cs1504::kMaxBarcodeLength, '\xE9');
    Start(ScannerWith({"1", std::string(96, '7'), longest}));
    ASSERT_EQ(driver_.csp2Init(1), 0);
    ASSERT_EQ(driver_.csp2ReadData(), 3);
    std::uint8_t packet[kPacketBufferSize] = {};
    EXPECT_EQ(driver_.csp2GetPacket(packet, 1), 102);
    EXPECT_EQ(Bytes(packet, packet + 102), cs1504::EncodeRecord(0x16, std::string(96, '7'), kScanTime));
    EXPECT_EQ(driver_.csp2GetPacket(packet, 2), 256);
    EXPECT_EQ(Bytes(packet, packet + 256), cs1504::EncodeRecord(0x16, longest, kScanTime));
    driver_.csp2Restore();
}

// A signal that interrupts a wait (here every 2 ms, without restarting calls) must not end the exchange.
TEST_F(SerialDriverTest, InterruptedWaitsAreResumed)
{
    EmulatorConfig config = ScannerWith({"1", "2"});
    config.fault = EmulatorFault::LateAnswer;
    config.lateBy = milliseconds(50);
    Start(config);
    struct sigaction interrupt{};
    interrupt.sa_handler = [](int) {};
    struct sigaction previous{};
    sigaction(SIGALRM, &interrupt, &previous);
    const itimerval every2ms{{0, 2000}, {0, 2000}};
    setitimer(ITIMER_REAL, &every2ms, nullptr);

    const bool opened = driver_.csp2Init(1) == 0;
    const std::int32_t read = driver_.csp2ReadData();
    const std::int32_t cleared = driver_.csp2ClearData();
    driver_.csp2Restore();

    const itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &previous, nullptr);
    EXPECT_TRUE(opened);
    EXPECT_EQ(read, 2);
    EXPECT_EQ(cleared, 0);
}

TEST_F(SerialDriverTest, WireTraceShowsEveryFrameInTheDiagnosticLog)
{
    DiagnosticLog& log = CodeSite();
    const DiagnosticLog saved = log;
    log.Enabled = true;
    log.LogFileActive = true;
    log.LogFilePath = dir_.Path();
    log.LogFileName = "barvik.csl";
    EmulatorConfig config = ScannerWith({"1"});
    config.fault = EmulatorFault::Garbage;
    config.faultOnlyFor = cs1504::kGetBarcodes;
    Start(config);
    ASSERT_EQ(shortDriver_.csp2Init(1), 0);
    EXPECT_EQ(shortDriver_.csp2ReadData(), kScannerBadAnswer);
    shortDriver_.csp2Restore();
    log = saved;

    const StringList lines = SplitLines(test::ReadBytes(dir_ / "barvik.csl"));
    StringList traced;
    for (const std::string& line : lines)
        traced.push_back(line.substr(line.find(' ') + 1)); // without the time
    ASSERT_EQ(traced.size(), 8u) << test::ReadBytes(dir_ / "barvik.csl");
    const auto sent = [](std::uint8_t command) { return "Port_1_gesendet = '" + cs1504::HexText(cs1504::BuildFrame(command, {})) + "'"; };
    EXPECT_EQ(traced[0], "Port_1_gesendet = '01 02 00 9F DE'");
    EXPECT_TRUE(StartsWith(traced[1], "Port_1_empfangen = '06 02 01 00 00 00 01 A2 00 3F 10 0B ")) << traced[1];
    EXPECT_EQ(traced[2], sent(cs1504::kGetBarcodes));
    // The garbage, byte for byte, skipped as no answer starts so; asked once more, and garbage again.
    for (const std::size_t broken : {3, 5})
        EXPECT_TRUE(StartsWith(traced[broken], "Port_1_ignoriert = '20 Bytes: A5 80 EF CA ")) << traced[broken];
    EXPECT_EQ(traced[4], sent(cs1504::kGetBarcodes));
    EXPECT_EQ(traced[6], sent(cs1504::kPowerDown));
}

// The settings batch of a run reads the devices of the ticked ports; the driver opens them from the
// table without touching the settings, so the batch stays open for the caller's further writes.
TEST(PortTable, DevicesAreReadInTheCallersBatchAndHandedToTheDriver)
{
    test::TempDir dir;
    test::RecordingUserInterface ui;
    test::CurrentDirectoryScope cwd(dir.Path());
    SetProgramFile(dir / "Barvik");
    InitializeSettingsModule();
    Cs1504Emulator emulator(ScannerWith({"7"}));
    test::WriteBytes(dir / "Setting.Ini", "[Com-Ger\xE4te]\r\nCom34=" + emulator.DevicePath() +
                                              "\r\n[Com-Ports]\r\nCom33=True\r\nCom34=True\r\n");
    test::WriteBytes(dir / "Barvik.ini", "");

    ASSERT_TRUE(OpenSettings());
    const PortTable devices = ReadPortTable();
    Cs1504SerialDriver driver(devices.Resolver());
    ASSERT_EQ(driver.csp2Init(34), 0);
    EXPECT_EQ(driver.csp2ReadData(), 1);
    driver.csp2Restore();
    EXPECT_EQ(driver.csp2Init(35), kPortNoSuchDevice); // not ticked, not read: no guessed default device
    WriteLocalString("Allgemein", "Sprache", "EN");
    CloseSettings();

    EXPECT_EQ(devices.PathOf(33), "/dev/ttyS32");
    const std::string local = test::ReadBytes(dir / "Setting.Ini");
    EXPECT_TRUE(local.starts_with("[Com-Ger\xE4te]\r\nCom34=" + emulator.DevicePath() + "\r\nCom33=/dev/ttyS32\r\n\r\n[")) << local;
    EXPECT_TRUE(local.ends_with("[Allgemein]\r\nSprache=EN\r\n\r\n"));
    EXPECT_TRUE(ui.warnings.empty());
    FinalizeSettingsModule();
    SetProgramFile("");
}

// [Com-Geräte] Aufwachzeit lets slow scanners take longer to wake; without it the driver's default
// holds, and the key is not written into the file.
TEST(PortTable, WakeUpTimeIsReadWhenPresentAndSound)
{
    struct Case { const char* name; const char* entry; std::optional<milliseconds> expected; };
    const Case cases[] = {
        {"missing", "", std::nullopt},
        {"ten seconds", "Aufwachzeit=10000\r\n", milliseconds(10000)},
        {"blanks around", "Aufwachzeit= 3500 \r\n", milliseconds(3500)},
        {"zero", "Aufwachzeit=0\r\n", std::nullopt},
        {"beyond a minute", "Aufwachzeit=600000\r\n", std::nullopt},
        {"no number", "Aufwachzeit=lang\r\n", std::nullopt},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        test::RecordingUserInterface ui;
        SetProgramFile(dir / "Barvik");
        InitializeSettingsModule();
        const std::string nowhere = dir / "no-such-device";
        const std::string local = "[Com-Ports]\r\nCom31=True\r\n[Com-Ger\xE4te]\r\nCom31=" + nowhere + "\r\n" + c.entry;
        test::WriteBytes(dir / "Setting.Ini", local);
        test::WriteBytes(dir / "Barvik.ini", "");
        ASSERT_TRUE(OpenSettings());
        const PortTable devices = ReadPortTable();
        CloseSettings();
        const PortDevice device = devices.Resolver()(31);
        EXPECT_EQ(device.path, nowhere) << c.name;
        EXPECT_EQ(device.wakeUpTime, c.expected) << c.name;
        EXPECT_EQ(test::ReadBytes(dir / "Setting.Ini").find("Aufwachzeit") == std::string::npos, *c.entry == '\0');
        FinalizeSettingsModule();
        SetProgramFile("");
    }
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

// Each scan keeps its own symbology; a command the scanner does not know, or one it is made to
// refuse, is answered with the refusal 15 02 05 00 CRC and not carried out.
TEST(Cs1504Emulator, SymbologyPerScanAndRefusedCommands)
{
    EmulatorConfig config = ScannerWith({"5", "ABC"});
    config.scans[1].symbology = 0x03;
    config.fault = EmulatorFault::Refusal;
    config.faultOnlyFor = cs1504::kClearBarcodes;
    Cs1504Emulator emulator(config);
    SerialPort port;
    ASSERT_EQ(port.Open(emulator.DevicePath()), 0);
    // The answer's bytes, as many as expected or what came within two seconds.
    const auto ask = [&port](std::uint8_t command, std::size_t expected) {
        EXPECT_EQ(port.Write(cs1504::BuildFrame(command, {}), steady_clock::now() + seconds(1)), 0);
        Bytes answer;
        std::uint8_t buffer[512];
        const auto deadline = steady_clock::now() + seconds(2);
        for (std::ptrdiff_t got; answer.size() < expected && (got = port.Read(buffer, deadline)) > 0;)
            answer.insert(answer.end(), buffer, buffer + got);
        return answer;
    };
    const Bytes refused = cs1504::BuildFrame(cs1504::kRefusal, Bytes{5});
    EXPECT_EQ(cs1504::HexText(refused).substr(0, 11), "15 02 05 00");
    EXPECT_EQ(ask(0x03, refused.size()), refused); // download parameters: not known
    EXPECT_EQ(ask(cs1504::kClearBarcodes, refused.size()), refused);
    EXPECT_EQ(emulator.RemainingScans(), 2u);
    Bytes scans(config.deviceId.begin(), config.deviceId.end());
    for (const Bytes& record : {cs1504::EncodeRecord(0x16, "5", kScanTime), cs1504::EncodeRecord(0x03, "ABC", kScanTime)})
        scans.insert(scans.end(), record.begin(), record.end());
    const Bytes answer = cs1504::BuildFrame(cs1504::kAcknowledge, scans);
    EXPECT_EQ(ask(cs1504::kGetBarcodes, answer.size()), answer);
}

} // namespace
} // namespace barvik
