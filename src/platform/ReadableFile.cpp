#include "platform/ReadableFile.h"

#include "platform/Error.h"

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

// The look before opening keeps devices closed (opening a serial port moves its lines); the look at
// the open descriptor decides, as the path may have changed in between.
ReadableFile OpenFileForReading(const std::string& path)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        throw FileError(path, errno);
    if (!S_ISREG(info.st_mode))
        throw FileError(path, S_ISDIR(info.st_mode) ? EISDIR : ENODEV);
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        throw FileError(path, errno);
    ReadableFile file(path, fd);
    if (fstat(fd, &info) != 0)
        throw FileError(path, errno);
    if (!S_ISREG(info.st_mode))
        throw FileError(path, ENODEV);
    return file;
}

} // namespace barvik
