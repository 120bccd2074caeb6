// All ports are visited at once; their lines, raw logs and messages come out in port order.
#include "download/EngineFixture.h"
#include "download/DeviceMapping.h"
#include "support/ScriptedDriver.h"

#include <condition_variable>
#include <filesystem>

namespace barvik {
namespace {

using test::ReadBytes;
using test::ScriptedDriver;

const DateTimeParts kScanTime{2024, 3, 7, 14, 5, 9, 0};
const std::vector<std::int32_t> kPorts{31, 32, 33, 34, 35, 36};
const std::vector<std::int32_t> kSilentPorts{31, 32, 34, 35};

// Four empty cradles, a scanner of person 42 on port 33 and one that answers garbage on port 36.
void SetUpScanners(ScriptedDriver& driver)
{
    for (const std::int32_t port : kSilentPorts)
        driver.scanners[port].wakeUpResult = kScannerNoAnswer;
    ScriptedDriver::Scanner& scanner = driver.scanners[33];
    scanner.deviceId = {0x00, 0x00, 0x01, 0xA2, 0x00, 0x3F, 0x10, 0x0B};
    scanner.packets = {ScriptedDriver::Packet("31234", kScanTime), ScriptedDriver::Packet("217", kScanTime)};
    driver.scanners[36].wakeUpResult = kScannerBadAnswer;
}

class ParallelProbeTest : public test::EngineFixture {
protected:
    struct Pass {
        std::string summary;
        StringList messages;
        std::string linear;
        std::map<std::string, std::string> rawLogs;
        bool cleared = false;
    };

    Pass RunPass(ScriptedDriver& driver, const std::vector<std::int32_t>& ports = kPorts, const StringList& mapping = {})
    {
        messages.clear();
        std::filesystem::remove(LinearFile());
        std::filesystem::remove_all(RawLog(""));
        RunSettings settings = Settings(ports);
        if (!mapping.empty())
            settings.deviceMapping = mapping;
        auto reader = MakeReader(driver, settings);
        Pass pass;
        reader->DownloadAllPorts(pass.summary);
        pass.messages = messages;
        pass.linear = ReadBytes(LinearFile());
        for (const auto& file : std::filesystem::directory_iterator(RawLog("")))
            pass.rawLogs[file.path().filename()] = ReadBytes(file.path());
        pass.cleared = driver.scanners[33].cleared;
        return pass;
    }
};

TEST_F(ParallelProbeTest, PassGivesExactlyWhatOnePortAtATimeGives)
{
    ScriptedDriver sequential;
    SetUpScanners(sequential);
    const Pass expected = RunPass(sequential);
    ASSERT_EQ(expected.summary, "Port, 31, 32, 33, 34, 35, 36-Error:-11");
    ASSERT_EQ(expected.messages, (StringList{"Person 42: 2 Barcodes erfolgreich geladen.",
                                             "COM36: Der Scanner konnte nicht gelesen werden (unlesbare Antwort). Seine "
                                             "Barcodes bleiben auf dem Scanner."}));
    ASSERT_FALSE(expected.linear.empty());
    ASSERT_EQ(expected.rawLogs.size(), 2u);

    ScriptedDriver parallel;
    parallel.parallel = true;
    SetUpScanners(parallel);
    const Pass got = RunPass(parallel);
    EXPECT_EQ(got.summary, expected.summary);
    EXPECT_EQ(got.messages, expected.messages);
    EXPECT_EQ(got.linear, expected.linear);
    EXPECT_EQ(got.rawLogs, expected.rawLogs);
    EXPECT_TRUE(got.cleared);
    EXPECT_EQ(std::count(parallel.calls.begin(), parallel.calls.end(), "csp2Restore"), 6);
}

// The empty cradles' waits for an answer overlap: each silent wake-up is held until all four have
// begun, which only happens when they run at the same time. Every port is closed once, and the
// messages still come in port order.
TEST_F(ParallelProbeTest, EmptyCradlesWaitAtTheSameTimeAndEveryPortIsClosed)
{
    ScriptedDriver driver;
    driver.parallel = true;
    SetUpScanners(driver);
    std::mutex mutex;
    std::condition_variable allArrived;
    std::size_t waiting = 0;
    std::vector<std::int32_t> overlapped;
    std::vector<std::int32_t> closed;
    driver.onCall = [&](std::int32_t port, const std::string& call) {
        std::unique_lock lock(mutex);
        if (call == "csp2Restore")
            closed.push_back(port);
        if (call != "csp2WakeUp" || std::find(kSilentPorts.begin(), kSilentPorts.end(), port) == kSilentPorts.end())
            return;
        ++waiting;
        allArrived.notify_all();
        if (allArrived.wait_for(lock, std::chrono::seconds(20), [&] { return waiting == kSilentPorts.size(); }))
            overlapped.push_back(port);
    };
    auto reader = MakeReader(driver, kPorts);
    std::string summary;
    ASSERT_TRUE(reader->DownloadAllPorts(summary));
    std::sort(overlapped.begin(), overlapped.end());
    EXPECT_EQ(overlapped, kSilentPorts);
    std::sort(closed.begin(), closed.end());
    EXPECT_EQ(closed, (std::vector<std::int32_t>{31, 32, 33, 34, 35, 36}));
    EXPECT_EQ(messages.front(), "Person 42: 2 Barcodes erfolgreich geladen.");
}

// Ten scanners of different sizes; the first port's scanner is held in its clear until all the others
// have set their clocks, so the ports finish in an order unlike port order. The Linear file, the raw
// logs, the messages and the summary are byte for byte those of one port after another.
TEST_F(ParallelProbeTest, PortsFinishingOutOfOrderGiveWhatOnePortAtATimeGives)
{
    std::vector<std::int32_t> ports;
    StringList mapping;
    const auto setUp = [&](ScriptedDriver& driver) {
        ports.clear();
        mapping.clear();
        for (std::int32_t port = 31; port <= 40; ++port) {
            ScriptedDriver::Scanner& scanner = driver.scanners[port];
            scanner.deviceId = {0, 0, 0, 0, 0, 0, 0x0B, static_cast<std::uint8_t>(port)};
            for (std::int32_t i = 0; i <= (port * 7) % 11; ++i)
                scanner.packets.push_back(ScriptedDriver::Packet(std::to_string(port * 1000 + i), kScanTime));
            ports.push_back(port);
            mapping.push_back(DeviceIdText(scanner.deviceId) + "=" + std::to_string(port + 100));
        }
        driver.scanners[36].status = kBatteryLowStatus;
    };
    ScriptedDriver sequential;
    setUp(sequential);
    const Pass expected = RunPass(sequential, ports, mapping);
    ASSERT_EQ(messages.size(), 11u); // ten scanners, one with a low battery

    ScriptedDriver atOnce;
    atOnce.parallel = true;
    setUp(atOnce);
    std::mutex mutex;
    std::condition_variable changed;
    int clocksSet = 0;
    bool heldUntilTheOthersWereDone = false;
    atOnce.onCall = [&](std::int32_t port, const std::string& call) {
        std::unique_lock lock(mutex);
        if (call == "csp2SetTime" && port != 31) {
            ++clocksSet;
            changed.notify_all();
        }
        if (call == "csp2ClearData" && port == 31)
            heldUntilTheOthersWereDone = changed.wait_for(lock, std::chrono::seconds(20), [&] { return clocksSet == 9; });
    };
    const Pass got = RunPass(atOnce, ports, mapping);
    EXPECT_TRUE(heldUntilTheOthersWereDone);
    EXPECT_EQ(got.summary, expected.summary);
    EXPECT_EQ(got.messages, expected.messages);
    EXPECT_EQ(got.linear, expected.linear);
    EXPECT_EQ(got.rawLogs, expected.rawLogs);
}

// A stop in the middle of a pass leaves every scanner either untouched (no lines, no clear, no
// clock) or written and cleared; the summary names exactly the ports committed, in port order.
TEST_F(ParallelProbeTest, StopLeavesEveryScannerUntouchedOrWrittenAndCleared)
{
    ScriptedDriver driver;
    driver.parallel = true;
    SetUpScanners(driver);
    driver.scanners[35] = driver.scanners[33];
    driver.scanners[35].deviceId[7] = 0x0C; // 1A2003F100C, mapped below
    RunSettings settings = Settings(kPorts);
    settings.deviceMapping.push_back("1A2003F100C=43");
    std::stop_source stop;
    auto reader = MakeReader(driver, settings, stop.get_token());
    driver.onCall = [&](std::int32_t, const std::string& call) {
        if (call == "csp2ClearData")
            stop.request_stop();
    };
    std::string summary;
    ASSERT_TRUE(reader->DownloadAllPorts(summary));
    EXPECT_TRUE(std::string("Port, 31, 32, 33, 34, 35, 36-Error:-11").starts_with(summary)) << summary;
    EXPECT_TRUE(driver.scanners[33].cleared);
    const std::string linear = ReadBytes(LinearFile());
    const bool written = linear.find("1000043") != std::string::npos;
    EXPECT_EQ(driver.scanners[35].cleared, written);
    EXPECT_EQ(!driver.scanners[35].timeSet.empty(), written);
    EXPECT_EQ(summary.find(", 35") != std::string::npos, written);
    EXPECT_EQ(std::count(driver.calls.begin(), driver.calls.end(), "csp2Restore"),
              std::count_if(driver.calls.begin(), driver.calls.end(), [](const std::string& c) { return c.starts_with("csp2Init"); }));
}

// A port's messages reach the memo as soon as it and the ports before it are finished, not only when
// the whole pass is: the second scanner's clock, or even its read, waits for the first scanner's
// message.
TEST_F(ParallelProbeTest, MessagesArriveWhileLaterPortsAreStillBusy)
{
    for (const std::string held : {"csp2SetTime", "csp2ReadData"}) {
        SCOPED_TRACE(held);
        messages.clear();
        ScriptedDriver driver;
        driver.parallel = true;
        SetUpScanners(driver);
        driver.scanners[35] = driver.scanners[33];
        std::mutex mutex;
        std::condition_variable told;
        events_.message = [&](const std::string& text) {
            const std::lock_guard lock(mutex);
            messages.push_back(text);
            told.notify_all();
        };
        bool firstToldInTime = false;
        driver.onCall = [&](std::int32_t port, const std::string& call) {
            if (port != 35 || call != held)
                return;
            std::unique_lock lock(mutex);
            firstToldInTime = told.wait_for(lock, std::chrono::seconds(20), [&] { return !messages.empty(); });
        };
        auto reader = MakeReader(driver, {33, 35});
        std::string summary;
        ASSERT_TRUE(reader->DownloadAllPorts(summary));
        EXPECT_TRUE(firstToldInTime);
        EXPECT_EQ(messages,
                  (StringList{"Person 42: 2 Barcodes erfolgreich geladen.", "Person 42: 2 Barcodes erfolgreich geladen."}));
    }
}

// A stop during the first port's wake-up ends the pass after that port at the latest: the scanners
// after it keep their scans, although they were read at the same time.
TEST_F(ParallelProbeTest, StopCommitsNoPortAfterTheOneThePassIsOn)
{
    ScriptedDriver driver;
    driver.parallel = true;
    SetUpScanners(driver);
    driver.scanners[35] = driver.scanners[33];
    std::stop_source stop;
    auto reader = MakeReader(driver, Settings(kPorts), stop.get_token());
    driver.onCall = [&](std::int32_t port, const std::string& call) {
        if (port == 31 && call == "csp2WakeUp")
            stop.request_stop();
    };
    std::string summary;
    reader->DownloadAllPorts(summary);
    EXPECT_TRUE(summary == "Port" || summary == "Port, 31") << summary; // the stop may come before the pass reaches it
    EXPECT_FALSE(driver.scanners[33].cleared);
    EXPECT_FALSE(driver.scanners[35].cleared);
    EXPECT_TRUE(driver.scanners[33].timeSet.empty());
    EXPECT_FALSE(FileExists(LinearFile()));
    EXPECT_TRUE(messages.empty());
}

// "Zeit setzen" visits all ports at once; the first port's clock is held until the others are set,
// and its messages still come first.
TEST_F(ParallelProbeTest, ClocksAreSetAtOnceAndToldInPortOrder)
{
    ScriptedDriver driver;
    driver.parallel = true;
    for (const std::int32_t port : {31, 32, 33})
        driver.scanners[port].deviceId = {0, 0, 0, 0, 0, 0, 0x0B, static_cast<std::uint8_t>(port)};
    std::mutex mutex;
    std::condition_variable changed;
    int othersSet = 0;
    bool heldUntilTheOthersWereSet = false;
    driver.onCall = [&](std::int32_t port, const std::string& call) {
        if (call != "csp2SetTime")
            return;
        std::unique_lock lock(mutex);
        if (port == 31) {
            heldUntilTheOthersWereSet = changed.wait_for(lock, std::chrono::seconds(20), [&] { return othersSet == 2; });
        } else {
            ++othersSet;
            changed.notify_all();
        }
    };
    SetAllClocks(driver, Settings({31, 32, 33}), texts_, {}, events_.message);
    EXPECT_TRUE(heldUntilTheOthersWereSet);
    EXPECT_EQ(messages, (StringList{"Die Zeit wurde an Geräte B1F übertragen.", "Die Zeit wurde an Geräte B20 übertragen.",
                                    "Die Zeit wurde an Geräte B21 übertragen."}));
    for (const std::int32_t port : {31, 32, 33})
        EXPECT_FALSE(driver.scanners[port].timeSet.empty()) << port;
}

} // namespace
} // namespace barvik
