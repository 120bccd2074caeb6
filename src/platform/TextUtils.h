#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace barvik {

using StringList = std::vector<std::string>;

// Removes characters up to and including the blank (control characters and blanks).
std::string Trim(std::string_view text);
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);

// The program's one integer reading: optional leading blanks, an optional sign, then decimal digits
// that fit 32 bits, or up to eight hexadecimal digits after "$", "x", "X", "0x" or "0X"; nothing
// may follow. The empty text is no integer.
std::optional<std::int32_t> TryStrToInt(std::string_view text);
std::int32_t StrToIntDef(std::string_view text, std::int32_t fallback);

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to);
bool StartsWith(std::string_view text, std::string_view prefix);

// Splits text at CR LF, CR or LF; a final line end does not start another line.
StringList SplitLines(std::string_view text);
// Every line followed by CR LF.
std::string JoinLinesCrLf(const StringList& lines);

std::string ZeroPad(long long value, int width);

} // namespace barvik
