/*
 * Runs PerformRun against a ScriptedDriver for each kind of run, on the fixture's directory,
 * Linear file and raw log paths. Each table row first clears what earlier rows left behind, then
 * builds a RunRequest and performs the run. It then hands the result to RunEnd to get the exit
 * status. The driver's recorded calls, the messages, the Linear file bytes, the status and any
 * answers are compared with the row. A second test checks that an error decides the exit status
 * even when other things also went wrong.
 */
#include "download/EngineFixture.h"
#include "download/RunEnd.h"
#include "support/ForwardingDriver.h"
#include "support/ScriptedDriver.h"

#include <filesystem>

namespace barvik {
namespace {

using test::ReadBytes;
using test::ScriptedDriver;
using test::WriteBytes;

class PerformRunTest : public test::EngineFixture {};

// Every kind of run through PerformRun, on one mapped scanner with one scan on COM1: what the run
// asks of the scanner, what it tells, and the exit status that its end gives. The settings and the
// texts given to the run are what it goes by.
TEST_F(PerformRunTest, EachKindOfRunDoesWhatItsSettingsAndTextsSay)
{
    // The calls a download makes to read the one scripted scan, in the order the driver records
    // them.
    const StringList read{"csp2ReadData", "csp2GetDeviceId", "csp2GetStatus", "csp2GetPacket(0)", "csp2TimeStamp2Str"};
    const StringList clearAndClock{"csp2ClearData", "csp2GetTime",   "csp2SetTime",
                                   "csp2GetDeviceId", "csp2GetStatus", "csp2Restore"};
    // A clock run asks for the device ID twice, unlike the tail of a download in clearAndClock.
    const StringList clock{"csp2GetTime", "csp2SetTime", "csp2GetDeviceId", "csp2GetDeviceId", "csp2GetStatus", "csp2Restore"};
    // Concatenates call lists in order, so each row's expected sequence is written as pieces put
    // together.
    const auto join = [](std::initializer_list<StringList> parts) {
        StringList all;
        for (const StringList& p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    // The 1 is the port given to Settings below.
    const StringList open{"csp2Init(1)"};
    // Only made when checkDataAvailable is true; the row without the data check leaves this piece
    // out.
    const StringList check{"csp2WakeUp", "csp2DataAvailable"};
    const std::string loaded = "Person 42: 1 Barcodes erfolgreich geladen.";
    // A raw log file that cannot be written is told once; the info log beside it can be.
    const auto logFailed = [this](const std::string& day) {
        // One such message is expected for each day whose raw log path was turned into a directory
        // below.
        return "Die Logdatei konnte nicht erstellt werden. Datei \"" + RawLog(day + "-1A2003F100B.txt") +
               "\": Der Pfad ist ein Verzeichnis.";
    };
    const std::string line = "AB-07/03/2024-14:05-1000042-3123400000000000-2000000-00-00\r\n";
    // BeforeTheRun requests the stop before PerformRun is called, so those rows expect no driver
    // calls at all.
    enum class Stop { No, BeforeTheRun };
    struct Row {
        const char* name;
        RunKind kind;
        bool checkData = true;
        bool logBroken = false; // the scanner's raw log files are directories
        Stop stop = Stop::No;
        bool english = false;
        StringList calls;
        StringList messages;
        std::string linear; // the Linear file afterwards
        // Only the rows whose raw log fails expect kExitLogFailed.
        int status = kExitOk;
    };
    // A stopped download still tells "Port" and that no device was found, while stopped clocks
    // tell nothing. The import row makes no driver calls and gets its Linear line from
    // import/a.txt instead.
    const std::vector<Row> rows{
        {"download", RunKind::Download, true, false, Stop::No, false, join({open, check, read, clearAndClock}),
         {loaded, "Port, 1", "Manueller Download durchgeführt"}, line},
        {"download without the data check", RunKind::Download, false, false, Stop::No, false,
         join({open, read, clearAndClock}), {loaded, "Port, 1", "Manueller Download durchgeführt"}, line},
        {"download whose raw log fails", RunKind::Download, true, true, Stop::No, false,
         join({open, check, read, clearAndClock}),
         {loaded, logFailed("2024_3_7"), logFailed("2024_3_8"), "Port, 1", "Manueller Download durchgeführt"}, line,
         kExitLogFailed},
        {"download stopped before it began", RunKind::Download, true, false, Stop::BeforeTheRun, false, {},
         {"Port", "Kein Gerät gefunden."}, ""},
        {"download in English", RunKind::Download, true, false, Stop::No, true, join({open, check, read, clearAndClock}),
         {"Person 42: 1 barcodes downloaded.", "Port, 1", "Manual download done"}, line},
        {"clocks", RunKind::SetClocks, true, false, Stop::No, false, join({open, clock}),
         {"Die Zeit wurde an Geräte 1A2003F100B übertragen."}, ""},
        {"clocks whose raw log fails", RunKind::SetClocks, true, true, Stop::No, false, join({open, clock}),
         {"Die Zeit wurde an Geräte 1A2003F100B übertragen.", logFailed("2024_3_8")}, "", kExitLogFailed},
        {"clocks stopped before they began", RunKind::SetClocks, true, false, Stop::BeforeTheRun, false, {}, {}, ""},
        {"import", RunKind::Import, true, false, Stop::No, false, {}, {loaded, "Manueller Download durchgeführt"}, line},
        {"asking the scanners", RunKind::AskScanners, true, false, Stop::No, false,
         {"csp2Init(1)", "csp2WakeUp", "csp2GetDeviceId", "csp2Restore"}, {}, ""},
    };
    // The English message file must be in place before SetLanguage loads it; only the English row
    // uses it.
    std::filesystem::copy_file(SHIPPED_MESSAGE_FILE, dir_ / "Barvik_message.EN");
    tTranslate english(false);
    english.SetLanguage("EN", false);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Without this reset, Linear lines and logs from an earlier row would remain and spoil the
        // comparisons.
        std::filesystem::remove(LinearFile());
        std::filesystem::remove_all(dir_ / "Log");
        std::filesystem::remove_all(dir_ / "import");
        // A directory where a raw log file should be makes writing that log fail.
        if (row.logBroken) {
            ForceDirectories(RawLog("2024_3_7-1A2003F100B.txt"));
            ForceDirectories(RawLog("2024_3_8-1A2003F100B.txt"));
        }
        // Rewritten for every row, although only the import row reads it.
        std::filesystem::create_directories(dir_ / "import");
        WriteBytes(dir_ / "import/a.txt", "1A2003F100B - 07.03.2024 14:05:09 - 31234\r\n");
        // A fresh driver per row, so driver.calls holds only this run's calls.
        ScriptedDriver driver;
        driver.scanners[1].deviceId = {0x00, 0x00, 0x01, 0xA2, 0x00, 0x3F, 0x10, 0x0B};
        driver.scanners[1].packets.push_back(ScriptedDriver::Packet("31234", {2024, 3, 7, 14, 5, 9, 0}));
        RunRequest request;
        request.kind = row.kind;
        request.settings = Settings({1});
        request.settings.checkDataAvailable = row.checkData;
        request.importDirectory = dir_ / "import";
        // The ask run answers with this port, checked at the end.
        request.asked = {{1, "/nirgends/ttyUSB0"}};
        std::stop_source stop;
        if (row.stop == Stop::BeforeTheRun)
            stop.request_stop();
        request.stop = stop.get_token();

        RunResult result =
            PerformRun(request, test::ForwardingTo(driver), row.english ? DownloadTexts::Translated(english) : texts_, {});
        RunEnd end;
        end.Ended(row.kind, result, 0, false);

        EXPECT_EQ(result.error, "");
        EXPECT_EQ(driver.calls, row.calls);
        EXPECT_EQ(result.messages, row.messages);
        // A missing Linear file counts as empty, so rows with "" also cover no file being written.
        EXPECT_EQ(FileExists(LinearFile()) ? ReadBytes(LinearFile()) : "", row.linear);
        EXPECT_EQ(end.ExitStatus(), row.status);
        // ASSERT rather than EXPECT, so front() is never reached on a wrong count.
        ASSERT_EQ(result.answers.size(), row.kind == RunKind::AskScanners ? 1u : 0u);
        if (!result.answers.empty()) {
            EXPECT_EQ(result.answers.front().deviceId, "1A2003F100B");
            EXPECT_EQ(result.answers.front().port, 1);
        }
    }
}

// An error ends the run with status 1, whatever else went wrong, and its end writes no info log.
TEST_F(PerformRunTest, AnErrorOutweighsEverythingElse)
{
    ScriptedDriver driver;
    driver.scanners[1].deviceId = {0x00, 0x00, 0x01, 0xA2, 0x00, 0x3F, 0x10, 0x0B};
    driver.scanners[1].packets.push_back(ScriptedDriver::Packet("31234", {2024, 3, 7, 14, 5, 9, 0}));
    RunRequest request;
    request.settings = Settings({1});
    // The parent directories do not exist, so writing the Linear file fails and the run ends with
    // an error.
    request.settings.linearFileName = dir_ / "no/such/dir/Linear.txt";
    RunResult result = PerformRun(request, test::ForwardingTo(driver), texts_, {});
    RunEnd end;
    // Missing settings are one more thing gone wrong; the error still sets the status.
    end.SettingsFound(false);
    end.Ended(RunKind::Download, result, 0, false);
    EXPECT_EQ(end.ExitStatus(), kExitRunFailed);
    EXPECT_EQ(ui_.errors, StringList{result.error});
    // The scans could not be stored, so the scanner keeps them.
    EXPECT_FALSE(driver.scanners[1].cleared);
    EXPECT_FALSE(DirectoryExists(dir_ / "Log"));
}

} // namespace
} // namespace barvik
