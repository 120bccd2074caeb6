/*
 * Picks a file's encoding from its first bytes and its content: a UTF-16 mark first, then UTF-8
 * only if the bytes validate and hold a multi-byte sequence, else Windows-1252; the decoded text
 * is UTF-8. Writing keeps the recorded encoding, but EncodeTextFile may move a Windows-1252 file
 * to UTF-8 through its reference parameter, and ReplaceTextFile logs that move.
 */
#include "platform/TextFileEncoding.h"

#include "platform/Cp1252.h"
#include "platform/DiagnosticLog.h"
#include "platform/FileHelpers.h"

namespace barvik {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LittleEndianMark = "\xFF\xFE";
constexpr std::string_view kUtf16BigEndianMark = "\xFE\xFF";

bool IsUtf8WithMultiByteSequence(std::string_view bytes)
{
    bool multiByte = false;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::size_t start = pos;
        // A U+FFFD read from anything but its own three-byte encoding counts as malformed input,
        // so the bytes are not UTF-8.
        if (NextCodePoint(bytes, pos) == 0xFFFD && bytes.substr(start, pos - start) != "\xEF\xBF\xBD")
            return false;
        // Plain ASCII alone leaves this false, so it is read as Windows-1252, which agrees with
        // it.
        multiByte = multiByte || pos - start > 1;
    }
    return multiByte;
}

char16_t Utf16Unit(std::string_view bytes, std::size_t pos, bool bigEndian)
{
    const auto first = static_cast<unsigned char>(bytes[pos]);
    const auto second = static_cast<unsigned char>(bytes[pos + 1]);
    // The unsigned bytes keep the shift free of sign extension; bytes 0x34 0x12 give 0x1234 in
    // little-endian order.
    return static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
}

bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// A surrogate without its partner and an odd last byte become U+FFFD.
std::string DecodeUtf16(std::string_view bytes, bool bigEndian)
{
    std::string text;
    text.reserve(bytes.size());
    std::size_t pos = 0;
    // The loop runs only while two bytes remain; an odd last byte is handled after it.
    while (pos + 1 < bytes.size()) {
        char32_t codePoint = Utf16Unit(bytes, pos, bigEndian);
        pos += 2;
        if (IsHighSurrogate(codePoint) && pos + 1 < bytes.size() && IsLowSurrogate(Utf16Unit(bytes, pos, bigEndian))) {
            // 0xD83D followed by 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (Utf16Unit(bytes, pos, bigEndian) - 0xDC00);
            pos += 2;
        } else if (IsHighSurrogate(codePoint) || IsLowSurrogate(codePoint)) {
            codePoint = 0xFFFD;
        }
        AppendUtf8(text, codePoint);
    }
    if (pos < bytes.size())
        AppendUtf8(text, 0xFFFD);
    return text;
}

void AppendUtf16Unit(std::string& out, char32_t unit, bool bigEndian)
{
    // The char casts keep the low 8 bits of each half; units reach here only below 0x10000.
    const auto high = static_cast<char>(unit >> 8);
    const auto low = static_cast<char>(unit & 0xFF);
    out += bigEndian ? high : low;
    out += bigEndian ? low : high;
}

std::string EncodeUtf16(std::string_view text, bool bigEndian)
{
    std::string bytes(bigEndian ? kUtf16BigEndianMark : kUtf16LittleEndianMark);
    bytes.reserve(2 + text.size() * 2);
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char32_t codePoint = NextCodePoint(text, pos);
        if (codePoint < 0x10000) {
            AppendUtf16Unit(bytes, codePoint, bigEndian);
        } else {
            // For 0x1F600, 0xF600 >> 10 is 0x3D and 0xF600 & 0x3FF is 0x200, giving 0xD83D and
            // then 0xDE00.
            AppendUtf16Unit(bytes, 0xD800 + ((codePoint - 0x10000) >> 10), bigEndian);
            AppendUtf16Unit(bytes, 0xDC00 + ((codePoint - 0x10000) & 0x3FF), bigEndian);
        }
    }
    return bytes;
}

} // namespace

DecodedTextFile DecodeTextFile(std::string_view bytes)
{
    // The UTF-16 marks are tested before UTF-8 validation: bytes 0xFE and 0xFF never occur in
    // valid UTF-8, so such a file would otherwise be taken as Windows-1252.
    if (bytes.starts_with(kUtf16LittleEndianMark))
        return {DecodeUtf16(bytes.substr(2), false), TextFileEncoding::Utf16LittleEndian};
    if (bytes.starts_with(kUtf16BigEndianMark))
        return {DecodeUtf16(bytes.substr(2), true), TextFileEncoding::Utf16BigEndian};
    if (!IsUtf8WithMultiByteSequence(bytes))
        return {DecodeCp1252(bytes), TextFileEncoding::Cp1252};
    // The UTF-8 mark is itself a multi-byte sequence, so a marked file passes the check above even
    // when the rest is ASCII, and the mark is only dropped here.
    if (bytes.starts_with(kUtf8Mark))
        bytes.remove_prefix(kUtf8Mark.size());
    return {std::string(bytes), TextFileEncoding::Utf8};
}

std::string EncodeTextFile(std::string_view text, TextFileEncoding& encoding)
{
    // The round trip through DecodeCp1252 finds characters that Windows-1252 could not hold.
    if (encoding == TextFileEncoding::Cp1252) {
        std::string bytes = EncodeCp1252(text);
        // Bytes that would be read back as UTF-8 or UTF-16 ("Ã¤" alone in a file) need the mark too.
        if (DecodeCp1252(bytes) == text && !bytes.starts_with(kUtf16LittleEndianMark) &&
            !bytes.starts_with(kUtf16BigEndianMark) && !IsUtf8WithMultiByteSequence(bytes))
            return bytes;
        // Falls through to the UTF-8 path below, and the caller sees the change through encoding.
        encoding = TextFileEncoding::Utf8;
    }
    if (encoding == TextFileEncoding::Utf16LittleEndian || encoding == TextFileEncoding::Utf16BigEndian)
        return EncodeUtf16(text, encoding == TextFileEncoding::Utf16BigEndian);
    // Utf8, and a Windows-1252 text that fell through, always get the mark.
    return std::string(kUtf8Mark) + std::string(text);
}

void ReplaceTextFile(const std::string& path, std::string_view text, TextFileEncoding& encoding)
{
    // A copy keeps the old value for the comparison after the write; if ReplaceFileAtomically
    // throws, the caller's encoding is left unchanged.
    TextFileEncoding written = encoding;
    ReplaceFileAtomically(path, EncodeTextFile(text, written));
    // The message goes out only after the file was written.
    if (written != encoding)
        CodeSite().SendMessage("Die Datei \"" + path +
                               "\" ist ab jetzt UTF-8 mit Byte-Order-Mark, weil Windows-1252 ihren Text nicht "
                               "halten kann.");
    encoding = written;
}

} // namespace barvik
