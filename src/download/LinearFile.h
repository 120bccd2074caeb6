#pragma once

#include "platform/FileHelpers.h"
#include "platform/FileWriters.h"

#include <string>
#include <string_view>

namespace barvik {

// The Linear file, Barvik's output, open under its exclusive lock: new lines are appended and are on
// the disk when Append returns; earlier bytes are never touched.
class TLinearFile {
public:
    // Opens the file, creating it when missing. Throws Error naming the file, also before opening a
    // file that one of the writers of the settings file that named it could not write.
    explicit TLinearFile(const std::string& fileName, const FileWriters& namedBy = {});

    // Appends whole lines (the file's bytes). The first call completes a missing final line end of
    // the earlier content first, a lone CR included. Throws Error naming the file.
    void Append(std::string_view lines);
    // A Linear file without any line is removed.
    void RemoveIfEmpty();

private:
    ExclusiveFile file_;
    bool lineEndChecked_ = false;
};

} // namespace barvik
