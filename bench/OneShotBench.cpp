// Whole-process wall time and peak memory of "barvik automatisch", with nothing to do and with one
// emulated scanner holding 500 scans (unpaced), beside a minimal Qt Widgets program that opens and
// closes one window. All run on the offscreen platform; medians of several runs.
#include "emulator/Cs1504Emulator.h"
#include "platform/FileHelpers.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace barvik;

namespace {

constexpr int kRuns = 7;
constexpr int kScans = 500;

struct ProcessFigures {
    double wallMs;
    long peakKiB;
};

// Runs the program in the directory, without a display, and measures it.
ProcessFigures RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                          const std::string& directory)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0) {
        if (chdir(directory.c_str()) != 0)
            _exit(127);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("BARVIK_SYSTEM_DIR", directory.c_str(), 1); // the updater registration stays in here
        if (std::freopen("/dev/null", "w", stderr) == nullptr)
            _exit(127);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(program + " did not end with status 0");
    const double wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return {wallMs, usage.ru_maxrss};
}

// Medians over kRuns; only the process itself is timed, not what run sets up around it.
void Report(const char* name, const std::function<ProcessFigures()>& run)
{
    std::vector<double> wall;
    std::vector<long> peak;
    for (int i = 0; i < kRuns; ++i) {
        const ProcessFigures figures = run();
        wall.push_back(figures.wallMs);
        peak.push_back(figures.peakKiB);
    }
    std::nth_element(wall.begin(), wall.begin() + kRuns / 2, wall.end());
    std::nth_element(peak.begin(), peak.begin() + kRuns / 2, peak.end());
    std::printf("%-44s wall %8.1f ms   peak memory %7.1f MiB   (median of %d)\n", name, wall[kRuns / 2],
                peak[kRuns / 2] / 1024.0, kRuns);
}

} // namespace

int main()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "barvik-oneshot-XXXXXX").string();
    const std::string dir = std::string(mkdtemp(pattern.data())) + "/";
    std::filesystem::copy_file(BARVIK_BINARY, dir + "barvik");
    ReplaceFileAtomically(dir + "barvik.ini", "[DeviceIDMapping]\r\n1A2003F100B=42\r\n");

    Report("minimal Qt Widgets window", [&] { return RunProcess(MINIMAL_QT_WINDOW, {}, dir); });

    ReplaceFileAtomically(dir + "Setting.Ini", "[Com-Ports]\r\nCom31=False\r\n");
    Report("barvik automatisch, no port ticked", [&] { return RunProcess(dir + "barvik", {"automatisch"}, dir); });

    EmulatorConfig config;
    for (int i = 0; i < kScans; ++i)
        config.scans.push_back({"4" + std::to_string(100000000000LL + i), 0x16, {2024, 3, 7, 14, i / 60, i % 60, 0}});
    Report("barvik automatisch, one scanner, 500 scans", [&] {
        Cs1504Emulator scanner(config);
        ReplaceFileAtomically(dir + "Setting.Ini",
                              "[Com-Ports]\r\nCom31=True\r\n[Com-Ger\xE4te]\r\nCom31=" + scanner.DevicePath() + "\r\n");
        const ProcessFigures figures = RunProcess(dir + "barvik", {"automatisch"}, dir);
        if (scanner.RemainingScans() != 0)
            throw std::runtime_error("the scanner was not emptied");
        return figures;
    });
    std::filesystem::remove_all(dir);
}
