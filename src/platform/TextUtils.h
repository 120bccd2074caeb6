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
// The same as a view into text.
std::string_view TrimView(std::string_view text);
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);

// The program's one integer reading: optional leading blanks, an optional sign, then decimal digits
// that fit 32 bits, or up to eight hexadecimal digits after "$", "x", "X", "0x" or "0X"; nothing
// may follow. The empty text is no integer.
std::optional<std::int32_t> TryStrToInt(std::string_view text);
std::int32_t StrToIntDef(std::string_view text, std::int32_t fallback);

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to);
// Turns every control byte (below 0x20, and 0x7F) from the offset on into a blank, keeping the
// length: text from outside, such as a barcode, must never end or split a line that others read.
// Bytes from 0x80 on stay, in Windows-1252 as in UTF-8.
void BlankControlBytes(std::string& text, std::size_t from = 0);
inline bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Calls visit with each line of text, without its line end (CR LF, CR or LF); a final line end does
// not start another line.
template <typename Visit>
void ForEachLine(std::string_view text, Visit visit)
{
    std::size_t start = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char c = text[pos];
        if (c == '\r' || c == '\n') {
            visit(text.substr(start, pos - start));
            pos += (c == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ? 2 : 1;
            start = pos;
        } else {
            ++pos;
        }
    }
    if (start < text.size())
        visit(text.substr(start));
}

// The lines of text as ForEachLine finds them.
StringList SplitLines(std::string_view text);
// Every line followed by CR LF.
std::string JoinLinesCrLf(const StringList& lines);

// The number with at least width digits, leading zeros added; a minus sign goes in front of them.
std::string ZeroPad(long long value, int width);
void AppendZeroPad(std::string& out, long long value, int width);

} // namespace barvik
