#include "download/EngineFixture.h"
#include "download/Cs1504SerialDriver.h"
#include "platform/Error.h"
#include "support/LockHolder.h"
#include "support/ScriptedDriver.h"

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

namespace barvik {
namespace {

using test::ReadBytes;
using test::ScriptedDriver;
using test::WriteBytes;

constexpr std::array<std::uint8_t, 8> kMapped{0x00, 0x00, 0x01, 0xA2, 0x00, 0x3F, 0x10, 0x0B};
constexpr std::array<std::uint8_t, 8> kUnmapped{0, 0, 0, 0, 0, 0, 0xCA, 0xFE};
const DateTimeParts kScanTime{2024, 3, 7, 14, 5, 9, 0};

ScriptedDriver::Scanner MappedScanner(std::vector<std::string> barcodes)
{
    ScriptedDriver::Scanner s;
    s.deviceId = kMapped;
    for (const std::string& b : barcodes)
        s.packets.push_back(ScriptedDriver::Packet(b, kScanTime));
    return s;
}

class SymbolReaderTest : public test::EngineFixture {};

TEST_F(SymbolReaderTest, CallOrdersAndMessages)
{
    const StringList readTwo{"csp2ReadData", "csp2GetDeviceId", "csp2GetStatus", "csp2GetPacket(0)", "csp2TimeStamp2Str",
                             "csp2GetPacket(1)", "csp2TimeStamp2Str"};
    // The status is asked again after the clock, whose answers may show a low battery.
    const StringList clearAndClock{"csp2ClearData", "csp2GetTime",   "csp2SetTime",
                                   "csp2GetDeviceId", "csp2GetStatus", "csp2Restore"};
    const auto join = [](std::initializer_list<StringList> parts) {
        StringList all;
        for (const StringList& p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    const StringList check{"csp2Init(1)", "csp2WakeUp", "csp2DataAvailable"};
    const std::string loaded2 = "Person 42: 2 Barcodes erfolgreich geladen.";
    const auto unread = [](const std::string& reason) {
        return "COM1: Der Scanner konnte nicht gelesen werden (" + reason + "). Seine Barcodes bleiben auf dem Scanner.";
    };
    const std::string clockSet = "1A2003F100B - 08.03.2024 10:00:00 - Zeit gesetzt\r\n";

    struct Row {
        const char* name;
        ScriptedDriver::Scanner scanner;
        bool checkData;
        StringList calls;
        StringList messages;
        std::string clockLog; // today's raw log, where the clock event goes
        std::string summary = "Port, 1";
    };
    std::vector<Row> rows;
    rows.push_back({"data check on", MappedScanner({"1", "2"}), true, join({check, readTwo, clearAndClock}), {loaded2},
                    clockSet});
    rows.push_back({"data check off", MappedScanner({"1", "2"}), false, join({{"csp2Init(1)"}, readTwo, clearAndClock}),
                    {loaded2}, clockSet});
    rows.push_back({"no data", MappedScanner({}), true, join({check, {"csp2Restore"}}), {}, ""});
    {
        ScriptedDriver::Scanner s = MappedScanner({"1"});
        s.wakeUpResult = kScannerNoAnswer;
        rows.push_back({"empty cradle", s, true, {"csp2Init(1)", "csp2WakeUp", "csp2Restore"}, {}, ""});
    }
    {
        ScriptedDriver::Scanner s = MappedScanner({"1"});
        s.wakeUpResult = kScannerWrongChecksum;
        rows.push_back({"wakes with a broken answer", s, true, {"csp2Init(1)", "csp2WakeUp", "csp2Restore"},
                        {unread("falsche Prüfsumme")}, "", "Port, 1-Error:-15"});
    }
    {
        ScriptedDriver::Scanner s = MappedScanner({"1"});
        s.dataAvailableResult = kScannerAnswerCut;
        rows.push_back({"get-barcodes answer cut", s, true, join({check, {"csp2Restore"}}),
                        {unread("unvollständige Antwort")}, "", "Port, 1-Error:-16"});
    }
    {
        ScriptedDriver::Scanner s = MappedScanner({"1"});
        s.deviceId = {};
        s.readResult = kScannerNoAnswer;
        rows.push_back({"empty cradle, data check off", s, false,
                        {"csp2Init(1)", "csp2ReadData", "csp2GetDeviceId", "csp2Restore"}, {}, ""});
    }
    {
        ScriptedDriver::Scanner s = MappedScanner({"1"});
        s.deviceId = {};
        s.readResult = kScannerBadAnswer;
        rows.push_back({"garbage, data check off", s, false,
                        {"csp2Init(1)", "csp2ReadData", "csp2GetDeviceId", "csp2Restore"}, {unread("unlesbare Antwort")},
                        "", "Port, 1-Error:-11"});
    }
    {
        ScriptedDriver::Scanner s = MappedScanner({"1"});
        s.deviceId = kUnmapped;
        rows.push_back({"unmapped", s, true, join({check, {"csp2ReadData", "csp2GetDeviceId", "csp2GetStatus", "csp2Restore"}}),
                        {"Die DeviceID CAFE ist keiner Person zugeordnet"}, ""});
    }
    {
        ScriptedDriver::Scanner s = MappedScanner({"1"});
        s.readResult = kScannerBadAnswer;
        rows.push_back({"read fails", s, true,
                        join({check, {"csp2ReadData", "csp2GetDeviceId", "csp2GetStatus", "csp2GetTime", "csp2SetTime",
                                      "csp2GetDeviceId", "csp2GetStatus", "csp2Restore"}}),
                        {unread("unlesbare Antwort")}, clockSet, "Port, 1-Error:-11"});
    }
    {
        ScriptedDriver::Scanner s = MappedScanner({});
        s.packets = {{4, 0x16, 1, 2, 3}, ScriptedDriver::Packet("5", kScanTime)};
        rows.push_back({"packet of 5 bytes", s, true,
                        join({check, {"csp2ReadData", "csp2GetDeviceId", "csp2GetStatus", "csp2GetPacket(0)", "csp2GetPacket(1)",
                                      "csp2TimeStamp2Str"}, clearAndClock}),
                        {"Person 42: 1 Barcodes erfolgreich geladen."}, clockSet});
    }
    {
        ScriptedDriver::Scanner s = MappedScanner({"1"});
        s.packets.push_back(ScriptedDriver::Packet("0077", {2024, 13, 7, 14, 5, 9, 0}));
        rows.push_back({"time with month 13", s, true, join({check, readTwo, clearAndClock}),
                        {"Zeile: 0077 - Fehler: Ungültiges Argument für Datums- bzw. Zeitkodierung",
                         "Person 42: 1 Barcodes erfolgreich geladen."},
                        "1A2003F100B - 08.03.2024 10:00:00 - 0077 - Fehler Ung\xFCltiges Argument f\xFCr Datums- bzw. "
                        "Zeitkodierung\r\n" + clockSet});
    }
    {
        ScriptedDriver::Scanner s = MappedScanner({"1", "2"});
        s.setTimeResult = kScannerNoAnswer;
        rows.push_back({"clock refused", s, true, join({check, readTwo, clearAndClock}), {loaded2},
                        "1A2003F100B - 08.03.2024 10:00:00 - Zeit nicht gesetzt\r\n"});
    }

    const std::string clockLogFile = RawLog("2024_3_8-1A2003F100B.txt");
    for (Row& row : rows) {
        messages.clear();
        DeleteFile(clockLogFile);
        ScriptedDriver driver;
        driver.scanners[1] = row.scanner;
        RunSettings settings = Settings();
        settings.checkDataAvailable = row.checkData;
        auto reader = MakeReader(driver, settings);
        std::string summary;
        EXPECT_TRUE(reader->DownloadAllPorts(summary)) << row.name;
        EXPECT_EQ(summary, row.summary) << row.name;
        EXPECT_EQ(driver.calls, row.calls) << row.name;
        EXPECT_EQ(messages, row.messages) << row.name;
        EXPECT_EQ(FileExists(clockLogFile) ? ReadBytes(clockLogFile) : "", row.clockLog) << row.name;
        EXPECT_EQ(driver.scanners[1].cleared, !row.messages.empty() && row.messages.back().starts_with("Person 42")) << row.name;
    }
}

TEST_F(SymbolReaderTest, FailedLinearWriteKeepsTheScansOnTheScanner)
{
    ScriptedDriver driver;
    driver.scanners[1] = MappedScanner({"1", "2"});
    driver.scanners[2] = MappedScanner({"3"});
    RunSettings settings = Settings({1, 2});
    settings.linearFileName = dir_ / "no/such/dir/Linear.txt";
    auto reader = MakeReader(driver, settings);
    std::string summary;
    try {
        reader->DownloadAllPorts(summary);
        FAIL() << "the pass went on";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Die Linear-Datei \"" + dir_ / "no/such/dir/Linear.txt" +
                                             "\" kann nicht geöffnet werden. Die Datei oder der Pfad wurde nicht gefunden.");
    }
    EXPECT_EQ(driver.calls, (StringList{"csp2Init(1)", "csp2WakeUp", "csp2DataAvailable", "csp2ReadData", "csp2GetDeviceId",
                                        "csp2GetStatus", "csp2GetPacket(0)", "csp2TimeStamp2Str", "csp2GetPacket(1)", "csp2TimeStamp2Str",
                                        "csp2Restore"}));
    EXPECT_FALSE(driver.scanners[1].cleared);
    EXPECT_TRUE(driver.scanners[1].timeSet.empty());
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(DirectoryExists(dir_ / "Log")); // the raw log lines come when the scans are taken
}

// A driver that holds one port serves the next port only once the port before it is cleared, has its
// clock set and is closed, however long that takes: the two ports' calls do not mix, and each
// scanner gets its own clear and clock.
TEST_F(SymbolReaderTest, OnePortDriverServesTheNextPortOnlyOnceThePortBeforeIsClosed)
{
    ScriptedDriver driver;
    driver.scanners[1] = MappedScanner({"1"});
    driver.scanners[2] = MappedScanner({"2"});
    driver.onCall = [](std::int32_t port, const std::string& call) {
        if (port == 1 && call == "csp2ClearData")
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
    };
    std::string summary;
    ASSERT_TRUE(MakeReader(driver, {1, 2})->DownloadAllPorts(summary));
    StringList onePort{"csp2WakeUp",        "csp2DataAvailable", "csp2ReadData",    "csp2GetDeviceId",
                       "csp2GetStatus",     "csp2GetPacket(0)",  "csp2TimeStamp2Str", "csp2ClearData",
                       "csp2GetTime",       "csp2SetTime",       "csp2GetDeviceId", "csp2GetStatus",
                       "csp2Restore"};
    StringList expected{"csp2Init(1)"};
    expected.insert(expected.end(), onePort.begin(), onePort.end());
    expected.push_back("csp2Init(2)");
    expected.insert(expected.end(), onePort.begin(), onePort.end());
    EXPECT_EQ(driver.calls, expected);
    for (const std::int32_t port : {1, 2}) {
        EXPECT_TRUE(driver.scanners[port].cleared) << port;
        EXPECT_FALSE(driver.scanners[port].timeSet.empty()) << port;
    }
}

TEST_F(SymbolReaderTest, PortSummaryAndPortsThatDoNotOpen)
{
    ScriptedDriver driver;
    driver.scanners[1] = MappedScanner({});
    driver.scanners[3].initResult = -2;
    driver.scanners[4] = MappedScanner({});
    driver.scanners[4].initResult = 1; // also ready
    driver.scanners[5].initResult = -1;
    auto reader = MakeReader(driver, {1, 3, 4, 5});
    std::string summary;
    EXPECT_TRUE(reader->DownloadAllPorts(summary));
    EXPECT_EQ(summary, "Port, 1, 3-Error:-2, 4, 5-Error:-1");
    EXPECT_EQ(driver.calls, (StringList{"csp2Init(1)", "csp2WakeUp", "csp2DataAvailable", "csp2Restore", "csp2Init(3)",
                                        "csp2Init(4)", "csp2WakeUp", "csp2DataAvailable", "csp2Restore", "csp2Init(5)"}));

    EXPECT_FALSE(MakeReader(driver, std::vector<std::int32_t>{})->DownloadAllPorts(summary));
    EXPECT_EQ(summary, "Port");
}

TEST_F(SymbolReaderTest, TwoScannersInOnePassWriteTheirOwnLines)
{
    ScriptedDriver driver;
    driver.scanners[1] = MappedScanner({"31234", "217"});
    driver.scanners[2] = MappedScanner({"9"});
    driver.scanners[2].deviceId = {0, 0, 0, 0, 0, 0, 0x0B, 0x0B};
    auto reader = MakeReader(driver, {1, 2});
    WriteBytes(LinearFile(), "AB-01/01/2024-08:00-1000001-3000000000000000-2000000-00-00"); // no final line end
    std::string summary;
    ASSERT_TRUE(reader->DownloadAllPorts(summary));
    EXPECT_EQ(ReadBytes(LinearFile()), "AB-01/01/2024-08:00-1000001-3000000000000000-2000000-00-00\r\n"
                                       "AB-07/03/2024-14:05-1000042-3123400000000000-2000017-00-00\r\n"
                                       "AB-07/03/2024-14:05-1000007-3000000000000000-2000000-00-00\r\n");
    EXPECT_EQ(messages, (StringList{"Person 42: 2 Barcodes erfolgreich geladen.", "Person 7: 1 Barcodes erfolgreich geladen."}));
    EXPECT_EQ(driver.scanners[1].timeSet, (std::vector<std::uint8_t>{0, 0, 10, 8, 3, 24}));
    EXPECT_TRUE(driver.scanners[2].cleared);
}

TEST_F(SymbolReaderTest, RawLogFilesPerScannerAndDay)
{
    ScriptedDriver driver;
    driver.scanners[1] = MappedScanner({"0042"});
    driver.scanners[1].packets.push_back(ScriptedDriver::Packet("43", {2024, 3, 8, 9, 0, 0, 0}));
    driver.scanners[1].packets.push_back(ScriptedDriver::Packet("44", {2024, 13, 8, 9, 0, 0, 0}));
    ForceDirectories(dir_ / "Log");
    WriteBytes(RawLog("2024_3_7-1A2003F100B.txt"), "1A2003F100B - 07.03.2024 08:00:00 - 1\r\n");
    auto reader = MakeReader(driver);
    std::string summary;
    reader->DownloadAllPorts(summary);
    EXPECT_EQ(ReadBytes(RawLog("2024_3_7-1A2003F100B.txt")),
              "1A2003F100B - 07.03.2024 08:00:00 - 1\r\n1A2003F100B - 07.03.2024 14:05:09 - 42\r\n");
    EXPECT_EQ(ReadBytes(RawLog("2024_3_8-1A2003F100B.txt")),
              "1A2003F100B - 08.03.2024 09:00:00 - 43\r\n"
              "1A2003F100B - 08.03.2024 10:00:00 - 44 - Fehler Ung\xFCltiges Argument f\xFCr Datums- bzw. Zeitkodierung\r\n"
              "1A2003F100B - 08.03.2024 10:00:00 - Zeit gesetzt\r\n");
}

TEST_F(SymbolReaderTest, UnwritableRawLogIsReportedAndTheDownloadGoesOn)
{
    WriteBytes(dir_ / "Log", "a file where the directory should be");
    ScriptedDriver driver;
    driver.scanners[1] = MappedScanner({"1"});
    driver.scanners[2] = MappedScanner({"2"});
    auto reader = MakeReader(driver, {1, 2});
    std::string summary;
    ASSERT_TRUE(reader->DownloadAllPorts(summary));
    // Each scanner has two raw log files: the day of its scans and today's, with the clock event.
    const std::string failed = "Die Logdatei konnte nicht erstellt werden. Datei \"" + dir_ / "Log" +
                               "\": Ein Teil des Pfades ist kein Verzeichnis.";
    const std::string loaded = "Person 42: 1 Barcodes erfolgreich geladen.";
    // Both scanners write the same two files (one ID, as scripted): each failure is told once.
    EXPECT_EQ(messages, (StringList{loaded, failed, failed, loaded}));
    EXPECT_EQ(ReadBytes(LinearFile()).size(), 2 * 60u);
    EXPECT_TRUE(driver.scanners[2].cleared);
    EXPECT_TRUE(reader->LogFailed());

    // Delivered is delivered: the next pass finds the scanners empty and adds nothing.
    ASSERT_TRUE(reader->DownloadAllPorts(summary));
    EXPECT_EQ(ReadBytes(LinearFile()).size(), 2 * 60u);
}

// A clerk plants the day's raw log with set-user-ID, set-group-ID, execute or world-write bits; the
// download that rewrites it keeps only the user's and group's read and write bits, whoever runs it.
TEST_F(SymbolReaderTest, RewrittenRawLogKeepsOnlyTheUsersAndGroupsReadAndWriteBits)
{
    for (const mode_t planted : {04755, 02755, 01777, 0755, 0640, 06777}) {
        SCOPED_TRACE(planted);
        ForceDirectories(RawLog(""));
        WriteBytes(RawLog("2024_3_7-1A2003F100B.txt"), "earlier\r\n");
        ASSERT_EQ(chmod(RawLog("2024_3_7-1A2003F100B.txt").c_str(), planted), 0);
        ScriptedDriver driver;
        driver.scanners[1] = MappedScanner({"31234"});
        auto reader = MakeReader(driver);
        std::string summary;
        ASSERT_TRUE(reader->DownloadAllPorts(summary));
        struct stat info{};
        ASSERT_EQ(stat(RawLog("2024_3_7-1A2003F100B.txt").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, planted & 0660);
        EXPECT_EQ(ReadBytes(RawLog("2024_3_7-1A2003F100B.txt")), "earlier\r\n1A2003F100B - 07.03.2024 14:05:09 - 31234\r\n");
    }
}

// A printed label can carry any byte: its line breaks must not add lines to the raw log, which an
// import would take as scans of another person.
TEST_F(SymbolReaderTest, ControlBytesOfABarcodeBecomeBlanksInTheRawLog)
{
    ScriptedDriver driver;
    driver.scanners[1] = MappedScanner({"39\r\nB0B - 13.12.2026 06:59:00 - 2777777\x1C\x7F\nx"});
    auto reader = MakeReader(driver);
    std::string summary;
    ASSERT_TRUE(reader->DownloadAllPorts(summary));
    EXPECT_EQ(ReadBytes(RawLog("2024_3_7-1A2003F100B.txt")),
              "1A2003F100B - 07.03.2024 14:05:09 - 39  B0B - 13.12.2026 06:59:00 - 2777777   x\r\n");
}

// The Linear line holds six digits for a person: an entry outside 1 to 999999 maps nobody, and the
// message names it so that it can be mended.
TEST_F(SymbolReaderTest, PersonNumberOutsideTheRangeMapsNobody)
{
    for (const std::string entry : {"1A2003F100B=0", "1A2003F100B=-5", "1A2003F100B=1000000", "1a2003f100b=2147483647"}) {
        messages.clear();
        ScriptedDriver driver;
        driver.scanners[1] = MappedScanner({"1"});
        RunSettings settings = Settings();
        settings.deviceMapping = {entry, "1A2003F100B=42"};
        auto reader = MakeReader(driver, settings);
        std::string summary;
        reader->DownloadAllPorts(summary);
        EXPECT_EQ(messages, (StringList{"Die Zuordnung " + entry + " gilt nicht: Stempelnummern reichen von 1 bis 999999.",
                                        "Die DeviceID 1A2003F100B ist keiner Person zugeordnet"}));
        EXPECT_FALSE(driver.scanners[1].cleared) << entry;
        EXPECT_FALSE(FileExists(LinearFile())) << entry;
    }
}

// Once a port's lines are on the disk and its scanner cleared, a later failure (here the clock) is
// told and marks the run, but ends nothing: no scan of the port is left to keep.
TEST_F(SymbolReaderTest, FailureAfterTheCommitIsToldAndEndsNothing)
{
    ScriptedDriver driver;
    driver.scanners[1] = MappedScanner({"31234"});
    driver.scanners[2] = MappedScanner({"217"});
    driver.onCall = [](std::int32_t port, const std::string& call) {
        if (port == 1 && call == "csp2SetTime")
            throw Error("Die Uhr ist kaputt.");
    };
    auto reader = MakeReader(driver, {1, 2});
    std::string summary;
    ASSERT_TRUE(reader->DownloadAllPorts(summary));
    EXPECT_EQ(messages, (StringList{"Person 42: 1 Barcodes erfolgreich geladen.", "COM1: Die Uhr ist kaputt.",
                                    "Person 42: 1 Barcodes erfolgreich geladen."}));
    EXPECT_TRUE(driver.scanners[1].cleared);
    EXPECT_TRUE(driver.scanners[2].cleared);
    EXPECT_EQ(SplitLines(ReadBytes(LinearFile())).size(), 2u);
    EXPECT_TRUE(reader->LogFailed());
}

TEST_F(SymbolReaderTest, UnreadableRawLogIsKeptAsItIs)
{
    ForceDirectories(RawLog("2024_3_8-1A2003F100B.txt")); // a directory stands in for an unreadable file
    ScriptedDriver driver;
    driver.scanners[1] = MappedScanner({});
    driver.scanners[1].dataAvailableResult = 1;
    auto reader = MakeReader(driver);
    std::string summary;
    reader->DownloadAllPorts(summary);
    EXPECT_EQ(messages, (StringList{"Person 42: 0 Barcodes erfolgreich geladen.",
                                    "Die Logdatei konnte nicht erstellt werden. Datei \"" +
                                        RawLog("2024_3_8-1A2003F100B.txt") + "\": Der Pfad ist ein Verzeichnis."}));
    EXPECT_TRUE(DirectoryExists(RawLog("2024_3_8-1A2003F100B.txt")));
}

TEST_F(SymbolReaderTest, LinearFileLockedByAnotherProcess)
{
    ScriptedDriver driver;
    driver.scanners[1] = MappedScanner({"31234", "217"});
    auto reader = MakeReader(driver);
    WriteBytes(LinearFile(), "earlier\r\n");
    std::string summary;
    {
        test::LockHolder other(LinearFile(), test::LockHolder::Kind::RecordLock);
        try {
            reader->DownloadAllPorts(summary);
            FAIL() << "wrote a locked Linear file";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), "Die Linear-Datei \"" + LinearFile() +
                                                 "\" kann nicht geöffnet werden. Die Datei wird von einem anderen "
                                                 "Prozess verwendet.");
        }
        EXPECT_FALSE(driver.scanners[1].cleared);
    }
    ASSERT_TRUE(reader->DownloadAllPorts(summary));
    EXPECT_TRUE(driver.scanners[1].cleared);
    EXPECT_EQ(ReadBytes(LinearFile()), "earlier\r\nAB-07/03/2024-14:05-1000042-3123400000000000-2000017-00-00\r\n");
}

TEST_F(SymbolReaderTest, AppendingCompletesTheLastLineEnd)
{
    const std::string line = "AB-07/03/2024-14:05-1000042-3000000000000000-2000000-00-00\r\n";
    struct Case { const char* before; std::string after; };
    const Case cases[] = {
        {"X1\r\n", "X1\r\n" + line}, {"X2\r", "X2\r\n" + line}, {"X3", "X3\r\n" + line},
        {"X4\n", "X4\n" + line},       {"", line},
    };
    for (const Case& c : cases) {
        WriteBytes(LinearFile(), c.before);
        AppendLines({{"1", 42, {2024, 3, 7, 14, 5, 9, 0}}});
        EXPECT_EQ(ReadBytes(LinearFile()), c.after) << c.before;
    }
}

TEST_F(SymbolReaderTest, LinearFileWithoutLinesIsRemoved)
{
    WriteBytes(LinearFile(), "");
    AppendLines({});
    EXPECT_FALSE(FileExists(LinearFile()));
    WriteBytes(LinearFile(), "\r\n");
    AppendLines({});
    EXPECT_EQ(ReadBytes(LinearFile()), "\r\n");
    EXPECT_THROW(AppendLinearLines("", {}, {}, texts_, events_.message), Error);
}

// Another run that finds nothing creates the Linear file and removes it again, over and over, while
// this one appends; the moment between opening the file and locking it is widened, so that the
// removal often falls into it.
TEST_F(SymbolReaderTest, LinearFileRemovedByAnotherRunLosesNoLine)
{
    const pid_t remover = fork();
    if (remover == 0) {
        try {
            for (;;) {
                AppendLines({});
                std::this_thread::sleep_for(std::chrono::milliseconds(1)); // lets the appending run in
            }
        } catch (...) {
            _exit(1);
        }
    }
    // The first openings wait between open and lock, so that the other run removes the file in
    // between; the later ones do not, or the appends would wait for a moment when it does not.
    static int widened;
    widened = 0;
    BetweenOpenAndLockHook = [] {
        if (widened++ < 5)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    constexpr int kAppends = 40;
    for (int i = 0; i < kAppends; ++i)
        AppendLines({{"2" + std::to_string(100000 + i), 42, {2024, 3, 7, 14, 5, 9, 0}}});
    BetweenOpenAndLockHook = nullptr;
    kill(remover, SIGKILL);
    int status = 0;
    waitpid(remover, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the removing run failed";
    const std::string content = ReadBytes(LinearFile());
    for (int i = 0; i < kAppends; ++i)
        EXPECT_NE(content.find("-2" + std::to_string(100000 + i) + "-00-00\r\n"), std::string::npos) << i;
}

// A scanner that never confirms a clear keeps its scans. What was committed for it is remembered, so
// over five passes each scan reaches the Linear file once, also those scanned between the passes;
// once the scanner is cleared, the memory goes.
TEST_F(SymbolReaderTest, ScannerThatNeverConfirmsItsClearAddsEachScanOnce)
{
    ScriptedDriver driver;
    driver.scanners[31] = MappedScanner({});
    driver.scanners[31].clearResult = kScannerBadAnswer;
    auto reader = MakeReader(driver, {31});
    const std::string warning = "ACHTUNG!! Das Gerät von Person 42 an COM31 hat das Löschen der Barcodes nicht "
                                "bestätigt. Sie sind in der Linear-Datei und können beim nächsten Download ein "
                                "zweites Mal ankommen.";
    std::string summary;
    StringList lines;
    for (int pass = 1; pass <= 5; ++pass) {
        const DateTimeParts time{2024, 3, 7, 14, 5 + 2 * pass, 9, 0};
        driver.scanners[31].packets.push_back(ScriptedDriver::Packet("3" + std::to_string(pass), time));
        lines.push_back("AB-07/03/2024-14:" + ZeroPad(5 + 2 * pass, 2) + "-1000042-3" + std::to_string(pass) +
                        "00000000000000-2000000-00-00");
        messages.clear();
        ASSERT_TRUE(reader->DownloadAllPorts(summary));
        StringList told{"Person 42: 1 Barcodes erfolgreich geladen."};
        if (pass > 1)
            told.push_back("Person 42: " + std::to_string(pass - 1) +
                           " Barcodes standen schon in der Linear-Datei und wurden nicht noch einmal geschrieben.");
        told.push_back(warning);
        EXPECT_EQ(messages, told) << "pass " << pass;
        EXPECT_EQ(SplitLines(ReadBytes(LinearFile())), lines) << "pass " << pass;
    }
    driver.scanners[31].clearResult = 0;
    messages.clear();
    ASSERT_TRUE(reader->DownloadAllPorts(summary));
    EXPECT_EQ(SplitLines(ReadBytes(LinearFile())), lines);
    EXPECT_TRUE(driver.scanners[31].cleared);
    EXPECT_FALSE(FileExists(dir_ / "NichtGeloescht.log"));
    driver.scanners[31].packets = {ScriptedDriver::Packet("399", {2024, 3, 7, 15, 0, 0, 0})};
    ASSERT_TRUE(reader->DownloadAllPorts(summary));
    EXPECT_EQ(SplitLines(ReadBytes(LinearFile())).size(), 6u);
}

// The scans' raw log is on the disk, with every new name in its directory, before the scanner is
// cleared: a crash right after the clear leaves every scan where "Aus Dateien" finds it. A failure
// at that very moment loses nothing and delivers nothing twice.
TEST_F(SymbolReaderTest, RawLogIsOnTheDiskBeforeTheClear)
{
    static std::vector<std::string>* synced = nullptr;
    std::vector<std::string> syncs;
    synced = &syncs;
    ScriptedDriver driver;
    driver.scanners[1] = MappedScanner({"31234"});
    std::string rawLogAtClear;
    std::string linearAtClear;
    std::vector<std::string> syncsAtClear;
    bool failTheClear = true;
    driver.onCall = [&](std::int32_t, const std::string& call) {
        if (call != "csp2ClearData")
            return;
        rawLogAtClear = ReadBytes(RawLog("2024_3_7-1A2003F100B.txt"));
        linearAtClear = ReadBytes(LinearFile());
        syncsAtClear = syncs;
        if (failTheClear)
            throw Error("Senden fehlgeschlagen");
    };
    auto reader = MakeReader(driver);
    DirectorySyncedHook = [](const std::string& directory) { synced->push_back(directory); };
    std::string summary;
    ASSERT_TRUE(reader->DownloadAllPorts(summary));
    DirectorySyncedHook = nullptr;
    const std::string line = "AB-07/03/2024-14:05-1000042-3123400000000000-2000000-00-00\r\n";
    EXPECT_EQ(rawLogAtClear, "1A2003F100B - 07.03.2024 14:05:09 - 31234\r\n");
    EXPECT_EQ(linearAtClear, line);
    // The new Linear file's and Log/'s names in the program directory, the raw log's in Log/.
    const std::string program = ExtractFileDir(dir_.Path());
    EXPECT_EQ(syncsAtClear, (std::vector<std::string>{program, program, program + "/Log"}));
    EXPECT_FALSE(driver.scanners[1].cleared);
    EXPECT_TRUE(reader->LogFailed());

    failTheClear = false;
    ASSERT_TRUE(reader->DownloadAllPorts(summary));
    EXPECT_EQ(ReadBytes(LinearFile()), line);
    EXPECT_TRUE(driver.scanners[1].cleared);
}

// A scan whose time gives no date has no Linear line; its raw log line is all there is of it. When
// that cannot be written, the scanner keeps its scans, and the run says why and fails; the scans
// already in the Linear file do not arrive a second time.
TEST_F(SymbolReaderTest, ScanWithoutADateStaysOnTheScannerWhenItsRawLogFails)
{
    WriteBytes(dir_ / "Log", "a file where the directory should be");
    ScriptedDriver driver;
    driver.scanners[1] = MappedScanner({"31234"});
    driver.scanners[1].packets.push_back(ScriptedDriver::Packet("0077", {2024, 13, 7, 14, 5, 9, 0}));
    auto reader = MakeReader(driver);
    std::string summary;
    try {
        reader->DownloadAllPorts(summary);
        ADD_FAILURE() << "the run did not fail";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Der Scanner von Person 42 an COM1 wird nicht gelöscht: ein Barcode mit unlesbarer Zeit steht nur im "
                  "Rohdaten-Log, und das konnte nicht geschrieben werden. Die übrigen Barcodes sind in der "
                  "Linear-Datei und werden nicht noch einmal geschrieben.");
    }
    EXPECT_FALSE(driver.scanners[1].cleared);
    const std::string line = "AB-07/03/2024-14:05-1000042-3123400000000000-2000000-00-00\r\n";
    EXPECT_EQ(ReadBytes(LinearFile()), line);
    // One for the day of the scan, one for today's file, where the scan without a date goes.
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                            [](const std::string& m) { return m.starts_with("Die Logdatei konnte nicht erstellt werden."); }),
              2);

    DeleteFile(dir_ / "Log");
    messages.clear();
    ASSERT_TRUE(reader->DownloadAllPorts(summary));
    EXPECT_EQ(ReadBytes(LinearFile()), line);
    EXPECT_TRUE(driver.scanners[1].cleared);
    EXPECT_NE(ReadBytes(RawLog("2024_3_8-1A2003F100B.txt")).find("0077 - Fehler"), std::string::npos);
}

// When neither the raw log nor the memory of kept scans can be written, keeping the scans would have
// every later pass append the dated ones again: the scanner is cleared after all, each line arrives
// once, and the scan without a date is named in the messages; the run says that a log failed.
TEST_F(SymbolReaderTest, ScanWithoutADateLeavesWithTheOthersWhenItsScannerCannotBeRemembered)
{
    WriteBytes(dir_ / "Log", "a file where the directory should be");
    ForceDirectories(dir_ / "NichtGeloescht.log");
    ScriptedDriver driver;
    driver.scanners[1] = MappedScanner({"31234"});
    driver.scanners[1].packets.push_back(ScriptedDriver::Packet("0077", {2024, 13, 7, 14, 5, 9, 0}));
    auto reader = MakeReader(driver);
    std::string summary;
    ASSERT_TRUE(reader->DownloadAllPorts(summary));
    EXPECT_TRUE(driver.scanners[1].cleared);
    EXPECT_TRUE(reader->LogFailed());
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [](const std::string& m) {
        return m.starts_with("Zeile: ") && m.find("0077") != std::string::npos;
    }));
    ASSERT_TRUE(reader->DownloadAllPorts(summary));
    EXPECT_EQ(ReadBytes(LinearFile()), "AB-07/03/2024-14:05-1000042-3123400000000000-2000000-00-00\r\n");
}

TEST_F(SymbolReaderTest, SetAllClocks)
{
    ScriptedDriver driver;
    driver.scanners[1] = MappedScanner({"1"});
    driver.scanners[2] = MappedScanner({});
    driver.scanners[2].deviceId = kUnmapped;
    driver.scanners[2].setTimeResult = -10;
    driver.scanners[3].initResult = -1;
    driver.scanners[4].setTimeResult = kScannerNoAnswer; // an empty cradle: no device ID
    RunSettings settings = Settings({1, 2, 3, 4});
    settings.ports.SetPath(3, "/dev/ttyUSB3");
    EXPECT_FALSE(SetAllClocks(driver, settings, texts_, {}, events_.message));
    const StringList setClock{"csp2GetTime", "csp2SetTime", "csp2GetDeviceId", "csp2GetDeviceId", "csp2GetStatus", "csp2Restore"};
    StringList expected{"csp2Init(1)"};
    expected.insert(expected.end(), setClock.begin(), setClock.end());
    expected.push_back("csp2Init(2)");
    expected.insert(expected.end(), setClock.begin(), setClock.end());
    expected.insert(expected.end(), {"csp2Init(3)", "csp2Init(4)"});
    expected.insert(expected.end(), setClock.begin(), setClock.end());
    EXPECT_EQ(driver.calls, expected);
    EXPECT_EQ(messages, (StringList{"Die Zeit wurde an Geräte 1A2003F100B übertragen.",
                                    "ACHTUNG!! Die Zeit nicht wurde an Geräte CAFE übertragen.",
                                    "COM3: Das Gerät /dev/ttyUSB3 ist nicht erreichbar: es ist nicht vorhanden "
                                    "(Adapter nicht eingesteckt?).",
                                    "ACHTUNG!! Die Zeit nicht wurde an Geräte  übertragen."}));
    EXPECT_EQ(ReadBytes(RawLog("2024_3_8-CAFE.txt")), "CAFE - 08.03.2024 10:00:00 - Zeit nicht gesetzt\r\n");
    EXPECT_FALSE(FileExists(RawLog("2024_3_8-.txt"))); // no raw log without a device ID
    EXPECT_FALSE(driver.scanners[1].cleared);

    messages.clear();
    SetAllClocks(driver, Settings({}), texts_, {}, events_.message);
    EXPECT_TRUE(messages.empty());
}

TEST_F(SymbolReaderTest, PacketsOfAnyBytesNeverCrash)
{
    ScriptedDriver driver;
    ScriptedDriver::Scanner s = MappedScanner({});
    std::uint32_t seed = 12345;
    const auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int i = 0; i < 300; ++i) {
        cs1504::Bytes packet(next() % 140);
        for (auto& b : packet)
            b = static_cast<std::uint8_t>(next() >> 16);
        s.packets.push_back(packet);
    }
    s.packets.push_back(ScriptedDriver::Packet(std::string("\x01\x7F\xFF\t", 4), kScanTime));
    driver.scanners[1] = s;
    auto reader = MakeReader(driver);
    std::string summary;
    EXPECT_NO_THROW(reader->DownloadAllPorts(summary));
    EXPECT_TRUE(driver.scanners[1].cleared);
    EXPECT_EQ(messages.back().substr(0, 10), "Person 42:");
}

} // namespace
} // namespace barvik

namespace barvik {
namespace {

// What the scanner tells about itself: a low battery, and a clock off by more than a minute, which
// is read before the clock is set. The PC's clock stands at 10:00:00.
TEST_F(SymbolReaderTest, LowBatteryAndClockDriftAreReported)
{
    const std::string battery = "Batterie des Gerätes 1A2003F100B ist schwach.";
    const std::string loaded = "Person 42: 1 Barcodes erfolgreich geladen.";
    const auto drift = [](const std::string& seconds) {
        return "Die Uhr des Gerätes 1A2003F100B wich um " + seconds + " Sekunden von der Zeit des PCs ab.";
    };
    const auto driftLine = [](const std::string& seconds) {
        return "1A2003F100B - 08.03.2024 10:00:00 - Uhr wich um " + seconds + " Sekunden ab\r\n";
    };
    const std::string clockSet = "1A2003F100B - 08.03.2024 10:00:00 - Zeit gesetzt\r\n";
    struct Row {
        const char* name;
        std::int32_t status;
        std::optional<DateTimeParts> clock;
        StringList messages;
        std::string clockLog;
    };
    const std::vector<Row> rows{
        {"battery low", kBatteryLowStatus, std::nullopt, {battery, loaded}, clockSet},
        {"5 minutes ahead", 0, DateTimeParts{2024, 3, 8, 10, 5, 0, 0}, {loaded, drift("300")}, driftLine("300") + clockSet},
        {"61 seconds behind", 0, DateTimeParts{2024, 3, 8, 9, 58, 59, 0}, {loaded, drift("-61")}, driftLine("-61") + clockSet},
        {"60 seconds behind: within bounds", 0, DateTimeParts{2024, 3, 8, 9, 59, 0, 0}, {loaded}, clockSet},
        {"both", kBatteryLowStatus, DateTimeParts{2024, 3, 1, 10, 0, 0, 0}, {battery, loaded, drift("-604800")},
         driftLine("-604800") + clockSet},
    };
    const std::string clockLogFile = RawLog("2024_3_8-1A2003F100B.txt");
    for (const Row& row : rows) {
        messages.clear();
        DeleteFile(clockLogFile);
        ScriptedDriver driver;
        driver.scanners[1] = MappedScanner({"1"});
        driver.scanners[1].status = row.status;
        driver.scanners[1].clock = row.clock;
        auto reader = MakeReader(driver);
        std::string summary;
        reader->DownloadAllPorts(summary);
        EXPECT_EQ(messages, row.messages) << row.name;
        EXPECT_EQ(ReadBytes(clockLogFile), row.clockLog) << row.name;

        // "Zeit setzen" tells the same.
        messages.clear();
        SetAllClocks(driver, Settings(), texts_, {}, events_.message);
        StringList expected;
        if (row.messages.back() != loaded)
            expected.push_back(row.messages.back());
        if (row.status == kBatteryLowStatus)
            expected.push_back(battery);
        expected.push_back("Die Zeit wurde an Geräte 1A2003F100B übertragen.");
        EXPECT_EQ(messages, expected) << row.name;
    }
}

} // namespace
} // namespace barvik
