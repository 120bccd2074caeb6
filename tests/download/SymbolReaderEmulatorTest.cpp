#include "download/Cs1504SerialDriver.h"
#include "download/EngineFixture.h"
#include "emulator/Cs1504Emulator.h"
#include "platform/Error.h"
#include "support/LockHolder.h"
#include "support/ShortTiming.h"

#include <filesystem>

namespace barvik {
namespace {

using namespace std::chrono;
using test::kShortTiming;
using test::ReadBytes;

constexpr std::array<std::uint8_t, 8> kIdOfPerson42{0, 0, 0x01, 0xA2, 0x00, 0x3F, 0x10, 0x0B};
constexpr std::array<std::uint8_t, 8> kIdOfPerson7{0, 0, 0, 0, 0, 0, 0x0B, 0x0B};

// By default the scanner's clock is half a minute behind the PC's, too little to be reported.
EmulatorConfig Scanner(std::array<std::uint8_t, 8> id, std::vector<EmulatedScan> scans,
                       DateTimeParts clock = {2024, 3, 8, 9, 59, 30, 0})
{
    EmulatorConfig config;
    config.deviceId = id;
    config.scans = std::move(scans);
    config.clock = clock;
    return config;
}

// What the scanners of persons 42 and 7 below leave in the Linear file and in the raw log of 7 March.
constexpr const char* kLinearOfPersons42And7 = "AB-07/03/2024-14:05-1000042-3123400000000000-2000017-00-00\r\n"
                                               "LK-07/03/2024-14:07-1000042-3000000000000000-2000000-00-00\r\n"
                                               "AB-08/03/2024-09:59-1000007-3000000000000000-2000000-00-00\r\n";
constexpr const char* kScansOfPerson42 = "1A2003F100B - 07.03.2024 14:05:09 - 31234\r\n"
                                         "1A2003F100B - 07.03.2024 14:05:40 - 217\r\n"
                                         "1A2003F100B - 07.03.2024 14:07:00 - 2777777\r\n";

// Three emulated scanners on ports 1 to 3: persons 42 and 7, and one nobody is mapped to.
class SymbolReaderEmulatorTest : public test::EngineFixture {
protected:
    Cs1504Emulator first_{Scanner(kIdOfPerson42,
                                  {{"31234", 0x16, {2024, 3, 7, 14, 5, 9, 0}},
                                   {"217", 0x16, {2024, 3, 7, 14, 5, 40, 0}},
                                   {"2777777", 0x16, {2024, 3, 7, 14, 7, 0, 0}}})};
    Cs1504Emulator second_{Scanner(kIdOfPerson7, {{"0099", 0x16, {2024, 3, 8, 9, 59, 0, 0}}})};
    Cs1504Emulator unmapped_{
        Scanner({0, 0, 0, 0, 0, 0, 0xCA, 0xFE}, {{"5", 0x16, {2024, 3, 8, 9, 0, 0, 0}}}, {2024, 3, 1, 0, 0, 0, 0})};
    Cs1504SerialDriver driver_{[this](int port) {
        switch (port) {
        case 1: return first_.DevicePath();
        case 2: return unmapped_.DevicePath();
        case 3: return second_.DevicePath();
        default: return std::string("/nonexistent/ttyS9");
        }
    }};
};

TEST_F(SymbolReaderEmulatorTest, OnePassOverThreeScanners)
{
    RunSettings settings = Settings({1, 2, 3, 9});
    settings.ports.SetPath(9, "/nonexistent/ttyS9");
    auto reader = MakeReader(driver_, settings);
    const std::string missing =
        "COM9: Das Gerät /nonexistent/ttyS9 ist nicht erreichbar: es ist nicht vorhanden (Adapter nicht eingesteckt?).";
    std::string summary;
    ASSERT_TRUE(reader->DownloadAllPorts(summary));
    EXPECT_EQ(summary, "Port, 1, 2, 3, 9-Error:-1");
    EXPECT_EQ(messages, (StringList{"Person 42: 3 Barcodes erfolgreich geladen.",
                                    "Die DeviceID CAFE ist keiner Person zugeordnet",
                                    "Person 7: 1 Barcodes erfolgreich geladen.", missing}));
    EXPECT_EQ(ReadBytes(LinearFile()), kLinearOfPersons42And7);
    EXPECT_EQ(ReadBytes(RawLog("2024_3_7-1A2003F100B.txt")), kScansOfPerson42);
    EXPECT_EQ(ReadBytes(RawLog("2024_3_8-1A2003F100B.txt")), "1A2003F100B - 08.03.2024 10:00:00 - Zeit gesetzt\r\n");
    EXPECT_EQ(ReadBytes(RawLog("2024_3_8-B0B.txt")), "B0B - 08.03.2024 09:59:00 - 99\r\n"
                                                      "B0B - 08.03.2024 10:00:00 - Zeit gesetzt\r\n");
    EXPECT_FALSE(FileExists(RawLog("2024_3_8-CAFE.txt")));

    for (Cs1504Emulator* mapped : {&first_, &second_}) {
        EXPECT_EQ(mapped->RemainingScans(), 0u);
        EXPECT_EQ(FormatDateTime("dd.mm.yyyy hh:nn", mapped->ScannerClock()), "08.03.2024 10:00");
    }
    EXPECT_EQ(unmapped_.RemainingScans(), 1u);
    EXPECT_EQ(FormatDateTime("dd.mm.yyyy", unmapped_.ScannerClock()), "01.03.2024");
    for (const std::uint8_t command : unmapped_.ReceivedCommands())
        EXPECT_TRUE(command == cs1504::kInterrogate || command == cs1504::kGetBarcodes || command == cs1504::kPowerDown)
            << int(command);

    // The next pass finds nothing new.
    messages.clear();
    ASSERT_TRUE(reader->DownloadAllPorts(summary));
    EXPECT_EQ(messages, (StringList{"Die DeviceID CAFE ist keiner Person zugeordnet", missing}));
    EXPECT_EQ(ReadBytes(LinearFile()).size(), 3 * 60u);
}

TEST_F(SymbolReaderEmulatorTest, LockedLinearFileKeepsTheScansUntilTheNextPass)
{
    auto reader = MakeReader(driver_, {1, 3});
    std::string summary;
    {
        test::LockHolder other(LinearFile(), test::LockHolder::Kind::RecordLock);
        EXPECT_THROW(reader->DownloadAllPorts(summary), Error);
        EXPECT_EQ(first_.RemainingScans(), 3u);
        // The pass ended before port 3: probed together with port 1, it was never cleared or set.
        EXPECT_EQ(second_.RemainingScans(), 1u);
        for (const std::uint8_t command : second_.ReceivedCommands())
            EXPECT_TRUE(command == cs1504::kInterrogate || command == cs1504::kGetBarcodes || command == cs1504::kPowerDown)
                << int(command);
    }
    ASSERT_TRUE(reader->DownloadAllPorts(summary));
    EXPECT_EQ(ReadBytes(LinearFile()), kLinearOfPersons42And7);
    EXPECT_EQ(ReadBytes(RawLog("2024_3_7-1A2003F100B.txt")), kScansOfPerson42);
    EXPECT_EQ(first_.RemainingScans(), 0u);
}

// A clear without a valid answer is settled by reading the scanner again: one that deleted its scans
// but garbled its answer is fine; one that refuses to clear is asked once more and then reported,
// its scans staying on it.
TEST_F(SymbolReaderEmulatorTest, UnconfirmedClearIsSettledByReadingAgain)
{
    struct Case {
        const char* name;
        EmulatorFault fault;
        std::size_t remaining;
        std::vector<std::uint8_t> commands;
        std::size_t messages;
    };
    using namespace cs1504;
    const Case cases[] = {
        {"garbled answer", EmulatorFault::WrongCrc, 0,
         {kInterrogate, kGetBarcodes, kClearBarcodes, kGetBarcodes, kGetTime, kSetTime, kPowerDown}, 1},
        {"refused", EmulatorFault::Refusal, 1,
         {kInterrogate, kGetBarcodes, kClearBarcodes, kGetBarcodes, kClearBarcodes, kGetTime, kSetTime, kPowerDown}, 2},
    };
    for (const Case& c : cases) {
        messages.clear();
        std::filesystem::remove(LinearFile());
        EmulatorConfig config = Scanner(kIdOfPerson7, {{"0099", 0x16, {2024, 3, 8, 9, 59, 0, 0}}});
        config.fault = c.fault;
        config.faultOnlyFor = kClearBarcodes;
        Cs1504Emulator scanner(config);
        Cs1504SerialDriver driver([&scanner](int) { return scanner.DevicePath(); }, kShortTiming);
        auto reader = MakeReader(driver, {33});
        std::string summary;
        ASSERT_TRUE(reader->DownloadAllPorts(summary)) << c.name;
        EXPECT_EQ(ReadBytes(LinearFile()), "AB-08/03/2024-09:59-1000007-3000000000000000-2000000-00-00\r\n") << c.name;
        EXPECT_EQ(scanner.RemainingScans(), c.remaining) << c.name;
        EXPECT_EQ(scanner.ReceivedCommands(), c.commands) << c.name;
        ASSERT_EQ(messages.size(), c.messages) << c.name;
        EXPECT_EQ(messages[0], "Person 7: 1 Barcodes erfolgreich geladen.") << c.name;
        if (c.messages > 1) {
            EXPECT_TRUE(messages[1].starts_with("ACHTUNG!! Das Gerät von Person 7 an COM33 hat das Löschen")) << messages[1];
        }
    }
}

TEST_F(SymbolReaderEmulatorTest, LongBarcodeBesideAShortOne)
{
    const std::string longCode = "3" + std::string(95, '5');
    Cs1504Emulator scanner(Scanner(kIdOfPerson42, {{longCode, 0x16, {2024, 3, 7, 14, 5, 9, 0}},
                                                   {"217", 0x16, {2024, 3, 7, 14, 5, 40, 0}}}));
    Cs1504SerialDriver driver([&](int) { return scanner.DevicePath(); });
    auto reader = MakeReader(driver, {31});
    std::string summary;
    ASSERT_TRUE(reader->DownloadAllPorts(summary));
    EXPECT_EQ(messages, (StringList{"Person 42: 2 Barcodes erfolgreich geladen."}));
    EXPECT_EQ(ReadBytes(LinearFile()), "AB-07/03/2024-14:05-1000042-3" + longCode.substr(1) + "-2000017-00-00\r\n");
    EXPECT_EQ(ReadBytes(RawLog("2024_3_7-1A2003F100B.txt")), "1A2003F100B - 07.03.2024 14:05:09 - " + longCode +
                                                                 "\r\n1A2003F100B - 07.03.2024 14:05:40 - 217\r\n");
    EXPECT_EQ(scanner.RemainingScans(), 0u);
}

// A scanner whose get-barcodes answer is garbage keeps its scans and is reported, whether the
// program asks for data first or not.
TEST_F(SymbolReaderEmulatorTest, GarbledBarcodesAnswerIsReportedAndTheScansStay)
{
    for (const bool checkData : {true, false}) {
        messages.clear();
        EmulatorConfig config = Scanner(kIdOfPerson42, {{"217", 0x16, {2024, 3, 7, 14, 5, 40, 0}}});
        config.fault = EmulatorFault::Garbage;
        config.faultOnlyFor = cs1504::kGetBarcodes;
        Cs1504Emulator scanner(config);
        Cs1504SerialDriver driver([&](int) { return scanner.DevicePath(); }, kShortTiming);
        RunSettings settings = Settings({31});
        settings.checkDataAvailable = checkData;
        auto reader = MakeReader(driver, settings);
        std::string summary;
        ASSERT_TRUE(reader->DownloadAllPorts(summary));
        EXPECT_EQ(summary, "Port, 31-Error:-11") << checkData;
        EXPECT_EQ(messages, (StringList{"COM31: Der Scanner konnte nicht gelesen werden (unlesbare Antwort). Seine "
                                        "Barcodes bleiben auf dem Scanner."}))
            << checkData;
        EXPECT_EQ(scanner.RemainingScans(), 1u) << checkData;
        EXPECT_FALSE(FileExists(LinearFile())) << checkData;
    }
}

TEST_F(SymbolReaderEmulatorTest, EndlessAnswerFailsWithinItsDeadlineAndTheNextPortIsRead)
{
    EmulatorConfig config = Scanner(kIdOfPerson42, {{"217", 0x16, {2024, 3, 7, 14, 5, 40, 0}}});
    config.fault = EmulatorFault::Endless;
    config.faultOnlyFor = cs1504::kGetBarcodes;
    config.endlessRecordGap = milliseconds(40);
    Cs1504Emulator endless(config);
    Cs1504Emulator good(Scanner(kIdOfPerson7, {{"0099", 0x16, {2024, 3, 8, 9, 59, 0, 0}}}));
    Cs1504SerialDriver driver([&](int port) { return port == 31 ? endless.DevicePath() : good.DevicePath(); },
                              kShortTiming);
    auto reader = MakeReader(driver, {31, 32});
    std::string summary;
    const auto start = steady_clock::now();
    ASSERT_TRUE(reader->DownloadAllPorts(summary));
    // The endless answer gains time only at the wire speed of what it sends, which is slower than
    // the clock, on top of its answer time and pauses; the line is then waited on as long again to
    // become quiet. The bound is generous for a loaded machine.
    EXPECT_LT(steady_clock::now() - start,
              2 * (kShortTiming.answerTimeout + 10 * kShortTiming.interByteTime) + seconds(3));
    EXPECT_EQ(summary, "Port, 31-Error:-16, 32");
    EXPECT_EQ(messages, (StringList{"COM31: Der Scanner konnte nicht gelesen werden (unvollständige Antwort). Seine "
                                    "Barcodes bleiben auf dem Scanner.",
                                    "Person 7: 1 Barcodes erfolgreich geladen."}));
    EXPECT_EQ(endless.RemainingScans(), 1u);
    EXPECT_EQ(good.RemainingScans(), 0u);
}

} // namespace
} // namespace barvik

namespace barvik {
namespace {

// A scanner with a low battery whose clock runs 5 minutes ahead, through the wire: both are told,
// and the clock is right afterwards. The emulator's clock runs on while the PC's stands, so the
// drift is 300 seconds and whatever the test took.
TEST_F(SymbolReaderEmulatorTest, LowBatteryAndDriftingClockOverTheWire)
{
    EmulatorConfig config = Scanner(kIdOfPerson42, {{"217", 0x16, {2024, 3, 7, 14, 5, 40, 0}}}, {2024, 3, 8, 10, 5, 0, 0});
    config.status = cs1504::kStatusBatteryLow;
    Cs1504Emulator scanner(config);
    Cs1504SerialDriver driver([&](int) { return scanner.DevicePath(); });
    auto reader = MakeReader(driver, {31});
    std::string summary;
    ASSERT_TRUE(reader->DownloadAllPorts(summary));
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0], "Batterie des Gerätes 1A2003F100B ist schwach.");
    EXPECT_EQ(messages[1], "Person 42: 1 Barcodes erfolgreich geladen.");
    const std::string prefix = "Die Uhr des Gerätes 1A2003F100B wich um ";
    ASSERT_TRUE(messages[2].starts_with(prefix)) << messages[2];
    const int drift = std::stoi(messages[2].substr(prefix.size()));
    EXPECT_GE(drift, 300);
    EXPECT_LT(drift, 360);
    EXPECT_TRUE(messages[2].ends_with(" Sekunden von der Zeit des PCs ab."));
    EXPECT_EQ(ReadBytes(RawLog("2024_3_8-1A2003F100B.txt")),
              "1A2003F100B - 08.03.2024 10:00:00 - Uhr wich um " + std::to_string(drift) + " Sekunden ab\r\n"
              "1A2003F100B - 08.03.2024 10:00:00 - Zeit gesetzt\r\n");
    EXPECT_EQ(FormatDateTime("dd.mm.yyyy hh:nn", scanner.ScannerClock()), "08.03.2024 10:00");
}

// A scanner answering at the real wire speed: the count moves while its scans arrive, before the
// scanner has told how many there are, and ends at the whole count once it is read.
TEST_F(SymbolReaderEmulatorTest, ProgressCountsTheScansAsTheyArrive)
{
    EmulatorConfig config = Scanner(kIdOfPerson42, {});
    config.paced = true;
    for (int i = 0; i < 40; ++i)
        config.scans.push_back({std::to_string(1000 + i), 0x16, {2024, 3, 7, 14, 5, i, 0}});
    Cs1504Emulator paced(config);
    Cs1504SerialDriver driver([&paced](int) { return paced.DevicePath(); });
    std::vector<std::pair<std::int32_t, std::int32_t>> reports; // scans so far, of how many
    events_.progress = [&reports](std::int32_t port, std::int32_t done, std::int32_t count) {
        EXPECT_EQ(port, 1);
        reports.emplace_back(done, count);
    };
    auto reader = MakeReader(driver, {1});
    std::string summary;
    ASSERT_TRUE(reader->DownloadAllPorts(summary));
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.front().second, -1);
    EXPECT_LT(reports.front().first, 40); // told before the last scan had come
    EXPECT_EQ(reports.back(), std::make_pair(40, 40));
    for (std::size_t i = 1; i < reports.size(); ++i) {
        if (reports[i].second == -1) {
            EXPECT_GT(reports[i].first, reports[i - 1].first);
        }
    }
}

} // namespace
} // namespace barvik
