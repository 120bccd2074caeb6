#include "platform/TextFormat.h"

namespace barvik {

std::string FormatText(std::string_view pattern, const std::vector<std::string>& args)
{
    std::string out;
    std::size_t next = 0;
    std::size_t pos = 0;
    while (pos < pattern.size()) {
        const char c = pattern[pos];
        if (c != '%') {
            out += c;
            ++pos;
            continue;
        }
        if (pos + 1 < pattern.size() && pattern[pos + 1] == '%') {
            out += '%';
            pos += 2;
            continue;
        }
        std::size_t cursor = pos + 1;
        std::size_t index = next;
        std::size_t digitsEnd = cursor;
        while (digitsEnd < pattern.size() && pattern[digitsEnd] >= '0' && pattern[digitsEnd] <= '9')
            ++digitsEnd;
        if (digitsEnd > cursor && digitsEnd < pattern.size() && pattern[digitsEnd] == ':') {
            index = std::stoul(std::string(pattern.substr(cursor, digitsEnd - cursor)));
            cursor = digitsEnd + 1;
        }
        if (cursor < pattern.size() && (pattern[cursor] == 's' || pattern[cursor] == 'd') &&
            index < args.size()) {
            out += args[index];
            next = index + 1;
            pos = cursor + 1;
        } else {
            out += c;
            ++pos;
        }
    }
    return out;
}

} // namespace barvik
