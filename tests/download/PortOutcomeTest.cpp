/*
 * Checks the PortOutcome that PerformRun gives for each ticked port, both through the portTold
 * event and in RunResult.ports. The first test puts a differently scripted scanner on each of
 * seven ports, then compares every field for each one in port order. The other tests make a step
 * fail after the commit, or block the Linear file or raw log directory with a plain file. They
 * check what the outcome keeps and what it flags.
 */
#include "download/EngineFixture.h"
#include "support/ForwardingDriver.h"
#include "support/ScriptedDriver.h"
#include "platform/Error.h"

#include <filesystem>
#include <utility>

namespace barvik {
namespace {

using test::ScriptedDriver;

using Cradle = PortOutcome::Cradle;

// The one scan time used by every scripted packet here.
const DateTimeParts kScanTime{2024, 3, 7, 14, 5, 9, 0};

class PortOutcomeTest : public test::EngineFixture {};

// One pass over a cradle of every kind: each port's outcome comes as a value, in port order, both
// as the run goes on and in its result.
TEST_F(PortOutcomeTest, EachPortToldSaysWhatItsCradleHeld)
{
    struct Row {
        const char* name;
        ScriptedDriver::Scanner scanner;
        PortOutcome expected;
    };
    // Only the last ID byte varies: 0x0B gives the ID that the mapping "B0B=7" maps, and 0xFE
    // gives one it lacks. The scans get barcodes "30", "31" and so on.
    const auto scanner = [](std::uint8_t idByte, std::size_t scans) {
        ScriptedDriver::Scanner s;
        s.deviceId = {0, 0, 0, 0, 0, 0, 0x0B, idByte};
        for (std::size_t i = 0; i < scans; ++i)
            s.packets.push_back(ScriptedDriver::Packet("3" + std::to_string(i), kScanTime));
        return s;
    };
    // Builds the expected outcome. Fields not passed keep their defaults; some are set per row
    // after the table.
    const auto outcome = [](std::int32_t port, Cradle cradle, std::string id, std::int32_t person, bool read,
                            std::int32_t scans) {
        PortOutcome o;
        o.port = port;
        o.cradle = cradle;
        o.deviceId = std::move(id);
        o.person = person;
        o.read = read;
        o.scans = scans;
        return o;
    };
    // Row i goes on port i + 1, so the port number in each expected outcome must match its
    // position. Rows with {} still get a default scanner, changed below.
    std::vector<Row> rows{
        {"mapped, clock five minutes ahead", scanner(0x0B, 2), outcome(1, Cradle::Scanner, "B0B", 7, true, 2)},
        {"empty cradle", {}, outcome(2, Cradle::Empty, "", kNoPerson, false, 0)},
        {"unmapped", scanner(0xFE, 1), outcome(3, Cradle::Scanner, "BFE", kNoPerson, false, 1)},
        {"device does not open", {}, outcome(4, Cradle::Failed, "", kNoPerson, false, 0)},
        {"battery low", scanner(0x0B, 1), outcome(5, Cradle::Scanner, "B0B", 7, true, 1)},
        {"clear not confirmed", scanner(0x0B, 1), outcome(6, Cradle::Scanner, "B0B", 7, true, 1)},
        {"a scanner without scans", scanner(0x0B, 0), outcome(7, Cradle::Idle, "", kNoPerson, false, 0)},
    };
    // The row name calls this clock five minutes ahead, so the expected drift is 300 seconds.
    rows[0].scanner.clock = DateTimeParts{2024, 3, 8, 10, 5, 0, 0};
    rows[0].expected.clockDrift = 300;
    // A scanner that does not answer the wake-up makes the cradle Empty.
    rows[1].scanner.wakeUpResult = kScannerNoAnswer;
    // An init result of -2 fails the port. Its message names the port as COM4 and its device path.
    rows[3].scanner.initResult = -2;
    rows[3].expected.error = "COM4: Das Gerät /nirgends/4 ist nicht erreichbar: ein anderes Programm benutzt es.";
    rows[4].scanner.status = kBatteryLowStatus;
    rows[4].expected.batteryLow = true;
    // A failing clear leaves read true and only flags the clear as unconfirmed.
    rows[5].scanner.clearResult = -1;
    rows[5].expected.clearUnconfirmed = true;

    // One driver serves every port; each port's scanner is looked up by port number.
    ScriptedDriver driver;
    RunRequest request;
    request.settings.linearFileName = LinearFile();
    request.settings.deviceMapping = {"B0B=7"};
    // Ticks each port and gives it a path, which the outcome must report as its device.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::int32_t port = static_cast<std::int32_t>(i + 1);
        driver.scanners[port] = rows[i].scanner;
        request.settings.ports.Tick(port, true);
        request.settings.ports.SetPath(port, "/nirgends/" + std::to_string(port));
        rows[i].expected.device = "/nirgends/" + std::to_string(port);
        // A scanner that was read expects a drift of 0 unless a drift was set above. Ports that
        // were not read keep the default.
        if (rows[i].expected.cradle == Cradle::Scanner && !rows[i].expected.clockDrift && rows[i].expected.read)
            rows[i].expected.clockDrift = 0;
    }
    // Filled by the event in the order ports are told, so index i must be port i + 1.
    std::vector<PortOutcome> told;
    RunEvents events;
    events.portTold = [&told](const PortOutcome& port) { told.push_back(port); };
    tTranslate translator(false);
    const RunResult result = PerformRun(request, test::ForwardingTo(driver), DownloadTexts::Translated(translator), events);

    ASSERT_EQ(result.error, "");
    ASSERT_EQ(told.size(), rows.size());
    ASSERT_EQ(result.ports.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const PortOutcome& expected = rows[i].expected;
        // The same checks run on the told copy and on the result's entry. as_const gives both
        // pointers the same const type.
        for (const PortOutcome* actual : {&std::as_const(told[i]), &result.ports[i]}) {
            EXPECT_EQ(actual->port, expected.port) << rows[i].name;
            EXPECT_EQ(actual->device, expected.device) << rows[i].name;
            EXPECT_EQ(actual->cradle, expected.cradle) << rows[i].name;
            EXPECT_EQ(actual->error, expected.error) << rows[i].name;
            EXPECT_EQ(actual->deviceId, expected.deviceId) << rows[i].name;
            EXPECT_EQ(actual->person, expected.person) << rows[i].name;
            EXPECT_EQ(actual->Unmapped(), expected.Unmapped()) << rows[i].name;
            EXPECT_EQ(actual->read, expected.read) << rows[i].name;
            EXPECT_EQ(actual->scans, expected.scans) << rows[i].name;
            EXPECT_EQ(actual->batteryLow, expected.batteryLow) << rows[i].name;
            EXPECT_EQ(actual->clockDrift, expected.clockDrift) << rows[i].name;
            EXPECT_EQ(actual->clearUnconfirmed, expected.clearUnconfirmed) << rows[i].name;
        }
    }
}

// A step after the commit that fails marks the port as failing, in the words of its message; the
// scans it read count as delivered.
TEST_F(PortOutcomeTest, FailureAfterTheCommitMarksThePortFailed)
{
    ScriptedDriver driver;
    driver.scanners[1].deviceId = {0, 0, 0, 0, 0, 0, 0x0B, 0x0B};
    driver.scanners[1].packets.push_back(ScriptedDriver::Packet("31", kScanTime));
    // The clock is set after the scans were committed, so this throw tests a failure that comes
    // after the commit.
    driver.onCall = [](std::int32_t, const std::string& call) {
        if (call == "csp2SetTime")
            throw Error("Leitung unterbrochen");
    };
    RunRequest request;
    request.settings.linearFileName = LinearFile();
    request.settings.deviceMapping = {"B0B=7"};
    request.settings.ports.Tick(1, true);
    tTranslate translator(false);
    const RunResult result = PerformRun(request, test::ForwardingTo(driver), DownloadTexts::Translated(translator), {});

    ASSERT_EQ(result.ports.size(), 1u);
    EXPECT_EQ(result.ports[0].cradle, Cradle::Failed);
    // The port's message is the thrown text, prefixed with the port name.
    EXPECT_EQ(result.ports[0].error, "COM1: Leitung unterbrochen");
    EXPECT_TRUE(result.ports[0].read);
    EXPECT_EQ(result.ports[0].deviceId, "B0B");
}

// A file the run cannot write is no fault of the port: the outcome keeps the scanner and its person
// and says which file failed. Scans that could not be appended stay on the scanner, as do those of a
// scanner holding a scan without a date whose raw log failed.
TEST_F(PortOutcomeTest, AFileThatCannotBeWrittenLeavesThePortAlone)
{
    struct Case {
        const char* name;
        const char* linearFile;
        const char* fileInTheWay; // a plain file where the Linear file's or the raw logs' directory should be
        bool withoutADate;
        bool read, linearFileFailed, logFailed;
    };
    // A blocked Linear file leaves the scans unread and on the scanner. A blocked raw log still
    // counts the scans as read and clears the scanner. That changes when a scan without a date is
    // also present: then nothing is read or cleared.
    const std::vector<Case> cases{
        {"Linear file", "Linear/Linear.txt", "Linear", false, false, true, false},
        {"raw log", "Linear.txt", "Log", false, true, false, true},
        {"raw log of a scan without a date", "Linear.txt", "Log", true, false, false, true},
    };
    for (const Case& c : cases) {
        // A plain file at the directory's path makes creating files under it fail.
        test::WriteBytes(dir_ / c.fileInTheWay, "in the way");
        ScriptedDriver driver;
        driver.scanners[1].deviceId = {0, 0, 0, 0, 0, 0, 0x0B, 0x0B};
        driver.scanners[1].packets.push_back(ScriptedDriver::Packet("31", kScanTime));
        if (c.withoutADate)
            driver.scanners[1].packets.push_back(ScriptedDriver::Packet("32", {2024, 13, 7, 14, 5, 9, 0}));
        RunRequest request;
        // The expected person 7 comes from these default settings.
        request.settings = Settings();
        request.settings.linearFileName = dir_ / c.linearFile;
        const RunResult result = PerformRun(request, test::ForwardingTo(driver), texts_, {});

        ASSERT_EQ(result.ports.size(), 1u) << c.name;
        const PortOutcome& outcome = result.ports[0];
        EXPECT_EQ(outcome.cradle, Cradle::Scanner) << c.name;
        EXPECT_EQ(outcome.error, "") << c.name;
        EXPECT_EQ(outcome.person, 7) << c.name;
        EXPECT_EQ(outcome.read, c.read) << c.name;
        // The scanner is cleared exactly when its scans count as read.
        EXPECT_EQ(driver.scanners[1].cleared, c.read) << c.name;
        EXPECT_EQ(outcome.linearFileFailed, c.linearFileFailed) << c.name;
        EXPECT_EQ(outcome.logFailed, c.logFailed) << c.name;
        // The blocking file and the Linear file are removed, so the next case starts from an empty
        // directory.
        std::filesystem::remove(dir_ / c.fileInTheWay);
        std::filesystem::remove(LinearFile());
    }
}

} // namespace
} // namespace barvik
