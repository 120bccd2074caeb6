// How long "Scanner suchen" takes with the driver's real timeouts: a scanner alone, and a scanner
// among adapters whose cradles are empty (pseudo-terminals where nothing answers), which cost the
// wake-up time each when asked one after another.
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

} // namespace

int main()
{
    std::printf("asking USB adapters for their scanners, all at once, real timeouts:\n");
    for (const int empty : {0, 3, 7, 15})
        std::printf("  1 scanner and %2d empty cradles: %.2f s\n", empty, TimeSearch(empty));
}
