// The driver against the emulated scanner holding 500 scans of 13-digit barcodes.
//  1. Paced at wire speed: the time of a whole download sequence against the wire time of the bytes
//     exchanged in both directions.
//  2. Unpaced: the driver's processor time per scan.
//  3. A scanner of 20 scans whose answers come in pieces of 8 bytes, 300 ms apart, as from a slow
//     adapter: the time of the whole download sequence.
#include "download/Cs1504SerialDriver.h"
#include "emulator/Cs1504Emulator.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <stdexcept>

using namespace barvik;

namespace {

constexpr int kScans = 500;
constexpr int kScansInPieces = 20;

// The barcode is "4" plus i padded to 12 digits: i = 7 gives "4000000000007", 13 characters plus
// the terminator, which fits the 14-byte buffer.
EmulatorConfig Scanner(int scans, bool paced)
{
    EmulatorConfig config;
    config.paced = paced;
    for (int i = 0; i < scans; ++i) {
        char barcode[14];
        std::snprintf(barcode, sizeof barcode, "4%012d", i);
        config.scans.push_back({barcode, 0x16, {2024, 3, 7, 14, 5, i % 60, 0}});
    }
    return config;
}

// Counts only the calling thread's processor time, so time spent blocked on the emulator's answers
// is left out.
double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// A failed step throws out of main and ends the run, so no figure is printed for a broken
// sequence.
void Check(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(what);
}

// Runs the full exchange in order: open port 1, wake the scanner, count and read the scans, fetch
// every packet and its time stamp, set the time, read the ID again, restore.
void DownloadSequence(Cs1504SerialDriver& driver, int scans = kScans)
{
    Check(driver.csp2Init(1) == 0, "csp2Init");
    Check(driver.csp2WakeUp() == 0, "csp2WakeUp");
    // Nothing is cleared, so every round of the unpaced loop finds all 500 scans again.
    Check(driver.csp2DataAvailable() == scans, "csp2DataAvailable");
    Check(driver.csp2ReadData() == scans, "csp2ReadData");
    std::uint8_t id[kDeviceIdBufferSize];
    driver.csp2GetDeviceId(id);
    for (int i = 0; i < scans; ++i) {
        std::uint8_t packet[kPacketBufferSize] = {};
        const std::int32_t length = driver.csp2GetPacket(packet, i);
        // Each packet must be 19 bytes long; its last 4 bytes, 15 to 18, are handed over as the
        // time stamp.
        Check(length == 19, "csp2GetPacket");
        char text[kTimeTextBufferSize];
        driver.csp2TimeStamp2Str(std::span<const std::uint8_t, 4>(packet + length - 4, 4), text);
    }
    const std::uint8_t time[6] = {0, 0, 12, 1, 1, 25};
    Check(driver.csp2SetTime(time) == 0, "csp2SetTime");
    driver.csp2GetDeviceId(id);
    driver.csp2Restore();
}

} // namespace

int main()
{
    {
        Cs1504Emulator emulator(Scanner(kScans, true));
        Cs1504SerialDriver driver([&](int) { return emulator.DevicePath(); });
        const auto start = std::chrono::steady_clock::now();
        DownloadSequence(driver); // without clearing, so that the figures compare like with like
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Both directions count, since the wire carries the driver's requests as well as the
        // scanner's answers.
        const std::size_t bytes = emulator.BytesReceived() + emulator.BytesSent();
        // A ratio near 1 means the sequence takes little longer than the bytes take on the wire.
        const double wire = static_cast<double>(bytes) * cs1504::kSecondsPerByte;
        std::printf("paced download of %d scans: %.3f s for %zu bytes; wire time %.3f s; ratio %.4f\n", kScans, seconds,
                    bytes, wire, seconds / wire);
    }
    {
        Cs1504Emulator emulator(Scanner(kScans, false));
        Cs1504SerialDriver driver([&](int) { return emulator.DevicePath(); });
        // 20 rounds of 500 scans give 10000 scans, the divisor of both per-scan figures.
        constexpr int kRounds = 20;
        const double cpuStart = ThreadCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        for (int round = 0; round < kRounds; ++round)
            DownloadSequence(driver);
        const double cpu = ThreadCpuSeconds() - cpuStart;
        // Wall time beside processor time shows how much of each scan is spent waiting rather than
        // computing.
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("unpaced: driver processor time %.2f us per scan; wall time %.2f us per scan (%d rounds)\n",
                    cpu / (kRounds * kScans) * 1e6, wall / (kRounds * kScans) * 1e6, kRounds);
    }
    {
        EmulatorConfig config = Scanner(kScansInPieces, false);
        config.pieceSize = 8;
        // Each answer arrives in 8-byte pieces, 300 ms apart, so the driver must keep reading
        // across these gaps.
        config.pieceGap = std::chrono::milliseconds(300);
        Cs1504Emulator emulator(config);
        Cs1504SerialDriver driver([&](int) { return emulator.DevicePath(); });
        const auto start = std::chrono::steady_clock::now();
        DownloadSequence(driver, kScansInPieces);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("download of %d scans answered in 8-byte pieces 300 ms apart: %.3f s for %zu bytes\n",
                    kScansInPieces, seconds, emulator.BytesReceived() + emulator.BytesSent());
    }
}
