// How long "Scanner suchen" takes with the driver's real timeouts: a scanner alone, and a scanner
// among adapters whose cradles are empty (pseudo-terminals where nothing answers), which cost the
// wake-up time each when asked one after another. And how long the settings dialog's picture takes
// for the ticked ports when the first scanner holds many scans at the real wire speed: it asks for
// the device ID alone and reads none of them.
#include "download/Cs1504SerialDriver.h"
#include "download/ScannerSearch.h"
#include "emulator/Cs1504Emulator.h"
#include "translation/Translate.h"

#include <chrono>
#include <cstdio>
#include <memory>

using namespace barvik;

namespace {

// Seconds to ask one scanner and the given number of empty cradles.
double TimeSearch(int emptyCradles)
{
    std::vector<std::unique_ptr<Cs1504Emulator>> cradles;
    cradles.push_back(std::make_unique<Cs1504Emulator>(EmulatorConfig{}));
    EmulatorConfig empty;
    empty.fault = EmulatorFault::NoAnswer;
    for (int i = 0; i < emptyCradles; ++i)
        cradles.push_back(std::make_unique<Cs1504Emulator>(empty));
    std::vector<AskedDevice> asked;
    for (const auto& cradle : cradles)
        asked.push_back({0, cradle->DevicePath()});
    const DriverFactory drivers = [](PortResolver devices) { return std::make_unique<Cs1504SerialDriver>(std::move(devices)); };
    tTranslate translator(false);
    const auto start = std::chrono::steady_clock::now();
    const RunResult result = PerformRun(AskScannersRequest(asked, {}), drivers, DownloadTexts::Translated(translator), {});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (result.answers.size() != cradles.size() || !result.answers.front().Found())
        std::printf("warning: the scanner was not found\n");
    return seconds;
}

// Seconds for the picture on COM1 to COM(1 + emptyCradles): a paced scanner with the scans on COM1.
double TimePicture(std::size_t scans, int emptyCradles)
{
    EmulatorConfig full;
    full.paced = true;
    full.scans.assign(scans, EmulatedScan{"4006381333931", 0x16, {}});
    std::vector<std::unique_ptr<Cs1504Emulator>> cradles;
    cradles.push_back(std::make_unique<Cs1504Emulator>(full));
    EmulatorConfig empty;
    empty.fault = EmulatorFault::NoAnswer;
    for (int i = 0; i < emptyCradles; ++i)
        cradles.push_back(std::make_unique<Cs1504Emulator>(empty));
    PortTable ports;
    for (std::size_t i = 0; i < cradles.size(); ++i) {
        ports.Tick(static_cast<int>(i + 1), true);
        ports.SetPath(static_cast<int>(i + 1), cradles[i]->DevicePath());
    }
    const DriverFactory drivers = [](PortResolver devices) { return std::make_unique<Cs1504SerialDriver>(std::move(devices)); };
    tTranslate translator(false);
    const auto start = std::chrono::steady_clock::now();
    const RunResult result =
        PerformRun(AskScannersRequest(TickedDevices(ports), ports), drivers, DownloadTexts::Translated(translator), {});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (FirstDeviceIdFound(result.answers).empty() || cradles.front()->RemainingScans() != scans)
        std::printf("warning: the scanner was not found, or its scans were touched\n");
    return seconds;
}

} // namespace

int main()
{
    std::printf("asking USB adapters for their scanners, all at once, real timeouts:\n");
    for (const int empty : {0, 3, 7, 15})
        std::printf("  1 scanner and %2d empty cradles: %.2f s\n", empty, TimeSearch(empty));
    std::printf("the settings dialog's picture on the ticked ports, all at once, paced line:\n");
    for (const std::size_t scans : {std::size_t(0), std::size_t(500)})
        for (const int empty : {0, 3})
            std::printf("  a scanner holding %3zu scans and %d empty cradles: %.2f s\n", scans, empty, TimePicture(scans, empty));
}
