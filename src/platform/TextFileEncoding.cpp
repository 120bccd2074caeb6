#include "platform/TextFileEncoding.h"

#include "platform/Cp1252.h"

namespace barvik {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsUtf8WithMultiByteSequence(std::string_view bytes)
{
    bool multiByte = false;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::size_t start = pos;
        if (NextCodePoint(bytes, pos) == 0xFFFD && bytes.substr(start, pos - start) != "\xEF\xBF\xBD")
            return false;
        multiByte = multiByte || pos - start > 1;
    }
    return multiByte;
}

} // namespace

DecodedTextFile DecodeTextFile(std::string_view bytes)
{
    if (bytes.starts_with(kByteOrderMark) && IsUtf8WithMultiByteSequence(bytes))
        return {std::string(bytes.substr(kByteOrderMark.size())), TextFileEncoding::Utf8WithByteOrderMark};
    if (IsUtf8WithMultiByteSequence(bytes))
        return {std::string(bytes), TextFileEncoding::Utf8};
    return {DecodeCp1252(bytes), TextFileEncoding::Cp1252};
}

bool FitsCp1252(std::string_view utf8) { return DecodeCp1252(EncodeCp1252(utf8)) == utf8; }

std::string EncodeTextFile(std::string_view text, TextFileEncoding& encoding)
{
    if (encoding == TextFileEncoding::Cp1252 && !FitsCp1252(text))
        encoding = TextFileEncoding::Utf8;
    switch (encoding) {
    case TextFileEncoding::Cp1252: return EncodeCp1252(text);
    case TextFileEncoding::Utf8WithByteOrderMark: return std::string(kByteOrderMark) + std::string(text);
    case TextFileEncoding::Utf8: break;
    }
    return std::string(text);
}

} // namespace barvik
