// "barvik importieren DIR": the program itself, copied into a fresh program directory and run
// without a display, imports a directory as "Aus Dateien" would.
#include "app/CommandLine.h"
#include "support/ProgramProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>
#include <sys/stat.h>
#include <sys/wait.h>

namespace barvik {
namespace {

class CommandLineImportTest : public ::testing::Test {
protected:
    CommandLineImportTest()
    {
        std::filesystem::copy_file(BARVIK_BINARY, dir_ / "barvik");
        test::WriteBytes(dir_ / "barvik.ini", "[DeviceIDMapping]\r\n1A2003F100B=42\r\nB0B=7\r\n");
        test::WriteBytes(dir_ / "Setting.Ini", "[Allgemein]\r\nAutodownload=False\r\n");
        std::filesystem::create_directories(dir_ / "import");
    }

    // Runs the program in its directory with the arguments (quoted for the shell by the caller),
    // without a display, in a German locale unless the environment ("NAME=value ...") says otherwise.
    int Run(const std::string& arguments, const std::string& environment = "")
    {
        const std::string command = "cd '" + dir_.Path() +
                                    "' && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u LC_ALL -u LC_MESSAGES "
                                    "LANG=de_DE.UTF-8 " +
                                    environment + " ./barvik " + arguments + " >stdout.txt 2>stderr.txt </dev/null";
        const int status = std::system(command.c_str());
        output = test::ReadBytes(dir_ / "stdout.txt");
        errors = test::ReadBytes(dir_ / "stderr.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::vector<std::string> InfoLogs() const
    {
        std::vector<std::string> logs;
        std::error_code noLogDirectory;
        for (const auto& entry : std::filesystem::directory_iterator(dir_ / "Log", noLogDirectory))
            if (entry.path().filename().string().ends_with("_Downloadinfo.txt"))
                logs.push_back(test::ReadBytes(entry.path().string()));
        return logs;
    }

    test::TempDir dir_;
    std::string output;
    std::string errors;
};

// Two raw device logs of one scanner (day by day, also when the day has fewer digits), one of them
// with a byte-order mark, and a file of person numbers copied from Windows.
TEST_F(CommandLineImportTest, ImportsTheDirectoryWithMessagesLinearFileAndInfoLog)
{
    test::WriteBytes(dir_ / "import/2024_10_1-1A2003F100B.txt", "1A2003F100B - 01.10.2024 09:00:00 - 31\r\n");
    test::WriteBytes(dir_ / "import/2024_3_7-1A2003F100B.txt", "\xEF\xBB\xBF"
                                                               "1A2003F100B - 07.03.2024 14:05:09 - 31234\r\n"
                                                               "1A2003F100B - 07.03.2024 14:05:40 - 217\r\n"
                                                               "1A2003F100B - 07.03.2024 14:06:00 - Zeit gesetzt\r\n");
    test::WriteBytes(dir_ / "import/Personen.TXT", "7 - 07.03.2024 16:30:00 - 2888888\r\n");
    test::WriteBytes(dir_ / "import/notes.log", "7 - 07.03.2024 16:30:00 - 2999999\r\n");

    EXPECT_EQ(Run("IMPORTIEREN import"), kExitOk) << errors;
    EXPECT_EQ(output, "Person 42: 2 Barcodes erfolgreich geladen.\n"
                      "Person 42: 1 Barcodes erfolgreich geladen.\n"
                      "Person 7: 1 Barcodes erfolgreich geladen.\n"
                      "Manueller Download durchgef\xC3\xBChrt\n");
    EXPECT_EQ(errors, "");
    EXPECT_EQ(test::ReadBytes(dir_ / "Linear.txt"), "AB-07/03/2024-14:05-1000042-3123400000000000-2000017-00-00\r\n"
                                                    "AB-01/10/2024-09:00-1000042-3100000000000000-2000000-00-00\r\n"
                                                    "LG-07/03/2024-16:30-1000007-3000000000000000-2000000-00-00\r\n");
    EXPECT_EQ(InfoLogs(), std::vector<std::string>{"Person 42: 2 Barcodes erfolgreich geladen.\r\n"
                                                   "Person 42: 1 Barcodes erfolgreich geladen.\r\n"
                                                   "Person 7: 1 Barcodes erfolgreich geladen.\r\n"
                                                   "Manueller Download durchgef\xFChrt\r\n"});
}

TEST_F(CommandLineImportTest, UnreadableFileEndsWithStatusOneAndNothingWritten)
{
    test::WriteBytes(dir_ / "Linear.txt", "AB-01/01/2024-08:00-1000001-3000000000000000-2000000-00-00\r\n");
    test::WriteBytes(dir_ / "import/a.txt", "42 - 07.03.2024 14:05:09 - 31234\r\n");
    ASSERT_EQ(mkfifo((dir_ / "import/b.txt").c_str(), 0600), 0); // no writer: a reader would wait forever

    EXPECT_EQ(Run("importieren import"), kExitRunFailed);
    EXPECT_EQ(output, "Der Import ist abgebrochen. In die Linear-Datei wurde nichts geschrieben.\n");
    EXPECT_NE(errors.find("Datei \"import/b.txt\" kann nicht gelesen werden. Der Pfad ist keine gew\xC3\xB6hnliche Datei"),
              std::string::npos)
        << errors;
    EXPECT_EQ(test::ReadBytes(dir_ / "Linear.txt"), "AB-01/01/2024-08:00-1000001-3000000000000000-2000000-00-00\r\n");
    EXPECT_TRUE(InfoLogs().empty());
}

TEST_F(CommandLineImportTest, NothingToImportEmptyDirectoryMissingSettingsAndUsage)
{
    EXPECT_EQ(Run("importieren import"), kExitOk);
    EXPECT_EQ(output, "Kein Ger\xC3\xA4t gefunden.\n");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "Linear.txt"));
    EXPECT_EQ(InfoLogs(), std::vector<std::string>{"Kein Ger\xE4t gefunden.\r\n"});

    EXPECT_EQ(Run("importieren 'no such folder'"), kExitRunFailed);
    EXPECT_NE(errors.find("Das Verzeichnis \"no such folder\" gibt es nicht."), std::string::npos) << errors;
    EXPECT_FALSE(std::filesystem::exists(dir_ / "no such folder"));
    EXPECT_EQ(InfoLogs().size(), 1u);

    EXPECT_EQ(Run("importieren"), kExitStartFailed);
    EXPECT_NE(errors.find("importieren VERZEICHNIS"), std::string::npos) << errors;
    EXPECT_EQ(Run("--help"), kExitOk);
    EXPECT_NE(output.find("importieren VERZEICHNIS"), std::string::npos) << output;

    test::WriteBytes(dir_ / "import/a.txt", "42 - 07.03.2024 14:05:09 - 31234\r\n");
    std::filesystem::remove(dir_ / "Setting.Ini");
    EXPECT_EQ(Run("importieren import"), kExitSettingsMissing);
    EXPECT_NE(errors.find("Setting.Ini"), std::string::npos) << errors;
    EXPECT_FALSE(std::filesystem::exists(dir_ / "Linear.txt"));
}

// Without a display nobody would see a window: a start that would open one ends with status 3 and a
// message on standard error, as does an option the program does not know, and none touches a file.
TEST_F(CommandLineImportTest, WrongArgumentsAndNoDisplayEndAtOnceAndChangeNoFile)
{
    const std::string settings = test::ReadBytes(dir_ / "Setting.Ini");
    const struct {
        const char* arguments;
        int status;
        const char* message; // on standard error
    } cases[] = {
        {"", kExitStartFailed, "braucht eine Anzeige (DISPLAY oder WAYLAND_DISPLAY ist nicht gesetzt).\n"
                               "Ohne sie l\xC3\xA4" "dt \"barvik automatisch\" die Scanner herunter"},
        {"--hlep", kExitStartFailed, "Aufruf: barvik [automatisch"},
        {"-x automatisch", kExitStartFailed, "Aufruf: barvik [automatisch"},
        {"automatic", kExitStartFailed, "Aufruf: barvik [automatisch"},
        {"import import", kExitStartFailed, "Aufruf: barvik [automatisch"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run(c.arguments), c.status) << c.arguments;
        EXPECT_NE(errors.find(c.message), std::string::npos) << c.arguments << ": " << errors;
        EXPECT_EQ(output, "") << c.arguments;
    }
    EXPECT_EQ(test::ReadBytes(dir_ / "Setting.Ini"), settings);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "Log"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "Linear.txt"));
}

// The help is English where the language setting or the locale says English, and calls the
// directory of the files the data directory in either language.
TEST_F(CommandLineImportTest, HelpFollowsTheLanguageSettingAndTheLocale)
{
    const struct {
        const char* sprache;
        const char* environment;
        const char* heading;
        const char* directory;
    } cases[] = {
        {"STD", "", "Aufruf: barvik", "im Datenverzeichnis"},
        {"EN", "", "Usage: barvik", "in the data directory"},
        {"en", "", "Usage: barvik", "in the data directory"},
        {"STD", "LANG=en_US.UTF-8", "Usage: barvik", "in the data directory"},
        {"STD", "LANG=de_DE.UTF-8 LC_MESSAGES=en_GB", "Usage: barvik", "in the data directory"},
        {"EN", "LC_ALL=de_DE.UTF-8", "Usage: barvik", "in the data directory"},
    };
    for (const auto& c : cases) {
        const std::string settings = std::string("[Allgemein]\r\nSprache=") + c.sprache + "\r\n";
        test::WriteBytes(dir_ / "Setting.Ini", settings);
        EXPECT_EQ(Run("-h", c.environment), kExitOk) << c.sprache << " " << c.environment;
        EXPECT_EQ(output.rfind(c.heading, 0), 0u) << c.sprache << " " << c.environment << ": " << output;
        EXPECT_NE(output.find(c.directory), std::string::npos) << output;
        EXPECT_EQ(output.find("Programmverzeichnis"), std::string::npos) << output;
        EXPECT_EQ(test::ReadBytes(dir_ / "Setting.Ini"), settings);
    }
}

// systemd stops a service with SIGTERM: the import ends at a piece boundary with status 1 and whole
// lines, and the same command run again finishes it.
TEST_F(CommandLineImportTest, SigtermEndsTheImportWithStatusOneAndARerunFinishesIt)
{
    constexpr int kLines = 100000;
    std::string content;
    for (int i = 0; i < kLines; ++i) // each scan its own line: one a day and hour apart
        content += "7 - " + std::to_string(10 + i % 18) + ".0" + std::to_string(1 + i / 18 % 9) + ".2024 " +
                   std::to_string(10 + i / 162 % 14) + ":" + std::to_string(10 + i / 2268 % 50) + ":00 - 2" +
                   std::to_string(100000 + i) + "\r\n";
    test::WriteBytes(dir_ / "import/scans.txt", content);
    const pid_t child = test::StartProgramWithoutDisplay(dir_.Path(), {"importieren", "import"}, "stdout.txt", "stderr.txt");
    // The journal is written before the first piece: the import runs with its handler set.
    const auto journalWritten = [this] {
        for (const auto& entry : std::filesystem::directory_iterator(dir_.Path()))
            if (entry.path().filename().string().starts_with("Importstand-"))
                return true;
        return false;
    };
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!journalWritten() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), kExitRunFailed);
    EXPECT_NE(test::ReadBytes(dir_ / "stderr.txt").find("Der Import wurde auf Anforderung (SIGTERM) nach dem letzten "
                                                        "vollständigen Teil beendet."),
              std::string::npos);
    const std::string stopped = test::ReadBytes(dir_ / "Linear.txt");
    EXPECT_TRUE(stopped.empty() || stopped.ends_with("\r\n"));

    EXPECT_EQ(Run("importieren import"), kExitOk) << errors;
    const std::string linear = test::ReadBytes(dir_ / "Linear.txt");
    EXPECT_EQ(std::count(linear.begin(), linear.end(), '\n'), kLines);
    EXPECT_TRUE(linear.starts_with(stopped));
    EXPECT_FALSE(journalWritten());
}

} // namespace
} // namespace barvik
