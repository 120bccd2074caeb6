/*
 * Converts between numbers and text that use the decimal and thousands separators of a
 * TFormatSettings. Parsing rewrites the text into a canonical form with "." as the point, because
 * std::from_chars ignores the locale. Formatting prints with std::to_chars in fixed notation with
 * six decimals, trims the trailing zeros, and then puts the settings' separators back in.
 */
#include "platform/FloatText.h"

#include "platform/Error.h"
#include "platform/TextUtils.h"

#include <array>
#include <cctype>
#include <charconv>

namespace barvik {
namespace {

bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

std::size_t SkipDigits(std::string_view text, std::size_t pos)
{
    while (pos < text.size() && IsDigit(text[pos]))
        ++pos;
    return pos;
}

// The number in the form that std::from_chars reads ("." as decimal point), or nullopt when the
// text does not follow the grammar above.
std::optional<std::string> CanonicalNumber(std::string_view text, std::string_view decimalSeparator)
{
    std::string out;
    std::size_t pos = 0;
    // A leading "+" is dropped because std::from_chars accepts only "-" as a leading sign.
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        if (text[pos] == '-')
            out += '-';
        ++pos;
    }
    std::size_t end = SkipDigits(text, pos);
    std::size_t mantissaDigits = end - pos;
    out += text.substr(pos, end - pos);
    pos = end;
    // An empty separator means no fractional part is accepted, so a point in the text makes it
    // fail later.
    if (!decimalSeparator.empty() && text.substr(pos).starts_with(decimalSeparator)) {
        pos += decimalSeparator.size();
        end = SkipDigits(text, pos);
        mantissaDigits += end - pos;
        out += '.';
        out += text.substr(pos, end - pos);
        pos = end;
    }
    // A digit is needed on only one side of the separator. With ",": "5" and ",5" pass (as ".5"),
    // "5," passes (as "5."), and a lone sign or separator fails.
    if (mantissaDigits == 0)
        return std::nullopt;
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        out += 'e';
        ++pos;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
            out += text[pos++];
        end = SkipDigits(text, pos);
        // An exponent mark with no digits after it, such as "1e" or "1e+", is refused.
        if (end == pos)
            return std::nullopt;
        out += text.substr(pos, end - pos);
        pos = end;
    }
    if (pos != text.size())
        return std::nullopt;
    return out;
}

std::string GroupThousands(std::string_view digits, std::string_view separator)
{
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A separator goes before each digit that has a multiple of three digits after it:
        // "1234567" becomes "1.234.567", and "123" gets no separator.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += separator;
        out += digits[i];
    }
    return out;
}

} // namespace

std::optional<double> TryStrToFloat(std::string_view text, const TFormatSettings& settings)
{
    const auto canonical = CanonicalNumber(Trim(text), settings.DecimalSeparator);
    if (!canonical)
        return std::nullopt;
    double value = 0;
    const char* first = canonical->data();
    const char* last = first + canonical->size();
    const auto [end, error] = std::from_chars(first, last, value);
    // Values outside the range of a double give result_out_of_range and yield nullopt.
    if (error != std::errc() || end != last)
        return std::nullopt;
    return value;
}

std::string FormatGroupedNumber(double value, const TFormatSettings& settings)
{
    // A double's integer part has at most 309 digits; six decimals and the sign fit beside them.
    std::array<char, 330> buffer{};
    const auto [end, error] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, 6);
    if (error != std::errc())
        throw Error("Die Zahl " + std::to_string(value) + " passt nicht in ihre Textform");
    std::string fixed(buffer.data(), end);
    // Fixed notation with precision 6 always prints a point, so trimming zeros stops there:
    // "1234.500000" becomes "1234.5", and "100.000000" becomes "100." before the point is removed
    // as well.
    while (fixed.back() == '0')
        fixed.pop_back();
    if (fixed.back() == '.')
        fixed.pop_back();
    // A negative value that rounds to zero at six decimals, such as -0.0000001, prints as
    // "-0.000000" and is shown as "0".
    if (fixed == "-0")
        fixed = "0";

    const bool negative = fixed.front() == '-';
    const std::string_view unsignedText = std::string_view(fixed).substr(negative ? 1 : 0);
    const std::size_t point = unsignedText.find('.');
    std::string out = negative ? "-" : "";
    out += GroupThousands(unsignedText.substr(0, point), settings.ThousandSeparator);
    if (point != std::string_view::npos) {
        out += settings.DecimalSeparator;
        out += unsignedText.substr(point + 1);
    }
    return out;
}

} // namespace barvik
