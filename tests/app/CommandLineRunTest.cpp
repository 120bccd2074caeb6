// The one-shot runs without a window, in this process and without Qt.
#include "app/CommandLine.h"
#include "platform/FileHelpers.h"
#include "settings/MemIniFile.h"
#include "support/ForwardingDriver.h"
#include "support/ProgramDirectory.h"
#include "support/ScriptedDriver.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <iostream>
#include <sstream>

namespace barvik {
namespace {

using test::ReadBytes;
using test::ScriptedDriver;
using test::WriteBytes;

// Standard output, kept while the run prints its messages.
class CapturedOutput {
public:
    CapturedOutput() : saved_(std::cout.rdbuf(text_.rdbuf())) {}
    ~CapturedOutput() { std::cout.rdbuf(saved_); }
    CapturedOutput(const CapturedOutput&) = delete;
    CapturedOutput& operator=(const CapturedOutput&) = delete;
    std::string Text() const { return text_.str(); }

private:
    std::ostringstream text_;
    std::streambuf* saved_;
};

class CommandLineRunTest : public ::testing::Test {
protected:
    std::string Local(const std::string& key) const
    {
        return TMemIniFile(program_.Path("Setting.Ini")).ReadString("Allgemein", key, "<missing>");
    }

    test::ProgramDirectory program_;
    test::RecordingUserInterface& ui_ = program_.Ui();
    ScriptedDriver driver_;
};

// "barvik automatisch" without a display reads at its start what the window reads at its own: a
// first start from cron leaves every key of the window in Setting.Ini, and a broken value is
// repaired with the box (on standard error without a display) that says so.
TEST_F(CommandLineRunTest, OneShotReadsTheSettingsAsTheWindowDoes)
{
    const std::string repaired = "Beim Lesen des Ini-Eintrag [Allgemein]Autodownload trat ein Fehler aus. Der Eintrag "
                                 "wird auf den Standardwert zurückgesetzt. Dieser Fehler wird beim nächsten "
                                 "Programmstart behoben.";
    struct Row {
        const char* name;
        std::string general; // [Allgemein] of Setting.Ini before the start
        std::string autodownload;
        std::string autodownloadActive;
        std::string infoLogDays;
        std::vector<std::string> errors;
    };
    const Row rows[] = {
        {"first start", "Sprache=STD\r\n", "True", "False", "0", {}},
        {"a value that is no flag", "Autodownload=ja\r\n", "True", "False", "0", {repaired}},
        {"the user's values stay", "Autodownload=False\r\nAutodownload_Active=True\r\nDownloadinfoTage=30\r\n", "False",
         "True", "30", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ui_.errors.clear();
        WriteBytes(program_.Path("Setting.Ini"), "[Allgemein]\r\n" + row.general);
        WriteBytes(program_.Path("Barvik.ini"), "");
        const CapturedOutput output;
        EXPECT_EQ(RunCommandLineDownload(test::ForwardingTo(driver_)), kExitOk);
        EXPECT_EQ(output.Text(), "Port\nKein Gerät gefunden.\n");
        EXPECT_EQ(Local("Autodownload"), row.autodownload);
        EXPECT_EQ(Local("Autodownload_Active"), row.autodownloadActive);
        EXPECT_EQ(Local("DownloadinfoTage"), row.infoLogDays);
        EXPECT_EQ(Local("CheckDataAvailable"), "True");
        EXPECT_NE(ReadBytes(program_.Path("Barvik.ini")).find("[Allgemein]\r\nDLL=Csp2.dll\r\n"), std::string::npos);
        EXPECT_EQ(ui_.errors, row.errors);
    }
}

// The exit statuses of a one-shot download, decided where the window decides them.
TEST_F(CommandLineRunTest, OneShotDownloadEndsWithTheStatusOfItsRun)
{
    const std::string ticked = "[Com-Ports]\r\nCom31=True\r\n";
    struct Row {
        const char* name;
        std::string local; // Setting.Ini; none: missing
        bool logBroken;
        int status;
    };
    const Row rows[] = {
        {"delivered", ticked, false, kExitOk},
        {"delivered, but the raw log failed", ticked, true, kExitLogFailed},
        {"the Linear file cannot be opened", ticked + "[Linear]\r\nFileName=" + program_.Path("no/dir/L.txt") + "\r\n",
         false, kExitRunFailed},
        {"no Setting.Ini", "", false, kExitSettingsMissing},
    };
    WriteBytes(program_.Path("Barvik.ini"), "[DeviceIDMapping]\r\n1A2003F100B=42\r\n");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The scripted scanner stands behind COM31, whose device does not exist.
        driver_.scanners[31] = {};
        driver_.scanners[31].deviceId = {0x00, 0x00, 0x01, 0xA2, 0x00, 0x3F, 0x10, 0x0B};
        driver_.scanners[31].packets.push_back(ScriptedDriver::Packet("31234", {2024, 3, 7, 14, 5, 9, 0}));
        DeleteFile(program_.Path("Setting.Ini"));
        if (!row.local.empty())
            WriteBytes(program_.Path("Setting.Ini"), "[Com-Geräte]\r\nCom31=/nonexistent/ttyS30\r\n" + row.local);
        std::filesystem::remove_all(program_.Path("Log"));
        if (row.logBroken)
            WriteBytes(program_.Path("Log"), "a file where the directory should be");
        const CapturedOutput output;
        EXPECT_EQ(RunCommandLineDownload(test::ForwardingTo(driver_)), row.status);
        EXPECT_EQ(driver_.scanners[31].cleared, row.status == kExitOk || row.status == kExitLogFailed);
    }
}

} // namespace
} // namespace barvik
