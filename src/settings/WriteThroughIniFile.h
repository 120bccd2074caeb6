#pragma once

#include "settings/IniFiles.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace barvik {

// An INI file that every read and every write goes to at once, so other processes see a change
// immediately, and that reads and writes as the Windows profile functions do. Blanks around names
// and values are ignored, a value in matching single or double quotes is read without them, and a
// value read is at most 2047 characters long. The lines before the first section header are the
// section with the empty name. A write replaces the value of the first matching key where it
// stands, keeping the key's spelling, or appends the key at the end of its section, or a new
// section at the end of the file; every other line (comments, blank lines, lines without "=")
// survives, and a write that changes nothing leaves the file untouched. Each write replaces the
// file atomically, under a lock held from rereading the file to the replace, so that processes
// writing the same file at once lose nothing of each other's; the file keeps the encoding it was
// read in.
class TIniFile : public TCustomIniFile {
public:
    using TCustomIniFile::TCustomIniFile;

    static constexpr std::size_t kMaxValueLength = 2047;

    std::string ReadString(const std::string& section, const std::string& ident,
                           const std::string& defaultValue) override;
    // Throws Error "In <path> kann nicht geschrieben werden" when the system refuses.
    void WriteString(const std::string& section, const std::string& ident, const std::string& value) override;
    bool SectionExists(const std::string& section) override;
    // Throws Error "In <path> kann nicht geschrieben werden" when the system refuses.
    void EraseSection(const std::string& section) override;
    // Replaces the section by one at the end of the file holding the "name=value" entries, in one
    // write; no entries remove it. Throws Error "In <path> kann nicht geschrieben werden" when the
    // system refuses.
    void ReplaceSection(const std::string& section, const StringList& entries);
    // A refused delete is ignored.
    void DeleteKey(const std::string& section, const std::string& ident) override;
    void ReadSectionValues(const std::string& section, SectionView view, StringList& values) override;

private:
    // Lines [first, last) of a section's body, after its header; the nameless section before the
    // first header has none.
    struct SectionRange {
        bool found = false;
        std::size_t header = std::string::npos;
        std::size_t first = 0;
        std::size_t last = 0;
        std::size_t Start() const { return header == std::string::npos ? first : header; }
    };
    IniText Load() const;
    // Rereads the file under the lock, lets change alter its lines and replaces the file when they
    // changed.
    void Modify(const std::function<void(StringList&)>& change) const;
    static SectionRange FindSection(const StringList& lines, const std::string& section);
    static std::size_t FindKey(const StringList& lines, const SectionRange& range, const std::string& ident);
    static StringList SectionLines(const StringList& lines, const SectionRange& range, SectionView view);

    // What identifies the file's state on disk.
    struct FileStamp {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t size = 0;
        std::int64_t seconds = 0;
        std::int64_t nanoseconds = 0;
        bool operator==(const FileStamp&) const = default;
    };
    struct Loaded {
        FileStamp stamp;
        IniText text;
    };
    mutable std::optional<Loaded> loaded_; // the file's text as last read
};

} // namespace barvik
