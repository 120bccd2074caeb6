// Passes over 10 ticked ports against one scanner alone, with the driver's real timeouts: 9 empty
// cradles (pseudo-terminals where nothing answers) beside a scanner with 500 scans at the real wire
// speed, and 10 scanners with 200 scans each, which all finish together.
#include "BenchSetup.h"
#include "download/Cs1504SerialDriver.h"
#include "download/DeviceMapping.h"
#include "download/SymbolReader.h"
#include "emulator/Cs1504Emulator.h"

#include <chrono>
#include <cstdio>
#include <memory>

using namespace barvik;

namespace {

constexpr int kFirstPort = 31;

// A scanner holding scans at the real wire speed; its device ID ends in the given byte.
EmulatorConfig FullScanner(int scans, std::uint8_t idEnd)
{
    EmulatorConfig config;
    config.paced = true;
    config.deviceId = {0, 0, 0x01, 0xA2, 0x00, 0x3F, 0x10, idEnd};
    for (int i = 0; i < scans; ++i)
        config.scans.push_back({"4" + std::to_string(100000000000LL + i), 0x16, {2024, 3, 7, 14, i / 60, i % 60, 0}});
    return config;
}

EmulatorConfig EmptyCradle()
{
    EmulatorConfig config;
    config.fault = EmulatorFault::NoAnswer;
    return config;
}

// Seconds for one pass over ports 31, 32, ..., one per cradle, with the driver's real timeouts.
double TimePass(const bench::ProgramDirectory& dir, const std::vector<EmulatorConfig>& cradles)
{
    std::vector<std::unique_ptr<Cs1504Emulator>> emulators;
    for (const EmulatorConfig& cradle : cradles)
        emulators.push_back(std::make_unique<Cs1504Emulator>(cradle));
    Cs1504SerialDriver driver([&](int port) { return emulators.at(static_cast<std::size_t>(port - kFirstPort))->DevicePath(); });
    RunSettings settings;
    settings.linearFileName = dir.Path() + "Linear.txt";
    for (std::size_t i = 0; i < cradles.size(); ++i) {
        settings.ports.Tick(kFirstPort + static_cast<int>(i), true);
        settings.deviceMapping.push_back(DeviceIdText(cradles[i].deviceId) + "=" + std::to_string(42 + i));
    }
    tTranslate german(false);
    TSymbolReader reader(driver, settings, DownloadTexts::Translated(german), {}, {});

    std::string summary;
    const auto start = std::chrono::steady_clock::now();
    reader.DownloadAllPorts(summary);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (const auto& emulator : emulators)
        if (emulator->RemainingScans() != 0)
            std::printf("warning: %zu scans left on a scanner\n", emulator->RemainingScans());
    return seconds;
}

void Compare(const bench::ProgramDirectory& dir, const char* what, const std::vector<EmulatorConfig>& alone,
             const std::vector<EmulatorConfig>& among)
{
    const double one = TimePass(dir, alone);
    const double all = TimePass(dir, among);
    std::printf("%s\n  alone: %.2f s, among %zu cradles: %.2f s, ratio %.2f\n", what, one, among.size(), all, all / one);
}

} // namespace

int main()
{
    bench::ProgramDirectory dir;
    // The scanner in the middle of ten ports, the other nine cradles empty.
    std::vector<EmulatorConfig> amongEmpty(10, EmptyCradle());
    amongEmpty[4] = FullScanner(500, 0x0B);
    Compare(dir, "one scanner with 500 scans at wire speed, 9 empty cradles beside it:", {FullScanner(500, 0x0B)},
            amongEmpty);
    // Ten full cradles finish together.
    std::vector<EmulatorConfig> allFull;
    for (std::uint8_t i = 0; i < 10; ++i)
        allFull.push_back(FullScanner(200, static_cast<std::uint8_t>(0x10 + i)));
    Compare(dir, "ten scanners with 200 scans each at wire speed, against one of them alone:", {allFull[0]}, allFull);
}
