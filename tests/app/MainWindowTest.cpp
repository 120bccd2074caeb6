/*
 * Exercises the main window TfmMain through Qt Test, with a scripted scanner driver, clocks that
 * the test sets by hand and a fresh program directory for each test. init points the wall clock
 * and the monotonic clock at now_ and monotonic_ and puts one scanner with two packets on port 31;
 * each test then writes Setting.Ini with Settings before it builds the window, because the window
 * reads its settings when it is constructed. A run goes on while the test thread waits in
 * TimerWatchingDriver, so tests can hold it inside one port's call, act on the window and release
 * it, and Finish then spins the event loop until Running() turns false. The checks cover button
 * states, the automatic timer, messages, the info log, Linear.txt, exit statuses, translation
 * files, stored window positions, layout and keyboard access.
 */
#include "app/fInidaten.h"
#include "app/fSerialDevices.h"
#include "app/fMain.h"
#include "ButtonTextArea.h"
#include "KeyboardCheck.h"
#include "platform/FileHelpers.h"
#include "platform/MonotonicClock.h"
#include "platform/ProgramPaths.h"
#include "settings/SettingsFiles.h"
#include "settings/WindowLayouts.h"
#include "support/LockHolder.h"
#include "support/ProgramDirectory.h"
#include "support/RecordingUserInterface.h"
#include "support/ForwardingDriver.h"
#include "support/ScriptedDriver.h"

#include <QtTest>
#include <condition_variable>
#include <filesystem>
#include <mutex>

using namespace barvik;

namespace {

// The wall-clock time every test starts at: init encodes it into now_, so info log names and the
// last-download stamp in the status line are built from it.
constexpr DateTimeParts kStart{2024, 3, 8, 10, 0, 0, 0};
// Stamped on every scripted packet; it falls on the day before kStart, which is why one run
// touches raw logs named for two different days.
const DateTimeParts kScanTime{2024, 3, 7, 14, 5, 9, 0};

// Can hold the run inside the read of one port until the test lets it go.
class TimerWatchingDriver : public test::ScriptedDriver {
public:
    // Remembers the port of the latest init so that HoldAt knows which port the run is on; the
    // call itself still goes through to the scripted driver.
    std::int32_t csp2Init(std::int32_t port) override
    {
        port_ = port;
        return ScriptedDriver::csp2Init(port);
    }
    // The default hold point: with holdPort set, the run stops here before that port's data is
    // read.
    std::int32_t csp2ReadData() override
    {
        HoldAt("csp2ReadData");
        return ScriptedDriver::csp2ReadData();
    }
    // The other hold point, used when holdCall is "csp2SetTime"; by then both barcodes have been
    // read, so the status line can show the full count.
    std::int32_t csp2SetTime(std::span<const std::uint8_t, 6> time) override
    {
        HoldAt("csp2SetTime");
        return ScriptedDriver::csp2SetTime(time);
    }
    // The run has reached the held port's read.
    bool WaitUntilHeld()
    {
        // Returns false after 60 seconds, so a run that never reaches the hold fails the test's
        // QVERIFY instead of hanging it.
        std::unique_lock lock(mutex_);
        // The predicate makes a spurious wakeup or a notify sent before this wait began harmless:
        // only held_ being true ends the wait.
        return changed_.wait_for(lock, std::chrono::seconds(60), [this] { return held_; });
    }
    void Release()
    {
        // released_ is written under the same mutex that HoldAt waits on, so the held run cannot
        // miss the change between testing its predicate and sleeping.
        const std::lock_guard lock(mutex_);
        released_ = true;
        // Wakes the run thread blocked in HoldAt; a Release that comes before the hold lets HoldAt
        // pass without waiting at all.
        changed_.notify_all();
    }
    TimerWatchingDriver() = default;
    // A fresh driver for each test; the hold is over.
    TimerWatchingDriver& operator=(TimerWatchingDriver&&) noexcept
    {
        // std::mutex and std::condition_variable cannot be moved, so this assignment ignores its
        // argument and resets everything by hand: the base gets a new ScriptedDriver, which
        // empties its scanners and recorded calls.
        ScriptedDriver::operator=(ScriptedDriver());
        holdPort = -1;
        // Back to holding at the read, the point most tests use.
        holdCall = "csp2ReadData";
        port_ = -1;
        // Both flags go back to false, or the next test's WaitUntilHeld would return at once and
        // its hold would never block.
        held_ = false;
        released_ = false;
        return *this;
    }

    // The port whose call is held; set before the window starts a run.
    std::int32_t holdPort = -1;
    // The call name that HoldAt compares against; only "csp2ReadData" and "csp2SetTime" call
    // HoldAt.
    std::string holdCall = "csp2ReadData";

private:
    // Runs on the run's thread: it raises held_ for WaitUntilHeld and then blocks until Release
    // sets released_.
    void HoldAt(const std::string& call)
    {
        // Any other port or call goes straight through, so only one point of one port is ever
        // held.
        if (port_ != holdPort || call != holdCall)
            return;
        std::unique_lock lock(mutex_);
        held_ = true;
        // notify_all wakes the test thread in WaitUntilHeld, which shares changed_ with this wait.
        changed_.notify_all();
        // Blocks with the mutex released while waiting, so Release can take it.
        changed_.wait(lock, [this] { return released_; });
    }

    // Written by csp2Init on the run's thread and read by HoldAt on the same thread, so the mutex
    // does not guard it.
    std::int32_t port_ = -1;
    std::mutex mutex_;
    std::condition_variable changed_;
    // Both flags are guarded by mutex_ and are only reset by the move assignment between tests.
    bool held_ = false;
    bool released_ = false;
};

// Notes whether the timer ran while an error box was open.
class TimerWatchingUserInterface : public test::RecordingUserInterface {
public:
    void ShowError(const std::string& text) override
    {
        // Reads the timer state at the moment the box is asked for; window must be set before any
        // error can come.
        timerRanDuringBox = window->tiUpdate->isActive();
        RecordingUserInterface::ShowError(text);
    }
    TfmMain* window = nullptr;
    // Starts true, so a check that the timer was stopped fails when ShowError never ran.
    bool timerRanDuringBox = true;
};

// Splits the memo's plain text into lines; an empty text gives one empty element.
QStringList Lines(const QString& text) { return text.split(QLatin1Char('\n')); }

} // namespace

// Qt Test runs each private slot as a test, calling init before and cleanup after every one, and
// runs the _data slots to feed the matching test row by row.
class MainWindowTest : public QObject {
    Q_OBJECT

private:
    // Recreated by init, so no test sees files that an earlier test left behind.
    std::unique_ptr<test::ProgramDirectory> program_;
    // Points into program_; cleanup clears it before program_ is destroyed.
    test::RecordingUserInterface* ui_ = nullptr;
    // Lives in the test object and outlives every window, which only gets a forwarding driver to
    // it; init reassigns it for each test.
    TimerWatchingDriver driver_;
    // Read by the clock that init installs; Advance moves it in milliseconds, and the info log
    // name is taken from it.
    TDateTime now_ = 0;
    // Kept apart from now_ so that a test can step the wall clock back while the monotonic time
    // still goes forward.
    std::int64_t monotonic_ = 0;

    std::string Path(const std::string& name) const { return program_->Path(name); }
    // Also writes the same Barvik.ini each time; the "Person 42" messages the tests expect depend
    // on its device mapping.
    void Settings(const std::string& local)
    {
        test::WriteBytes(Path("Setting.Ini"), local);
        test::WriteBytes(Path("Barvik.ini"), "[DeviceIDMapping]\r\n1A2003F100B=42\r\n");
    }
    std::unique_ptr<TfmMain> Window(const QStringList& arguments = {})
    {
        // Builds the window with the given command-line arguments; tests that start in automatic
        // mode call Finish right after, for the run the window may start on its own.
        return std::make_unique<TfmMain>(arguments, test::ForwardingTo(driver_));
    }
    void Advance(std::int64_t milliseconds)
    {
        // Both clocks move together; e.g. in timerRule Advance(3999) then a tick gives no
        // download, and one more Advance(1) reaches 4000 ms and the tick downloads.
        now_ += milliseconds;
        monotonic_ += milliseconds;
    }
    // Lets the window's event loop run until the run it started has ended.
    static void Finish(TfmMain& window) { QTRY_VERIFY_WITH_TIMEOUT(!window.Running(), 60000); }
    // The name has a one-second resolution; runs within the same second get numbered names, as
    // runsInOneSecondKeepEachTheirInfoLog shows, and this path is the first one.
    std::string InfoLog() const { return Path("Log/" + FormatDateTime("yyyy-mm-dd_hh-nn-ss", DecodeDateTime(now_)) + "_Downloadinfo.txt"); }
    // Counts the inits of port 31 in the driver's call record; every run that reaches port 31 adds
    // exactly one.
    int Downloads() const { return static_cast<int>(std::count(driver_.calls.begin(), driver_.calls.end(), "csp2Init(31)")); }

    // The window as the program shows it, once the window system has put it on the screen.
    std::unique_ptr<TfmMain> ShownWindow()
    {
        auto window = Window();
        window->show();
        // Waits the default Qt Test timeout for the window system to expose the window; tests that
        // check positions need the window framed first.
        if (!QTest::qWaitForWindowExposed(window.get()))
            QTest::qFail("the window was not shown", __FILE__, __LINE__);
        return window;
    }
    // In manual mode, in the language, with the shipped English form texts at hand.
    std::unique_ptr<TfmMain> ShownWindowIn(const QString& language)
    {
        // Manual mode with automatic mode allowed, so every button is enabled and the timer
        // caption reads Start.
        Settings("[Allgemein]\r\nSprache=" + language.toStdString() + "\r\nAutodownload=False\r\nAutodownload_Active=True\r\n");
        // ENGLISH_FORM_FILE is the form text file the program ships with; it is copied for "STD"
        // too, where the window does not read it.
        std::filesystem::copy_file(ENGLISH_FORM_FILE, Path("Barvik.EN"));
        auto window = Window();
        window->show();
        return window;
    }
    // Null when no modal window is open or the open one is not the settings dialog.
    static TfmInidaten* ModalDialog() { return qobject_cast<TfmInidaten*>(QApplication::activeModalWidget()); }
    // A window manager may round a frame's position by a pixel or two.
    static bool Near(const QPoint& a, const QPoint& b) { return (a - b).manhattanLength() <= 2; }
    static QString Text(const QPoint& p) { return QStringLiteral("%1,%2").arg(p.x()).arg(p.y()); }
    StringList StoredPositions() const
    {
        StringList positions;
        // Reads Setting.Ini from disk each time, so it shows what the window wrote when it went
        // away, in file order.
        ExtractIniSection("Fensterpositionen", positions, SplitLines(test::ReadBytes(Path("Setting.Ini"))));
        return positions;
    }

private slots:
    void init()
    {
        program_ = std::make_unique<test::ProgramDirectory>();
        ui_ = &program_->Ui();
        now_ = EncodeDateTime(kStart);
        // The lambdas capture this, so every later change to now_ or monotonic_ is seen by the
        // window at once.
        SetClock([this] { return DecodeDateTime(now_); });
        SetMonotonicClock([this] { return monotonic_; });
        // Goes through TimerWatchingDriver's own move assignment, which clears the previous test's
        // scanners, calls and hold.
        driver_ = TimerWatchingDriver();
        test::ScriptedDriver::Scanner scanner;
        scanner.deviceId = {0, 0, 0x01, 0xA2, 0x00, 0x3F, 0x10, 0x0B};
        // Two packets give the "2 Barcodes" of the expected messages and end up together in one
        // Linear.txt line.
        scanner.packets = {test::ScriptedDriver::Packet("31234", kScanTime), test::ScriptedDriver::Packet("217", kScanTime)};
        // Only port 31 has a scanner; a ticked port without one is never read in these tests.
        driver_.scanners[31] = scanner;
    }

    void cleanup()
    {
        // The clocks are reset before the directory goes; the windows, being locals of the tests,
        // are already destroyed.
        SetClock({});
        SetMonotonicClock({});
        ui_ = nullptr;
        program_.reset();
    }

    void buttonStates_data()
    {
        QTest::addColumn<QString>("local");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("handButtons");
        QTest::addColumn<bool>("timerButton");
        QTest::addColumn<QString>("timerCaption");
        QTest::addColumn<bool>("timerRuns");
        // Autodownload_Active=True is what enables the timer button; without it the button stays
        // disabled even in manual mode.
        QTest::newRow("manual") << "[Allgemein]\r\nAutodownload=False\r\nAutodownload_Active=True\r\n" << QStringList()
                                << true << true << "Start Autom. Download" << false;
        QTest::newRow("manual, automatic mode not allowed")
            << "[Allgemein]\r\nAutodownload=False\r\n" << QStringList() << true << false << "Start Autom. Download" << false;
        QTest::newRow("automatic") << "[Allgemein]\r\nAutodownload=True\r\nAutodownload_Active=True\r\n" << QStringList()
                                   << false << true << "Stop Autom. Download" << true;
        // An empty Setting.Ini has neither key, and the window then starts in automatic mode with
        // the timer button locked.
        QTest::newRow("neither key: automatic and locked") << "" << QStringList() << false << false
                                                           << "Stop Autom. Download" << true;
        // With this argument the window does one run on its own, and the timer stays stopped
        // although the caption reads Stop.
        QTest::newRow("one-shot") << "[Allgemein]\r\nAutodownload=True\r\nAutodownload_Active=True\r\n"
                                  << QStringList{"AutoMatisch"} << false << true << "Stop Autom. Download" << false;
    }

    void buttonStates()
    {
        QFETCH(QString, local);
        QFETCH(QStringList, arguments);
        QFETCH(bool, handButtons);
        QFETCH(bool, timerButton);
        QFETCH(QString, timerCaption);
        QFETCH(bool, timerRuns);
        Settings(local.toStdString());
        auto window = Window(arguments);
        // Rows in automatic mode may start a run at construction; button states are compared only
        // after it ends.
        Finish(*window);
        QCOMPARE(window->btCheckData->isEnabled(), handButtons);
        QCOMPARE(window->btSetTime->isEnabled(), handButtons);
        QCOMPARE(window->btSetup->isEnabled(), handButtons);
        QCOMPARE(window->btTimer->isEnabled(), timerButton);
        QCOMPARE(PlainCaption(window->btTimer->text()), timerCaption);
        QVERIFY(window->btnAusDateien->isEnabled());
        QCOMPARE(window->tiUpdate->isActive(), timerRuns);
        // The timer always ticks every 250 ms; the spacing between downloads is decided on each
        // tick, as timerRule shows.
        QCOMPARE(window->tiUpdate->interval(), 250);
    }

    void startStopButtonTogglesAutomaticMode()
    {
        Settings("[Allgemein]\r\nAutodownload=False\r\nAutodownload_Active=True\r\n");
        auto window = Window();
        // A real mouse click on the button; the second toggle below calls the slot directly, and
        // both paths must behave alike.
        QTest::mouseClick(window->btTimer, Qt::LeftButton);
        QVERIFY(window->TimerActive);
        QVERIFY(window->tiUpdate->isActive());
        QCOMPARE(PlainCaption(window->btTimer->text()), QStringLiteral("Stop Autom. Download"));
        // In automatic mode the manual buttons are disabled.
        QVERIFY(!window->btCheckData->isEnabled());
        window->btTimerClick();
        QVERIFY(!window->tiUpdate->isActive());
        QVERIFY(window->btCheckData->isEnabled());
    }

    void timerRule()
    {
        Settings("[Com-Ports]\r\nCom31=True\r\n[Allgemein]\r\nAutodownload=True\r\nAutodownload_Active=True\r\n");
        auto window = Window();
        // The first tick after construction downloads without waiting for the interval.
        window->tiUpdateTimer(); // the first tick downloads at once
        Finish(*window);
        QCOMPARE(Downloads(), 1);
        QVERIFY(window->tiUpdate->isActive());

        Advance(3999);
        // 3999 ms after the previous download the tick does nothing.
        window->tiUpdateTimer();
        Finish(*window);
        QCOMPARE(Downloads(), 1);
        Advance(1);
        window->tiUpdateTimer();
        // While a run goes on the timer is stopped, and it starts again only once the end of the
        // run reaches the window.
        QVERIFY(!window->tiUpdate->isActive()); // the run's end has not been delivered yet
        Finish(*window);
        QCOMPARE(Downloads(), 2);
        QVERIFY(window->tiUpdate->isActive());

        // The manual buttons are disabled in automatic mode, so it is switched off first.
        window->btTimerClick(); // off, so that the hand buttons work
        Advance(1000);
        // Only 1000 ms after the last download, yet the manual download runs: the 4000 ms spacing
        // applies to ticks only.
        window->btCheckDataClick();
        Finish(*window);
        QCOMPARE(Downloads(), 3);
    }

    // The interval is measured on a monotonic clock: the PC's clock going back an hour (end of summer
    // time) does not hold automatic downloads back.
    void clockStepDoesNotStopAutomaticDownloads()
    {
        Settings("[Com-Ports]\r\nCom31=True\r\n[Allgemein]\r\nAutodownload=True\r\nAutodownload_Active=True\r\n");
        auto window = Window();
        window->tiUpdateTimer();
        Finish(*window);
        // One hour back in milliseconds on the wall clock only, while the monotonic clock moves
        // 4000 ms forward, enough for the next tick to download.
        now_ -= 3600 * 1000;
        Advance(4000);
        window->tiUpdateTimer();
        Finish(*window);
        QCOMPARE(Downloads(), 2);
    }

    void successfulRunMessagesAndInfoLog()
    {
        Settings("[Com-Ports]\r\nCom31=True\r\n[Allgemein]\r\nAutodownload=False\r\n");
        auto window = Window();
        window->btCheckDataClick();
        Finish(*window);
        // The person line, then the port list, then the closing line; this order is written to the
        // info log too.
        const StringList expected{"Person 42: 2 Barcodes erfolgreich geladen.", "Port, 31", "Manueller Download durchgeführt"};
        QCOMPARE(window->MessageList, expected);
        // The info log holds the same lines, each ended by CR LF.
        QCOMPARE(test::ReadBytes(InfoLog()),
                 std::string("Person 42: 2 Barcodes erfolgreich geladen.\r\nPort, 31\r\nManueller Download durchgef\xFChrt\r\n"));
        QCOMPARE(test::ReadBytes(Path("Linear.txt")),
                 std::string("AB-07/03/2024-14:05-1000042-3123400000000000-2000017-00-00\r\n"));
        QVERIFY(ui_->errors.empty());
        // ExitStatus reports the last run's outcome, used by the window's start in command-line
        // mode.
        QCOMPARE(window->ExitStatus(), kExitOk);
    }

    // A raw log that cannot be written is told, the scans are still delivered and cleared, and the
    // window's start then ends with the status of a failed log.
    void rawLogThatCannotBeWrittenGivesTheStatusOfAFailedLog()
    {
        Settings("[Com-Ports]\r\nCom31=True\r\n[Allgemein]\r\nAutodownload=False\r\n");
        // Directories are made at both raw log paths, one for the scan day and one for the run
        // day, so neither file can be created.
        for (const std::string day : {"2024_3_7", "2024_3_8"})
            ForceDirectories(Path("Log/" + day + "-1A2003F100B.txt"));
        auto window = Window();
        window->btCheckDataClick();
        Finish(*window);
        const auto failed = [this](const std::string& day) {
            return "Die Logdatei konnte nicht erstellt werden. Datei \"" + Path("Log/" + day + "-1A2003F100B.txt") +
                   "\": Der Pfad ist ein Verzeichnis.";
        };
        // Each failed log is reported after the person line and before the port list, one message
        // per day, in day order.
        const StringList expected{"Person 42: 2 Barcodes erfolgreich geladen.", failed("2024_3_7"), failed("2024_3_8"),
                                  "Port, 31", "Manueller Download durchgeführt"};
        QCOMPARE(window->MessageList, expected);
        QCOMPARE(test::ReadBytes(Path("Linear.txt")),
                 std::string("AB-07/03/2024-14:05-1000042-3123400000000000-2000017-00-00\r\n"));
        // The scanner is still cleared: a failed raw log does not keep the scans on it.
        QVERIFY(driver_.scanners[31].cleared);
        QVERIFY(ui_->errors.empty());
        // The run succeeded otherwise, but the exit status records the failed log.
        QCOMPARE(window->ExitStatus(), kExitLogFailed);
    }

    // "Aus Dateien": the chosen directory's files go to the Linear file, also in automatic mode; the
    // scanners are not touched.
    void importFromFiles_data()
    {
        // The name of a directory under the program directory; an empty name stands for a
        // cancelled choice.
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("linear");
        QTest::newRow("a directory with a raw log")
            << "import" << QStringList{"Person 42: 1 Barcodes erfolgreich geladen.", "Manueller Download durchgeführt"}
            << "AB-07/03/2024-14:05-1000042-3123400000000000-2000000-00-00\r\n";
        // A chosen directory without raw logs gives the same message as a run that finds no
        // scanner.
        QTest::newRow("a directory without files") << "empty" << QStringList{"Kein Gerät gefunden."} << "";
        QTest::newRow("cancelled") << "" << QStringList{} << "";
    }

    void importFromFiles()
    {
        QFETCH(QString, chosen);
        QFETCH(QStringList, messages);
        QFETCH(QString, linear);
        // Automatic mode is set, yet the import works, and no timer tick runs during the test.
        Settings("[Com-Ports]\r\nCom31=True\r\n[Allgemein]\r\nAutodownload=True\r\n");
        test::WriteBytes(Path("Barvik.ini"), "[DeviceIDMapping]\r\n1A2003F100B=42\r\n");
        std::filesystem::create_directories(Path("empty"));
        std::filesystem::create_directories(Path("import"));
        // One raw log line, so the import reports one barcode.
        test::WriteBytes(Path("import/2024_3_7-1A2003F100B.txt"), "1A2003F100B - 07.03.2024 14:05:09 - 31234\r\n");
        auto window = Window();
        QString title;
        // Replaces the folder dialog, so no real dialog opens; the title it is given is kept for
        // the check below.
        window->OpenDialog->ChooseDirectory = [&](QWidget*, const QString& t, const QString&) {
            title = t;
            return chosen.isEmpty() ? QString() : QString::fromStdString(Path(chosen.toStdString()));
        };
        // A cancelled import leaves the messages of the earlier run; a completed one replaces
        // them.
        window->MessageList = {"earlier run"};
        QTest::mouseClick(window->btnAusDateien, Qt::LeftButton);
        Finish(*window);

        QCOMPARE(title, QStringLiteral("Verzeichniss für Import der Stammdaten"));
        QStringList shown;
        for (const std::string& m : window->MessageList)
            shown << QString::fromStdString(m);
        QCOMPARE(shown, chosen.isEmpty() ? QStringList{"earlier run"} : messages);
        // The info log is written only when a directory was chosen.
        QCOMPARE(FileExists(InfoLog()), !chosen.isEmpty());
        QCOMPARE(QString::fromStdString(FileExists(Path("Linear.txt")) ? test::ReadBytes(Path("Linear.txt")) : ""), linear);
        // No scanner is initialised: the import reads files only.
        QCOMPARE(Downloads(), 0);
        QVERIFY(ui_->errors.empty());
    }

    // "Aus Dateien" chosen while a download runs (also one that a tick started while the dialog was
    // open) is imported once that download has ended.
    void importChosenDuringADownloadFollowsIt()
    {
        Settings("[Com-Ports]\r\nCom31=True\r\n[Allgemein]\r\nAutodownload=True\r\n");
        std::filesystem::create_directories(Path("import"));
        test::WriteBytes(Path("import/2024_3_7-1A2003F100B.txt"), "1A2003F100B - 07.03.2024 14:07:00 - 99\r\n");
        driver_.holdPort = 31;
        auto window = Window();
        window->OpenDialog->ChooseDirectory = [&](QWidget*, const QString&, const QString&) {
            window->tiUpdateTimer();
            return QString::fromStdString(Path("import"));
        };
        window->btnAusDateienClick();
        // The download is held at port 31's read, with the import waiting behind it.
        QVERIFY(driver_.WaitUntilHeld());
        // A second import cannot be queued while one is waiting.
        QVERIFY(!window->btnAusDateien->isEnabled()); // one import waits already
        driver_.Release();
        // The import's two messages replace the download's three, so their count shows that the
        // queued import has run; Finish then waits for it to end.
        QTRY_COMPARE_WITH_TIMEOUT(window->MessageList.size(), std::size_t(2), 60000);
        Finish(*window);
        QCOMPARE(window->MessageList, (StringList{"Person 42: 1 Barcodes erfolgreich geladen.", "Manueller Download durchgeführt"}));
        // The download's line comes first and the import's second, in the order the two runs
        // happened.
        QCOMPARE(test::ReadBytes(Path("Linear.txt")),
                 std::string("AB-07/03/2024-14:05-1000042-3123400000000000-2000017-00-00\r\n"
                             "AB-07/03/2024-14:07-1000042-3000000000000000-2000000-00-00\r\n"));
    }

    void noPortTicked()
    {
        // No [Com-Ports] section, so no port is ticked.
        Settings("[Allgemein]\r\nAutodownload=False\r\n");
        auto window = Window();
        window->btCheckDataClick();
        Finish(*window);
        // The port line lists no port and is followed by the not-found message.
        QCOMPARE(test::ReadBytes(InfoLog()), std::string("Port\r\nKein Ger\xE4t gefunden.\r\n"));
        // The driver is never called when no port is ticked.
        QVERIFY(driver_.calls.empty());
    }

    void errorThatEscapesTheRun()
    {
        Settings("[Com-Ports]\r\nCom31=True\r\n[Allgemein]\r\nAutodownload=True\r\nAutodownload_Active=True\r\n");
        auto window = Window();
        // Another holder keeps a record lock on Linear.txt, so writing the scans fails inside the
        // run.
        test::LockHolder other(Path("Linear.txt"), test::LockHolder::Kind::RecordLock);
        window->tiUpdateTimer();
        Finish(*window);
        QCOMPARE(ui_->errors.size(), std::size_t(1));
        // The one error box carries the message of the lock conflict.
        QVERIFY(ui_->errors[0].find("Die Datei wird von einem anderen Prozess verwendet.") != std::string::npos);
        QVERIFY(!FileExists(InfoLog()));
        // The scans stay on the scanner because they never reached Linear.txt, and no info log is
        // written.
        QVERIFY(!driver_.scanners[31].cleared);
        // Automatic mode stays on after the failure.
        QVERIFY(window->TimerActive);
        QCOMPARE(PlainCaption(window->btTimer->text()), QStringLiteral("Stop Autom. Download"));
        QCOMPARE(window->ExitStatus(), kExitRunFailed);
    }

    // After the error box is confirmed, automatic mode goes on: the next tick downloads the scans that
    // stayed on the scanner.
    void automaticModeGoesOnAfterAnErrorBox()
    {
        Settings("[Com-Ports]\r\nCom31=True\r\n[Allgemein]\r\nAutodownload=True\r\nAutodownload_Active=True\r\n");
        auto window = Window();
        TimerWatchingUserInterface ui;
        ui.window = window.get();
        {
            // The lock is released at the end of this block, before the next tick.
            test::LockHolder other(Path("Linear.txt"));
            window->tiUpdateTimer();
            Finish(*window);
        }
        QCOMPARE(ui.errors.size(), std::size_t(1));
        // The timer was stopped while the error box was open, so no tick could start a run behind
        // the box.
        QVERIFY(!ui.timerRanDuringBox);
        QVERIFY(window->tiUpdate->isActive());
        QVERIFY(!driver_.scanners[31].cleared);

        // 4000 ms, the spacing the next tick needs to download again.
        Advance(4000);
        window->tiUpdateTimer();
        Finish(*window);
        QVERIFY(driver_.scanners[31].cleared);
        QCOMPARE(test::ReadBytes(Path("Linear.txt")),
                 std::string("AB-07/03/2024-14:05-1000042-3123400000000000-2000017-00-00\r\n"));
        // The second run ends without a further error box.
        QCOMPARE(ui.errors.size(), std::size_t(1));
    }

    // The window's event loop goes on while a download runs: a timer fires, the window repaints.
    void eventLoopRunsDuringADownload()
    {
        Settings("[Com-Ports]\r\nCom31=True\r\n[Allgemein]\r\nAutodownload=False\r\n");
        // The run is held at port 31's read on its own thread while the test thread keeps the
        // event loop going.
        driver_.holdPort = 31;
        auto window = Window();
        window->btCheckDataClick();
        QVERIFY(driver_.WaitUntilHeld());
        QVERIFY(window->Running());
        QVERIFY(!window->btCheckData->isEnabled());
        QVERIFY(!window->btSetTime->isEnabled());
        // The import button stays enabled: a click would queue an import behind the download.
        QVERIFY(window->btnAusDateien->isEnabled()); // an import waits for the download
        bool fired = false;
        // A zero-delay timer can only fire if the window's event loop keeps turning while the run
        // is held.
        QTimer::singleShot(0, [&] { fired = true; });
        QTRY_VERIFY_WITH_TIMEOUT(fired, 60000);
        QVERIFY(window->Running());
        driver_.Release();
        Finish(*window);
        QCOMPARE(window->MessageList.back(), std::string("Manueller Download durchgeführt"));
        QVERIFY(window->btCheckData->isEnabled());
    }

    // While a run goes on, the pointer is busy and the status line says how far it has got; when
    // idle, it shows the time of the last successful download.
    void progressStatusLine()
    {
        Settings("[Com-Ports]\r\nCom31=True\r\n[Allgemein]\r\nAutodownload=False\r\n");
        driver_.holdPort = 31;
        // The hold comes after both barcodes were read, so the progress text can reach its final
        // count before the run goes on.
        driver_.holdCall = "csp2SetTime";
        auto window = Window();
        // Before any successful download the status line is empty.
        QCOMPARE(window->lbStatus->text(), QString());
        window->btCheckDataClick();
        QVERIFY(driver_.WaitUntilHeld());
        // The busy pointer is shown while the run is held.
        QCOMPARE(window->cursor().shape(), Qt::BusyCursor);
        QTRY_COMPARE_WITH_TIMEOUT(window->lbStatus->text(), QStringLiteral("COM31: 2 von 2 Barcodes gelesen"), 60000);
        driver_.Release();
        Finish(*window);
        QCOMPARE(window->cursor().shape(), Qt::ArrowCursor);
        // When idle, the line shows the time of the last successful download, in German format
        // here.
        QCOMPARE(window->lbStatus->text(), QStringLiteral("Letzter erfolgreicher Download: 08.03.2024 10:00:00"));
    }

    // The memo keeps the most recent 10,000 lines, each with its text.
    void memoKeepsTheMostRecentLines()
    {
        Settings("[Allgemein]\r\nAutodownload=False\r\n");
        auto window = Window();
        // 10005 messages, five more than the memo keeps.
        for (int i = 1; i <= 10005; ++i)
            window->AddMessage("Meldung " + std::to_string(i));
        // The memo keeps 10000 blocks, so the first five messages are dropped: the first shown is
        // 10005 - 10000 + 1 = 6.
        QTRY_COMPARE_WITH_TIMEOUT(window->meInfo->document()->blockCount(), 10000, 60000);
        // MessageList keeps all 10005; the polling allows for messages delivered through the event
        // loop.
        QTRY_COMPARE_WITH_TIMEOUT(window->MessageList.size(), std::size_t(10005), 60000);
        const QStringList memo = Lines(window->meInfo->toPlainText());
        QCOMPARE(memo.front(), QStringLiteral("Meldung 6"));
        QCOMPARE(memo.back(), QStringLiteral("Meldung 10005"));
    }

    // Stop takes effect at once: the pass finishes the port it is on and visits no further port; a
    // second click switches automatic mode on again.
    void stopDuringAPass_data()
    {
        QTest::addColumn<int>("clicks");
        QTest::newRow("one click") << 1;
        QTest::newRow("two clicks") << 2;
    }

    void stopDuringAPass()
    {
        QFETCH(int, clicks);
        Settings("[Com-Ports]\r\nCom31=True\r\nCom32=True\r\n[Allgemein]\r\nAutodownload=True\r\nAutodownload_Active=True\r\n");
        // A second mapping entry gives the scanner on port 32 a person of its own.
        test::WriteBytes(Path("Barvik.ini"), "[DeviceIDMapping]\r\n1A2003F100B=42\r\nB0B=7\r\n");
        test::ScriptedDriver::Scanner second;
        second.deviceId = {0, 0, 0, 0, 0, 0, 0x0B, 0x0B};
        second.packets = {test::ScriptedDriver::Packet("99", kScanTime)};
        driver_.scanners[32] = second;
        // The pass is held inside port 31, before port 32 is reached.
        driver_.holdPort = 31;
        auto window = Window();
        window->tiUpdateTimer();
        QVERIFY(driver_.WaitUntilHeld());
        // The clicks are made while the run is held, so they act during the pass.
        for (int i = 0; i < clicks; ++i)
            QTest::mouseClick(window->btTimer, Qt::LeftButton);
        // One click switches automatic mode off at once; a second switches it on again.
        QCOMPARE(window->TimerActive, clicks == 2);
        QCOMPARE(PlainCaption(window->btTimer->text()), clicks == 2 ? QStringLiteral("Stop Autom. Download") : QStringLiteral("Start Autom. Download"));
        driver_.Release();
        Finish(*window);

        // Port 31 is finished completely: its scans are cleared and its clock is set.
        QVERIFY(driver_.scanners[31].cleared);
        QVERIFY(!driver_.scanners[31].timeSet.empty());
        // Port 32 is never initialised, and its one packet stays on the scanner.
        QVERIFY(std::find(driver_.calls.begin(), driver_.calls.end(), "csp2Init(32)") == driver_.calls.end());
        QCOMPARE(driver_.scanners[32].packets.size(), std::size_t(1));
        QCOMPARE(test::ReadBytes(Path("Linear.txt")),
                 std::string("AB-07/03/2024-14:05-1000042-3123400000000000-2000017-00-00\r\n"));
        QCOMPARE(test::ReadBytes(InfoLog()),
                 std::string("Person 42: 2 Barcodes erfolgreich geladen.\r\nPort, 31\r\nManueller Download durchgef\xFChrt\r\n"));
        // The timer runs again only after two clicks; after one click the manual buttons come
        // back.
        QCOMPARE(window->tiUpdate->isActive(), clicks == 2);
        QCOMPARE(window->btCheckData->isEnabled(), clicks == 1);
    }

    // Closing the window during a run hides it at once; the run ends after the port it is on, writes
    // everything, and the program ends.
    void closingDuringARun()
    {
        Settings("[Com-Ports]\r\nCom31=True\r\nCom32=True\r\n[Allgemein]\r\nAutodownload=False\r\n");
        // Port 32 gets a copy of port 31's scanner, so the run would have scans to read there.
        driver_.scanners[32] = driver_.scanners[31];
        driver_.holdPort = 31;
        auto window = Window();
        window->show();
        window->btCheckDataClick();
        QVERIFY(driver_.WaitUntilHeld());
        // Close hides the window at once, while the held run goes on.
        window->close();
        QVERIFY(!window->isVisible());
        QVERIFY(window->Running());
        driver_.Release();
        // If the program does not end within 60 s, this timer exits the loop with 1 and the
        // comparison below fails instead of hanging.
        QTimer safety;
        safety.setSingleShot(true);
        connect(&safety, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        safety.start(60000);
        // exec returns 0 only when the window ends the application itself after its run.
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(!window->Running());
        QVERIFY(driver_.scanners[31].cleared);
        // The run ended after port 31, so port 32 was never read.
        QVERIFY(!driver_.scanners[32].cleared);
        QCOMPARE(test::ReadBytes(InfoLog()),
                 std::string("Person 42: 2 Barcodes erfolgreich geladen.\r\nPort, 31\r\nManueller Download durchgef\xFChrt\r\n"));
    }

    void memoKeepsEverythingEachInfoLogItsRun()
    {
        Settings("[Com-Ports]\r\nCom31=True\r\n[Allgemein]\r\nAutodownload=False\r\n");
        auto window = Window();
        window->btCheckDataClick();
        // The first run clears port 31's scanner, so the second has no person line.
        Finish(*window);
        // One second later, so the second run's info log gets a name of its own.
        Advance(1000);
        window->btCheckDataClick();
        Finish(*window);
        const QStringList memo = Lines(window->meInfo->toPlainText());
        // The memo shows both runs one after the other.
        QCOMPARE(memo, (QStringList{"Person 42: 2 Barcodes erfolgreich geladen.", "Port, 31", "Manueller Download durchgeführt",
                                    "Port, 31", "Manueller Download durchgeführt"}));
        // The second run's info log holds only its own lines.
        QCOMPARE(test::ReadBytes(InfoLog()), std::string("Port, 31\r\nManueller Download durchgef\xFChrt\r\n"));
    }

    void runsInOneSecondKeepEachTheirInfoLog()
    {
        Settings("[Com-Ports]\r\nCom31=True\r\n[Allgemein]\r\nAutodownload=False\r\n");
        auto window = Window();
        // Three runs without advancing the clock, all within the same second.
        for (int run = 0; run < 3; ++run) {
            window->btCheckDataClick();
            Finish(*window);
        }
        const std::string stamp = Path("Log/" + FormatDateTime("yyyy-mm-dd_hh-nn-ss", DecodeDateTime(now_)));
        // The first run keeps the plain name; the second and third get _2_ and _3_ before the
        // suffix.
        QCOMPARE(test::ReadBytes(InfoLog()), std::string("Person 42: 2 Barcodes erfolgreich geladen.\r\nPort, 31\r\n"
                                                         "Manueller Download durchgef\xFChrt\r\n"));
        QCOMPARE(test::ReadBytes(stamp + "_2_Downloadinfo.txt"), std::string("Port, 31\r\nManueller Download durchgef\xFChrt\r\n"));
        QVERIFY(FileExists(stamp + "_3_Downloadinfo.txt"));
    }

    void settingsAreLoadedAndWrittenBack()
    {
        // Com33, Com40 and Com41 are set; only 33 and 40 are expected among the ticked ports.
        Settings("[Com-Ports]\r\nCom33=True\r\nCom40=True\r\nCom41=True\r\n[Linear]\r\nFileName=/daten/L.txt\r\n"
                 "[Allgemein]\r\nCheckDataAvailable=False\r\n");
        auto window = Window();
        // NextRunSettings is what the next run will use, as loaded at construction.
        const RunSettings& next = window->NextRunSettings();
        QCOMPARE(next.ports.TickedPorts(), (std::vector<std::int32_t>{33, 40}));
        QCOMPARE(next.linearFileName, std::string("/daten/L.txt"));
        QVERIFY(!next.checkDataAvailable);
        // The mapping comes from Barvik.ini, written by Settings.
        QCOMPARE(next.deviceMapping, StringList{"1A2003F100B=42"});
        const std::string local = test::ReadBytes(Path("Setting.Ini"));
        // The window writes Setting.Ini back with every key, adding the ones the file lacked, such
        // as Com1=False and Autodownload_Active=False.
        QVERIFY(local.find("Com1=False\r\n") != std::string::npos);
        QVERIFY(local.find("Autodownload_Active=False\r\n") != std::string::npos);
    }

    void missingSettingsWarnAndLeaveTheWindowEmpty()
    {
        // No Settings call, so there is no Setting.Ini at all; the argument still makes the window
        // run once.
        auto window = Window({"automatisch"});
        Finish(*window);
        // One warning about the missing file, then a run with no ports.
        QCOMPARE(ui_->warnings, (std::vector<std::string>{"Die Setting.Ini konnte nicht gefunden werden."}));
        QVERIFY(window->NextRunSettings().ports.TickedPorts().empty());
        QCOMPARE(window->MessageList, (StringList{"Port", "Kein Gerät gefunden."}));
        QCOMPARE(window->ExitStatus(), kExitSettingsMissing);
    }

    void translateFormTranslatesTheWindow()
    {
        Settings("[Allgemein]\r\nSprache=EN\r\nAutodownload=False\r\nAutodownload_Active=True\r\n");
        // Each line of the form file pairs a German text with its translation, separated by a
        // semicolon.
        test::WriteBytes(Path("Barvik.EN"), "Barvik CS1504;Barvik scanner\r\nStart Autom. Download;Start auto\r\n"
                                            "Man. Download;Download\r\nZeit setzen;Set clocks\r\nAus Dateien;From files\r\n"
                                            "Einstellungen;Settings\r\nVerzeichniss f\xFCr Import der Stammdaten;Import folder\r\n"
                                            "Stop Autom. Download;Stop auto\r\n");
        // Messages are translated from a file of their own.
        test::WriteBytes(Path("Barvik_message.EN"), "Kein Ger\xE4t gefunden.;No device found.\r\n");
        auto window = Window();
        QCOMPARE(window->windowTitle(), QStringLiteral("Barvik scanner"));
        QCOMPARE(PlainCaption(window->btTimer->text()), QStringLiteral("Start auto"));
        QCOMPARE(PlainCaption(window->btCheckData->text()), QStringLiteral("Download"));
        QCOMPARE(PlainCaption(window->btSetTime->text()), QStringLiteral("Set clocks"));
        QCOMPARE(PlainCaption(window->btnAusDateien->text()), QStringLiteral("From files"));
        QCOMPARE(PlainCaption(window->btSetup->text()), QStringLiteral("Settings"));
        // The title of the folder dialog is translated as well.
        QCOMPARE(window->OpenDialog->Title, QStringLiteral("Import folder"));
        window->btTimerClick();
        // The Stop caption also comes from the form file.
        QCOMPARE(PlainCaption(window->btTimer->text()), QStringLiteral("Stop auto"));
        window->btTimerClick();
        window->btCheckDataClick();
        Finish(*window);
        // The not-found message is shown in its translated form.
        QCOMPARE(window->MessageList.back(), std::string("No device found."));
    }

    void untranslatedTextsAreRecordedOnceInOrder()
    {
        Settings("[Allgemein]\r\nSprache=EN\r\nAutodownload=False\r\n");
        // Builds the window and destroys it at once; with no Barvik.EN, the file holds afterwards
        // every text that was looked up.
        Window().reset();
        // Each text appears once, in lookup order, with an empty quoted translation.
        QCOMPARE(test::ReadBytes(Path("Barvik.EN")),
                 std::string("Barvik CS1504;\"\"\r\nStart Autom. Download;\"\"\r\nMan. Download;\"\"\r\nZeit setzen;\"\"\r\n"
                             "Aus Dateien;\"\"\r\nEinstellungen;\"\"\r\nLadestationen;\"\"\r\n"
                             "Verzeichniss f\xFCr Import der Stammdaten;\"\"\r\nStop Autom. Download;\"\"\r\n"
                             "Port;\"\"\r\nSerielles Ger\xE4t;\"\"\r\nLadestation;\"\"\r\nZu tun;\"\"\r\nBarcodes;\"\"\r\n"
                             "Batterie;\"\"\r\nUhr;\"\"\r\nZuletzt gelesen;\"\"\r\nGer\xE4t zuordnen;\"\"\r\n"));
    }

    // Every text that the window, its dialog and the engine look up has its English line in the
    // shipped files: the translator records each one it misses, and would append it to its file.
    void shippedEnglishFilesHoldEveryText()
    {
        Settings("[Com-Ports]\r\nCom31=True\r\n[Allgemein]\r\nSprache=EN\r\nAutodownload=False\r\n");
        std::filesystem::copy_file(ENGLISH_FORM_FILE, Path("Barvik.EN"));
        std::filesystem::copy_file(ENGLISH_MESSAGE_FILE, Path("Barvik_message.EN"));
        auto window = Window();
        // The settings dialog is modal, so what the test does in it is queued before it opens and
        // runs inside its nested event loop.
        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<TfmInidaten*>(QApplication::activeModalWidget());
            QVERIFY(dialog != nullptr);
            // Queued before the devices dialog opens, so this too runs inside that dialog's own
            // modal loop and cancels it.
            QTimer::singleShot(0, [] {
                auto* devices = qobject_cast<TfmSerialDevices*>(QApplication::activeModalWidget());
                QVERIFY(devices != nullptr);
                devices->btCancel->click();
            });
            // Opens the devices dialog, returning once it is cancelled; the settings dialog is
            // cancelled only after that.
            dialog->btDevices->click();
            dialog->btCancel->click();
        });
        window->btSetupClick();
        // The titles of the error and warning boxes come from the message file.
        QCOMPARE(ui_->ErrorTitle(), std::string("Error"));
        QCOMPARE(ui_->WarningTitle(), std::string("Warning"));
        QCOMPARE(window->lbStatus->text(), QString());
        window->btCheckDataClick();
        // The status line changes as soon as the run starts, before Finish.
        QCOMPARE(window->lbStatus->text(), QStringLiteral("Please wait ..."));
        Finish(*window);
        // English shows the stamp in ISO format.
        QCOMPARE(window->lbStatus->text(), QStringLiteral("Last successful download: 2024-03-08 10:00:00")); // ISO in English
        // The translator appends the texts it missed when the window goes; the files equal the
        // shipped ones only if no text was missing.
        window.reset();
        QCOMPARE(test::ReadBytes(Path("Barvik.EN")), test::ReadBytes(ENGLISH_FORM_FILE));
        QCOMPARE(test::ReadBytes(Path("Barvik_message.EN")), test::ReadBytes(ENGLISH_MESSAGE_FILE));
    }

    // Qt's own dialogs and buttons speak the window's language.
    void qtTextsFollowTheWindowsLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("cancel");
        QTest::newRow("German") << "STD" << "Abbrechen";
        QTest::newRow("English") << "EN" << "Cancel";
    }

    void qtTextsFollowTheWindowsLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, cancel);
        Settings("[Allgemein]\r\nSprache=" + language.toStdString() + "\r\nAutodownload=False\r\n");
        auto window = Window();
        // Building the window sets Qt's own translation, looked up here in the context of Qt's
        // standard dialog buttons.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), cancel);
    }

    void stdLeavesTheWindowUntouched()
    {
        Settings("[Allgemein]\r\nAutodownload=False\r\n");
        auto window = Window();
        QCOMPARE(window->windowTitle(), QStringLiteral("Barvik CS1504"));
        QCOMPARE(PlainCaption(window->btSetup->text()), QStringLiteral("Einstellungen"));
        // STD reads no translation file and creates none.
        QVERIFY(!FileExists(Path("Barvik.STD")));
    }

    // The dialog is modal: what the user does in it is queued before it opens.
    void settingsDialogSavedWithAutomaticModeStartsIt_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("Speichern") << true;
        QTest::newRow("Abbrechen") << false;
    }

    void settingsDialogSavedWithAutomaticModeStartsIt()
    {
        QFETCH(bool, save);
        Settings("[Com-Ports]\r\nCom31=True\r\n[Allgemein]\r\nAutodownload=False\r\nAutodownload_Active=True\r\n");
        auto window = Window();
        QVERIFY(!window->tiUpdate->isActive());
        bool dialogSeen = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<TfmInidaten*>(QApplication::activeModalWidget());
            QVERIFY(dialog != nullptr);
            dialogSeen = true;
            dialog->cbAutoStart->setChecked(true);
            // Ticks one more port, so a saved dialog adds port 32 to the ports.
            dialog->liComports->item(31)->setCheckState(Qt::Checked); // "Com 32"
            (save ? dialog->btSave : dialog->btCancel)->click();
        });
        // The click returns only once the dialog is closed, so dialogSeen must already be true
        // afterwards.
        QTest::mouseClick(window->btSetup, Qt::LeftButton);
        QVERIFY(dialogSeen);

        // Saving with the auto-start box checked turns automatic mode on; cancelling leaves
        // everything as before.
        QCOMPARE(window->TimerActive, save);
        QCOMPARE(window->tiUpdate->isActive(), save);
        QCOMPARE(PlainCaption(window->btTimer->text()), save ? QStringLiteral("Stop Autom. Download") : QStringLiteral("Start Autom. Download"));
        QCOMPARE(window->btCheckData->isEnabled(), !save);
        QCOMPARE(window->btSetup->isEnabled(), !save);
        // A cancelled dialog leaves the ticked ports as loaded.
        QCOMPARE(window->NextRunSettings().ports.TickedPorts(), save ? (std::vector<std::int32_t>{31, 32}) : (std::vector<std::int32_t>{31}));
        if (save) { // the next click on the button switches automatic mode off, as its caption says
            window->btTimerClick();
            QVERIFY(!window->TimerActive);
            QVERIFY(!window->tiUpdate->isActive());
        }
    }

    // Both windows reopen where they were left; the positions reach Setting.Ini when the main window
    // goes. Run offscreen and under a window manager that frames the windows (see CMakeLists.txt).
    void windowsReopenWhereTheyWereLeft()
    {
        Settings("[Allgemein]\r\nAutodownload=False\r\n");
        auto window = ShownWindow();
        // The geometry of the screen the window was shown on, for the centring check.
        const QRect screen = window->screen()->geometry();
        // No stored position yet: centred by its frame, once the window manager has framed it.
        QTRY_VERIFY2((window->frameGeometry().center() - screen.center()).manhattanLength() <= 2,
                     qPrintable(Text(window->frameGeometry().center() - screen.center())));
        window->move(123, 45);
        // A stored size must fit the screen; 670 x 500 fits the 800 x 800 offscreen screen.
        window->resize(670, 500); // the offscreen screen is 800 x 800: a stored size must fit it
        QTRY_VERIFY(Near(window->pos(), QPoint(123, 45)) && window->size() == QSize(670, 500));
        // The dialog is moved and then cancelled; its position is stored all the same.
        QTimer::singleShot(0, [] {
            auto* dialog = ModalDialog();
            QVERIFY(dialog != nullptr);
            dialog->move(60, 70);
            QTRY_VERIFY(Near(dialog->pos(), QPoint(60, 70)));
            dialog->btCancel->click();
        });
        window->btSetupClick();
        // Destroying the main window is when the positions reach Setting.Ini.
        window.reset();
        // The dialog stores x and y only, the main window also its width and height.
        QCOMPARE(StoredPositions(), (StringList{"fmInidaten=60,70", "fmMain=123,45,670,500"}));

        // A second round from the stored values must store the same numbers, so frame offsets do
        // not add up over restarts.
        window = ShownWindow();
        QTRY_VERIFY2(Near(window->pos(), QPoint(123, 45)), qPrintable(Text(window->pos())));
        QCOMPARE(window->size(), QSize(670, 500));
        QPoint dialogAt;
        QTimer::singleShot(0, [&] {
            auto* dialog = ModalDialog();
            QVERIFY(dialog != nullptr);
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            QTRY_VERIFY(Near(dialog->pos(), QPoint(60, 70)));
            dialogAt = dialog->pos();
            dialog->btCancel->click();
        });
        window->btSetupClick();
        QVERIFY2(Near(dialogAt, QPoint(60, 70)), qPrintable(Text(dialogAt)));
        window.reset();
        QCOMPARE(StoredPositions(), (StringList{"fmInidaten=60,70", "fmMain=123,45,670,500"})); // no creeping
    }

    // A Wayland client can neither place its windows nor learn where they are: over restarts, with the
    // settings dialog opened each time, the positions stay as an X11 session left them, and the
    // stored size still applies.
    void positionsStayWhereWindowsCannotBePlaced()
    {
        // Only a Wayland session can show that positions which cannot be read are not overwritten.
        if (!QGuiApplication::platformName().startsWith(QStringLiteral("wayland")))
            QSKIP("needs a Wayland compositor: scripts/with-wayland-compositor.sh");
        Settings("[Allgemein]\r\nAutodownload=False\r\n[Fensterpositionen]\r\nfmMain=100,80,700,520\r\nfmInidaten=60,70\r\n");
        // Four restarts, each opening and cancelling the settings dialog.
        for (int run = 1; run <= 4; ++run) {
            auto window = ShownWindow();
            QCOMPARE(window->size(), QSize(700, 520));
            QTimer::singleShot(0, [] {
                auto* dialog = ModalDialog();
                QVERIFY(dialog != nullptr);
                QVERIFY(QTest::qWaitForWindowExposed(dialog));
                dialog->btCancel->click();
            });
            window->btSetupClick();
            window.reset();
            QStringList lines;
            for (const std::string& line : StoredPositions())
                lines << QString::fromStdString(line);
            // Prints the stored lines of each run, for reading in the test log.
            qInfo() << "run" << run << lines;
            // The stored lines keep their file order and values unchanged across every run.
            QCOMPARE(StoredPositions(), (StringList{"fmMain=100,80,700,520", "fmInidaten=60,70"}));
        }
    }

    // A window closed during a run is hidden at once; it keeps the place it had when it was closed.
    void windowClosedDuringARunKeepsItsPlace()
    {
        Settings("[Com-Ports]\r\nCom31=True\r\n[Allgemein]\r\nAutodownload=False\r\n"
                 "[Fensterpositionen]\r\nfmMain=40,90,700,520\r\n");
        driver_.holdPort = 31;
        auto window = ShownWindow();
        QTRY_VERIFY2(Near(window->pos(), QPoint(40, 90)), qPrintable(Text(window->pos())));
        QCOMPARE(window->size(), QSize(700, 520));
        window->btCheckDataClick();
        QVERIFY(driver_.WaitUntilHeld());
        window->close();
        QVERIFY(!window->isVisible());
        // Half a second for the window system to report the window as gone while the run is still
        // held.
        QTest::qWait(500); // the window system learns that the window is gone while the run goes on
        driver_.Release();
        Finish(*window);
        // Delivers pending window events before the window is destroyed and stores its position.
        QCoreApplication::processEvents();
        window.reset();
        // The position from before the close is stored, not one the window system reported after
        // it.
        QCOMPARE(StoredPositions(), StringList{"fmMain=40,90,700,520"});
    }

    void rightEdgeButtonsAndMemoFollowTheWindow()
    {
        Settings("[Allgemein]\r\nAutodownload=False\r\n");
        auto window = Window();
        window->show();
        // 1000 x 700 gives the numbers below: the memo is 1000 - 4 - 4 = 992 wide and 700 - 32 -
        // 24 = 644 high.
        window->resize(1000, 700);
        QCoreApplication::processEvents();
        QVERIFY(window->btSetup->width() >= 75); // wider when "Einstellungen" needs it with the font at hand
        // The right edge of btSetup stays at 978, however wide the button gets.
        QCOMPARE(window->btSetup->geometry(), QRect(979 - window->btSetup->width(), 4, window->btSetup->width(), 25));
        QCOMPARE(window->btnAusDateien->geometry(), QRect(744, 4, 75, 25));
        QCOMPARE(window->btTimer->geometry(), QRect(4, 4, 173, 25));
        QCOMPARE(window->meInfo->geometry(), QRect(4, 32, 992, 644));
        // QRect::right is x + width - 1, so the box ends 4 pixels from the window's right edge,
        // like the memo.
        QCOMPARE(window->cbCradles->geometry().right(), 995);
        // The status line starts at the left margin and stops 3 pixels short of the box.
        QCOMPARE(window->lbStatus->geometry(), QRect(4, 678, window->cbCradles->x() - 3 - 4, 18));
    }

    // Translated captions may be longer than the German ones the buttons were designed for.
    void captionsFitTheirButtonsAndNoButtonCoversAnother_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("German") << "STD";
        QTest::newRow("English, as shipped") << "EN";
    }

    void captionsFitTheirButtonsAndNoButtonCoversAnother()
    {
        QFETCH(QString, language);
        auto window = ShownWindowIn(language);
        const QList<QPushButton*> buttons{window->btTimer, window->btCheckData, window->btSetTime, window->btnAusDateien,
                                          window->btSetup};
        for (const bool automatic : {false, true}) {
            if (automatic)
                window->btTimerClick(); // the Stop caption
            // minimumWidth - 100 tests that resize is clamped to the minimum; 820 and 1400 are a
            // tight and a wide window.
            for (const int width : {window->minimumWidth(), window->minimumWidth() - 100, 820, 1400}) {
                window->resize(width, 615);
                QCoreApplication::processEvents();
                QVERIFY(window->width() >= window->minimumWidth());
                for (int i = 0; i < buttons.size(); ++i) {
                    const QPushButton* button = buttons[i];
                    // The caption's pixel width must fit the area the button leaves for text.
                    QVERIFY2(button->fontMetrics().horizontalAdvance(PlainCaption(button->text())) <= ButtonTextArea(button).width(),
                             qPrintable(button->text()));
                    QVERIFY2(window->rect().contains(button->geometry()), qPrintable(button->text()));
                    for (int j = i + 1; j < buttons.size(); ++j)
                        QVERIFY2(!button->geometry().intersects(buttons[j]->geometry()),
                                 qPrintable(button->text() + " / " + buttons[j]->text()));
                }
                // The memo starts below the row of buttons.
                QVERIFY(window->meInfo->geometry().top() > window->btTimer->geometry().bottom());
            }
        }
        // The shipped English file translates this caption to a longer text than the German one.
        QCOMPARE(PlainCaption(window->btnAusDateien->text()), language == "EN" ? QStringLiteral("Import from files") : QStringLiteral("Aus Dateien"));
    }

    // Tab visits every control in reading order; each button has an Alt letter of its own, and Enter
    // clicks the focused button as Space does.
    void keyboardReachesEveryControl_data() { captionsFitTheirButtonsAndNoButtonCoversAnother_data(); }

    void keyboardReachesEveryControl()
    {
        QFETCH(QString, language);
        auto window = ShownWindowIn(language);
        // Tab from the first button visits each control once, in reading order, and returns to it.
        QCOMPARE(test::TabOrder(*window, window->btTimer),
                 (QStringList{"btTimer", "btCheckData", "btSetTime", "btnAusDateien", "btSetup", "meInfo", "cbCradles"}));
        // Lists every caption with its letter in the test log.
        qInfo() << test::Shortcuts(*window);
        test::VerifyShortcutsUnique(*window);

        int chosen = 0;
        window->OpenDialog->ChooseDirectory = [&chosen](QWidget*, const QString&, const QString&) {
            ++chosen;
            return QString(); // cancelled
        };
        window->btnAusDateien->setFocus();
        // Return and keypad Enter each click the focused button, as Space does.
        QTest::keyClick(window->btnAusDateien, Qt::Key_Return);
        QTRY_COMPARE(chosen, 1);
        QTest::keyClick(window->btnAusDateien, Qt::Key_Enter, Qt::KeypadModifier);
        QTRY_COMPARE(chosen, 2);
        // Alt plus the button's own mnemonic letter, taken from its caption, clicks it from
        // anywhere in the window.
        QTest::keyClick(window.get(), QKeySequence::mnemonic(window->btnAusDateien->text())[0].key(), Qt::AltModifier);
        QTRY_COMPARE(chosen, 3);
    }
};

// Creates the application object and runs every test slot; the moc include after it is needed
// because the Q_OBJECT class is declared in this file.
QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
