/*
 * Byte streams over a string or a file; the file reader refills a 64 KiB buffer on demand, so
 * ReadByte and PeekByte share one position and a peek followed by a read gives the same byte.
 */
#include "platform/ByteReader.h"

#include "platform/Error.h"
#include "platform/GuardedOpen.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace barvik {

std::optional<char> StringByteReader::ReadByte()
{
    if (pos_ >= bytes_.size())
        return std::nullopt;
    return bytes_[pos_++];
}

std::optional<char> StringByteReader::PeekByte()
{
    if (pos_ >= bytes_.size())
        return std::nullopt;
    return bytes_[pos_];
}

FileByteReader::FileByteReader(std::string path) : path_(std::move(path))
{
    fd_ = OpenGuarded(path_, O_RDONLY);
}

FileByteReader::~FileByteReader() { close(fd_); }

bool FileByteReader::Fill()
{
    // A read interrupted by a signal (EINTR) is retried; a read of 0 bytes is the end of the file
    // and leaves pos_ equal to filled_, so later calls report the end again.
    while (pos_ == filled_) {
        const ssize_t got = read(fd_, buffer_, sizeof buffer_);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw FileError(path_, errno);
        if (got == 0)
            return false;
        filled_ = static_cast<std::size_t>(got);
        pos_ = 0;
    }
    return true;
}

std::optional<char> FileByteReader::ReadByte()
{
    if (!Fill())
        return std::nullopt;
    return buffer_[pos_++];
}

std::optional<char> FileByteReader::PeekByte()
{
    if (!Fill())
        return std::nullopt;
    return buffer_[pos_];
}

} // namespace barvik
