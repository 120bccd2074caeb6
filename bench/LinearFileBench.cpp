// AppendLinearLines of 500 records into an existing Linear file of 0 bytes and of 100 MB: the cost
// must not depend on the file's size.
#include "BenchSetup.h"
#include "download/LinearFile.h"

#include <cstdio>
#include <fstream>
#include <vector>

using namespace barvik;

namespace {

constexpr int kRecords = 500;
constexpr int kRounds = 15;

std::vector<TSymbolData> Records()
{
    std::vector<TSymbolData> records;
    for (int i = 0; i < kRecords; ++i) // one line each: every scan 2 minutes after the one before
        records.push_back(
            {"3" + std::to_string(i), 42, DecodeDateTime(EncodeDateTime({2024, 3, 7, 6, 0, 0, 0}) + i * 120000LL)});
    return records;
}

double MedianSeconds(const std::string& path, std::uintmax_t startSize)
{
    tTranslate german(false);
    const DownloadTexts texts = DownloadTexts::Translated(german);
    std::vector<double> times;
    for (int round = 0; round < kRounds; ++round) {
        std::filesystem::resize_file(path, startSize); // each round starts from the same file
        const std::vector<TSymbolData> records = Records();
        times.push_back(bench::SecondsOf([&] { AppendLinearLines(path, {}, records, texts, [](const std::string&) {}); }));
    }
    return bench::Median(times);
}

} // namespace

int main()
{
    bench::ProgramDirectory dir;
    const std::string empty = dir.Path() + "Linear-empty.txt";
    const std::string large = dir.Path() + "Linear-100MB.txt";
    std::ofstream(empty).close();
    {
        std::ofstream out(large, std::ios::binary);
        const std::string line = "AB-07/03/2024-14:05-1000042-3123400000000000-2000017-00-00\r\n";
        for (std::size_t written = 0; written < 100u * 1000 * 1000; written += line.size())
            out << line;
    }
    const auto largeSize = std::filesystem::file_size(large);

    const double onEmpty = MedianSeconds(empty, 0);
    const double onLarge = MedianSeconds(large, largeSize);
    std::printf("AppendLinearLines, %d records, median of %d: 0-byte file %.3f ms; %.0f MB file %.3f ms; ratio %.3f\n",
                kRecords, kRounds, onEmpty * 1e3, static_cast<double>(largeSize) / 1e6, onLarge * 1e3, onLarge / onEmpty);
}
