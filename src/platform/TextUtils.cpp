/*
 * Helpers that trim, read integers, replace, split lines and pad with zeros, all byte by byte;
 * blanks and control bytes up to 0x20 are trimmed, while bytes from 0x80 on are left alone.
 */
#include "platform/TextUtils.h"

#include <cstdio>

namespace barvik {
namespace {

// The unsigned cast keeps bytes from 0x80 on from comparing as negative and being trimmed.
bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= ' '; }

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::string TrimLeft(std::string_view text)
{
    std::size_t start = 0;
    while (start < text.size() && IsBlankOrControl(text[start]))
        ++start;
    return std::string(text.substr(start));
}

std::string TrimRight(std::string_view text)
{
    std::size_t end = text.size();
    while (end > 0 && IsBlankOrControl(text[end - 1]))
        --end;
    return std::string(text.substr(0, end));
}

std::string_view TrimView(std::string_view text)
{
    while (!text.empty() && IsBlankOrControl(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlankOrControl(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string Trim(std::string_view text) { return std::string(TrimView(text)); }

std::optional<std::int32_t> TryStrToInt(std::string_view text)
{
    std::size_t pos = 0;
    // Only spaces are skipped here, not tabs; a trailing blank makes the text fail, since every
    // later byte must be a digit.
    while (pos < text.size() && text[pos] == ' ')
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    const std::string_view rest = text.substr(pos);
    std::size_t hexStart = 0;
    // "0x" is tested before "x" so that "0x1F" takes two prefix characters.
    if (StartsWith(rest, "0x") || StartsWith(rest, "0X"))
        hexStart = 2;
    else if (StartsWith(rest, "$") || StartsWith(rest, "x") || StartsWith(rest, "X"))
        hexStart = 1;

    if (hexStart > 0) {
        const std::string_view digits = rest.substr(hexStart);
        // At most eight digits fit 32 bits, so hexadecimal wraps rather than failing: "$FFFFFFFF"
        // gives -1 after the cast.
        if (digits.empty() || digits.size() > 8)
            return std::nullopt;
        std::uint32_t value = 0;
        for (const char c : digits) {
            const int v = HexValue(c);
            if (v < 0)
                return std::nullopt;
            value = value * 16 + static_cast<std::uint32_t>(v);
        }
        // Negation modulo 2^32: "-$1" gives 0xFFFFFFFF, which casts to -1.
        if (negative)
            value = 0u - value;
        return static_cast<std::int32_t>(value);
    }

    if (rest.empty())
        return std::nullopt;
    std::int64_t value = 0;
    for (const char c : rest) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        // Stopping above 2147483648 keeps the accumulator from growing further and still lets
        // "-2147483648" through, the one negative value beyond the positive range.
        if (value > 2147483648LL)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    // Only a positive 2147483648 is left to reject here.
    if (value > 2147483647LL)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::int32_t StrToIntDef(std::string_view text, std::int32_t fallback)
{
    return TryStrToInt(text).value_or(fallback);
}

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to)
{
    if (from.empty())
        return text;
    std::size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        // Skipping past the inserted text keeps a replacement that contains from from being
        // replaced again: "a" to "aa" on "aa" gives "aaaa".
        pos += to.size();
    }
    return text;
}

void BlankControlBytes(std::string& text, std::size_t from)
{
    for (std::size_t i = from; i < text.size(); ++i)
        if (static_cast<unsigned char>(text[i]) < 0x20 || text[i] == 0x7F)
            text[i] = ' ';
}

StringList SplitLines(std::string_view text)
{
    StringList lines;
    ForEachLine(text, [&lines](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

std::string JoinLinesCrLf(const StringList& lines)
{
    std::string out;
    for (const auto& line : lines) {
        out += line;
        out += "\r\n";
    }
    return out;
}

void AppendZeroPad(std::string& out, long long value, int width)
{
    char text[24];
    char* const end = text + sizeof text;
    char* start = end;
    // Negating in unsigned arithmetic also handles the smallest long long, whose magnitude no long
    // long can hold.
    unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value) : value;
    // The do loop writes one digit even for zero.
    do {
        *--start = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        out += '-';
    // Width counts digits only, not the minus sign: ZeroPad(-5, 3) gives "-005".
    if (end - start < width)
        out.append(static_cast<std::size_t>(width - (end - start)), '0');
    out.append(start, end);
}

std::string ZeroPad(long long value, int width)
{
    std::string text;
    AppendZeroPad(text, value, width);
    return text;
}

} // namespace barvik
