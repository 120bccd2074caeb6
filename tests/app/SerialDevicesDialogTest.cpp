// "Serielle Geräte" over a fake machine (BARVIK_DEVICE_ROOT) whose devices are pseudo-terminals,
// some with emulated scanners, and the settings dialog that opens it.
#include "emulator/Cs1504Emulator.h"
#include "app/fInidaten.h"
#include "app/fSerialDevices.h"
#include "KeyboardCheck.h"
#include "platform/NameValueList.h"
#include "settings/MainSettings.h"
#include "settings/SettingsFiles.h"
#include "settings/SettingsState.h"
#include "settings/WindowLayouts.h"
#include "support/FakeDeviceTree.h"
#include "support/ProgramDirectory.h"
#include "support/ShortTiming.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTextDocument>
#include <QtTest>
#include <filesystem>

using namespace barvik;

class SerialDevicesDialogTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::ProgramDirectory> program_;
    std::unique_ptr<test::FakeDeviceTree> machine_;
    std::unique_ptr<Cs1504Emulator> scanner_;
    std::unique_ptr<test::SilentTerminal> silent_;
    std::unique_ptr<tTranslate> translator_;
    std::string scannerAdapter_; // the lasting names of the two adapters
    std::string silentAdapter_;

    std::string Path(const std::string& name) const { return program_->Path(name); }
    StringList Section(const std::string& file, const std::string& name) const
    {
        StringList lines;
        ExtractIniSection(name, lines, SplitLines(test::ReadBytes(Path(file))));
        return lines;
    }
    static DriverFactory Drivers()
    {
        return [](PortResolver devices) { return std::make_unique<Cs1504SerialDriver>(std::move(devices), test::kShortTiming); };
    }
    std::unique_ptr<TfmSerialDevices> DevicesDialog(PortTable ports, int port)
    {
        return std::make_unique<TfmSerialDevices>(nullptr, *translator_, DownloadTexts::Translated(*translator_),
                                                  Drivers(), std::move(ports), StringList{}, port);
    }
    // The shipped English language files at hand, and the language chosen.
    void UseLanguage(const QString& language)
    {
        std::filesystem::copy_file(ENGLISH_FORM_FILE, Path("Barvik.EN"));
        std::filesystem::copy_file(ENGLISH_MESSAGE_FILE, Path("Barvik_message.EN"));
        translator_->SetLanguage(language.toStdString(), false);
    }
    // A tool tip as it shows.
    static QString Shown(const QString& toolTip)
    {
        QTextDocument shown;
        shown.setHtml(toolTip);
        return shown.toPlainText();
    }
    static QStringList ListedPaths(const TfmSerialDevices& dialog)
    {
        QStringList paths;
        for (int i = 0; i < dialog.tvDevices->topLevelItemCount(); ++i)
            paths << dialog.tvDevices->topLevelItem(i)->text(TfmSerialDevices::kPathColumn);
        return paths;
    }
    static QTreeWidgetItem* Row(const TfmSerialDevices& dialog, const std::string& path)
    {
        const QList<QTreeWidgetItem*> rows =
            dialog.tvDevices->findItems(QString::fromStdString(path), Qt::MatchExactly, TfmSerialDevices::kPathColumn);
        return rows.isEmpty() ? nullptr : rows.front();
    }
    // Chooses the listed device as the user does in the device box's list.
    static void Choose(TfmSerialDevices& dialog, const std::string& path)
    {
        const int index = dialog.cbDevice->findData(QString::fromStdString(path));
        QVERIFY(index >= 0);
        dialog.cbDevice->setCurrentIndex(index);
        emit dialog.cbDevice->activated(index);
    }

private slots:
    void init()
    {
        program_ = std::make_unique<test::ProgramDirectory>();
        machine_ = std::make_unique<test::FakeDeviceTree>();
        qputenv("BARVIK_DEVICE_ROOT", QByteArray::fromStdString(machine_->Root()));
        scanner_ = std::make_unique<Cs1504Emulator>(EmulatorConfig{});
        silent_ = std::make_unique<test::SilentTerminal>();
        scannerAdapter_ = machine_->AddUsbAdapter("ttyUSB0", "usb-FTDI_FT232R_USB_UART_A1-if00-port0", "FTDI",
                                                  "FT232R USB UART", scanner_->TerminalPath());
        silentAdapter_ = machine_->AddUsbAdapter("ttyUSB1", "usb-Prolific_USB-Serial_Controller-if00-port0", "Prolific",
                                                 "USB-Serial Controller", silent_->Path());
        test::WriteBytes(Path("Setting.Ini"), "[Com-Ports]\r\nCom31=True\r\n[Com-Ger\xE4te]\r\nCom31=/nonexistent/<i>old\r\n");
        test::WriteBytes(Path("Barvik.ini"), "[DeviceIDMapping]\r\nB0B=7\r\n");
        translator_ = std::make_unique<tTranslate>(false);
    }

    void cleanup()
    {
        translator_.reset();
        silent_.reset();
        scanner_.reset();
        machine_.reset();
        program_.reset();
    }

    // From the settings dialog: COM 31 gets the listed adapter, COM 32 a typed path; "Testen" on
    // COM 31 finds a scanner nobody is mapped to, whose ID the settings dialog then offers to map.
    // Speichern writes exactly the two lines; Abbrechen writes nothing.
    void devicesChosenForPortsAreSavedWithTheSettings_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("Speichern") << true;
        QTest::newRow("Abbrechen") << false;
    }

    void devicesChosenForPortsAreSavedWithTheSettings()
    {
        QFETCH(bool, save);
        const std::string before = test::ReadBytes(Path("Setting.Ini"));
        TfmInidaten settings(nullptr, *translator_, DownloadTexts::Translated(*translator_), Drivers());
        settings.show();
        const auto inView = [&settings](int row) {
            return settings.liComports->viewport()->rect().contains(settings.liComports->visualItemRect(settings.liComports->item(row)));
        };
        QVERIFY(!inView(30));
        QCOMPARE(Shown(settings.liComports->item(30)->toolTip()), QStringLiteral("/nonexistent/<i>old")); // no markup
        QTimer::singleShot(0, this, [this] {
            auto* dialog = qobject_cast<TfmSerialDevices*>(QApplication::activeModalWidget());
            QVERIFY(dialog != nullptr);
            const auto closeOnFailure = qScopeGuard([dialog] {
                if (dialog->isVisible())
                    dialog->btCancel->click();
            });
            QCOMPARE(dialog->Port(), 31); // the port double-clicked
            QCOMPARE(dialog->cbDevice->currentText(), QStringLiteral("/nonexistent/<i>old"));
            Choose(*dialog, scannerAdapter_);
            QCOMPARE(dialog->cbDevice->currentText(), QString::fromStdString(scannerAdapter_));
            QCOMPARE(Row(*dialog, scannerAdapter_)->text(TfmSerialDevices::kPortColumn), QStringLiteral("Com 31"));
            QTest::mouseClick(dialog->btTest, Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(!dialog->Asking(), 30000);
            QCOMPARE(dialog->lbTestResult->text(),
                     QStringLiteral("COM31: Scanner gefunden: Ger\u00e4te-ID 1A2003F100B, noch keiner Person zugeordnet."));
            dialog->cbPort->setCurrentIndex(31);
            dialog->cbDevice->lineEdit()->clear();
            QTest::keyClicks(dialog->cbDevice->lineEdit(), QStringLiteral("/dev/ttyUSB9"));
            QTest::mouseClick(dialog->btOk, Qt::LeftButton);
        });
        emit settings.liComports->itemDoubleClicked(settings.liComports->item(30));
        QVERIFY(inView(30)); // the first ticked port
        QCOMPARE(Shown(settings.liComports->item(30)->toolTip()), QString::fromStdString(scannerAdapter_));
        QCOMPARE(settings.edDeviceID->text(), QStringLiteral("1A2003F100B"));
        QCOMPARE(test::ReadBytes(Path("Setting.Ini")), before); // not yet

        QTest::mouseClick(save ? settings.btSave : settings.btCancel, Qt::LeftButton);
        if (save)
            QCOMPARE(Section("Setting.Ini", "Com-Ger\xE4te"), (StringList{"Com31=" + scannerAdapter_, "Com32=/dev/ttyUSB9"}));
        else
            QCOMPARE(test::ReadBytes(Path("Setting.Ini")), before);
    }

    // Adapters plugged in and out while the dialog is open come and go in its list and its choice.
    void theListFollowsAdaptersPluggedInAndOut()
    {
        auto dialog = DevicesDialog({}, 31);
        dialog->show();
        QCOMPARE(ListedPaths(*dialog), (QStringList{QString::fromStdString(scannerAdapter_), QString::fromStdString(silentAdapter_)}));
        dialog->cbPort->setCurrentIndex(31);
        Choose(*dialog, scannerAdapter_); // COM 32 takes an adapter, COM 31 is being typed
        dialog->cbPort->setCurrentIndex(30);
        QTest::keyClicks(dialog->cbDevice->lineEdit(), QStringLiteral("/dev/ttyUS"));
        dialog->cbDevice->lineEdit()->setCursorPosition(5);
        test::SilentTerminal plugged;
        const std::string added = machine_->AddUsbAdapter("ttyUSB2", "usb-Silicon_Labs_CP2102-if00-port0", "Silicon Labs",
                                                          "CP2102 USB to UART Bridge Controller", plugged.Path());
        QTRY_VERIFY(Row(*dialog, added) != nullptr);
        QCOMPARE(Row(*dialog, added)->text(TfmSerialDevices::kNameColumn),
                 QStringLiteral("Silicon Labs CP2102 USB to UART Bridge Controller (ttyUSB2)"));
        QVERIFY(dialog->cbDevice->findData(QString::fromStdString(added)) >= 0);
        // What is being typed, and what the ports were given, stay.
        QCOMPARE(dialog->cbDevice->currentText(), QStringLiteral("/dev/ttyUS"));
        QCOMPARE(dialog->cbDevice->lineEdit()->cursorPosition(), 5);
        QCOMPARE(dialog->Ports().PathOf(31), std::string("/dev/ttyUS"));
        QCOMPARE(dialog->Ports().PathOf(32), scannerAdapter_);
        QCOMPARE(Row(*dialog, scannerAdapter_)->text(TfmSerialDevices::kPortColumn), QStringLiteral("Com 32"));

        std::filesystem::remove(silentAdapter_);
        std::filesystem::remove(machine_->Root() + "/dev/ttyUSB1");
        QTRY_VERIFY(Row(*dialog, silentAdapter_) == nullptr);
        QCOMPARE(dialog->tvDevices->topLevelItemCount(), 2);

        // udev gives the lasting name a moment after the device: the device shows under it then.
        const std::string node = machine_->AddNode("ttyACM0", plugged.Path());
        QTRY_VERIFY(Row(*dialog, node) != nullptr);
        const std::string lasting = machine_->Root() + "/dev/serial/by-id/usb-Symbol_Cradle-if00";
        std::filesystem::create_symlink("../../ttyACM0", lasting);
        QTRY_VERIFY(Row(*dialog, lasting) != nullptr);
        QVERIFY(Row(*dialog, node) == nullptr);
    }

    // "Scanner suchen" asks the adapters no port uses; the one scanner found goes to the first free
    // port, ticked, in one step.
    void searchFindsTheScannerAndAssignsItToAFreePort()
    {
        // COM 1 has a device of its own and COM 2 is ticked, each naming only its default; COM 3 names
        // only its default, unticked: it is free.
        const std::string unplugged = machine_->Root() + "/dev/ttyUSB7";
        PortTable ports;
        ports.SetPath(1, unplugged);
        ports.Tick(2, true);
        ports.SetPath(2, DefaultPortDevice(2));
        ports.SetPath(3, DefaultPortDevice(3));
        auto dialog = DevicesDialog(ports, 1);
        dialog->show();
        QVERIFY(!dialog->btAssign->isEnabled());
        const QRect assignPlace = dialog->btAssign->geometry();
        QTest::mouseClick(dialog->btSearch, Qt::LeftButton);
        QCOMPARE(PlainCaption(dialog->btSearch->text()), QStringLiteral("Suche abbrechen"));
        QCoreApplication::processEvents();
        QCOMPARE(dialog->btAssign->geometry(), assignPlace); // the button beside it stays
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->Asking(), 30000);
        QCOMPARE(PlainCaption(dialog->btSearch->text()), QStringLiteral("Scanner suchen"));
        QCOMPARE(dialog->lbSearchResult->text(), QStringLiteral("2 USB-Adapter gefragt, ein Scanner gefunden."));
        QCOMPARE(TfmSerialDevices::AnswerShown(Row(*dialog, silentAdapter_)),
                 QStringLiteral("Kein Scanner in der Ladestation: das Ger\u00e4t antwortet nicht."));
        QVERIFY(Row(*dialog, scannerAdapter_)->isSelected());

        QTest::mouseClick(dialog->btAssign, Qt::LeftButton);
        QCOMPARE(dialog->Ports().PathOf(3), scannerAdapter_);
        QVERIFY(dialog->Ports().Ticked(3));
        QCOMPARE(dialog->Ports().PathOf(1), unplugged);
        QVERIFY(!dialog->Ports().Ticked(1));
        QCOMPARE(dialog->Port(), 3);
        QCOMPARE(dialog->FoundDeviceId(), std::string("1A2003F100B"));
        QCOMPARE(Row(*dialog, scannerAdapter_)->text(TfmSerialDevices::kPortColumn), QStringLiteral("Com 3"));
        QVERIFY(!dialog->btAssign->isEnabled()); // a port has it now

        // Now that a port uses it, a second search leaves it alone.
        QTest::mouseClick(dialog->btSearch, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->Asking(), 30000);
        QCOMPARE(dialog->lbSearchResult->text(), QStringLiteral("Ein USB-Adapter gefragt, 0 Scanner gefunden."));

        // An adapter that comes back under a name once used did not answer anything yet.
        std::filesystem::remove(silentAdapter_);
        QTRY_VERIFY(Row(*dialog, silentAdapter_) == nullptr);
        test::SilentTerminal other;
        std::filesystem::create_symlink(other.Path(), silentAdapter_);
        QTRY_VERIFY(Row(*dialog, silentAdapter_) != nullptr);
        QCOMPARE(TfmSerialDevices::AnswerShown(Row(*dialog, silentAdapter_)), QString());
    }

    // The machine's built-in serial port is often its console: "Testen" sends nothing there unless the
    // user agrees. (No test here ever agrees, and the port is the fake machine's, which does not exist.)
    void builtInPortIsTestedOnlyWhenTheUserAgrees()
    {
        PortTable ports;
        const std::string builtIn = machine_->Root() + "/dev/ttyS0";
        ports.SetPath(2, builtIn);
        auto dialog = DevicesDialog(ports, 2);
        QStringList questions;
        dialog->ConfirmTest = [&questions](QWidget*, const QString& question) {
            questions << question;
            return false;
        };
        QTest::mouseClick(dialog->btTest, Qt::LeftButton);
        QVERIFY(!dialog->Asking());
        QCOMPARE(questions, QStringList{QString::fromStdString(builtIn) +
                                        " ist die eingebaute serielle Schnittstelle, oft die Konsole des Rechners. "
                                        "Ein Test sendet Bytes an dieses Ger\u00e4t. Trotzdem testen?"});
        QCOMPARE(dialog->lbTestResult->text(), QString());

        dialog->cbPort->setCurrentIndex(2); // another port's device is asked without a question
        dialog->cbDevice->setEditText(QString::fromStdString(machine_->Root() + "/dev/ttyUSB7"));
        QTest::mouseClick(dialog->btTest, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->Asking(), 30000);
        QCOMPARE(questions.size(), 1);
    }

    // Where "Serielle Geräte" opens: the port chosen in the list, else the first ticked one, else the
    // first free one, as "Einem freien Port zuordnen" would take it.
    void opensOnTheChosenTickedOrFreePort_data()
    {
        QTest::addColumn<QByteArray>("settings"); // Setting.Ini
        QTest::addColumn<int>("chosen");          // the list's row chosen, -1 for none
        QTest::addColumn<int>("port");
        QTest::newRow("the first ticked") << QByteArray("[Com-Ports]\r\nCom31=True\r\nCom35=True\r\n") << -1 << 31;
        QTest::newRow("one chosen in the list") << QByteArray("[Com-Ports]\r\nCom31=True\r\n") << 4 << 5;
        QTest::newRow("none ticked: the first free") << QByteArray("[Com-Ger\xE4te]\r\nCom1=/dev/ttyUSB0\r\nCom2=/dev/ttyUSB1\r\n")
                                                     << -1 << 3;
    }

    void opensOnTheChosenTickedOrFreePort()
    {
        QFETCH(QByteArray, settings);
        QFETCH(int, chosen);
        QFETCH(int, port);
        test::WriteBytes(Path("Setting.Ini"), settings.toStdString());
        TfmInidaten dialog(nullptr, *translator_, DownloadTexts::Translated(*translator_), Drivers());
        if (chosen >= 0)
            dialog.liComports->setCurrentRow(chosen);
        int shown = 0;
        QTimer::singleShot(0, this, [&shown] {
            auto* devices = qobject_cast<TfmSerialDevices*>(QApplication::activeModalWidget());
            QVERIFY(devices != nullptr);
            shown = devices->Port();
            devices->btCancel->click();
        });
        dialog.btDevices->click();
        QCOMPARE(shown, port);
    }

    // The list shows what tells two adapters of one model apart, in German and English: the path's
    // end, where the lasting name has the serial number, stays in sight, and a scanner's answer
    // has a row of its own beneath its adapter.
    void adaptersOfOneModelCanBeToldApart_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("German") << "STD";
        QTest::newRow("English, as shipped") << "EN";
    }

    void adaptersOfOneModelCanBeToldApart()
    {
        QFETCH(QString, language);
        UseLanguage(language);
        test::SilentTerminal twin;
        const std::string second = machine_->AddUsbAdapter("ttyUSB2", "usb-FTDI_FT232R_USB_UART_B7-if00-port0", "FTDI",
                                                           "FT232R USB UART", twin.Path());
        auto dialog = DevicesDialog({}, 31);
        dialog->show();
        QTest::mouseClick(dialog->btSearch, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->Asking(), 30000);
        QCoreApplication::processEvents();
        QVERIFY(!TfmSerialDevices::AnswerShown(Row(*dialog, scannerAdapter_)).isEmpty());
        QVERIFY(!TfmSerialDevices::AnswerShown(Row(*dialog, second)).isEmpty());
        const QHeaderView* header = dialog->tvDevices->header();
        const int inside = dialog->tvDevices->viewport()->width();
        QVERIFY(header->sectionViewportPosition(TfmSerialDevices::kPathColumn) +
                    header->sectionSize(TfmSerialDevices::kPathColumn) <= inside);
        QVERIFY(!dialog->tvDevices->horizontalScrollBar()->isVisible());
        // Cut in its middle, the path keeps the serial number at its end.
        const QString shown = dialog->tvDevices->fontMetrics().elidedText(
            QString::fromStdString(second), Qt::ElideMiddle, header->sectionSize(TfmSerialDevices::kPathColumn) - 8);
        QVERIFY2(shown.endsWith(QStringLiteral("UART_B7-if00-port0")), qPrintable(shown));
        QVERIFY(Shown(Row(*dialog, second)->toolTip(TfmSerialDevices::kPathColumn)).contains(QString::fromStdString(second)));
    }

    // Tab visits every control in reading order; each button and each box's label has an Alt letter
    // of its own in German and in English.
    void keyboardReachesEveryControl_data() { adaptersOfOneModelCanBeToldApart_data(); }

    void keyboardReachesEveryControl()
    {
        QFETCH(QString, language);
        UseLanguage(language);
        auto dialog = DevicesDialog({}, 31);
        dialog->show();
        Row(*dialog, scannerAdapter_)->setSelected(true); // "Einem freien Port zuordnen" can be used
        QCOMPARE(test::TabOrder(*dialog, dialog->cbPort),
                 (QStringList{"cbPort", "cbDevice", "btTest", "tvDevices", "btSearch", "btAssign", "btCancel", "btOk"}));
        qInfo() << test::Shortcuts(*dialog);
        test::VerifyShortcutsUnique(*dialog);
        // The search keeps its letter while it can be stopped.
        const QKeySequence letter = QKeySequence::mnemonic(dialog->btSearch->text());
        dialog->btSearch->setFocus();
        QTest::keyClick(dialog->btSearch, Qt::Key_Return);
        QVERIFY(dialog->Asking());
        QCOMPARE(QKeySequence::mnemonic(dialog->btSearch->text()), letter);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->Asking(), 30000);
    }

    // The dialog reopens where it was left, as the settings dialog does.
    void keepsItsPlace()
    {
        test::WriteBytes(Path("Setting.Ini"), "[Fensterpositionen]\r\nfmSerialDevices=30,40\r\n");
        QVERIFY(OpenSettings());
        LoadLayouts();
        CloseSettings();
        auto dialog = DevicesDialog({}, 31);
        QCOMPARE(dialog->pos(), QPoint(30, 40));
        dialog->move(50, 60);
        dialog.reset();
        QCOMPARE(ValueOfName(*barvik::Settings().WindowPositions, "fmSerialDevices"), std::string("50,60"));
    }

    void testTellsWhyADeviceCannotBeReached()
    {
        PortTable ports;
        ports.SetPath(31, machine_->Root() + "/dev/ttyUSB7");
        auto dialog = DevicesDialog(ports, 31);
        QTest::mouseClick(dialog->btTest, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->Asking(), 30000);
        QCOMPARE(dialog->lbTestResult->text(), "COM31: Das Ger\u00e4t " + QString::fromStdString(ports.PathOf(31)) +
                                                   " ist nicht erreichbar: es ist nicht vorhanden (Adapter nicht eingesteckt?).");
    }

    // Closing during a search does not wait for the adapters being asked, and hands nothing back.
    void cancelDuringASearchClosesWhenItEnds()
    {
        auto dialog = DevicesDialog({}, 31);
        dialog->show();
        QTest::mouseClick(dialog->btSearch, Qt::LeftButton);
        QVERIFY(dialog->Asking());
        QTest::mouseClick(dialog->btCancel, Qt::LeftButton);
        QVERIFY(!dialog->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->isVisible(), 30000);
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
    }
};

QTEST_MAIN(SerialDevicesDialogTest)
#include "SerialDevicesDialogTest.moc"
