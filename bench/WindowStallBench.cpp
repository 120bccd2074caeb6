// The window's longest stall: the longest gap between two ticks of a 10 ms timer on the window's
// thread, on the offscreen platform, while
//   - a "Man. Download" runs over 10 ticked ports (9 empty cradles and one scanner with 500 scans at
//     wire speed), and
//   - the settings dialog reads a device ID from three ticked cradles whose scanners stay silent,
//     with the driver's real wake-up time.
// The main window shows its cradles as a user's Setting.Ini does by default; with the argument
// --cradles-hidden it hides them, for comparison. Beside each gap it reports the most processor time
// the window's thread spent within one gap: a gap far longer than that is the machine's scheduler
// at work (the emulated scanners and the port threads share its cores), not the window.
#include "BenchSetup.h"
#include "app/fInidaten.h"
#include "app/fMain.h"
#include "download/Cs1504SerialDriver.h"
#include "emulator/Cs1504Emulator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

using namespace barvik;

namespace {

struct Stall {
    double seconds = 0;
    int ticks = 0;
    qint64 longestGapMs = 0;
    double mostBusyMs = 0; // the window thread's processor time within one gap
};

double ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Starts the work and turns the event loop until it has ended, timing the gaps between ticks.
Stall MeasureStall(const std::function<void()>& start, const std::function<bool()>& running)
{
    QElapsedTimer clock;
    qint64 lastTick = 0;
    double lastCpu = ThreadCpuMs();
    Stall stall;
    QTimer ticker;
    ticker.setInterval(10);
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        const double cpu = ThreadCpuMs();
        stall.longestGapMs = std::max(stall.longestGapMs, now - lastTick);
        stall.mostBusyMs = std::max(stall.mostBusyMs, cpu - lastCpu);
        lastTick = now;
        lastCpu = cpu;
        ++stall.ticks;
        if (!running())
            QApplication::quit();
    });
    clock.start();
    start();
    ticker.start();
    QApplication::exec();
    stall.seconds = static_cast<double>(clock.elapsed()) / 1000.0;
    return stall;
}

void Report(const char* what, const Stall& stall)
{
    std::printf("%s: %.2f s, %d ticks of a 10 ms timer, longest gap %lld ms, most window-thread time in one gap "
                "%.1f ms\n",
                what, stall.seconds, stall.ticks, static_cast<long long>(stall.longestGapMs), stall.mostBusyMs);
}

} // namespace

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
    const bool cradlesHidden = argc > 1 && std::string(argv[1]) == "--cradles-hidden";
    std::string local = "[Allgemein]\r\nSprache=STD\r\nAutodownload=False\r\nLadestationenZeigen=" +
                        std::string(cradlesHidden ? "False" : "True") + "\r\n[Com-Ports]\r\n";
    std::string devices = "[Com-Geräte]\r\n";
    for (int port = 31; port <= 40; ++port) {
        scanners.push_back(std::make_unique<Cs1504Emulator>(port == 35 ? full : silent));
        local += "Com" + std::to_string(port) + "=True\r\n";
        devices += "Com" + std::to_string(port) + "=" + scanners.back()->DevicePath() + "\r\n";
    }
    ReplaceFileAtomically(dir.Path() + "Setting.Ini", local + devices);
    ReplaceFileAtomically(dir.Path() + "Barvik.ini", "[DeviceIDMapping]\r\n1A2003F100B=42\r\n");

    const DriverFactory drivers = [](PortResolver resolver) { return std::make_unique<Cs1504SerialDriver>(std::move(resolver)); };
    TfmMain window({}, drivers);
    window.show();
    QApplication::processEvents();
    Report("download of 500 scans among 10 ticked ports", MeasureStall([&] { window.btCheckDataClick(); },
                                                                       [&] { return window.Running(); }));
    std::printf("scans left on the scanner: %zu\n", scanners[4]->RemainingScans());

    // Ports 31 to 33 hold silent scanners; only they are ticked in the dialog.
    tTranslate translator(false);
    TfmInidaten dialog(&window, translator, DownloadTexts::Translated(translator), drivers);
    for (int i = 0; i < dialog.liComports->count(); ++i)
        dialog.liComports->item(i)->setCheckState(i >= 30 && i <= 32 ? Qt::Checked : Qt::Unchecked);
    dialog.show();
    QApplication::processEvents(); // the dialog's first painting is no part of the read
    Report("device ID read in the settings dialog from 3 silent cradles", MeasureStall([&] { dialog.sbGetClick(); },
                                                                                       [&] { return dialog.Reading(); }));
}
