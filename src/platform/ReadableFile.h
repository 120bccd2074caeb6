#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace barvik {

// What tells a changed file: its size and last-write time (nanoseconds since 1970).
struct FileStamp {
    std::uint64_t size = 0;
    std::int64_t modified = 0;
    bool operator==(const FileStamp&) const = default;
};

// A file open for reading; the descriptor is closed with the object.
class ReadableFile {
public:
    ReadableFile(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
    ~ReadableFile();
    ReadableFile(ReadableFile&& other) noexcept;
    ReadableFile& operator=(ReadableFile&& other) noexcept;
    ReadableFile(const ReadableFile&) = delete;
    ReadableFile& operator=(const ReadableFile&) = delete;

    const std::string& Path() const { return path_; }
    // Reads up to buffer's size; 0 at the end of the file. Throws FileError.
    std::size_t Read(std::span<char> buffer);
    // Reading goes on at offset. Throws FileError.
    void Seek(std::uint64_t offset);
    // Throws FileError.
    FileStamp Stamp() const;

private:
    std::string path_;
    int fd_ = -1;
};

// Opens a file for reading in pieces, as every file of Barvik is opened (see GuardedOpen.h), without
// a limit on its size. Throws FileError naming the file.
ReadableFile OpenFileForReading(const std::string& path);

} // namespace barvik
