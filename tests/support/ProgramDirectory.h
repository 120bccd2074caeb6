#pragma once

#include "support/RecordingUserInterface.h"
#include "support/TempDir.h"

#include <string>

namespace barvik::test {

// A fresh program directory for one test: the current directory and the program file are in it,
// the settings module is set up, and boxes are recorded instead of shown. Everything is undone,
// and the directory removed, when it goes.
class ProgramDirectory {
public:
    ProgramDirectory();
    ~ProgramDirectory();
    ProgramDirectory(const ProgramDirectory&) = delete;
    ProgramDirectory& operator=(const ProgramDirectory&) = delete;

    const TempDir& Dir() const { return dir_; }
    // The path of a file in the directory.
    std::string Path(const std::string& name) const { return dir_ / name; }
    RecordingUserInterface& Ui() { return ui_; }

private:
    TempDir dir_;
    CurrentDirectoryScope cwd_{dir_.Path()};
    RecordingUserInterface ui_;
};

} // namespace barvik::test
