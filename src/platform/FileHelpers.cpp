#include "platform/FileHelpers.h"

#include "platform/Error.h"
#include "platform/GuardedOpen.h"
#include "platform/ProgramPaths.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace barvik {

void (*BetweenOpenAndLockHook)() = nullptr;
void (*DirectorySyncedHook)(const std::string& directory) = nullptr;

namespace {

using namespace std::chrono;

// Temporary files of atomic writes are named "<target>.barvik-XXXXXX" and locked by their writer, so
// that one a killed process left behind can be told from one still being written.
constexpr std::string_view kTemporaryInfix = ".barvik-";
constexpr std::size_t kTemporaryRandomLength = 6;
// Older than this and unlocked, a temporary file belongs to no writer any more.
constexpr seconds kStaleTemporaryAge{60};
constexpr milliseconds kLockRetryInterval{20};

[[noreturn]] void ThrowFileError(const std::string& path, int errorNumber)
{
    throw FileError(path, errorNumber);
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

void WriteAll(int fd, std::string_view bytes, const std::string& path)
{
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            ThrowFileError(path, errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

// At most maxSize bytes: a file that is larger, or grows past it while being read, is refused.
std::string ReadAllFrom(int fd, const std::string& path, std::size_t maxSize)
{
    struct stat info{};
    if (fstat(fd, &info) == 0 && static_cast<std::uint64_t>(info.st_size) > maxSize)
        ThrowFileError(path, EFBIG);
    std::string content;
    char buffer[65536];
    for (;;) {
        if (content.size() > maxSize)
            ThrowFileError(path, EFBIG);
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            ThrowFileError(path, errno);
        }
        if (got == 0)
            return content;
        content.append(buffer, static_cast<std::size_t>(got));
    }
}

// The file clock ticks coarsely; two rewrites within one tick would show the same time. Every
// rewrite must change the last-write time, since readers use it to notice that a file changed.
void MoveLastWriteTimePast(int fd, const timespec& previous, const std::string& path)
{
    struct stat info{};
    if (fstat(fd, &info) != 0)
        ThrowFileError(path, errno);
    const auto later = [](const timespec& a, const timespec& b) {
        return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
    };
    if (later(info.st_mtim, previous))
        return;
    timespec times[2] = {{0, UTIME_OMIT}, previous};
    if (++times[1].tv_nsec == 1000000000) {
        times[1].tv_nsec = 0;
        ++times[1].tv_sec;
    }
    if (futimens(fd, times) != 0)
        ThrowFileError(path, errno);
}

// Follows a symbolic link that may be followed, so that replacing the file keeps the link.
std::string ResolvedPath(const std::string& path, LinkRule links)
{
    CheckLinkMayBeFollowed(path, links);
    if (links == LinkRule::Never)
        return path;
    char buffer[PATH_MAX];
    return realpath(path.c_str(), buffer) != nullptr ? std::string(buffer) : path;
}


} // namespace

void SyncDirectoryOf(const std::string& path)
{
    const FileDescriptor dir(open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() >= 0)
        fsync(dir.Get());
    if (DirectorySyncedHook != nullptr)
        DirectorySyncedHook(DirectoryOf(path));
}

namespace {

bool IsStaleTemporary(const std::string& path)
{
    const FileDescriptor fd(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info{};
    if (fd.Get() < 0 || fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    const auto modified = system_clock::time_point(seconds(info.st_mtim.tv_sec));
    return modified < system_clock::now() - kStaleTemporaryAge && flock(fd.Get(), LOCK_EX | LOCK_NB) == 0;
}

bool IsTemporaryName(std::string_view name, std::string_view targetName)
{
    const std::size_t suffix = kTemporaryInfix.size() + kTemporaryRandomLength;
    return name.size() > suffix && name.substr(name.size() - suffix, kTemporaryInfix.size()) == kTemporaryInfix &&
           (targetName.empty() || name.substr(0, name.size() - suffix) == targetName);
}

// Removes the stale temporary files of dir, of the file targetName only or of any file.
void SweepTemporaries(const std::string& dir, std::string_view targetName)
{
    DIR* entries = opendir(dir.c_str());
    if (entries == nullptr)
        return;
    while (const dirent* entry = readdir(entries)) {
        if (!IsTemporaryName(entry->d_name, targetName))
            continue;
        const std::string path = dir + "/" + entry->d_name;
        if (IsStaleTemporary(path))
            unlink(path.c_str());
    }
    closedir(entries);
}

// Removes the temporary files of target that a killed writer left behind; each is a full copy.
// Once per target and process: such files stem from runs that ended before, and a directory such as
// Log/, which gains an info log with every automatic pass, is not read again with every write.
void RemoveStaleTemporaries(const std::string& target)
{
    static std::mutex sweptMutex;
    static std::set<std::string> swept;
    {
        const std::lock_guard<std::mutex> lock(sweptMutex);
        if (!swept.insert(target).second)
            return;
    }
    SweepTemporaries(DirectoryOf(target), ExtractFileName(target));
}

// A temporary file beside the target, removed again unless it was renamed into place.
class TemporaryFile {
public:
    TemporaryFile(const std::string& target, const std::string& shownPath)
        : path_(target + std::string(kTemporaryInfix) + std::string(kTemporaryRandomLength, 'X')),
          shownPath_(shownPath),
          fd_(mkostemp(path_.data(), O_CLOEXEC))
    {
        if (fd_.Get() < 0)
            ThrowFileError(shownPath_, errno);
        flock(fd_.Get(), LOCK_EX | LOCK_NB);
    }
    ~TemporaryFile()
    {
        if (!renamed_)
            unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const std::string& Path() const { return path_; }
    void Renamed() { renamed_ = true; }

    // The bytes, with the mode given, reach the disk unless the durability says otherwise; previous:
    // the last-write time to move past.
    void Write(std::string_view bytes, mode_t mode, const timespec* previous, Durability durability = Durability::OnDisk)
    {
        WriteAll(fd_.Get(), bytes, shownPath_);
        if (fchmod(fd_.Get(), mode) != 0)
            ThrowFileError(shownPath_, errno);
        if (previous != nullptr)
            MoveLastWriteTimePast(fd_.Get(), *previous, shownPath_);
        if (durability == Durability::OnDisk && fsync(fd_.Get()) != 0)
            ThrowFileError(shownPath_, errno);
    }

private:
    std::string path_;
    std::string shownPath_;
    FileDescriptor fd_;
    bool renamed_ = false;
};

// False when the target exists.
bool RenameWithoutReplacing(const std::string& from, const std::string& to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // A file system without that rename: a hard link, which no more replaces a name, then the old name goes.
    if ((errno == EINVAL || errno == ENOSYS) && link(from.c_str(), to.c_str()) == 0) {
        unlink(from.c_str());
        return true;
    }
    if (errno == EEXIST)
        return false;
    ThrowFileError(to, errno);
}

enum class LockResult { Locked, Held, HeldByRecordLock, Failed };

// The fcntl lock comes first: it is the one whose holder can be told apart. A record lock (fcntl or
// lockf) belongs to some other program, which will not let go soon; a lock on an open file
// description or a flock may be another Barvik run's, which ends within moments. On Failed, errno
// holds the reason.
LockResult LockWholeFile(int fd)
{
    struct flock wanted{};
    wanted.l_type = F_WRLCK;
    wanted.l_whence = SEEK_SET; // from the start, length 0: the whole file, however long it grows
    if (fcntl(fd, F_OFD_SETLK, &wanted) != 0) {
        if (errno != EAGAIN && errno != EACCES)
            return LockResult::Failed;
        struct flock holder = wanted;
        if (fcntl(fd, F_OFD_GETLK, &holder) == 0 && holder.l_type != F_UNLCK && holder.l_pid > 0)
            return LockResult::HeldByRecordLock;
        return LockResult::Held;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
        return errno == EWOULDBLOCK ? LockResult::Held : LockResult::Failed;
    return LockResult::Locked;
}

// The path names the opened file: it was not removed or replaced before the lock was taken.
bool StillNamedBy(int fd, const std::string& path)
{
    struct stat opened{};
    struct stat named{};
    return fstat(fd, &opened) == 0 && opened.st_nlink > 0 && stat(path.c_str(), &named) == 0 &&
           named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

// A file Barvik appends to keeps only its user's and group's read and write bits, where Barvik may
// change them.
void DropSpecialBits(int fd)
{
    struct stat info{};
    if (fstat(fd, &info) == 0 && info.st_uid == geteuid() && (info.st_mode & ~kNewFileMode & 07777) != 0)
        fchmod(fd, info.st_mode & kNewFileMode);
}

} // namespace

bool FileExists(const std::string& path)
{
    struct stat info{};
    return stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool DirectoryExists(const std::string& path)
{
    struct stat info{};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool ForceDirectories(const std::string& path)
{
    std::string dir = path;
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    if (dir.empty() || DirectoryExists(dir))
        return true;
    const std::string parent = ExtractFileDir(dir);
    if (!parent.empty() && parent != dir && !ForceDirectories(parent))
        return false;
    return mkdir(dir.c_str(), kNewDirectoryMode) == 0 || (errno == EEXIST && DirectoryExists(dir));
}

std::int64_t FileLastWriteTime(const std::string& path)
{
    struct stat info{};
    if (stat(path.c_str(), &info) != 0)
        return -1;
    return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

bool DeleteFile(const std::string& path) { return unlink(path.c_str()) == 0; }

std::string ReadFileBytes(const std::string& path, std::size_t maxSize, LinkRule links)
{
    const FileDescriptor fd(OpenGuarded(path, O_RDONLY, 0, links));
    return ReadAllFrom(fd.Get(), path, maxSize);
}

void RemoveStaleTemporaryFiles(const std::string& directory) { SweepTemporaries(directory.empty() ? "." : directory, ""); }

void ReplaceFileAtomically(const std::string& path, std::string_view bytes, LinkRule links)
{
    const std::string target = ResolvedPath(path, links);
    struct stat info{};
    const bool exists = (links == LinkRule::Never ? lstat(target.c_str(), &info) : stat(target.c_str(), &info)) == 0;
    if (exists) {
        if (S_ISDIR(info.st_mode))
            ThrowFileError(path, EISDIR);
        if (!S_ISREG(info.st_mode))
            ThrowFileError(path, kErrorNotRegularFile);
        if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
            ThrowFileError(path, EACCES);
        if (access(target.c_str(), W_OK) != 0)
            ThrowFileError(path, errno);
    }
    RemoveStaleTemporaries(target);
    TemporaryFile temporary(target, path);
    // Only the user's and group's read and write bits carry over: a planted set-user-ID, execute or
    // world-write bit must not end up on a file that another user, or root, has just written.
    temporary.Write(bytes, exists ? (info.st_mode & kNewFileMode) : DefaultFileMode(),
                    exists ? &info.st_mtim : nullptr);
    if (rename(temporary.Path().c_str(), target.c_str()) != 0)
        ThrowFileError(path, errno);
    temporary.Renamed();
    SyncDirectoryOf(target);
}

bool CreateFileAtomically(const std::string& path, std::string_view bytes, Durability durability)
{
    if (FileExists(path) || DirectoryExists(path))
        return false;
    TemporaryFile temporary(path, path);
    temporary.Write(bytes, DefaultFileMode(), nullptr, durability);
    if (!RenameWithoutReplacing(temporary.Path(), path))
        return false;
    temporary.Renamed();
    if (durability == Durability::OnDisk)
        SyncDirectoryOf(path);
    return true;
}

ExclusiveFile::ExclusiveFile(std::string path, milliseconds lockWait) : path_(std::move(path))
{
    const auto deadline = steady_clock::now() + lockWait;
    for (;;) {
        fd_ = OpenGuarded(path_, O_RDWR | O_CREAT | O_APPEND, DefaultFileMode());
        if (BetweenOpenAndLockHook != nullptr)
            BetweenOpenAndLockHook();
        const LockResult lock = LockWholeFile(fd_);
        if (lock == LockResult::Locked && StillNamedBy(fd_, path_)) {
            DropSpecialBits(fd_);
            return;
        }
        const int error = errno;
        close(fd_); // also drops whatever lock was taken
        fd_ = -1;
        if (lock == LockResult::Failed)
            ThrowFileError(path_, error);
        // Also a file that someone keeps replacing ends the wait: every retry counts against it.
        if (lock == LockResult::HeldByRecordLock || steady_clock::now() >= deadline)
            ThrowFileError(path_, EWOULDBLOCK);
        if (lock == LockResult::Held)
            std::this_thread::sleep_for(kLockRetryInterval);
    }
}

ExclusiveFile::~ExclusiveFile()
{
    if (fd_ >= 0)
        close(fd_);
}

std::string ExclusiveFile::ReadAll()
{
    if (lseek(fd_, 0, SEEK_SET) < 0)
        ThrowFileError(path_, errno);
    return ReadAllFrom(fd_, path_, kMaxWholeFileSize);
}

std::string ExclusiveFile::ReadTail(std::size_t count)
{
    struct stat info{};
    if (fstat(fd_, &info) != 0)
        ThrowFileError(path_, errno);
    const auto size = static_cast<std::size_t>(info.st_size);
    const std::size_t length = std::min(count, size);
    std::string tail(length, '\0');
    const ssize_t got = pread(fd_, tail.data(), length, static_cast<off_t>(size - length));
    if (got < 0)
        ThrowFileError(path_, errno);
    tail.resize(static_cast<std::size_t>(got));
    return tail;
}

void ExclusiveFile::AppendDurably(std::string_view bytes)
{
    const off_t sizeBefore = lseek(fd_, 0, SEEK_END);
    if (sizeBefore < 0)
        ThrowFileError(path_, errno);
    try {
        WriteAll(fd_, bytes, path_);
        if (fsync(fd_) != 0)
            ThrowFileError(path_, errno);
        // A file this run may have made: its name must last as long as its lines.
        if (sizeBefore == 0)
            SyncDirectoryOf(path_);
    } catch (...) {
        // A half-written append (full disk) is taken back, so the file keeps whole lines only.
        if (ftruncate(fd_, sizeBefore) == 0)
            fsync(fd_);
        throw;
    }
}

std::uint64_t ExclusiveFile::Size()
{
    struct stat info{};
    if (fstat(fd_, &info) != 0)
        ThrowFileError(path_, errno);
    return static_cast<std::uint64_t>(info.st_size);
}

void ExclusiveFile::TruncateDurably(std::uint64_t size)
{
    if (ftruncate(fd_, static_cast<off_t>(size)) != 0 || fsync(fd_) != 0)
        ThrowFileError(path_, errno);
}

void ExclusiveFile::Remove()
{
    // A program that ignores the lock may have put another file under the name; that one stays.
    if (!StillNamedBy(fd_, path_))
        return;
    if (unlink(path_.c_str()) != 0)
        ThrowFileError(path_, errno);
}

} // namespace barvik
