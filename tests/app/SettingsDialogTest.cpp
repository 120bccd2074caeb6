// The settings dialog over real settings files in a temporary program directory, reading device IDs
// from an emulated scanner.
#include "emulator/Cs1504Emulator.h"
#include "app/fInidaten.h"
#include "ButtonTextArea.h"
#include "KeyboardCheck.h"
#include "platform/FileHelpers.h"
#include "platform/ProgramPaths.h"
#include "settings/MainSettings.h"
#include "settings/SettingsFiles.h"
#include "settings/WindowLayouts.h"
#include "support/ProgramDirectory.h"
#include "support/RecordingUserInterface.h"
#include "support/ShortTiming.h"

#include <QtTest>
#include <algorithm>
#include <sys/stat.h>
#include <filesystem>

using namespace barvik;

// Each slot below runs against a fresh temporary program directory made in init and dropped in
// cleanup, so one test's settings files never reach the next test; tests that need other files
// overwrite them before building a dialog.
class SettingsDialogTest : public QObject {
    Q_OBJECT

private:
    // Owns the temporary directory and the recording user interface inside it; it must outlive
    // ui_, which cleanup clears before resetting this.
    std::unique_ptr<test::ProgramDirectory> program_;
    // Not owned: points into program_ and collects the error boxes, warnings and beeps the dialog
    // raises, which the tests compare against exact texts.
    test::RecordingUserInterface* ui_ = nullptr;
    // Default-configured emulator that init places behind Com31, the only port ticked in the
    // standard Setting.Ini.
    std::unique_ptr<Cs1504Emulator> scanner_;
    // Rebuilt by each LoadTranslator call; Dialog dereferences it, so LoadTranslator must have run
    // first, as init ensures.
    std::unique_ptr<tTranslate> translator_;

    std::string Path(const std::string& name) const { return program_->Path(name); }
    // The lines of one section of a settings file as it is on disk.
    StringList Section(const std::string& file, const std::string& name) const
    {
        StringList lines;
        // The file is read as raw bytes rather than through the settings API, so comparisons show
        // what was actually written to disk, including order and case.
        ExtractIniSection(name, lines, SplitLines(test::ReadBytes(Path(file))));
        return lines;
    }
    // The program's translator, in the language that Setting.Ini names.
    void LoadTranslator()
    {
        // A new translator each time, so a test that rewrites Setting.Ini and calls this again
        // gets the newly named language rather than the one loaded in init.
        translator_ = std::make_unique<tTranslate>(false);
        // If the settings cannot be opened, no language is set and the translator keeps whatever
        // its constructor chose.
        if (OpenSettings()) {
            translator_->SetLanguage(ReadSetting(kLanguage), false);
            CloseSettings();
        }
    }
    // The default short timing keeps reads fast; tests that pass a default-constructed
    // Cs1504Timing get the slow wake-up their comments describe.
    std::unique_ptr<TfmInidaten> Dialog(Cs1504Timing timing = test::kShortTiming)
    {
        // The timing is captured by value, so the factory does not depend on the argument's
        // lifetime; each call wraps the resolver it is given in a fresh serial driver.
        const DriverFactory drivers = [timing](PortResolver devices) {
            return std::make_unique<Cs1504SerialDriver>(std::move(devices), timing);
        };
        return std::make_unique<TfmInidaten>(nullptr, *translator_, DownloadTexts::Translated(*translator_), drivers);
    }
    // Cradles on COM33, COM34, ..., ticked in Setting.Ini, whose scanners never answer.
    std::vector<std::unique_ptr<Cs1504Emulator>> SilentCradles(int count)
    {
        // With NoAnswer, each cradle accepts commands but its scanner never replies, so a read
        // against it ends only by timeout or by being stopped.
        EmulatorConfig silent;
        silent.fault = EmulatorFault::NoAnswer;
        std::vector<std::unique_ptr<Cs1504Emulator>> cradles;
        // Both sections are built side by side so that each ticked port also gets its device path:
        // a count of 3 yields Com33, Com34 and Com35 in both sections.
        std::string ports = "[Com-Ports]\r\n";
        std::string devices = "[Com-Ger\xE4te]\r\n";
        for (int port = 33; port < 33 + count; ++port) {
            cradles.push_back(std::make_unique<Cs1504Emulator>(silent));
            ports += "Com" + std::to_string(port) + "=True\r\n";
            devices += "Com" + std::to_string(port) + "=" + cradles.back()->DevicePath() + "\r\n";
        }
        // This replaces the whole Setting.Ini, dropping the Com31 scanner and the Linear entry
        // written in init; callers must keep the returned emulators alive, since their device
        // paths are what the file names.
        test::WriteBytes(Path("Setting.Ini"), ports + devices);
        return cradles;
    }
    // The dialog shown in the language, with the shipped English form texts at hand.
    std::unique_ptr<TfmInidaten> ShownDialogIn(const QString& language)
    {
        // Only the language is written here, so the dialog opens with no ports ticked and no
        // Linear file.
        test::WriteBytes(Path("Setting.Ini"), "[Allgemein]\r\nSprache=" + language.toStdString() + "\r\n");
        // copy_file with default options fails when the target exists; it succeeds because each
        // test starts with a fresh directory.
        std::filesystem::copy_file(ENGLISH_FORM_FILE, Path("Barvik.EN"));
        // The translator is reloaded after Setting.Ini has been rewritten, otherwise it would keep
        // the language read in init.
        LoadTranslator();
        auto dialog = Dialog();
        // Shown so that geometry, visibility and focus checks measure the laid-out dialog.
        dialog->show();
        return dialog;
    }
    // Clicks the scanner picture and waits until the device ID read has ended.
    static void ReadDeviceId(TfmInidaten& dialog)
    {
        QTest::mouseClick(dialog.sbGet, Qt::LeftButton);
        // The QTRY macro keeps processing events while it polls, which lets the read finish; the
        // timeout allows for the slowest read in these tests.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.Reading(), 30000);
    }
    static void Type(TEnhEdit* edit, const QString& text)
    {
        // Focus is set first and the text cleared, then keyClicks sends real key events, so the
        // edit's own key handling runs, unlike setText.
        edit->setFocus();
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    static QStringList Items(const QListWidget* list)
    {
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items << list->item(i)->text();
        return items;
    }

private slots:
    // Runs before every test function and before every data row, so each row starts from the same
    // two files.
    void init()
    {
        program_ = std::make_unique<test::ProgramDirectory>();
        ui_ = &program_->Ui();
        scanner_ = std::make_unique<Cs1504Emulator>(EmulatorConfig{});
        // Com31 is ticked and mapped to the emulator; Com32 has a device path that does not exist
        // and is left unticked; the dialog shows Autodownload=False as an unchecked box.
        test::WriteBytes(Path("Setting.Ini"), "[Com-Ports]\r\nCom31=True\r\n[Com-Ger\xE4te]\r\nCom31=" + scanner_->DevicePath() +
                                                  "\r\nCom32=" + Path("no-such-device") + "\r\n[Linear]\r\nFileName=/daten/L.txt\r\n"
                                                  "[Allgemein]\r\nAutodownload=False\r\n");
        // Two mappings in differing case; later tests depend on this order and spelling.
        test::WriteBytes(Path("Barvik.ini"), "[DeviceIDMapping]\r\naa=1\r\nB0B=7\r\n");
        LoadTranslator();
    }

    void cleanup()
    {
        // The translator goes first and ui_ is cleared before program_, since ui_ points into the
        // directory object.
        translator_.reset();
        scanner_.reset();
        ui_ = nullptr;
        program_.reset();
    }

    // "Einfügen": a device ID is stored trimmed; what it refuses is signalled on the box to mend.
    void addTrimsOrRefusesWithASign_data()
    {
        QTest::addColumn<QString>("deviceId");
        QTest::addColumn<QString>("person");
        // A refused row expects the two entries from init unchanged.
        QTest::addColumn<QString>("added");  // the new last entry, empty when refused
        QTest::addColumn<QString>("focused"); // the box that gets the focus back
        QTest::addColumn<bool>("errorBox");
        // Leading and trailing blanks are removed before storing, giving X1=5.
        QTest::newRow("blanks around the ID") << " X1 " << "5" << "X1=5" << "" << false;
        // Only this row expects an error box; the other refusals are signalled by a beep and focus
        // alone.
        QTest::newRow("an ID holding =") << "A=B" << "9" << "" << "edDeviceID" << true;
        QTest::newRow("no ID") << "  " << "9" << "" << "edDeviceID" << false;
        QTest::newRow("a person number 4-2") << "X2" << "4-2" << "" << "edStempelNummer" << false;
        QTest::newRow("a person number 0") << "X2" << "0" << "" << "edStempelNummer" << false;
        // The Linear line holds six digits for the person.
        QTest::newRow("the largest person number") << "X3" << "999999" << "X3=999999" << "" << false;
        // One past the six-digit limit: 1000000 is refused, while 999999 in the previous row is
        // accepted.
        QTest::newRow("a person number of seven digits") << "X2" << "1000000" << "" << "edStempelNummer" << false;
        // A value that does not fit in 32 bits must be refused as well, not wrapped around to some
        // other number.
        QTest::newRow("a person number beyond 32 bits") << "X2" << "99999999999" << "" << "edStempelNummer" << false;
    }

    void addTrimsOrRefusesWithASign()
    {
        QFETCH(QString, deviceId);
        QFETCH(QString, person);
        QFETCH(QString, added);
        QFETCH(QString, focused);
        QFETCH(bool, errorBox);
        auto dialog = Dialog();
        // SetStringValue puts the blanks in the ID box as they are, so the trimming is done by the
        // add step.
        dialog->edDeviceID->SetStringValue(deviceId);
        dialog->edStempelNummer->setText(person);
        // Focus starts on btAdd, so an accepted entry leaves it there and a refusal visibly moves
        // it to the box to mend.
        dialog->btAdd->setFocus();
        // The slot is called directly, so the result depends only on the box contents and not on
        // any click handling.
        dialog->btAddClick();
        QCOMPARE(Items(dialog->liDeviceMapping), added.isEmpty() ? (QStringList{"aa=1", "B0B=7"}) : (QStringList{"aa=1", "B0B=7", added}));
        QCOMPARE(ui_->errors, errorBox ? std::vector<std::string>{"Eine Geräte-ID darf kein Gleichheitszeichen (=) enthalten."}
                                       : std::vector<std::string>{});
        // A beep is expected only when nothing was added and no error box appeared: "no ID" gives
        // 0 added and no box, so 1 beep; "an ID holding =" shows a box, so 0 beeps.
        QCOMPARE(ui_->beeps.size(), std::size_t(!added.isEmpty() || errorBox ? 0 : 1));
        QCOMPARE(dialog->focusWidget()->objectName(), focused.isEmpty() ? QStringLiteral("btAdd") : focused);
    }

    void opensWithTheSettings()
    {
        auto dialog = Dialog();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Inidaten"));
        // All forty ports are listed although Setting.Ini names only Com31 and Com32.
        QCOMPARE(dialog->liComports->count(), 40);
        QCOMPARE(dialog->liComports->item(0)->text(), QStringLiteral("Com 1"));
        QCOMPARE(dialog->liComports->item(39)->text(), QStringLiteral("Com 40"));
        // Only index 30, Com 31, is checked; Com32 has a device path in the file but stays
        // unticked.
        for (int i = 0; i < 40; ++i)
            QCOMPARE(dialog->liComports->item(i)->checkState() == Qt::Checked, i == 30);
        QCOMPARE(dialog->edLinearFileName->text(), QStringLiteral("/daten/L.txt"));
        QVERIFY(!dialog->cbAutoStart->isChecked());
        QCOMPARE(Items(dialog->liDeviceMapping), (QStringList{"aa=1", "B0B=7"}));
        QVERIFY(dialog->edLinearFileName->ButtonVisible());
        // The person box is set to check for integers, which is part of how the add step refuses
        // non-numbers.
        QCOMPARE(dialog->edStempelNummer->CheckProperties()->CheckMode(), cInteger);
    }

    void portsStandInFourColumns()
    {
        auto dialog = Dialog();
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        const QListWidget* ports = dialog->liComports;
        const auto rect = [ports](int i) { return ports->visualItemRect(ports->item(i)); };
        // Items 0 to 3 share the first row, each placed further to the right.
        for (int i = 1; i < 4; ++i) {
            QCOMPARE(rect(i).top(), rect(0).top());
            QVERIFY(rect(i).left() > rect(i - 1).left());
        }
        // Item 4 opens the second row at the left edge of item 0, so the list flows in four
        // columns.
        QVERIFY(rect(4).top() > rect(0).top());
        QCOMPARE(rect(4).left(), rect(0).left());
        // The fourth column ends within the viewport, so no horizontal scrolling is needed.
        QVERIFY(rect(3).right() <= ports->viewport()->width());
    }

    void bottomRowStaysAtTheBottomWhenTheDialogGrows()
    {
        auto dialog = Dialog();
        dialog->show();
        const QRect add = dialog->btAdd->geometry();
        const QRect mapping = dialog->liDeviceMapping->geometry();
        // Growing by 100 by 50: bottom controls shift down by 50, and stretching controls absorb
        // the extra width and height.
        dialog->resize(dialog->width() + 100, dialog->height() + 50);
        QCoreApplication::processEvents();
        QCOMPARE(dialog->btAdd->geometry(), add.translated(0, 50));
        QCOMPARE(dialog->liDeviceMapping->geometry(), mapping.adjusted(0, 0, 100, 50));
        // The Linear file edit is 565 wide at the designed size and takes all of the extra 100.
        QCOMPARE(dialog->edLinearFileName->width(), 565 + 100);
        // Panel2's bottom edge stays at the dialog's last pixel row.
        QCOMPARE(dialog->Panel2->geometry().bottom(), dialog->height() - 1);
    }

    void addReplacesInPlaceRemoveDeletesAndSaveWritesEverything()
    {
        auto dialog = Dialog();
        // Indices are zero-based: item 30 is Com 31 and item 32 is Com 33.
        dialog->liComports->item(30)->setCheckState(Qt::Unchecked);
        dialog->liComports->item(32)->setCheckState(Qt::Checked);
        dialog->cbAutoStart->setChecked(true);
        dialog->edLinearFileName->SetStringValue(QStringLiteral("/daten/neu.txt"));

        Type(dialog->edDeviceID, QStringLiteral("1a2003f100b"));
        Type(dialog->edStempelNummer, QStringLiteral("42"));
        QTest::mouseClick(dialog->btAdd, Qt::LeftButton);
        QCOMPARE(Items(dialog->liDeviceMapping), (QStringList{"aa=1", "B0B=7", "1a2003f100b=42"}));
        // AA matches the existing aa=1 regardless of case, so it replaces that entry in its first
        // position and takes the new spelling and number.
        Type(dialog->edDeviceID, QStringLiteral("AA"));
        Type(dialog->edStempelNummer, QStringLiteral("43"));
        QTest::mouseClick(dialog->btAdd, Qt::LeftButton);
        QCOMPARE(Items(dialog->liDeviceMapping), (QStringList{"AA=43", "B0B=7", "1a2003f100b=42"}));
        // With AA still in the ID box, person numbers 0, -5 and empty are each refused, so the
        // list keeps its three entries.
        for (const QString& person : {QStringLiteral("0"), QStringLiteral("-5"), QString()}) {
            Type(dialog->edStempelNummer, person);
            QTest::mouseClick(dialog->btAdd, Qt::LeftButton);
        }
        Type(dialog->edDeviceID, QString());
        Type(dialog->edStempelNummer, QStringLiteral("44"));
        QTest::mouseClick(dialog->btAdd, Qt::LeftButton);
        QCOMPARE(dialog->liDeviceMapping->count(), 3); // invalid entries are ignored

        // No current row, so the click removes nothing.
        QTest::mouseClick(dialog->btRemove, Qt::LeftButton); // nothing selected
        QCOMPARE(dialog->liDeviceMapping->count(), 3);
        dialog->liDeviceMapping->setCurrentRow(1);
        QTest::mouseClick(dialog->btRemove, Qt::LeftButton);
        QCOMPARE(Items(dialog->liDeviceMapping), (QStringList{"AA=43", "1a2003f100b=42"}));
        // After a removal no row is current, so this click also removes nothing.
        QTest::mouseClick(dialog->btRemove, Qt::LeftButton); // the selection went with the entry
        QCOMPARE(dialog->liDeviceMapping->count(), 2);
        // The list is only in the dialog until Speichern; the file still holds the init entries.
        QCOMPARE(Section("Barvik.ini", "DeviceIDMapping"), (StringList{"aa=1", "B0B=7"})); // not yet

        QTest::mouseClick(dialog->btSave, Qt::LeftButton);
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(Section("Barvik.ini", "DeviceIDMapping"), (StringList{"AA=43", "1a2003f100b=42"}));
        // Com31 keeps its original position at the top of the section; the other 39 ports follow
        // in number order, with only Com33 set to True.
        StringList ports{"Com31=False"}; // in its place; the others were added when the dialog read them
        for (int port = 1; port <= 40; ++port)
            if (port != 31)
                ports.push_back("Com" + std::to_string(port) + (port == 33 ? "=True" : "=False"));
        QCOMPARE(Section("Setting.Ini", "Com-Ports"), ports);
        QCOMPARE(Section("Setting.Ini", "Linear"), StringList{"FileName=/daten/neu.txt"});
        // Autodownload follows the checked box, and Sprache=STD is written after it even though
        // init's file had no Sprache line.
        QCOMPARE(Section("Setting.Ini", "Allgemein"), (StringList{"Autodownload=True", "Sprache=STD"}));
    }

    // Neither opening the dialog, nor ticking ports and reading a device ID on them, nor Abbrechen
    // changes a byte of either file.
    void cancelWritesNothing()
    {
        // Exact byte snapshots, so any rewrite counts as a change, even one with the same content.
        const std::string local = test::ReadBytes(Path("Setting.Ini"));
        const std::string global = test::ReadBytes(Path("Barvik.ini"));
        auto dialog = Dialog();
        // Com 32 points to a missing device, yet the read still gets the ID from the scanner on
        // Com31.
        dialog->liComports->item(31)->setCheckState(Qt::Checked); // Com 32
        ReadDeviceId(*dialog);
        // The default emulator's device ID, shown in upper-case hex.
        QCOMPARE(dialog->edDeviceID->text(), QStringLiteral("1A2003F100B"));
        dialog->liComports->item(0)->setCheckState(Qt::Checked);
        dialog->cbAutoStart->setChecked(true);
        // Row 0 is removed only in the dialog; Abbrechen must discard this change with the others.
        dialog->liDeviceMapping->setCurrentRow(0);
        QTest::mouseClick(dialog->btRemove, Qt::LeftButton);
        QTest::mouseClick(dialog->btCancel, Qt::LeftButton);
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QCOMPARE(test::ReadBytes(Path("Setting.Ini")), local);
        QCOMPARE(test::ReadBytes(Path("Barvik.ini")), global);
    }

    // Speichern writes both files or neither: the dialog stays open with what was typed.
    void failedSaveLeavesBothFiles_data()
    {
        QTest::addColumn<QString>("refusing");
        QTest::newRow("Setting.Ini read-only") << "Setting.Ini";
        QTest::newRow("Barvik.ini read-only") << "Barvik.ini";
    }

    void failedSaveLeavesBothFiles()
    {
        QFETCH(QString, refusing);
        const std::string local = test::ReadBytes(Path("Setting.Ini"));
        const std::string global = test::ReadBytes(Path("Barvik.ini"));
        // Read-only permissions make writing one of the two files fail; the other remains
        // writable, so the test shows a half-finished save is not left behind.
        chmod(Path(refusing.toStdString()).c_str(), 0444);
        auto dialog = Dialog();
        dialog->liComports->item(31)->setCheckState(Qt::Checked);
        dialog->liDeviceMapping->setCurrentRow(0);
        QTest::mouseClick(dialog->btRemove, Qt::LeftButton);
        QTest::mouseClick(dialog->btSave, Qt::LeftButton);
        // The failure is reported in exactly one error box.
        QCOMPARE(ui_->errors.size(), std::size_t(1));
        QVERIFY(dialog->result() != QDialog::Accepted);
        QCOMPARE(test::ReadBytes(Path("Setting.Ini")), local);
        QCOMPARE(test::ReadBytes(Path("Barvik.ini")), global);
        // aa=1 stays removed in the list, so the edit survives the failed save and can be saved
        // again.
        QCOMPARE(Items(dialog->liDeviceMapping), QStringList{"B0B=7"});
    }

    // Three cradles whose scanners stay silent: the dialog keeps answering while it asks them all at
    // once, says that it asks, and a second click on the picture ends the read at once.
    void deviceIdReadKeepsTheDialogLiveAndStopsOnAClick()
    {
        // The cradles live in a const vector until the test ends, so their device paths stay valid
        // for the whole read.
        const auto cradles = SilentCradles(3);
        auto dialog = Dialog(Cs1504Timing{}); // a wake-up of seconds, as in a real cradle
        int ticks = 0;
        // The timer fires only when the GUI event loop runs, so counting its ticks shows the
        // dialog is not blocked by the read.
        QTimer ticker;
        ticker.setInterval(10);
        connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start();

        QTest::mouseClick(dialog->sbGet, Qt::LeftButton);
        QTRY_VERIFY(dialog->lbReading->text().startsWith(QStringLiteral("Ger\u00e4te-ID wird gelesen")));
        // The status text fits within its label's width.
        QVERIFY(dialog->lbReading->fontMetrics().horizontalAdvance(dialog->lbReading->text()) <= dialog->lbReading->width());
        // At least three ticks of 10 ms each means the event loop kept running during the read.
        QTRY_VERIFY(ticks >= 3);
        QVERIFY(dialog->Reading()); // a wake-up alone takes longer
        QVERIFY(!dialog->btDevices->isEnabled()); // its tests would find the ports held
        // Every silent cradle has received a command while the first is still waking up, so ports
        // are asked in parallel rather than one after another.
        QTRY_VERIFY(std::ranges::all_of(cradles, [](const auto& cradle) { return !cradle->ReceivedCommands().empty(); }));
        // The second click on the picture stops the running read.
        QTest::mouseClick(dialog->sbGet, Qt::LeftButton);
        QVERIFY(!dialog->sbGet->isEnabled()); // until the stopped read has ended
        // Stopping ends the read well before the timeout; the limit matches ReadDeviceId.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->Reading(), 30000);
        QVERIFY(ui_->errors.empty()); // a stopped read is no failure
        // Once the read has ended, the status text is cleared and both buttons are enabled again.
        QVERIFY(dialog->lbReading->text().isEmpty());
        QVERIFY(dialog->sbGet->isEnabled());
        QVERIFY(dialog->btDevices->isEnabled());
    }

    // Abbrechen during a read from silent cradles returns at once; the dialog closes when the read
    // has ended.
    void cancelDuringAReadClosesWithoutWaiting()
    {
        const auto cradles = SilentCradles(2);
        auto dialog = Dialog(Cs1504Timing{});
        dialog->show();
        QTest::mouseClick(dialog->sbGet, Qt::LeftButton);
        // Waits until the status text shows that reading has started.
        QTRY_VERIFY(!dialog->lbReading->text().isEmpty());
        QTest::mouseClick(dialog->btCancel, Qt::LeftButton);
        // Right after the click the dialog is still reading and visible, so the cancel only asks
        // the read to stop.
        QVERIFY(dialog->Reading()); // the click did not wait for the port
        QVERIFY(dialog->isVisible());
        // Speichern is disabled so the dialog cannot be accepted while the cancelled read winds
        // down.
        QVERIFY(!dialog->btSave->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->isVisible(), 30000);
        QVERIFY(!dialog->Reading());
        // It then hides itself as rejected, and no error box is shown for the stopped read.
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QVERIFY(ui_->errors.empty());
    }

    // The dialog may go while its read still wakes the scanners: the read ends with it, and nothing
    // more is sent to the cradles.
    void destroyedDuringAReadEndsTheRead()
    {
        const auto cradles = SilentCradles(2);
        auto dialog = Dialog(Cs1504Timing{});
        QTest::mouseClick(dialog->sbGet, Qt::LeftButton);
        // Every cradle has been reached before the dialog is destroyed, so there is a running read
        // to end.
        QTRY_VERIFY(std::ranges::all_of(cradles, [](const auto& cradle) { return !cradle->ReceivedCommands().empty(); }));
        dialog.reset();
        // Commands received up to destruction; the counts must not grow afterwards.
        std::vector<std::size_t> sent;
        for (const auto& cradle : cradles)
            sent.push_back(cradle->ReceivedCommands().size());
        QTest::qWait(600); // two more interrogates of the wake-up, had it gone on
        for (std::size_t i = 0; i < cradles.size(); ++i)
            QCOMPARE(cradles[i]->ReceivedCommands().size(), sent[i]);
    }

    void dialogOpenedWithoutSettingsSavesNothing()
    {
        // With the global settings file gone, the dialog warns once and fills no port list.
        DeleteFile(Path("Barvik.ini"));
        auto dialog = Dialog();
        QCOMPARE(ui_->warnings, std::vector<std::string>{"Die Barvik.ini konnte nicht gefunden werden."});
        QCOMPARE(dialog->liComports->count(), 0);
        // The file is recreated before saving, so any write the save made would show in it.
        test::WriteBytes(Path("Barvik.ini"), "[DeviceIDMapping]\r\naa=1\r\n");
        QTest::mouseClick(dialog->btSave, Qt::LeftButton);
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        // Speichern still accepts, yet neither file is written: Barvik.ini keeps the line just
        // written, and Setting.Ini keeps only Com31 rather than all forty ports a normal save
        // writes.
        QCOMPARE(Section("Barvik.ini", "DeviceIDMapping"), StringList{"aa=1"});
        QCOMPARE(Section("Setting.Ini", "Com-Ports"), StringList{"Com31=True"});
        QCOMPARE(Section("Setting.Ini", "Linear"), StringList{"FileName=/daten/L.txt"});
    }

    void readsTheDeviceIdOfTheFirstScannerOnTheTickedPorts()
    {
        auto dialog = Dialog();
        // A ticked port with a missing device does not make the read fail when another ticked port
        // has a scanner.
        dialog->liComports->item(31)->setCheckState(Qt::Checked); // Com 32: nothing there
        ReadDeviceId(*dialog);
        QCOMPARE(dialog->edDeviceID->text(), QStringLiteral("1A2003F100B"));
        QVERIFY(ui_->errors.empty());
        // After the read the emulator is expected to have no scans left.
        QCOMPARE(scanner_->RemainingScans(), std::size_t(0));
    }

    // Scanners on COM33 (slow to wake) and COM36, an empty cradle on COM34 and a scanner on an
    // unticked port: all ticked ports are asked at once, no scan is read, and the first scanner in
    // port order gives the ID, not the first to answer.
    void readsTheFirstScannerInPortOrderAskingAllAtOnce()
    {
        // The empty cradle accepts commands but never answers, like a cradle with no scanner in
        // it.
        EmulatorConfig silent;
        silent.fault = EmulatorFault::NoAnswer;
        Cs1504Emulator empty(silent);
        EmulatorConfig slow;
        // Sleeping through one interrogate makes this scanner answer later than the one on Com36,
        // though it comes first in port order.
        slow.deviceId = {0, 0, 0, 0, 0, 0, 0x0B, 0x0B};
        slow.sleepThroughInterrogates = 1;
        slow.scans = {EmulatedScan{}};
        Cs1504Emulator first(slow);
        EmulatorConfig quick;
        quick.scans = {EmulatedScan{}};
        Cs1504Emulator later(quick);
        Cs1504Emulator unticked(quick);
        // Com35 has a device path but is missing from the port section, so it stays unticked.
        test::WriteBytes(Path("Setting.Ini"), "[Com-Ports]\r\nCom33=True\r\nCom34=True\r\nCom36=True\r\n[Com-Ger\xE4te]\r\n"
                                              "Com33=" + first.DevicePath() + "\r\nCom34=" + empty.DevicePath() +
                                              "\r\nCom35=" + unticked.DevicePath() + "\r\nCom36=" + later.DevicePath() + "\r\n");
        auto dialog = Dialog();
        ReadDeviceId(*dialog);
        QVERIFY(ui_->errors.empty());
        // The ID comes from the first scanner, whose ID bytes end in 0B 0B, and is shown without
        // the leading zero.
        QCOMPARE(dialog->edDeviceID->text(), QStringLiteral("B0B"));
        QVERIFY(!empty.ReceivedCommands().empty());
        // Not a single byte is sent to an unticked port.
        QCOMPARE(unticked.BytesReceived(), std::size_t(0));
        // Both scanners keep their one scan, and only interrogate or power-down commands reached
        // them, so reading the ID downloads no scans.
        for (const Cs1504Emulator* scanner : {&first, &later}) {
            QCOMPARE(scanner->RemainingScans(), std::size_t(1));
            for (const std::uint8_t command : scanner->ReceivedCommands())
                QVERIFY(command == cs1504::kInterrogate || command == cs1504::kPowerDown);
        }
    }

    void noScannerShowsTheErrorBoxAndKeepsTheText()
    {
        auto dialog = Dialog();
        // Com31 is unticked and Com32 ticked, leaving only a missing device to ask.
        dialog->liComports->item(30)->setCheckState(Qt::Unchecked);
        dialog->liComports->item(31)->setCheckState(Qt::Checked);
        dialog->edDeviceID->SetStringValue(QStringLiteral("B0B"));
        ReadDeviceId(*dialog);
        QCOMPARE(ui_->errors, std::vector<std::string>{"Es wurde kein Symbol gefunden"});
        // A failed read leaves the previously typed ID in the box.
        QCOMPARE(dialog->edDeviceID->text(), QStringLiteral("B0B"));
    }

    void linearFileIsChosenInASaveDialog()
    {
        auto dialog = Dialog();
        QString title;
        QString proposed;
        QString answer = QString::fromStdString(Path("Ausgabe"));
        // Replaces the file chooser: the lambda records the title and the proposed path and
        // returns answer, which the test changes between clicks.
        dialog->sd->ChooseFile = [&](QWidget*, const QString& t, const QString& p) {
            title = t;
            proposed = p;
            return answer;
        };
        dialog->edLinearFileName->EmbeddedButton()->click();
        QCOMPARE(title, QStringLiteral("Dateiname Linear"));
        QCOMPARE(proposed, QStringLiteral("/daten/L.txt")); // the Linear file named now
        // A name without an extension has .out appended.
        QCOMPARE(dialog->edLinearFileName->text(), QString::fromStdString(Path("Ausgabe.out")));

        // An empty answer counts as cancelled: the text stays, and the proposal is the file named
        // at that moment.
        answer.clear(); // cancelled
        dialog->edLinearFileName->EmbeddedButton()->click();
        QCOMPARE(proposed, QString::fromStdString(Path("Ausgabe.out")));
        QCOMPARE(dialog->edLinearFileName->text(), QString::fromStdString(Path("Ausgabe.out")));

        // A second dialog shares the same lambda, so proposed shows what it offers when the edit
        // is empty.
        auto fresh = Dialog(); // nothing named: the designed name in the start directory
        fresh->sd->ChooseFile = dialog->sd->ChooseFile;
        fresh->edLinearFileName->clear();
        fresh->edLinearFileName->EmbeddedButton()->click();
        QCOMPARE(proposed, QString::fromStdString(Path("Korvana.Out")));
    }

    // The controls were laid out for the German texts; the shipped English ones must fit as well.
    void captionsFitInGermanAndEnglish_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("German") << "STD";
        QTest::newRow("English, as shipped") << "EN";
    }

    void captionsFitInGermanAndEnglish()
    {
        QFETCH(QString, language);
        auto dialog = ShownDialogIn(language);
        QCOMPARE(PlainCaption(dialog->btCancel->text()), language == "EN" ? QStringLiteral("Cancel") : QStringLiteral("Abbrechen"));
        QCOMPARE(PlainCaption(dialog->btSave->text()), language == "EN" ? QStringLiteral("Save") : QStringLiteral("Speichern"));
        // Exactly five push buttons are expected, so a new button must also be checked by this
        // test.
        const QList<QPushButton*> buttons = dialog->findChildren<QPushButton*>();
        QCOMPARE(buttons.size(), 5);
        // Each caption must fit the button's text area, not just the outer width, since the frame
        // takes room.
        for (const QPushButton* button : buttons) // inside the frame, where the style draws the caption
            QVERIFY2(button->fontMetrics().horizontalAdvance(PlainCaption(button->text())) <= ButtonTextArea(button).width(),
                     qPrintable(button->text()));
        const QRect inside = dialog->rect();
        // Every named, visible control must lie fully inside the dialog, and its caption must fit
        // its width.
        for (QWidget* control : dialog->findChildren<QWidget*>()) {
            if (control->objectName().isEmpty() || !control->isVisible())
                continue;
            const QRect placed(control->mapTo(dialog.get(), QPoint(0, 0)), control->size());
            QVERIFY2(inside.contains(placed), qPrintable(control->objectName()));
            QString caption;
            // Controls that are neither buttons nor labels get an empty caption, so only the
            // placement check applies to them.
            if (auto* button = qobject_cast<QPushButton*>(control))
                caption = PlainCaption(button->text());
            else if (auto* label = qobject_cast<QLabel*>(control))
                caption = PlainCaption(label->text());
            QVERIFY2(control->fontMetrics().horizontalAdvance(caption) <= control->width(), qPrintable(caption));
        }
        QVERIFY(dialog->cbAutoStart->sizeHint().width() <= dialog->cbAutoStart->width()); // box and text
    }

    // Tab visits every control in reading order, the "..." of the Linear file included; each button
    // and each box's label has an Alt letter of its own; Enter clicks the focused button.
    void keyboardReachesEveryControl_data() { captionsFitInGermanAndEnglish_data(); }

    void keyboardReachesEveryControl()
    {
        QFETCH(QString, language);
        auto dialog = ShownDialogIn(language);
        // Tab order is read from the Linear file edit through the whole dialog and includes the
        // embedded chooser button.
        QCOMPARE(test::TabOrder(*dialog, dialog->edLinearFileName),
                 (QStringList{"edLinearFileName", "edLinearFileNameButton", "cbAutoStart", "btDevices", "liComports",
                              "liDeviceMapping", "edDeviceID", "sbGet", "edStempelNummer", "btAdd", "btRemove", "btCancel",
                              "btSave"}));
        // Logs the Alt letters so a failing uniqueness check can be diagnosed.
        qInfo() << test::Shortcuts(*dialog);
        test::VerifyShortcutsUnique(*dialog);

        int chosen = 0;
        // Counts chooser calls and returns an empty name, which counts as cancelled, so nothing
        // changes.
        dialog->sd->ChooseFile = [&chosen](QWidget*, const QString&, const QString&) {
            ++chosen;
            return QString();
        };
        QWidget* chooser = dialog->edLinearFileName->EmbeddedButton();
        chooser->setFocus(Qt::TabFocusReason);
        // Return on the focused chooser button opens the chooser exactly once.
        QTest::keyClick(chooser, Qt::Key_Return);
        QTRY_COMPARE(chosen, 1);

        // Alt plus the mnemonic letter of Label4's caption must move focus to the device ID box,
        // in either language.
        QTest::keyClick(dialog.get(), QKeySequence::mnemonic(dialog->Label4->text())[0].key(), Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), dialog->edDeviceID);
        // Key clicks append to the box, which is empty in a dialog just opened.
        QTest::keyClicks(dialog->edDeviceID, QStringLiteral("C0C"));
        Type(dialog->edStempelNummer, QStringLiteral("8"));
        dialog->btAdd->setFocus(Qt::TabFocusReason);
        // Return on the focused Einfügen button adds the entry just like a click.
        QTest::keyClick(dialog->btAdd, Qt::Key_Return);
        QTRY_COMPARE(Items(dialog->liDeviceMapping), (QStringList{"aa=1", "B0B=7", "C0C=8"}));
    }

    void translatedLikeTheMainWindow()
    {
        // Only the language is set, so no port is ticked and the read that follows finds no
        // scanner.
        test::WriteBytes(Path("Setting.Ini"), "[Allgemein]\r\nSprache=EN\r\n");
        // Form texts go in Barvik.EN, message texts in Barvik_message.EN; each line pairs a German
        // text with its translation.
        test::WriteBytes(Path("Barvik.EN"), "Inidaten;Settings\r\nDateiname Linear;Output file\r\nSpeichern;Save\r\n"
                                            "Ger\xE4tezuordnung;Scanners\r\n");
        test::WriteBytes(Path("Barvik_message.EN"), "Es wurde kein Symbol gefunden;No scanner found\r\n");
        LoadTranslator();
        auto dialog = Dialog();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Settings"));
        QCOMPARE(PlainCaption(dialog->Label1->text()), QStringLiteral("Output file"));
        QCOMPARE(PlainCaption(dialog->Label3->text()), QStringLiteral("Scanners"));
        QCOMPARE(PlainCaption(dialog->btSave->text()), QStringLiteral("Save"));
        // The file chooser's title uses the same translated text as its label.
        QCOMPARE(dialog->sd->Title, QStringLiteral("Output file"));
        QCOMPARE(dialog->liComports->item(0)->text(), QStringLiteral("Com 1")); // filled after translating
        ReadDeviceId(*dialog);
        // The no-scanner error box shows the text from the message file.
        QCOMPARE(ui_->errors, std::vector<std::string>{"No scanner found"});
        // The dialog is destroyed before the new texts are saved.
        dialog.reset();
        translator_->SaveNewTexts(); // records the texts met without a translation
        // The four translated lines stay as they were; each text the dialog used without a
        // translation is added with an empty quoted translation.
        QCOMPARE(test::ReadBytes(Path("Barvik.EN")),
                 std::string("Inidaten;Settings\r\nDateiname Linear;Output file\r\nSpeichern;Save\r\nGer\xE4tezuordnung;Scanners\r\n"
                             "Automatische \xDC" "bertragung;\"\"\r\nComports;\"\"\r\nSerielle Ger\xE4te ...;\"\"\r\n"
                             "Welches Ger\xE4t jeder Port ist, Scanner suchen und testen;\"\"\r\nGer\xE4t;\"\"\r\n"
                             "Ger\xE4te-ID vom Scanner in der Ladestation lesen;\"\"\r\nStempelnummer;\"\"\r\n"
                             "Einf\xFCgen;\"\"\r\nL\xF6schen;\"\"\r\nAbbrechen;\"\"\r\n"));
    }
};

// QTEST_MAIN generates main; the moc include is needed because the Q_OBJECT class is defined in
// this .cpp file.
QTEST_MAIN(SettingsDialogTest)
#include "SettingsDialogTest.moc"
