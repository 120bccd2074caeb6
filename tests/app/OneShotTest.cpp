// The barvik program itself, copied into a fresh program directory and run as "barvik automatisch"
// against emulated scanners: without a display, and with one that does not answer (the window then
// runs on the offscreen platform).
#include "emulator/Cs1504Emulator.h"
#include "app/fMain.h"
#include "platform/FileHelpers.h"
#include "settings/WindowLayouts.h"
#include "support/LockHolder.h"
#include "support/TempDir.h"

#include <QProcess>
#include <QtTest>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace barvik;

namespace {

// Builds an emulator setup from the eight device ID bytes and the scans it holds; all other fields
// keep their defaults.
EmulatorConfig Scanner(std::array<std::uint8_t, 8> id, std::vector<EmulatedScan> scans)
{
    EmulatorConfig config;
    config.deviceId = id;
    config.scans = std::move(scans);
    return config;
}

} // namespace

class OneShotTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::TempDir> dir_;
    std::string prog_; // the program directory inside dir_
    std::unique_ptr<Cs1504Emulator> first_;
    std::unique_ptr<Cs1504Emulator> second_;
    // Holds the standard error of the last Run that finished; a timed-out Run leaves this and
    // stdout_ as they were.
    QString stderr_;
    QString stdout_;
    QString platform_; // QT_QPA_PLATFORM for the program, when set

    // Joins the name straight onto prog_; this works because init ends prog_ with a slash.
    std::string Path(const std::string& name) const { return prog_ + name; }

    // Runs the program from the program directory, without a display unless display is given.
    int Run(const QString& program, const QStringList& arguments, const QString& display = {})
    {
        QProcess barvik;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Both display variables are removed, so the program sees a display only when a test
        // passes one.
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM")); // it must find the offscreen platform itself
        // The platform is set again only when the test asked for one through platform_.
        if (!platform_.isEmpty())
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform_);
        if (!display.isEmpty())
            environment.insert(QStringLiteral("DISPLAY"), display);
        barvik.setProcessEnvironment(environment);
        barvik.setWorkingDirectory(QString::fromStdString(prog_));
        // Any read from standard input gets end of file at once instead of waiting on the test's
        // input.
        barvik.setStandardInputFile(QProcess::nullDevice());
        barvik.start(program, arguments);
        // After 60 seconds the run counts as hung. It returns -1 before any output is read.
        if (!barvik.waitForFinished(60000))
            return -1;
        stderr_ = QString::fromLocal8Bit(barvik.readAllStandardError());
        stdout_ = QString::fromLocal8Bit(barvik.readAllStandardOutput());
        // A crash gives -2, which keeps it apart from the -1 of a timeout.
        return barvik.exitStatus() == QProcess::NormalExit ? barvik.exitCode() : -2;
    }

    int RunBarvik(const QString& argument, const QString& display = {})
    {
        // The argument always goes as exactly one argument; an empty QString still passes one
        // empty argument.
        return Run(QString::fromStdString(Path("barvik")), {argument}, display);
    }

    // Inode and modification time together show whether a file was rewritten. A replacement by
    // rename changes the inode, and a write in place changes the time.
    struct FileIdentity {
        ino_t inode = 0;
        timespec modified{};
    };
    FileIdentity Identity(const std::string& name) const
    {
        struct stat info{};
        // A file that cannot be stat'ed gives a zeroed identity with inode 0.
        if (stat(Path(name).c_str(), &info) != 0)
            return {};
        return {info.st_ino, info.st_mtim};
    }

    // Only files Barvik wrote for the downloads, not its settings.
    QStringList InfoLogs() const
    {
        QStringList names;
        // With the error_code overload, a missing Log directory yields no entries rather than an
        // exception.
        std::error_code noLogDirectory;
        for (const auto& entry : std::filesystem::directory_iterator(Path("Log"), noLogDirectory))
            if (entry.path().filename().string().ends_with("_Downloadinfo.txt"))
                names << QString::fromStdString(entry.path().string());
        return names;
    }

    // Two scanners with scans on COM31 and COM33, nothing on COM32.
    void SetUpScanners()
    {
        // Read as hex with leading zeros dropped, these bytes give 1A2003F100B. barvik.ini maps
        // that key to person 42, and the same name appears in the log file names the tests expect.
        first_ = std::make_unique<Cs1504Emulator>(Scanner(
            {0, 0, 0x01, 0xA2, 0x00, 0x3F, 0x10, 0x0B},
            {{"31234", 0x16, {2024, 3, 7, 14, 5, 9, 0}}, {"217", 0x16, {2024, 3, 7, 14, 5, 40, 0}}}));
        second_ = std::make_unique<Cs1504Emulator>(Scanner({0, 0, 0, 0, 0, 0, 0x0B, 0x0B},
                                                           {{"2888888", 0x16, {2024, 3, 7, 16, 30, 0, 0}}}));
        // The section name's byte \xE4 makes this file Windows-1252 with CRLF lines. COM32 names a
        // path that does not exist, which produces the unreachable-device line and "32-Error:-1"
        // in the info log.
        test::WriteBytes(Path("Setting.Ini"), "[Com-Ports]\r\nCom31=True\r\nCom32=True\r\nCom33=True\r\n"
                                              "[Com-Ger\xE4te]\r\nCom31=" + first_->DevicePath() +
                                                  "\r\nCom32=" + Path("no-such-device") + "\r\nCom33=" +
                                                  second_->DevicePath() + "\r\n");
    }

    // What a one-shot run leaves: its output, the Linear file and its download info log.
    struct Outcome {
        QString output;
        std::string linear;
        std::string infoLog;
    };
    // Reads the Linear file and the info log, then deletes them, so a second run in the same test
    // starts from nothing. infoLog stays empty unless exactly one info log exists.
    Outcome TakeOutcome()
    {
        Outcome outcome{stdout_, test::ReadBytes(Path("Linear.txt")), {}};
        const QStringList logs = InfoLogs();
        if (logs.size() == 1)
            outcome.infoLog = test::ReadBytes(logs.front().toStdString());
        DeleteFile(Path("Linear.txt"));
        std::filesystem::remove_all(Path("Log"));
        return outcome;
    }

private slots:
    void init()
    {
        // Fields outlive each test function in this object, so a platform set by an earlier test
        // is cleared here.
        platform_.clear();
        dir_ = std::make_unique<test::TempDir>();
        // A program folder with a letter that Windows-1252 lacks, as a Linux user may well have.
        prog_ = *dir_ / "pawe\xC5\x82/";
        ForceDirectories(prog_);
        std::filesystem::copy_file(BARVIK_BINARY, Path("barvik"));
        SetUpScanners();
        test::WriteBytes(Path("barvik.ini"), "[DeviceIDMapping]\r\n1A2003F100B=42\r\nB0B=7\r\n");
    }

    void cleanup()
    {
        // The emulators are released before the temporary directory, which holds the program
        // directory, is removed.
        first_.reset();
        second_.reset();
        dir_.reset();
    }

    void downloadsAllScannersAndEnds()
    {
        // The upper-case argument checks that the one-shot argument is accepted in any letter
        // case; the other tests use lower case.
        QCOMPARE(RunBarvik(QStringLiteral("AUTOMATISCH")), kExitOk);
        // Each Linear line is 60 bytes with its CRLF. For example, 2+1+10+1+5+1+7+1+16+1+7+1+2+1+2
        // = 58, plus 2. The first scanner's two scans make up a single line for person 42.
        QCOMPARE(test::ReadBytes(Path("Linear.txt")),
                 std::string("AB-07/03/2024-14:05-1000042-3123400000000000-2000017-00-00\r\n"
                             "LG-07/03/2024-16:30-1000007-3000000000000000-2000000-00-00\r\n"));
        QCOMPARE(test::ReadBytes(Path("Log/2024_3_7-1A2003F100B.txt")),
                 std::string("1A2003F100B - 07.03.2024 14:05:09 - 31234\r\n1A2003F100B - 07.03.2024 14:05:40 - 217\r\n"));
        QCOMPARE(test::ReadBytes(Path("Log/2024_3_7-B0B.txt")), std::string("B0B - 07.03.2024 16:30:00 - 2888888\r\n"));
        const QStringList logs = InfoLogs();
        QCOMPARE(logs.size(), 1);
        // Setting.Ini and the log are both Windows-1252: the device's name comes back byte for byte.
        const std::string missing = Path("no-such-device");
        QCOMPARE(test::ReadBytes(logs[0].toStdString()),
                 "Person 42: 2 Barcodes erfolgreich geladen.\r\nCOM32: Das Ger\xE4t " + missing +
                     " ist nicht erreichbar: es ist nicht vorhanden (Adapter nicht eingesteckt?).\r\n"
                     "Person 7: 1 Barcodes erfolgreich geladen.\r\nPort, 31, 32-Error:-1, 33\r\n"
                     "Manueller Download durchgef\xFChrt\r\n");
        QCOMPARE(first_->RemainingScans(), std::size_t(0));
        QCOMPARE(second_->RemainingScans(), std::size_t(0));
        // After the download, the last command the first scanner received is the power-down.
        QVERIFY(first_->ReceivedCommands().back() == cs1504::kPowerDown);
    }

    void lockedLinearFileEndsWithAnErrorAndKeepsTheScans()
    {
        test::WriteBytes(Path("Linear.txt"), "");
        // The test holds a record lock on the Linear file, so the program's write is refused and
        // the run must fail without clearing any scanner.
        test::LockHolder other(Path("Linear.txt"), test::LockHolder::Kind::RecordLock);
        QCOMPARE(RunBarvik(QStringLiteral("automatisch")), kExitRunFailed);
        QVERIFY2(stderr_.contains(QStringLiteral("Die Datei wird von einem anderen Prozess verwendet.")), qPrintable(stderr_));
        QCOMPARE(first_->RemainingScans(), std::size_t(2));
        QVERIFY(InfoLogs().isEmpty());
        // Once the lock is released, the same scans are delivered by the next run.
        other.Release();

        QCOMPARE(RunBarvik(QStringLiteral("automatisch")), kExitOk);
        QCOMPARE(first_->RemainingScans(), std::size_t(0));
        // Two lines of 60 bytes each: the first run added nothing.
        QCOMPARE(test::ReadBytes(Path("Linear.txt")).size(), std::size_t(2 * 60));
    }

    void secondRunWorksInAFolderWindows1252CannotNameAndLeavesUnchangedSettingsAlone()
    {
        QCOMPARE(RunBarvik(QStringLiteral("automatisch")), kExitOk);
        const std::string local = test::ReadBytes(Path("Setting.Ini"));
        // The first run rewrites Setting.Ini in UTF-8 and adds Global and FileName, both under the
        // program directory.
        QVERIFY2(local.find("[Com-Ger\xC3\xA4te]\r\n") != std::string::npos, local.c_str()); // now UTF-8
        QVERIFY(local.find("Global=" + prog_ + "\r\n") != std::string::npos);
        QVERIFY(local.find("FileName=" + Path("Linear.txt") + "\r\n") != std::string::npos);
        // The identity after the first run is the baseline. A second run that changes no setting
        // must leave both the inode and the time untouched.
        const FileIdentity before = Identity("Setting.Ini");

        QCOMPARE(RunBarvik(QStringLiteral("automatisch")), kExitOk);
        QCOMPARE(test::ReadBytes(Path("Linear.txt")).size(), std::size_t(2 * 60));
        const FileIdentity after = Identity("Setting.Ini");
        QCOMPARE(after.inode, before.inode);
        QCOMPARE(after.modified.tv_sec, before.modified.tv_sec);
        QCOMPARE(after.modified.tv_nsec, before.modified.tv_nsec);
    }

    void settingsFilesNamedInAnotherLetterCaseAreUsedUnderTheirNames()
    {
        // With only differently cased names present, the run must use them in place and must not
        // create files under the usual names.
        std::filesystem::rename(Path("Setting.Ini"), Path("setting.ini"));
        std::filesystem::rename(Path("barvik.ini"), Path("Barvik.INI"));
        QCOMPARE(RunBarvik(QStringLiteral("automatisch")), kExitOk);
        QCOMPARE(first_->RemainingScans(), std::size_t(0));
        QVERIFY(!FileExists(Path("Setting.Ini")));
        QVERIFY(!FileExists(Path("barvik.ini")));
        QVERIFY(test::ReadBytes(Path("setting.ini")).find("[INI-DATEI]") != std::string::npos);
    }

    void deletedStartDirectoryFallsBackToTheProgramDirectory()
    {
        ForceDirectories(Path("gone"));
        // The shell deletes its own current directory and then execs the program, so the start
        // directory no longer exists.
        const QString script = QStringLiteral("cd gone && rmdir ../gone && exec ../barvik automatisch");
        QCOMPARE(Run(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script}), kExitOk);
        QCOMPARE(first_->RemainingScans(), std::size_t(0));

        // Without Setting.Ini the same start ends with the missing-settings status. This shows the
        // program directory is the one searched.
        DeleteFile(Path("Setting.Ini"));
        ForceDirectories(Path("gone"));
        QCOMPARE(Run(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script}), kExitSettingsMissing);
        QVERIFY2(stderr_.contains(QStringLiteral("Die Setting.Ini konnte nicht gefunden werden.")), qPrintable(stderr_));
    }

    void displayThatDoesNotAnswerFallsBackToOffscreen()
    {
        // :99 is a display that does not answer. The one-shot run still succeeds there.
        QCOMPARE(RunBarvik(QStringLiteral("automatisch"), QStringLiteral(":99")), kExitOk);
        QCOMPARE(first_->RemainingScans(), std::size_t(0));

        // Without the argument the window is needed, so the start fails.
        QCOMPARE(RunBarvik(QString(), QStringLiteral(":99")), kExitStartFailed);
        QVERIFY2(stderr_.contains(QStringLiteral("Die Anzeige ist nicht erreichbar")), qPrintable(stderr_));
    }

    // Without a display the run is made without Qt: a platform that does not exist would end any Qt
    // application at its start. Its output and files are those of a run with a window.
    void withoutADisplayTheRunNeedsNoQtAndLeavesWhatTheWindowLeaves()
    {
        // A platform that does not exist would stop any Qt start, so a successful run here shows
        // Qt was never started.
        platform_ = QStringLiteral("no-such-platform");
        QCOMPARE(RunBarvik(QStringLiteral("automatisch")), kExitOk);
        const Outcome withoutQt = TakeOutcome();
        QVERIFY2(withoutQt.output.contains(QStringLiteral("Manueller Download durchgef\u00fchrt")), qPrintable(withoutQt.output));
        QVERIFY(withoutQt.linear.size() > 0);
        QVERIFY(!withoutQt.infoLog.empty());

        // The first run emptied the scanners, so they are created again; this also rewrites
        // Setting.Ini to name their new devices.
        SetUpScanners();
        platform_ = QStringLiteral("offscreen");
        QCOMPARE(RunBarvik(QStringLiteral("automatisch"), QStringLiteral(":99")), kExitOk);
        const Outcome withWindow = TakeOutcome();
        QCOMPARE(withWindow.output, withoutQt.output);
        QCOMPARE(withWindow.linear, withoutQt.linear);
        QCOMPARE(withWindow.infoLog, withoutQt.infoLog);
    }

    // With a display the window is shown before the program ends, so it goes where it was left and
    // leaves its place in Setting.Ini.
    void windowReopensWhereTheFirstStartLeftIt()
    {
        platform_ = QStringLiteral("offscreen");
        // Reads back the window positions section that the last run stored in Setting.Ini.
        const auto stored = [this] {
            StringList positions;
            ExtractIniSection("Fensterpositionen", positions, SplitLines(test::ReadBytes(Path("Setting.Ini"))));
            return positions;
        };
        QCOMPARE(RunBarvik(QStringLiteral("automatisch"), QStringLiteral(":99")), kExitOk);
        const StringList first = stored();
        QCOMPARE(first.size(), std::size_t(1));
        // Only the size 820,615 is checked; the centred position is not fixed in advance.
        QVERIFY2(StartsWith(first[0], "fmMain=") && first[0].ends_with(",820,615"), first[0].c_str()); // centred
        QCOMPARE(RunBarvik(QStringLiteral("automatisch"), QStringLiteral(":99")), kExitOk);
        QCOMPARE(stored(), first);

        // A hand-edited position must be used by the next run and stored back unchanged.
        test::WriteBytes(Path("Setting.Ini"), ReplaceAll(test::ReadBytes(Path("Setting.Ini")), first[0], "fmMain=30,40,700,500"));
        QCOMPARE(RunBarvik(QStringLiteral("automatisch"), QStringLiteral(":99")), kExitOk);
        QCOMPARE(stored(), StringList{"fmMain=30,40,700,500"});
    }

    // A file-size limit makes the append fail like a full disk: the partial lines are taken back and
    // the scanners keep their scans, which the next run delivers once.
    void fileSizeLimitEndsTheRunAndKeepsTheScans()
    {
        const std::string earlier(4000, 'X');
        test::WriteBytes(Path("Linear.txt"), earlier + "\r\n");
        // The file starts at 4002 bytes and the limit is 4030. That leaves 28 bytes, less than one
        // 60-byte line, so the first append goes over the limit.
        const QString limited = QStringLiteral("exec prlimit --fsize=%1 ./barvik automatisch").arg(earlier.size() + 30);
        QCOMPARE(Run(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), limited}), kExitRunFailed);
        QVERIFY2(stderr_.contains(QStringLiteral("Die Datei ist zu groß.")), qPrintable(stderr_));
        // The file is exactly as before: nothing partial from the failed append remains.
        QCOMPARE(test::ReadBytes(Path("Linear.txt")), earlier + "\r\n");
        QCOMPARE(first_->RemainingScans(), std::size_t(2));
        QCOMPARE(second_->RemainingScans(), std::size_t(1));

        // The kept scans reach the file once, after the earlier content.
        QCOMPARE(RunBarvik(QStringLiteral("automatisch")), kExitOk);
        QCOMPARE(test::ReadBytes(Path("Linear.txt")),
                 earlier + "\r\n" + "AB-07/03/2024-14:05-1000042-3123400000000000-2000017-00-00\r\n"
                                   "LG-07/03/2024-16:30-1000007-3000000000000000-2000000-00-00\r\n");
    }

    // The same check runs without a display and with the offscreen window.
    void logsThatCannotBeWrittenKeepNoScansOnTheScanner_data()
    {
        QTest::addColumn<QString>("display");
        QTest::newRow("without a display") << QString();
        QTest::newRow("with the window") << QStringLiteral(":99");
    }

    // Log/ as a link is refused: no log is written, but the scans are delivered and cleared, so the
    // run ends with the status of a missing log and the next run adds nothing. The window's run ends
    // with the same status as the run without one.
    void logsThatCannotBeWrittenKeepNoScansOnTheScanner()
    {
        QFETCH(QString, display);
        if (!display.isEmpty())
            platform_ = QStringLiteral("offscreen");
        ForceDirectories(Path("elsewhere"));
        // Log is made a symbolic link to another directory, which the program must refuse to write
        // through.
        QVERIFY(symlink(Path("elsewhere").c_str(), Path("Log").c_str()) == 0);
        QCOMPARE(RunBarvik(QStringLiteral("automatisch"), display), kExitLogFailed);
        QVERIFY2(stderr_.contains(QString::fromStdString("Die Downloadinfo \"" + Path("Log") + "\" kann nicht geschrieben werden. Das Verzeichnis ist ein symbolischer Verweis")), qPrintable(stderr_));
        QCOMPARE(first_->RemainingScans(), std::size_t(0));
        QCOMPARE(second_->RemainingScans(), std::size_t(0));
        const std::string delivered = test::ReadBytes(Path("Linear.txt"));
        QCOMPARE(delivered, std::string("AB-07/03/2024-14:05-1000042-3123400000000000-2000017-00-00\r\n"
                                        "LG-07/03/2024-16:30-1000007-3000000000000000-2000000-00-00\r\n"));
        // Nothing was written through the link.
        QVERIFY(std::filesystem::is_empty(Path("elsewhere")));

        // The second run again ends with the log status. Its scanners are empty, so the Linear
        // file stays as the first run left it.
        QCOMPARE(RunBarvik(QStringLiteral("automatisch"), display), kExitLogFailed);
        QCOMPARE(test::ReadBytes(Path("Linear.txt")), delivered);
    }

    void missingSettingsEndWithTheirOwnStatus()
    {
        DeleteFile(Path("barvik.ini"));
        // A missing barvik.ini must end the run before any scanner is read, so the first scanner
        // keeps both scans.
        QCOMPARE(RunBarvik(QStringLiteral("automatisch")), kExitSettingsMissing);
        QVERIFY2(stderr_.contains(QStringLiteral("Die barvik.ini konnte nicht gefunden werden.")), qPrintable(stderr_));
        QCOMPARE(first_->RemainingScans(), std::size_t(2));
    }
};

QTEST_MAIN(OneShotTest)
#include "OneShotTest.moc"
