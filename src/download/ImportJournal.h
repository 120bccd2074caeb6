#pragma once

#include "platform/ReadableFile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace barvik {

// A file of an import, as it was when the import began.
struct ImportSource {
    std::string name;
    FileStamp stamp;
    bool operator==(const ImportSource&) const = default;
};

// A place in the files of an import: the byte offset of a line in the file of that index. The
// index after the last file stands for "all read".
struct ImportPosition {
    std::size_t file = 0;
    std::uint64_t offset = 0;
    bool operator==(const ImportPosition&) const = default;
};

// How far an import into a Linear file got, kept in the data directory while the import runs and
// rewritten after each piece reaches the disk, so that a killed or failed import can be run again
// and adds only what is missing, and a piece cut by a kill can be taken off again.
struct ImportJournal {
    std::string directory;  // absolute, without links
    std::string linearFile; // absolute, without links in its directories
    std::vector<ImportSource> sources;
    std::uint64_t lines = 0;   // Linear lines of this import on the disk
    ImportPosition resume;     // the first line whose record is not in the Linear file yet
    // The Linear file's size after the last piece on the disk: longer than that, it ends with a piece
    // cut by a kill. None once an opening of the Linear file has dealt with its end.
    std::optional<std::uint64_t> durableSize;

    // Whether a new import of these sources may go on where this one stopped: same directory and
    // Linear file, and every file read so far unchanged.
    bool CanResume(const ImportJournal& now) const;
    // The first file read so far that is gone or changed, or the directory when it differs.
    std::string ChangedSource(const ImportJournal& now) const;
};

// The journal's bytes: UTF-8 lines "key=value"; a byte below 0x20, DEL and "%" in a path or name as
// "%XX".
std::string FormatImportJournal(const ImportJournal& journal);
// Throws Error naming path when the bytes are no journal.
ImportJournal ParseImportJournal(const std::string& bytes, const std::string& path);

// A path as the journal keeps it: absolute, without "." and "..", links in its directories resolved.
std::string StablePath(const std::string& path);
// Where the journal of an import into the Linear file (its stable path) is kept.
std::string ImportJournalPath(const std::string& linearKey);
// The journal of the Linear file with this key; none when there is none. Throws Error naming it.
std::optional<ImportJournal> ReadImportJournal(const std::string& linearKey);
// Written durably (temporary file, renamed). Throws Error naming it.
void WriteImportJournal(const ImportJournal& journal);
void RemoveImportJournal(const std::string& linearKey);

} // namespace barvik
