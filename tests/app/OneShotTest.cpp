// The barvik program itself, copied into a fresh program directory and run as "barvik automatisch"
// without a display, against emulated scanners.
#include "emulator/Cs1504Emulator.h"
#include "app/fMain.h"
#include "platform/FileHelpers.h"
#include "support/LockHolder.h"
#include "support/TempDir.h"

#include <QProcess>
#include <QtTest>
#include <filesystem>

using namespace barvik;

namespace {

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
    std::unique_ptr<Cs1504Emulator> first_;
    std::unique_ptr<Cs1504Emulator> second_;
    QString stderr_;

    std::string Path(const std::string& name) const { return dir_->Path() + name; }

    int RunBarvik(const QString& argument)
    {
        QProcess barvik;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM")); // it must find the offscreen platform itself
        barvik.setProcessEnvironment(environment);
        barvik.setWorkingDirectory(QString::fromStdString(dir_->Path()));
        barvik.setStandardInputFile(QProcess::nullDevice());
        barvik.start(QString::fromStdString(Path("barvik")), {argument});
        if (!barvik.waitForFinished(60000))
            return -1;
        stderr_ = QString::fromLocal8Bit(barvik.readAllStandardError());
        return barvik.exitStatus() == QProcess::NormalExit ? barvik.exitCode() : -2;
    }

    // Only files Barvik wrote for the downloads, not its settings.
    QStringList InfoLogs() const
    {
        QStringList names;
        std::error_code noLogDirectory;
        for (const auto& entry : std::filesystem::directory_iterator(Path("Log"), noLogDirectory))
            if (entry.path().filename().string().ends_with("_Downloadinfo.txt"))
                names << QString::fromStdString(entry.path().string());
        return names;
    }

private slots:
    void init()
    {
        dir_ = std::make_unique<test::TempDir>();
        std::filesystem::copy_file(BARVIK_BINARY, Path("barvik"));
        first_ = std::make_unique<Cs1504Emulator>(Scanner(
            {0, 0, 0x01, 0xA2, 0x00, 0x3F, 0x10, 0x0B},
            {{"31234", 0x16, {2024, 3, 7, 14, 5, 9, 0}}, {"217", 0x16, {2024, 3, 7, 14, 5, 40, 0}}}));
        second_ = std::make_unique<Cs1504Emulator>(Scanner({0, 0, 0, 0, 0, 0, 0x0B, 0x0B},
                                                           {{"2888888", 0x16, {2024, 3, 7, 16, 30, 0, 0}}}));
        test::WriteBytes(Path("Setting.Ini"), "[Com-Ports]\r\nCom1=True\r\nCom2=True\r\nCom3=True\r\n"
                                              "[Com-Ger\xE4te]\r\nCom1=" + first_->DevicePath() +
                                                  "\r\nCom2=" + Path("no-such-device") + "\r\nCom3=" +
                                                  second_->DevicePath() + "\r\n");
        test::WriteBytes(Path("barvik.ini"), "[DeviceIDMapping]\r\n1A2003F100B=42\r\nB0B=7\r\n");
    }

    void cleanup()
    {
        first_.reset();
        second_.reset();
        dir_.reset();
    }

    void downloadsAllScannersAndEnds()
    {
        QCOMPARE(RunBarvik(QStringLiteral("AUTOMATISCH")), kExitOk);
        QCOMPARE(test::ReadBytes(Path("Linear.txt")),
                 std::string("AB-07/03/2024-14:05-1000042-3123400000000000-2000017-00-00\r\n"
                             "LG-07/03/2024-16:30-1000007-3000000000000000-2000000-00-00\r\n"));
        QCOMPARE(test::ReadBytes(Path("Log/2024_3_7-1A2003F100B.txt")),
                 std::string("1A2003F100B - 07.03.2024 14:05:09 - 31234\r\n1A2003F100B - 07.03.2024 14:05:40 - 217\r\n"));
        QCOMPARE(test::ReadBytes(Path("Log/2024_3_7-B0B.txt")), std::string("B0B - 07.03.2024 16:30:00 - 2888888\r\n"));
        const QStringList logs = InfoLogs();
        QCOMPARE(logs.size(), 1);
        QCOMPARE(test::ReadBytes(logs[0].toStdString()),
                 std::string("Person 42: 2 Barcodes erfolgreich geladen.\r\nPerson 7: 1 Barcodes erfolgreich geladen.\r\n"
                             "Port, 1, 2-Error:-1, 3\r\nManueller Download durchgef\xFChrt\r\n"));
        QCOMPARE(first_->RemainingScans(), std::size_t(0));
        QCOMPARE(second_->RemainingScans(), std::size_t(0));
        QVERIFY(first_->ReceivedCommands().back() == cs1504::kPowerDown);
    }

    void lockedLinearFileEndsWithAnErrorAndKeepsTheScans()
    {
        test::WriteBytes(Path("Linear.txt"), "");
        test::LockHolder other(Path("Linear.txt"), test::LockHolder::Kind::RecordLock);
        QCOMPARE(RunBarvik(QStringLiteral("automatisch")), kExitRunFailed);
        QVERIFY2(stderr_.contains(QStringLiteral("Die Datei wird von einem anderen Prozess verwendet.")), qPrintable(stderr_));
        QCOMPARE(first_->RemainingScans(), std::size_t(2));
        QVERIFY(InfoLogs().isEmpty());
        other.Release();

        QCOMPARE(RunBarvik(QStringLiteral("automatisch")), kExitOk);
        QCOMPARE(first_->RemainingScans(), std::size_t(0));
        QCOMPARE(test::ReadBytes(Path("Linear.txt")).size(), std::size_t(2 * 60));
    }

    void missingSettingsEndWithTheirOwnStatus()
    {
        DeleteFile(Path("barvik.ini"));
        QCOMPARE(RunBarvik(QStringLiteral("automatisch")), kExitSettingsMissing);
        QVERIFY2(stderr_.contains(QStringLiteral("Die barvik.ini konnte nicht gefunden werden.")), qPrintable(stderr_));
        QCOMPARE(first_->RemainingScans(), std::size_t(2));
    }
};

QTEST_MAIN(OneShotTest)
#include "OneShotTest.moc"
