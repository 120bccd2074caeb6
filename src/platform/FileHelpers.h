#pragma once

#include "platform/GuardedOpen.h"

#include <chrono>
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

// The whole file, opened as every file of Barvik is (see GuardedOpen.h): a regular file of at most
// maxSize bytes. Throws FileError naming the file and the reason.
std::string ReadFileBytes(const std::string& path, std::size_t maxSize = kMaxWholeFileSize,
                          LinkRule links = LinkRule::FollowTrusted);

// Replaces the file's whole content: the bytes go to a temporary file beside it, reach the disk,
// and are renamed over the target, so a crash or a full disk never leaves half a file. A target
// that may not be written (no write permission, or no write bit at all, which stands for the
// read-only attribute even for root) is refused before anything is written. Temporary files of
// this target that a killed process left behind are removed first. Throws FileError.
void ReplaceFileAtomically(const std::string& path, std::string_view bytes, LinkRule links = LinkRule::FollowTrusted);
// Removes every temporary file of an atomic write in directory that a killed writer left behind
// (older than a minute and unlocked), whatever file it was meant to replace.
void RemoveStaleTemporaryFiles(const std::string& directory);
// Whether a write waits until its bytes are on the disk. Only a file whose loss in a crash loses no
// scan and no setting may skip that wait.
enum class Durability { OnDisk, WhenTheSystemWrites };
// Writes a new file the same way, but never over an existing one: false when the path exists. A new
// name has no earlier temporary files to remove, and the directory is not searched for them.
bool CreateFileAtomically(const std::string& path, std::string_view bytes, Durability durability);

// How long opening an ExclusiveFile waits for a lock that another Barvik run may hold.
inline constexpr std::chrono::milliseconds kLockWait{5000};
// Called between opening and locking an ExclusiveFile; tests widen that moment with it.
extern void (*BetweenOpenAndLockHook)();
// Called after the directory of a new name has reached the disk; tests follow the order with it.
extern void (*DirectorySyncedHook)(const std::string& directory);
// Makes the names in the directory of path (a file just created or renamed there) last a crash.
void SyncDirectoryOf(const std::string& path);

// A file opened for reading and appending under two exclusive advisory locks held together: flock,
// which every Barvik process takes, and an fcntl lock on the open file description, which programs
// using fcntl or lockf see. A holder of either keeps Barvik out. Once locked, the path still names
// the opened file (a file removed or replaced in the meantime is opened again), so nothing is ever
// written into a file that no longer has a name.
class ExclusiveFile {
public:
    // Opens the file, creating it when missing. A lock that may be another Barvik's is waited for up
    // to lockWait; a program's fcntl or lockf record lock is refused at once. Throws FileError.
    explicit ExclusiveFile(std::string path, std::chrono::milliseconds lockWait = kLockWait);
    ~ExclusiveFile();
    ExclusiveFile(const ExclusiveFile&) = delete;
    ExclusiveFile& operator=(const ExclusiveFile&) = delete;

    const std::string& Path() const { return path_; }
    std::string ReadAll();
    // The last count bytes (fewer when the file is shorter).
    std::string ReadTail(std::size_t count);
    // Appends at the end and returns once the bytes are on the disk. Throws FileError.
    void AppendDurably(std::string_view bytes);
    std::uint64_t Size();
    // Cuts the file back to size bytes and returns once that is on the disk. Throws FileError.
    void TruncateDurably(std::uint64_t size);
    // Removes the file while the lock is still held.
    void Remove();

private:
    std::string path_;
    int fd_ = -1;
};

} // namespace barvik
