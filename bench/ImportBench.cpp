// "Aus Dateien" over 1,000,000 raw log lines in 100 files into an empty Linear file, beside awk
// splitting the same files on " - " and printing two fields: the ratio says whether the import keeps
// up with a plain text tool.
#include "BenchSetup.h"
#include "download/Cs1504SerialDriver.h"
#include "download/ScannerTime.h"
#include "download/SymbolReader.h"

#include <cstdio>
#include <fstream>
#include <vector>

using namespace barvik;

namespace {

constexpr int kFiles = 100;
constexpr int kLinesPerFile = 10000;
constexpr int kRounds = 3;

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

} // namespace

int main()
{
    bench::ProgramDirectory dir;
    const std::string imports = dir.Path() + "import/";
    WriteRawLogs(imports);
    Cs1504SerialDriver driver([](int) { return std::string(); });
    TSymbolReader reader(driver);
    for (int file = 0; file < kFiles; ++file)
        reader.DeviceMapping.push_back("1A2003F1" + std::to_string(100 + file) + "=" + std::to_string(file + 1));
    reader.LinearFileName = dir.Path() + "Linear.txt";

    std::vector<double> reading;
    std::vector<double> total;
    std::vector<double> awkRounds;
    const std::string awk = "awk -F' - ' '{print $1, $3}' " + imports + "*.txt >/dev/null";
    for (int round = 0; round < kRounds; ++round) {
        DeleteFile(reader.LinearFileName);
        reading.push_back(bench::SecondsOf([&] { reader.ImportFromDirectory(imports); }));
        total.push_back(reading.back() + bench::SecondsOf([&] { reader.WriteLinearFile(); }));
        awkRounds.push_back(bench::SecondsOf([&] {
            if (std::system(awk.c_str()) != 0)
                std::fprintf(stderr, "awk failed\n");
        }));
    }
    const double import = bench::Median(total);
    const double split = bench::Median(awkRounds);
    std::printf("Import of %d lines in %d files into an empty Linear file, median of %d: %.3f s; "
                "awk -F' - ' over the same files: %.3f s; ratio import/awk %.2f (%.2f us per line; reading the files "
                "%.3f s, writing the Linear file the rest)\n",
                kFiles * kLinesPerFile, kFiles, kRounds, import, split, import / split,
                import * 1e6 / (kFiles * kLinesPerFile), bench::Median(reading));
}
