// 1. "Aus Dateien" over 1,000,000 raw log lines in 100 files into an empty Linear file, beside awk
//    splitting the same files on " - " and printing two fields, alternating round by round: the ratio
//    says whether the import keeps up with a plain text tool. Each import runs in a child process of
//    its own, whose peak resident memory is reported beside it.
// 2. The engine's pass over one scanner holding 500 scans at wire speed, against the wire time of
//    the bytes exchanged: the download's share of the same Linear line code costs nothing visible.
#include "BenchSetup.h"
#include "download/Cs1504SerialDriver.h"
#include "download/ScannerTime.h"
#include "download/RawFileImport.h"
#include "download/SymbolReader.h"
#include "emulator/Cs1504Emulator.h"

#include <cstdio>
#include <fstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace barvik;

namespace {

constexpr int kFiles = 100;
constexpr int kLinesPerFile = 10000;
constexpr int kRounds = 7;
constexpr int kScans = 500;

// Raw device logs of 100 scanners: pairs of scans 20 seconds apart, a pair every 5 minutes (one
// Linear line each), a booking card ("2...") now and then.
void WriteRawLogs(const std::string& directory)
{
    std::filesystem::create_directories(directory);
    const TDateTime start = EncodeDateTime({2024, 3, 7, 6, 0, 0, 0});
    for (int file = 0; file < kFiles; ++file) {
        const std::string id = "1A2003F1" + std::to_string(100 + file);
        std::ofstream out(directory + "2024_3_7-" + id + ".txt", std::ios::binary);
        for (int line = 0; line < kLinesPerFile; ++line) {
            const std::string barcode = (line % 7 == 0 ? "2" : "3") + std::to_string(1000 + line);
            const TDateTime time = start + (line / 2) * 300000LL + (line % 2) * 20000LL;
            out << id << " - " << FormatLogTime(DecodeDateTime(time)) << " - " << barcode << "\r\n";
        }
    }
}

struct ChildRun {
    double seconds = 0;
    double processorSeconds = 0;
    double peakMegabytes = 0;
};

// Processor time (user and system) of the children waited for so far.
double ChildrenProcessorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Runs work in a child process: its wall time, processor time and peak resident memory.
template <typename Work>
ChildRun InChild(Work&& work)
{
    ChildRun run;
    const double processorBefore = ChildrenProcessorSeconds();
    run.seconds = bench::SecondsOf([&] {
        const pid_t child = fork();
        if (child == 0) {
            work();
            _exit(0);
        }
        int status = 0;
        rusage usage{};
        if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            std::fprintf(stderr, "the import failed\n");
        run.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
    });
    run.processorSeconds = ChildrenProcessorSeconds() - processorBefore;
    return run;
}

double PeakMegabytesOfThisProcess()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void ImportAgainstAwk(const bench::ProgramDirectory& dir)
{
    const std::string imports = dir.Path() + "import/";
    WriteRawLogs(imports);
    RunSettings settings;
    for (int file = 0; file < kFiles; ++file)
        settings.deviceMapping.push_back("1A2003F1" + std::to_string(100 + file) + "=" + std::to_string(file + 1));
    settings.linearFileName = dir.Path() + "Linear.txt";
    tTranslate german(false);
    const DownloadTexts texts = DownloadTexts::Translated(german);

    std::vector<double> importRounds;
    std::vector<double> awkRounds;
    std::vector<double> importProcessor;
    std::vector<double> awkProcessor;
    std::vector<double> peaks;
    const std::string awk = "awk -F' - ' '{print $1, $3}' " + imports + "*.txt >/dev/null";
    const double before = PeakMegabytesOfThisProcess();
    for (int round = 0; round < kRounds; ++round) {
        DeleteFile(settings.linearFileName);
        const ChildRun run = InChild([&] {
            if (!ImportFromDirectory(settings, texts, imports, [](const std::string&) {}))
                _exit(1);
        });
        importRounds.push_back(run.seconds);
        importProcessor.push_back(run.processorSeconds);
        peaks.push_back(run.peakMegabytes);
        const double processorBefore = ChildrenProcessorSeconds();
        awkRounds.push_back(bench::SecondsOf([&] {
            if (std::system(awk.c_str()) != 0)
                std::fprintf(stderr, "awk failed\n");
        }));
        awkProcessor.push_back(ChildrenProcessorSeconds() - processorBefore);
    }
    const double import = bench::Median(importRounds);
    const double split = bench::Median(awkRounds);
    std::printf("Import of %d lines in %d files into an empty Linear file (%.1f MB), median of %d rounds alternating "
                "with awk: %.3f s; awk -F' - ' '{print $1, $3}' over the same files: %.3f s; ratio import/awk %.2f "
                "(%.2f us per line)\n",
                kFiles * kLinesPerFile, kFiles, static_cast<double>(std::filesystem::file_size(settings.linearFileName)) / 1e6,
                kRounds, import, split, import / split, import * 1e6 / (kFiles * kLinesPerFile));
    std::printf("Processor time (user and system), medians: import %.3f s, awk %.3f s; ratio %.2f\n",
                bench::Median(importProcessor), bench::Median(awkProcessor),
                bench::Median(importProcessor) / bench::Median(awkProcessor));
    std::printf("Peak resident memory of the import's process: median %.1f MB, largest %.1f MB (the benchmark process "
                "it was forked from: %.1f MB)\n",
                bench::Median(peaks), *std::max_element(peaks.begin(), peaks.end()), before);
}

void PacedDownload(const bench::ProgramDirectory& dir)
{
    EmulatorConfig config;
    config.paced = true;
    for (int i = 0; i < kScans; ++i)
        config.scans.push_back({"4" + std::to_string(100000000000LL + i), 0x16, {2024, 3, 7, 14, i / 60, i % 60, 0}});
    Cs1504Emulator scanner(config);
    Cs1504SerialDriver driver([&](int) { return scanner.DevicePath(); });
    RunSettings settings;
    settings.ports.Tick(1, true);
    settings.linearFileName = dir.Path() + "Linear-download.txt";
    settings.deviceMapping = {"1A2003F100B=42"};
    tTranslate german(false);
    TSymbolReader reader(driver, settings, DownloadTexts::Translated(german), {}, {});
    std::string summary;
    const double seconds = bench::SecondsOf([&] { reader.DownloadAllPorts(summary); });
    const std::size_t bytes = scanner.BytesReceived() + scanner.BytesSent();
    const double wire = static_cast<double>(bytes) * cs1504::kSecondsPerByte;
    std::printf("Engine pass over one scanner with %d scans at wire speed: %.3f s for %zu bytes; wire time %.3f s; "
                "ratio %.4f; %zu scans left on the scanner\n",
                kScans, seconds, bytes, wire, seconds / wire, scanner.RemainingScans());
}

} // namespace

int main()
{
    bench::ProgramDirectory dir;
    ImportAgainstAwk(dir);
    PacedDownload(dir);
}
