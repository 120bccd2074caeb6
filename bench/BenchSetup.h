#pragma once

#include "platform/FileHelpers.h"
#include "platform/ProgramPaths.h"
#include "settings/SettingsFiles.h"

#include <cstdlib>
#include <filesystem>
#include <string>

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

} // namespace barvik::bench
