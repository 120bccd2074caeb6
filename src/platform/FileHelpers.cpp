#include "platform/FileHelpers.h"

#include "platform/Error.h"
#include "platform/ProgramPaths.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace barvik {
namespace {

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

std::string ReadAllFrom(int fd, const std::string& path)
{
    std::string content;
    char buffer[65536];
    for (;;) {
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

mode_t DefaultFileMode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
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

// Follows a symbolic link, so that replacing the file keeps the link.
std::string ResolvedPath(const std::string& path)
{
    char buffer[PATH_MAX];
    return realpath(path.c_str(), buffer) != nullptr ? std::string(buffer) : path;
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
    return mkdir(dir.c_str(), 0777) == 0 || (errno == EEXIST && DirectoryExists(dir));
}

std::int64_t FileLastWriteTime(const std::string& path)
{
    struct stat info{};
    if (stat(path.c_str(), &info) != 0)
        return -1;
    return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

bool DeleteFile(const std::string& path) { return unlink(path.c_str()) == 0; }

std::string ReadFileBytes(const std::string& path)
{
    const FileDescriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0)
        ThrowFileError(path, errno);
    struct stat info{};
    if (fstat(fd.Get(), &info) == 0 && S_ISDIR(info.st_mode))
        ThrowFileError(path, EISDIR);
    return ReadAllFrom(fd.Get(), path);
}

void ReplaceFileAtomically(const std::string& path, std::string_view bytes)
{
    const std::string target = ResolvedPath(path);
    struct stat info{};
    const bool exists = stat(target.c_str(), &info) == 0;
    if (exists) {
        if (S_ISDIR(info.st_mode))
            ThrowFileError(path, EISDIR);
        if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
            ThrowFileError(path, EACCES);
        if (access(target.c_str(), W_OK) != 0)
            ThrowFileError(path, errno);
    }

    std::string temporary = target + ".XXXXXX";
    const FileDescriptor fd(mkostemp(temporary.data(), O_CLOEXEC));
    if (fd.Get() < 0)
        ThrowFileError(path, errno);
    try {
        WriteAll(fd.Get(), bytes, path);
        if (fchmod(fd.Get(), exists ? (info.st_mode & 07777) : DefaultFileMode()) != 0)
            ThrowFileError(path, errno);
        if (exists)
            MoveLastWriteTimePast(fd.Get(), info.st_mtim, path);
        if (fsync(fd.Get()) != 0)
            ThrowFileError(path, errno);
        if (rename(temporary.c_str(), target.c_str()) != 0)
            ThrowFileError(path, errno);
    } catch (...) {
        unlink(temporary.c_str());
        throw;
    }
    const FileDescriptor dir(open(ExtractFileDir(target).empty() ? "." : ExtractFileDir(target).c_str(),
                                  O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() >= 0)
        fsync(dir.Get());
}

ExclusiveFile::ExclusiveFile(std::string path) : path_(std::move(path))
{
    fd_ = open(path_.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, DefaultFileMode());
    if (fd_ < 0)
        ThrowFileError(path_, errno);
    if (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        close(fd_);
        fd_ = -1;
        ThrowFileError(path_, error);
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
    return ReadAllFrom(fd_, path_);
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
    } catch (...) {
        // A half-written append (full disk) is taken back, so the file keeps whole lines only.
        if (ftruncate(fd_, sizeBefore) == 0)
            fsync(fd_);
        throw;
    }
}

void ExclusiveFile::Remove()
{
    if (unlink(path_.c_str()) != 0)
        ThrowFileError(path_, errno);
}

} // namespace barvik
