/*
 * Wraps a descriptor from OpenGuarded for reading in pieces. ReadableFile owns it, closes it on
 * destruction and hands it over on move, leaving -1 behind so that only one object closes it.
 * Read, Seek and Stamp act on the descriptor and throw FileError with the path.
 */
#include "platform/ReadableFile.h"

#include "platform/Error.h"
#include "platform/GuardedOpen.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace barvik {

ReadableFile::~ReadableFile()
{
    if (fd_ >= 0)
        close(fd_);
}

ReadableFile::ReadableFile(ReadableFile&& other) noexcept
    : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1))
{
}

ReadableFile& ReadableFile::operator=(ReadableFile&& other) noexcept
{
    // Self-move is skipped, because closing first would close the descriptor being kept.
    if (this != &other) {
        if (fd_ >= 0)
            close(fd_);
        path_ = std::move(other.path_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

std::size_t ReadableFile::Read(std::span<char> buffer)
{
    for (;;) {
        const ssize_t count = read(fd_, buffer.data(), buffer.size());
        if (count >= 0)
            return static_cast<std::size_t>(count);
        if (errno != EINTR)
            throw FileError(path_, errno);
    }
}

void ReadableFile::Seek(std::uint64_t offset)
{
    if (lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0)
        throw FileError(path_, errno);
}

FileStamp ReadableFile::Stamp() const
{
    struct stat info{};
    if (fstat(fd_, &info) != 0)
        throw FileError(path_, errno);
    // Seconds and nanoseconds combine into one count: 2 s and 5 ns give 2000000005.
    return {static_cast<std::uint64_t>(info.st_size),
            static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

ReadableFile OpenFileForReading(const std::string& path) { return ReadableFile(path, OpenGuarded(path, O_RDONLY)); }

} // namespace barvik
