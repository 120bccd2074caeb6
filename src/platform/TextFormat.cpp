/*
 * Fills arguments into a template in one pass from left to right, with next holding the index that
 * a plain placeholder takes.
 */
#include "platform/TextFormat.h"

#include <charconv>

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
        // An index too large for any argument list (a translator's slip) is no index: the
        // placeholder stays as it stands, like one without an argument.
        if (digitsEnd > cursor && digitsEnd < pattern.size() && pattern[digitsEnd] == ':') {
            const auto parsed = std::from_chars(pattern.data() + cursor, pattern.data() + digitsEnd, index);
            if (parsed.ec != std::errc{})
                index = args.size();
            // Only a colon after the digits makes them an index; with "%5s" the cursor stays on
            // the '5', which is neither 's' nor 'd', so the placeholder stays literal.
            cursor = digitsEnd + 1;
        }
        // Both letters take the argument string as it is; "%2:s %s" with the arguments a, b, c, d
        // gives "c d".
        if (cursor < pattern.size() && (pattern[cursor] == 's' || pattern[cursor] == 'd') &&
            index < args.size()) {
            out += args[index];
            next = index + 1;
            pos = cursor + 1;
        } else {
            // Only the '%' is copied and the scan goes on just after it, so any digits and letter
            // that follow are copied as ordinary text.
            out += c;
            ++pos;
        }
    }
    return out;
}

} // namespace barvik
