#pragma once

#include <string>
#include <string_view>

namespace barvik {

// The files that people edit (settings and language files) are Windows-1252, as on Windows, unless
// they say otherwise. A UTF-16 byte order mark makes a file UTF-16 in that byte order, as an older
// Windows editor saves "Unicode". A file that is valid UTF-8 and holds at least one multi-byte
// sequence is UTF-8, with or without a byte order mark (a Linux editor saves it without).
//
// UTF-8 is written only with a byte order mark: the Windows profile functions take a file without
// one as Windows-1252 and would read every umlaut as two letters. UTF-16 is written back as
// UTF-16. A text that Windows-1252 cannot hold makes its file UTF-8 rather than turning into "?".
enum class TextFileEncoding { Cp1252, Utf8, Utf16LittleEndian, Utf16BigEndian };

struct DecodedTextFile {
    std::string text; // UTF-8, without a byte order mark
    TextFileEncoding encoding = TextFileEncoding::Cp1252;
};

DecodedTextFile DecodeTextFile(std::string_view bytes);

// The bytes of text in the encoding, with its byte order mark unless it is Windows-1252; in UTF-8
// when the encoding is Windows-1252 and cannot hold every character, or its bytes would be read back
// as another encoding, and encoding then becomes Utf8.
std::string EncodeTextFile(std::string_view text, TextFileEncoding& encoding);

// Replaces the file atomically with the bytes of text, as EncodeTextFile gives them. A file that
// leaves Windows-1252 for UTF-8 is named in the diagnostic log. Throws FileError.
void ReplaceTextFile(const std::string& path, std::string_view text, TextFileEncoding& encoding);

} // namespace barvik
