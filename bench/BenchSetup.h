#pragma once

#include "platform/FileHelpers.h"
#include "platform/ProgramPaths.h"
#include "settings/SettingsFiles.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace barvik::bench {

// A program directory of its own with both settings files, removed at the end.
class ProgramDirectory {
public:
    ProgramDirectory()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "barvik-bench-XXXXXX").string();
        path_ = std::string(mkdtemp(pattern.data())) + "/";
        ReplaceFileAtomically(path_ + "Setting.Ini", "[Allgemein]\r\nSprache=STD\r\n");
        ReplaceFileAtomically(path_ + "Barvik.ini", "");
        SetProgramFile(path_ + "Barvik");
        setenv("BARVIK_SYSTEM_DIR", path_.c_str(), 1); // the updater registration stays in here
        std::filesystem::current_path(path_);
        InitializeSettingsModule();
    }
    ~ProgramDirectory()
    {
        FinalizeSettingsModule();
        std::filesystem::remove_all(path_);
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// Seconds that action takes on the steady clock.
template <typename Action>
double SecondsOf(Action&& action)
{
    const auto start = std::chrono::steady_clock::now();
    action();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The median of figures measured in several rounds (the figure to quote on a noisy machine).
inline double Median(std::vector<double> figures)
{
    std::sort(figures.begin(), figures.end());
    return figures[figures.size() / 2];
}

} // namespace barvik::bench
