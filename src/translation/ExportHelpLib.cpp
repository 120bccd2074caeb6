/*
 * Turns values into fields of semicolon-separated text and back, and splits a byte stream into raw
 * fields. ReadCsvField returns a field with its quotes and doubled quotes still in it, and
 * UnquoteCsvField strips them.
 */
#include "translation/ExportHelpLib.h"

#include "platform/TextUtils.h"

#include <algorithm>

namespace barvik {
namespace {

bool EqualsIdInCapitals(const std::string& value)
{
    return value.size() == 2 && (value[0] == 'I' || value[0] == 'i') && (value[1] == 'D' || value[1] == 'd');
}

bool ReadsAsNumberWithLeadingZero(const std::string& value)
{
    // "0815" is true; a lone "0" is false.
    return value.size() >= 2 && value[0] == '0' && TryStrToInt(value).has_value();
}

} // namespace

std::string QuoteCsvField(const std::string& value)
{
    // The flags come from the value as given, before NULs and CRs are removed. A lone CR also sets
    // hasLineBreak and is then dropped, so a, CR, b is written as the quoted field "ab".
    const bool hasSeparator = value.find(';') != std::string::npos;
    const bool hasLineBreak = value.find_first_of("\r\n") != std::string::npos;
    const bool hasQuote = value.find('"') != std::string::npos;
    const bool isId = EqualsIdInCapitals(value);

    std::string result = value;
    std::erase(result, '\0');
    if (hasLineBreak)
        std::erase(result, '\r');
    if (hasQuote)
        result = ReplaceAll(result, "\"", "\"\"");

    // result.empty() must be tested before result.back(), which an empty string does not allow.
    // Example: a;b is written as "a;b".
    const bool needsQuotes = hasSeparator || hasLineBreak || hasQuote || isId || result.empty() ||
                             ReadsAsNumberWithLeadingZero(result) ||
                             static_cast<unsigned char>(result.back()) <= ' ';
    return needsQuotes ? "\"" + result + "\"" : result;
}

std::string UnquoteCsvField(const std::string& field)
{
    // A field that is a single quote character counts as enclosed, because front and back are the
    // same byte, and it comes back as the empty value.
    if (field.empty() || field.front() != '"' || field.back() != '"')
        return field;
    const std::string inner = field.size() >= 2 ? field.substr(1, field.size() - 2) : std::string();
    std::string result = ReplaceAll(inner, "\"\"", "\"");
    std::erase(result, '\r');
    return ReplaceAll(result, "\n", "\r\n");
}

std::string ReadCsvField(ByteReader& stream, bool& endOfLine, bool& endOfFile, char separator)
{
    std::string result;
    bool quoted = false;
    endOfLine = false;
    endOfFile = false;
    // A quote toggles quoted and is kept in the field. Inside quotes, separators, CR, LF and NUL
    // are all kept; outside, NULs are dropped. At the end of the stream, the bytes read so far
    // come back with both flags set.
    for (;;) {
        const std::optional<char> byte = stream.ReadByte();
        if (!byte) {
            endOfLine = true;
            endOfFile = true;
            return result;
        }
        const char c = *byte;
        if (c == '"')
            quoted = !quoted;
        if (quoted || (c != '\r' && c != '\n' && c != '\0' && c != separator))
            result += c;
        if (!quoted && (c == separator || c == '\r' || c == '\n')) {
            // CR LF, a lone CR (old Windows editors) and a lone LF (Linux editors) each end a record.
            if (c == '\r' && stream.PeekByte() == '\n')
                stream.ReadByte();
            endOfLine = c != separator;
            return result;
        }
    }
}

} // namespace barvik
