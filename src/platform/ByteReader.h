#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace barvik {

// A readable byte stream, one byte per call.
class ByteReader {
public:
    virtual ~ByteReader() = default;
    // The next byte, or nullopt at the end of the stream. A read error throws.
    virtual std::optional<char> ReadByte() = 0;
    // The byte that ReadByte would give next, without taking it.
    virtual std::optional<char> PeekByte() = 0;
};

class StringByteReader : public ByteReader {
public:
    explicit StringByteReader(std::string bytes) : bytes_(std::move(bytes)) {}
    std::optional<char> ReadByte() override;
    std::optional<char> PeekByte() override;

private:
    std::string bytes_;
    std::size_t pos_ = 0;
};

// Reads a file through a buffer of its own. Opening and reading throw FileError.
class FileByteReader : public ByteReader {
public:
    explicit FileByteReader(std::string path);
    ~FileByteReader() override;
    FileByteReader(const FileByteReader&) = delete;
    FileByteReader& operator=(const FileByteReader&) = delete;
    std::optional<char> ReadByte() override;
    std::optional<char> PeekByte() override;

private:
    bool Fill(); // false at the end of the file
    std::string path_;
    int fd_ = -1;
    char buffer_[65536];
    std::size_t filled_ = 0;
    std::size_t pos_ = 0;
};

} // namespace barvik
