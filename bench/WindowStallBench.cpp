// The window's longest stall while a download runs: the longest gap between two ticks of a 10 ms
// timer on the window's thread, during a "Man. Download" over 10 ticked ports (9 empty cradles and
// one scanner with 500 scans at wire speed), on the offscreen platform.
#include "BenchSetup.h"
#include "app/fMain.h"
#include "download/Cs1504SerialDriver.h"
#include "emulator/Cs1504Emulator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <memory>

using namespace barvik;

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    bench::ProgramDirectory dir;

    EmulatorConfig full;
    full.paced = true;
    for (int i = 0; i < 500; ++i)
        full.scans.push_back({"4" + std::to_string(100000000000LL + i), 0x16, {2024, 3, 7, 14, i / 60, i % 60, 0}});
    EmulatorConfig silent;
    silent.fault = EmulatorFault::NoAnswer;
    std::vector<std::unique_ptr<Cs1504Emulator>> scanners;
    std::string local = "[Allgemein]\r\nSprache=STD\r\nAutodownload=False\r\n[Com-Ports]\r\n";
    std::string devices = "[Com-Geräte]\r\n";
    for (int port = 31; port <= 40; ++port) {
        scanners.push_back(std::make_unique<Cs1504Emulator>(port == 35 ? full : silent));
        local += "Com" + std::to_string(port) + "=True\r\n";
        devices += "Com" + std::to_string(port) + "=" + scanners.back()->DevicePath() + "\r\n";
    }
    ReplaceFileAtomically(dir.Path() + "Setting.Ini", local + devices);
    ReplaceFileAtomically(dir.Path() + "Barvik.ini", "[DeviceIDMapping]\r\n1A2003F100B=42\r\n");

    TfmMain window({}, [](const TPortDevices& table) { return std::make_unique<Cs1504SerialDriver>(table.Resolver()); });
    window.show();

    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 longestGap = 0;
    qint64 longestGapAt = 0;
    int ticks = 0;
    QTimer ticker;
    ticker.setInterval(10);
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        if (now - lastTick > longestGap) {
            longestGap = now - lastTick;
            longestGapAt = now;
        }
        lastTick = now;
        ++ticks;
        if (!window.Running())
            QApplication::quit();
    });
    clock.start();
    window.btCheckDataClick();
    ticker.start();
    QApplication::exec();

    std::printf("download of 500 scans among 10 ticked ports: %.2f s, %d ticks of a 10 ms timer\n",
                static_cast<double>(clock.elapsed()) / 1000.0, ticks);
    std::printf("longest gap between two ticks while it ran: %lld ms, ending %.2f s after the click\n",
                static_cast<long long>(longestGap), static_cast<double>(longestGapAt) / 1000.0);
    std::printf("scans left on the scanner: %zu\n", scanners[4]->RemainingScans());
}
