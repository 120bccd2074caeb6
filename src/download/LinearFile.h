#pragma once

#include "download/DownloadTexts.h"
#include "download/SymbolData.h"
#include "platform/FileHelpers.h"
#include "platform/FileWriters.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace barvik {

// What opening a Linear file found at its end, when an import into it had not finished.
struct LinearTailCheck {
    std::string importDirectory;
    std::uint64_t found = 0;   // the file's size when opened
    std::uint64_t durable = 0; // its size after the import's last piece on the disk
    bool Cut() const { return found > durable; }
};

// The Linear file, Barvik's output, open under its exclusive lock: new lines are appended and are on
// the disk when Append returns; earlier bytes are never touched, except a piece that a killed import
// left half-written at the end.
class TLinearFile {
public:
    // Opens the file, creating it when missing. Throws Error naming the file, also before opening a
    // file that one of the writers of the settings file that named it could not write. When the
    // journal of an unfinished import into this file says it was longer than its last piece on the
    // disk, that much is cut off; a file shorter than that stays. Either way the journal then keeps
    // no size, so that later appends are never taken for a cut piece.
    explicit TLinearFile(const std::string& fileName, const FileWriters& namedBy = {});

    // Appends whole lines (the file's bytes). The first call completes a missing final line end of
    // the earlier content first, a lone CR included. Throws Error naming the file.
    void Append(std::string_view lines);
    // A Linear file without any line is removed.
    void RemoveIfEmpty();
    std::uint64_t Size() const { return size_; }
    // The path that the journal of an import into this file keeps.
    const std::string& JournalKey() const { return journalKey_; }
    // Set when an unfinished import's journal gave a size that differed from the file's.
    const std::optional<LinearTailCheck>& TailCheck() const { return tailCheck_; }

private:
    void CheckImportTail();

    ExclusiveFile file_;
    std::string journalKey_;
    std::uint64_t size_ = 0;
    std::optional<LinearTailCheck> tailCheck_;
    bool lineEndChecked_ = false;
};

// Tells what opening the file did to the end an unfinished import left, if anything.
void TellTailCheck(const TLinearFile& file, const std::string& fileName, const DownloadTexts& texts,
                   const TellText& tell);

// Appends the Linear lines of the records to the file, which is opened even for no records, so that
// a Linear file that cannot be used is reported at every pass; a file left without a line is
// removed. Throws Error naming the file when it cannot be opened, locked or written.
void AppendLinearLines(const std::string& fileName, const FileWriters& namedBy, const std::vector<TSymbolData>& records,
                       const DownloadTexts& texts, const TellText& tell);

} // namespace barvik
