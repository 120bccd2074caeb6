// One whole pass of the engine over an emulated scanner holding 500 scans, without pacing.
#include "BenchSetup.h"
#include "download/Cs1504SerialDriver.h"
#include "download/SymbolReader.h"
#include "emulator/Cs1504Emulator.h"

#include <chrono>
#include <cstdio>

using namespace barvik;

int main()
{
    constexpr int kScans = 500;
    bench::ProgramDirectory dir;
    EmulatorConfig config;
    // ProgramDirectory is declared first, so it is destroyed after the reader and emulator, and
    // its settings module and directory go away last.
    for (int i = 0; i < kScans; ++i)
        config.scans.push_back({"4" + std::to_string(100000000000LL + i), 0x16, {2024, 3, 7, 14, i / 60, i % 60, 0}});
    Cs1504Emulator emulator(config);
    // Any port number resolves to the one emulator.
    Cs1504SerialDriver driver([&](int) { return emulator.DevicePath(); });
    RunSettings settings;
    // Only port 1 is ticked, so the pass visits just this emulator.
    settings.ports.Tick(1, true);
    settings.linearFileName = dir.Path() + "Linear.txt";
    settings.deviceMapping = {"1A2003F100B=42"};
    tTranslate german(false);
    TSymbolReader reader(driver, settings, DownloadTexts::Translated(german), {}, {});

    std::string summary;
    const auto start = std::chrono::steady_clock::now();
    reader.DownloadAllPorts(summary);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The per-scan figure divides the whole pass by 500.
    std::printf("one pass over %d scans (unpaced emulator): %.1f ms, %.1f us per scan; %zu scans left on the scanner\n",
                kScans, seconds * 1e3, seconds / kScans * 1e6, emulator.RemainingScans());
}
