#pragma once

#include <string>
#include <string_view>

namespace barvik {

// The files that people edit (settings and language files) are Windows-1252, as on Windows, unless
// an editor saved them as UTF-8: a file that is valid UTF-8 and holds at least one multi-byte
// sequence is UTF-8 (with or without a byte order mark) and is written back so. A text that
// Windows-1252 cannot hold makes its file UTF-8 rather than turning into "?".
enum class TextFileEncoding { Cp1252, Utf8, Utf8WithByteOrderMark };

struct DecodedTextFile {
    std::string text; // UTF-8, without a byte order mark
    TextFileEncoding encoding = TextFileEncoding::Cp1252;
};

DecodedTextFile DecodeTextFile(std::string_view bytes);

// The bytes of text in the encoding, or in UTF-8 when the encoding is Windows-1252 and cannot hold
// every character; encoding then becomes Utf8.
std::string EncodeTextFile(std::string_view text, TextFileEncoding& encoding);

// Whether every character of the UTF-8 text has a byte in Windows-1252.
bool FitsCp1252(std::string_view utf8);

} // namespace barvik
