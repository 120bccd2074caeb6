/*
 * Maps case and compares text without regard to case over UTF-8, folding the Latin letters that
 * Windows-1252 holds. MapText and CompareText both walk the text code point by code point with
 * NextCodePoint and pass each one through ToLower or ToUpper.
 */
#include "platform/TextCompare.h"

#include "platform/Cp1252.h"

#include <algorithm>

namespace barvik {
namespace {

char32_t ToLower(char32_t c)
{
    // Latin-1 capitals from 0xC0 to 0xDE lie 0x20 below their small letters, so 0xC4 becomes 0xE4;
    // 0xD7 in that range is no letter and is skipped.
    if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return c + 0x20;
    switch (c) {
    case 0x160: return 0x161;
    case 0x152: return 0x153;
    case 0x17D: return 0x17E;
    case 0x178: return 0xFF;
    default: return c;
    }
}

char32_t ToUpper(char32_t c)
{
    if ((c >= U'a' && c <= U'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return c - 0x20;
    switch (c) {
    case 0x161: return 0x160;
    case 0x153: return 0x152;
    case 0x17E: return 0x17D;
    case 0xFF: return 0x178;
    default: return c;
    }
}

template <typename Map>
std::string MapText(std::string_view text, Map map)
{
    std::string out;
    out.reserve(text.size());
    // An all-ASCII text is mapped byte for byte without UTF-8 decoding, since both maps change
    // only A to Z and a to z there.
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        for (const char c : text) // plain ASCII, as device IDs and file names mostly are
            out += static_cast<char>(map(static_cast<char32_t>(c)));
        return out;
    }
    std::size_t pos = 0;
    while (pos < text.size())
        AppendUtf8(out, map(NextCodePoint(text, pos)));
    return out;
}

} // namespace

std::string AnsiLowerCase(std::string_view text) { return MapText(text, ToLower); }
std::string AnsiUpperCase(std::string_view text) { return MapText(text, ToUpper); }

int CompareText(std::string_view a, std::string_view b)
{
    std::size_t i = 0;
    std::size_t j = 0;
    // Each code point is folded before it is compared, so the order follows the code point numbers
    // and no locale.
    while (i < a.size() && j < b.size()) {
        const char32_t ca = ToLower(NextCodePoint(a, i));
        const char32_t cb = ToLower(NextCodePoint(b, j));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    // When one text runs out first, it is a prefix of the other after folding and sorts first.
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

bool SameText(std::string_view a, std::string_view b) { return CompareText(a, b) == 0; }

} // namespace barvik
