// All ports are opened, woken and asked for data at once; the downloads follow in port order.
#include "download/EngineFixture.h"
#include "support/ScriptedDriver.h"

#include <condition_variable>
#include <filesystem>

namespace barvik {
namespace {

using test::ReadBytes;
using test::ScriptedDriver;

const DateTimeParts kScanTime{2024, 3, 7, 14, 5, 9, 0};
const StringList kPorts{"31", "32", "33", "34", "35", "36"};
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

    Pass RunPass(ScriptedDriver& driver)
    {
        messages.clear();
        std::filesystem::remove(LinearFile());
        std::filesystem::remove_all(RawLog(""));
        auto reader = MakeReader(driver, kPorts);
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
// begun, which only happens when they run at the same time. The ports are then closed in port order.
TEST_F(ParallelProbeTest, EmptyCradlesWaitAtTheSameTimeAndPortsAreVisitedInOrder)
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
    EXPECT_EQ(closed, (std::vector<std::int32_t>{31, 32, 33, 34, 35, 36}));
    EXPECT_EQ(messages.front(), "Person 42: 2 Barcodes erfolgreich geladen.");
}

// A stop ends the pass after the port it is on; the ports probed beside it are only closed again.
TEST_F(ParallelProbeTest, StopLeavesTheFurtherPortsUntouched)
{
    ScriptedDriver driver;
    driver.parallel = true;
    SetUpScanners(driver);
    driver.scanners[35] = driver.scanners[33];
    auto reader = MakeReader(driver, kPorts);
    std::stop_source stop;
    reader->Stop = stop.get_token();
    driver.onCall = [&](std::int32_t, const std::string& call) {
        if (call == "csp2ClearData")
            stop.request_stop();
    };
    std::string summary;
    ASSERT_TRUE(reader->DownloadAllPorts(summary));
    EXPECT_EQ(summary, "Port, 31, 32, 33");
    EXPECT_TRUE(driver.scanners[33].cleared);
    EXPECT_FALSE(driver.scanners[35].cleared);
    EXPECT_TRUE(driver.scanners[35].timeSet.empty());
    EXPECT_EQ(std::count(driver.calls.begin(), driver.calls.end(), "csp2Restore"),
              std::count_if(driver.calls.begin(), driver.calls.end(), [](const std::string& c) { return c.starts_with("csp2Init"); }));
}

} // namespace
} // namespace barvik
