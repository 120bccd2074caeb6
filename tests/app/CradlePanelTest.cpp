// The cradle rows of the main window, fed by download passes over a scripted driver.
#include "app/fInidaten.h"
#include "app/fMain.h"
#include "KeyboardCheck.h"
#include "platform/DateTime.h"
#include "support/ForwardingDriver.h"
#include "support/ProgramDirectory.h"
#include "support/ScriptedDriver.h"

#include <QtTest>
#include <filesystem>
#include <future>

using namespace barvik;

namespace {

// Fixed as the clock by init, so every pass runs at this moment and the "Zuletzt gelesen" column
// of a read scanner shows 08.03.2024 10:00:00 (German) or 2024-03-08 10:00:00 (English).
constexpr DateTimeParts kStart{2024, 3, 8, 10, 0, 0, 0};
// Time stamp of every scripted scan, a day before kStart, so a row's last-read time cannot come
// from the scans themselves.
const DateTimeParts kScanTime{2024, 3, 7, 14, 5, 9, 0};
// One column for each of the eight header titles, Port to Zuletzt gelesen; the other constants
// index into them.
constexpr int kColumns = 8;
constexpr int kCradleColumn = 2;
constexpr int kActionColumn = 3;
constexpr int kScansColumn = 4;

// The ID's last two bytes, 0x0B and idByte, are shown as hex without leading zeros: 0xFA gives
// "BFA", mapped to person 42 by Window, and 0xFE gives "BFE", which no mapping names. A scanner
// with two scans carries packets "30" and "31".
test::ScriptedDriver::Scanner Scanner(std::uint8_t idByte, int scans)
{
    test::ScriptedDriver::Scanner scanner;
    scanner.deviceId = {0, 0, 0, 0, 0, 0, 0x0B, idByte};
    for (int i = 0; i < scans; ++i)
        scanner.packets.push_back(test::ScriptedDriver::Packet("3" + std::to_string(i), kScanTime));
    return scanner;
}

// Ports 31 to 35 on paths that do not exist: a mapped scanner, an empty cradle, an unmapped scanner,
// a port whose device another program holds and a scanner with a low battery.
const std::string kSettings = "[Com-Ports]\r\nCom31=True\r\nCom32=True\r\nCom33=True\r\nCom34=True\r\nCom35=True\r\n"
                              "[Com-Ger\xE4te]\r\nCom31=/nirgends/31\r\nCom32=/nirgends/32\r\nCom33=/nirgends/33\r\n"
                              "Com34=/nirgends/34\r\nCom35=/nirgends/35\r\n[Allgemein]\r\nAutodownload=False\r\n";

// Gathers the texts of all eight columns in order, so a whole row compares with one QStringList
// from the data table.
QStringList Cells(const CradlePanel& panel, int row)
{
    QStringList cells;
    for (int column = 0; column < kColumns; ++column)
        cells << panel.item(row, column)->text();
    return cells;
}

// The assign button sits inside a cell widget in the action column. Null means the row offers no
// assignment, which the tests expect for every row but the unmapped scanner's.
QPushButton* AssignButton(const CradlePanel& panel, int row)
{
    const QWidget* cell = panel.cellWidget(row, kActionColumn);
    return cell != nullptr ? cell->findChild<QPushButton*>() : nullptr;
}

} // namespace

// Qt Test runs init before and cleanup after each slot, so every test gets a fresh program
// directory, a fresh scripted driver and the fixed clock.
class CradlePanelTest : public QObject {
    Q_OBJECT

private:
    // Held by pointer so init can create a new directory for each test and cleanup can remove it.
    std::unique_ptr<test::ProgramDirectory> program_;
    test::ScriptedDriver driver_;

    std::string Path(const std::string& name) const { return program_->Path(name); }
    // Both ini files are written before the window is built. Barvik.ini maps B0B to 7 and BFA to
    // 42 and leaves BFE unmapped.
    std::unique_ptr<TfmMain> Window(const std::string& local)
    {
        test::WriteBytes(Path("Setting.Ini"), local);
        test::WriteBytes(Path("Barvik.ini"), "[DeviceIDMapping]\r\nB0B=7\r\nBFA=42\r\n");
        return std::make_unique<TfmMain>(QStringList(), test::ForwardingTo(driver_));
    }
    // The window in a language: "STD" for German, "EN" with the shipped English files.
    std::unique_ptr<TfmMain> WindowIn(const QString& language)
    {
        std::filesystem::copy_file(ENGLISH_FORM_FILE, Path("Barvik.EN"));
        std::filesystem::copy_file(ENGLISH_MESSAGE_FILE, Path("Barvik_message.EN"));
        return Window(kSettings + "Sprache=" + language.toStdString() + "\r\n");
    }
    // The QTRY macro keeps the event loop running while it polls, so the pass can report to the
    // window. It fails the test if the pass still runs after 60 s.
    static void Finish(TfmMain& window) { QTRY_VERIFY_WITH_TIMEOUT(!window.Running(), 60000); }

private slots:
    // Five ticked ports, each a different case: 31 a mapped scanner with two scans, 32 no answer
    // to the wake-up (empty cradle), 33 the unmapped BFE with one scan, 34 a failing init (another
    // program holds the device), and 35 person 7's scanner with a low battery.
    void init()
    {
        program_ = std::make_unique<test::ProgramDirectory>();
        SetClock([] { return kStart; });
        // Starts from a default driver so an onCall hook or scanner left by the previous test
        // cannot reach this one.
        driver_ = test::ScriptedDriver();
        driver_.scanners[31] = Scanner(0xFA, 2);
        driver_.scanners[32].wakeUpResult = kScannerNoAnswer;
        driver_.scanners[33] = Scanner(0xFE, 1);
        driver_.scanners[34].initResult = -2;
        driver_.scanners[35] = Scanner(0x0B, 1);
        driver_.scanners[35].status = kBatteryLowStatus;
    }

    // Gives the clock back before the directory goes, so no later code reads the fixed time.
    void cleanup()
    {
        SetClock({});
        program_.reset();
    }

    // Expected rows for German and English. standsOut marks the rows that need action (unmapped,
    // failing port, low battery); their first cell gets a background.
    void rowsSayWhatEachCradleHeld_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QList<bool>>("standsOut");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("assign");
        QTest::newRow("German")
            << "STD"
            << QList<QStringList>{
                   {"COM 31", "31", "Scanner BFA, Person 42", "", "2 gelesen", "", "genau", "08.03.2024 10:00:00"},
                   {"COM 32", "32", "kein Scanner", "", "", "", "", ""},
                   {"COM 33", "33", "Scanner BFE, keiner Person zugeordnet", "", "1 auf dem Scanner", "", "", ""},
                   {"COM 34", "34", "COM34: Das Gerät /nirgends/34 ist nicht erreichbar: ein anderes Programm benutzt es.",
                    "Port prüfen", "", "", "", ""},
                   {"COM 35", "35", "Scanner B0B, Person 7", "Batterie wechseln", "1 gelesen", "schwach", "genau",
                    "08.03.2024 10:00:00"}}
            << QList<bool>{false, false, true, true, true}
            << QStringList{"Port", "Serielles Gerät", "Ladestation", "Zu tun", "Barcodes", "Batterie", "Uhr", "Zuletzt gelesen"}
            << "Gerät zuordnen";
        QTest::newRow("English")
            << "EN"
            << QList<QStringList>{
                   {"COM 31", "31", "Scanner BFA, person 42", "", "2 read", "", "on time", "2024-03-08 10:00:00"},
                   {"COM 32", "32", "no scanner", "", "", "", "", ""},
                   {"COM 33", "33", "Scanner BFE, not assigned to a person", "", "1 left on the scanner", "", "", ""},
                   {"COM 34", "34", "COM34: The device /nirgends/34 cannot be reached: another program is using it.",
                    "Check the port", "", "", "", ""},
                   {"COM 35", "35", "Scanner B0B, person 7", "Replace the battery", "1 read", "low", "on time",
                    "2024-03-08 10:00:00"}}
            << QList<bool>{false, false, true, true, true}
            << QStringList{"Port", "Serial device", "Cradle", "To do", "Scans", "Battery", "Clock", "Last read"}
            << "Assign scanner";
    }

    void rowsSayWhatEachCradleHeld()
    {
        QFETCH(QString, language);
        QFETCH(QList<QStringList>, rows);
        QFETCH(QList<bool>, standsOut);
        QFETCH(QStringList, titles);
        QFETCH(QString, assign);
        auto window = WindowIn(language);
        CradlePanel& panel = *window->grCradles;
        // Before the first pass the panel has no rows and stays hidden.
        QCOMPARE(panel.rowCount(), 0); // empty before the first pass
        QVERIFY(panel.isHidden());

        window->btCheckDataClick();
        Finish(*window);
        QVERIFY(!panel.isHidden());
        QCOMPARE(panel.rowCount(), rows.size());
        for (int column = 0; column < kColumns; ++column)
            QCOMPARE(panel.horizontalHeaderItem(column)->text(), titles[column]);
        for (int row = 0; row < rows.size(); ++row) {
            QCOMPARE(Cells(panel, row), rows[row]);
            // A row that needs doing stands out by a background brush on its port cell; the others
            // keep the default brush.
            QCOMPARE(panel.item(row, 0)->background() != QBrush(), standsOut[row]);
            // Only row 2, the unmapped BFE on COM 33, gets a "Gerät zuordnen" button.
            QCOMPARE(AssignButton(panel, row) != nullptr, row == 2);
        }
        QCOMPARE(AssignButton(panel, 2)->text(), assign);
        QVERIFY(window->MessageList.size() > 3); // the memo keeps every message
    }

    // In the window's first size a scanner's ID and person are never cut off; only a port's error,
    // which the memo holds whole, may be.
    void scannersAndPersonsShowWhole_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("German") << "STD";
        QTest::newRow("English") << "EN";
    }

    // A cradle cell counts as cut when its visible width is less than its size hint. Every row but
    // the failing port must fit; that port's long error must not.
    void scannersAndPersonsShowWhole()
    {
        QFETCH(QString, language);
        auto window = WindowIn(language);
        // Shown and exposed, so the widths checked are those of the window's first size on screen.
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->btCheckDataClick();
        Finish(*window);
        const CradlePanel& panel = *window->grCradles;
        constexpr int kFailingPort = 3;
        const auto cut = [&panel](int row) {
            const QModelIndex cell = panel.model()->index(row, kCradleColumn);
            return panel.visualRect(cell).width() < panel.sizeHintForIndex(cell).width();
        };
        for (int row = 0; row < panel.rowCount(); ++row)
            if (row != kFailingPort)
                QVERIFY2(!cut(row), qPrintable(panel.item(row, kCradleColumn)->text()));
        QVERIFY(cut(kFailingPort));
    }

    // The count shows while a scanner's visit goes on; the next pass keeps the rows until each port
    // is told again.
    void scansShowWhileAVisitGoesOn()
    {
        // The driver blocks in port 35's set-time call until the test releases it. Meanwhile row 4
        // is read while its visit is still open and the run still goes on.
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        driver_.onCall = [released](std::int32_t port, const std::string& call) {
            if (port == 35 && call == "csp2SetTime")
                released.wait();
        };
        auto window = Window(kSettings);
        CradlePanel& panel = *window->grCradles;
        window->btCheckDataClick();
        QTRY_COMPARE(panel.rowCount(), 5);
        // During a visit the count shows progress against the total ("1 von 1"). Once the port's
        // outcome is told it becomes "1 gelesen".
        QTRY_COMPARE(panel.item(4, kScansColumn)->text(), QStringLiteral("1 von 1 gelesen"));
        QCOMPARE(panel.item(0, kScansColumn)->text(), QStringLiteral("2 gelesen")); // told already
        QVERIFY(!AssignButton(panel, 2)->isEnabled()); // no settings dialog during a run
        // Must come before Finish: the pass waits on this future and could not end without it.
        release.set_value();
        Finish(*window);
        QCOMPARE(panel.item(4, kScansColumn)->text(), QStringLiteral("1 gelesen"));
    }

    // "Gerät zuordnen" opens the settings dialog with the scanner's device ID under "Gerät", the
    // focus on its Stempelnummer; once saved, the row names the person at once.
    void assignOpensTheSettingsWithTheDeviceId_data()
    {
        // Once the dialog is cancelled and once a person is saved; both rows check the proposed ID
        // and the focus.
        QTest::addColumn<bool>("save");
        QTest::newRow("Abbrechen") << false;
        QTest::newRow("Speichern") << true;
    }

    void assignOpensTheSettingsWithTheDeviceId()
    {
        QFETCH(bool, save);
        auto window = Window(kSettings);
        window->show();
        window->btCheckDataClick();
        Finish(*window);
        QString proposed;
        bool focusOnPerson = false;
        // mouseClick returns only after the modal dialog closes, so the dialog is handled by a
        // zero timer that fires inside the dialog's own event loop. A failing QVERIFY here leaves
        // only the lambda, and the checks after the click then fail.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<TfmInidaten*>(QApplication::activeModalWidget());
            QVERIFY(dialog != nullptr);
            proposed = dialog->edDeviceID->StringValue();
            focusOnPerson = dialog->focusWidget() == dialog->edStempelNummer;
            if (!save) {
                dialog->btCancel->click();
                return;
            }
            // Assigns person 55 to the proposed ID, adds the entry and saves, which closes the
            // dialog.
            dialog->edStempelNummer->setText(QStringLiteral("55"));
            dialog->btAddClick();
            dialog->btSave->click();
        });
        QPushButton* assign = AssignButton(*window->grCradles, 2);
        QVERIFY(assign->isEnabled());
        QTest::mouseClick(assign, Qt::LeftButton);
        QCOMPARE(proposed, QStringLiteral("BFE"));
        QVERIFY(focusOnPerson);
        const CradlePanel& panel = *window->grCradles;
        // The row follows the saved mapping at once, without another pass.
        QCOMPARE(panel.item(2, kCradleColumn)->text(), save ? QStringLiteral("Scanner BFE, Person 55")
                                                            : QStringLiteral("Scanner BFE, keiner Person zugeordnet"));
        // Once mapped, the row loses both its assign button and its highlight; after a cancel it
        // keeps both.
        QCOMPARE(AssignButton(panel, 2) != nullptr, !save);
        QCOMPARE(panel.item(2, 0)->background() != QBrush(), !save);
    }

    // Automatic mode keeps the settings dialog closed, and so "Gerät zuordnen" too.
    void assignWaitsWhileAutomaticModeIsOn()
    {
        // btTimerClick switches automatic mode: after the first click the assign button is
        // disabled, after the second it is enabled again.
        auto window = Window(kSettings + "Autodownload_Active=True\r\n");
        window->btCheckDataClick();
        Finish(*window);
        window->btTimerClick();
        QVERIFY(!AssignButton(*window->grCradles, 2)->isEnabled());
        window->btTimerClick();
        QVERIFY(AssignButton(*window->grCradles, 2)->isEnabled());
    }

    // Hidden or shown, the choice is kept in Setting.Ini; the memo takes the room of hidden cradles.
    void showOrHideIsRemembered()
    {
        auto window = Window(kSettings);
        QVERIFY(window->cbCradles->isChecked()); // shown unless hidden once
        // At 820 by 615 all five rows fit without scrolling and the memo below keeps at least 120
        // px.
        window->resize(820, 615);
        window->btCheckDataClick();
        Finish(*window);
        const QRect panel = window->grCradles->geometry();
        QCOMPARE(panel.height(), window->grCradles->ContentHeight(panel.width())); // five rows fit
        QVERIFY(window->meInfo->geometry().top() > panel.bottom());
        QVERIFY(window->meInfo->height() >= 120);

        QTest::mouseClick(window->cbCradles, Qt::LeftButton);
        QVERIFY(window->grCradles->isHidden());
        // With the panel hidden the memo moves up to y 32 and takes the panel's room.
        QCOMPARE(window->meInfo->geometry().top(), 32);
        // The choice is written to Setting.Ini when the box is clicked, before the window closes.
        QVERIFY(test::ReadBytes(Path("Setting.Ini")).find("LadestationenZeigen=False\r\n") != std::string::npos);
        // The first window is gone before the second one reads the settings.
        window.reset();

        // Built directly rather than through Window, which would overwrite the Setting.Ini that
        // holds the saved choice.
        window = std::make_unique<TfmMain>(QStringList(), test::ForwardingTo(driver_));
        QVERIFY(!window->cbCradles->isChecked());
        window->btCheckDataClick();
        Finish(*window);
        QVERIFY(window->grCradles->isHidden());
        // Passes fill the rows even while the panel is hidden.
        QCOMPARE(window->grCradles->rowCount(), 5); // kept up to date while hidden
    }
};

// Creates the application and runs the slots above; the moc include below is needed because the
// Q_OBJECT class lives in this .cpp.
QTEST_MAIN(CradlePanelTest)
#include "CradlePanelTest.moc"
