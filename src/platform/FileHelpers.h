#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace barvik {

bool FileExists(const std::string& path); // a file, not a directory
bool DirectoryExists(const std::string& path);
// Creates the directory and any missing parent; true when it exists afterwards.
bool ForceDirectories(const std::string& path);
// Nanoseconds since 1970, or -1 when there is no such file. Every rewrite changes it.
std::int64_t FileLastWriteTime(const std::string& path);
bool DeleteFile(const std::string& path);

// Throws FileError naming the file and the system's reason.
std::string ReadFileBytes(const std::string& path);

// Replaces the file's whole content: the bytes go to a temporary file beside it, reach the disk,
// and are renamed over the target, so a crash or a full disk never leaves half a file. A target
// that may not be written (no write permission, or no write bit at all, which stands for the
// read-only attribute even for root) is refused before anything is written. Throws FileError.
void ReplaceFileAtomically(const std::string& path, std::string_view bytes);

// A file opened for reading and appending under an exclusive advisory lock (flock) that every
// Barvik process honours. Opening fails at once when another process holds the lock.
class ExclusiveFile {
public:
    // Opens the file, creating it when missing. Throws FileError.
    explicit ExclusiveFile(std::string path);
    ~ExclusiveFile();
    ExclusiveFile(const ExclusiveFile&) = delete;
    ExclusiveFile& operator=(const ExclusiveFile&) = delete;

    const std::string& Path() const { return path_; }
    std::string ReadAll();
    // The last count bytes (fewer when the file is shorter).
    std::string ReadTail(std::size_t count);
    // Appends at the end and returns once the bytes are on the disk. Throws FileError.
    void AppendDurably(std::string_view bytes);
    // Removes the file while the lock is still held.
    void Remove();

private:
    std::string path_;
    int fd_ = -1;
};

} // namespace barvik
