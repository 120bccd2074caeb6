// One pass over 10 ticked ports, 9 empty cradles (pseudo-terminals where nothing answers) and one
// scanner with 500 scans answering at the real wire speed, against the same scanner alone on one
// port. With the driver's real timeouts.
#include "BenchSetup.h"
#include "download/Cs1504SerialDriver.h"
#include "download/SymbolReader.h"
#include "emulator/Cs1504Emulator.h"

#include <chrono>
#include <cstdio>
#include <memory>

using namespace barvik;

namespace {

constexpr int kScans = 500;
constexpr int kPorts = 10;
constexpr int kScannerPort = 35; // in the middle of ports 31 to 40

EmulatorConfig FullScanner()
{
    EmulatorConfig config;
    config.paced = true;
    for (int i = 0; i < kScans; ++i)
        config.scans.push_back({"4" + std::to_string(100000000000LL + i), 0x16, {2024, 3, 7, 14, i / 60, i % 60, 0}});
    return config;
}

// Seconds for one pass over the ports, the scanner on kScannerPort, nothing answering on the others.
double TimePass(const bench::ProgramDirectory& dir, int ports)
{
    Cs1504Emulator scanner(FullScanner());
    std::vector<std::unique_ptr<Cs1504Emulator>> empty;
    EmulatorConfig silent;
    silent.fault = EmulatorFault::NoAnswer;
    for (int i = 1; i < ports; ++i)
        empty.push_back(std::make_unique<Cs1504Emulator>(silent));
    Cs1504SerialDriver driver([&](int port) {
        if (port == kScannerPort)
            return scanner.DevicePath();
        const int index = port < kScannerPort ? port - 31 : port - 32;
        return empty.at(static_cast<std::size_t>(index))->DevicePath();
    });
    TSymbolReader reader(driver);
    reader.LinearFileName = dir.Path() + "Linear.txt";
    reader.DeviceMapping = {"1A2003F100B=42"};
    if (ports == 1)
        reader.AddPort(kScannerPort);
    for (int port = 31; ports > 1 && port < 31 + ports; ++port)
        reader.AddPort(port);

    std::string summary;
    const auto start = std::chrono::steady_clock::now();
    reader.DownloadAllPorts(summary);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (scanner.RemainingScans() != 0)
        std::printf("warning: %zu scans left on the scanner\n", scanner.RemainingScans());
    return seconds;
}

} // namespace

int main()
{
    bench::ProgramDirectory dir;
    const double alone = TimePass(dir, 1);
    const double all = TimePass(dir, kPorts);
    std::printf("one scanner with %d scans at wire speed, alone on one port: %.2f s\n", kScans, alone);
    std::printf("the same among %d ticked ports, %d of them empty cradles:   %.2f s\n", kPorts, kPorts - 1, all);
    std::printf("ratio: %.2f\n", all / alone);
}
