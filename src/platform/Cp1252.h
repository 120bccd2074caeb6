#pragma once

#include <string>
#include <string_view>

namespace barvik {

// Files are Windows-1252, memory is UTF-8. Every one of the 256 bytes maps to one character and
// back, so any file survives a read and a rewrite byte for byte.
std::string DecodeCp1252(std::string_view bytes);

// A character that Windows-1252 cannot hold, and any malformed UTF-8, becomes "?".
std::string EncodeCp1252(std::string_view utf8);

// Reads one code point from UTF-8 at pos and advances pos; malformed input yields U+FFFD and
// advances by one byte.
char32_t NextCodePoint(std::string_view utf8, std::size_t& pos);
void AppendUtf8(std::string& out, char32_t codePoint);

} // namespace barvik
