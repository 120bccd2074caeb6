/*
 * Parses typed dates and times: ScanNumbers splits the text into numbers at one separator, and the
 * order of d, m and y in the short date format says which number is which. Two-digit years are
 * widened around the current year, and the result must pass IsValidDateTime.
 */
#include "platform/DateTimeParsing.h"

#include "platform/TextUtils.h"

#include <cctype>
#include <vector>

namespace barvik {
namespace {

constexpr int kTwoDigitYearWindow = 50;

struct Number {
    int value = 0;
    std::size_t digits = 0;
};

// Numbers joined by one separator, with optional blanks around the whole; nullopt when anything
// else stands in the text or a number has more than five digits.
std::optional<std::vector<Number>> ScanNumbers(std::string_view text, std::string_view separator)
{
    const std::string trimmed = Trim(text);
    std::string_view rest = trimmed;
    std::vector<Number> numbers;
    while (true) {
        Number n;
        while (n.digits < rest.size() && std::isdigit(static_cast<unsigned char>(rest[n.digits]))) {
            // A sixth digit refuses the text, which also keeps value within int.
            if (n.digits == 5)
                return std::nullopt;
            n.value = n.value * 10 + (rest[n.digits] - '0');
            ++n.digits;
        }
        if (n.digits == 0)
            return std::nullopt;
        numbers.push_back(n);
        rest.remove_prefix(n.digits);
        if (rest.empty())
            return numbers;
        // With an empty separator only a single number can pass; a trailing separator fails on the
        // next pass, which finds no digit.
        if (separator.empty() || !StartsWith(rest, separator))
            return std::nullopt;
        rest.remove_prefix(separator.size());
    }
}

// Where day, month and year stand among three numbers, and day and month among two.
struct FieldOrder {
    std::size_t day, month, year;
    std::size_t dayOfTwo, monthOfTwo;
};

FieldOrder OrderOf(std::string_view shortDateFormat)
{
    constexpr FieldOrder kDayMonthYear{0, 1, 2, 0, 1};
    // The first of d, m or y decides: "MM/dd/yyyy" puts the month first, "yyyy-MM-dd" the year
    // first, and with two numbers the year-first order reads month, then day.
    for (const char c : shortDateFormat) {
        switch (std::tolower(static_cast<unsigned char>(c))) {
        case 'd': return kDayMonthYear;
        case 'm': return {1, 0, 2, 1, 0};
        case 'y': return {2, 1, 0, 1, 0};
        default: break;
        }
    }
    return kDayMonthYear;
}

int FullYear(const Number& year, int currentYear)
{
    if (year.digits > 2)
        return year.value;
    const int windowStart = currentYear - kTwoDigitYearWindow;
    // Example for 2024: the window starts at 1974, so 80 gives 1980 and 30 gives 1930, moved to
    // 2030; years run from 1974 to 2073.
    int full = windowStart / 100 * 100 + year.value;
    if (full < windowStart)
        full += 100;
    return full;
}

} // namespace

std::optional<DateTimeParts> TryStrToDate(std::string_view text, const TFormatSettings& settings,
                                          const DateTimeParts& today)
{
    const auto numbers = ScanNumbers(text, settings.DateSeparator);
    if (!numbers || numbers->size() < 2 || numbers->size() > 3)
        return std::nullopt;
    const std::vector<Number>& n = *numbers;
    const FieldOrder order = OrderOf(settings.ShortDateFormat);
    const bool withYear = n.size() == 3;
    DateTimeParts date;
    date.day = n[withYear ? order.day : order.dayOfTwo].value;
    date.month = n[withYear ? order.month : order.monthOfTwo].value;
    date.year = withYear ? FullYear(n[order.year], today.year) : today.year;
    // Rejects dates such as 31.2.; the time fields stay 0 and pass.
    if (!IsValidDateTime(date))
        return std::nullopt;
    return date;
}

std::optional<DateTimeParts> TryStrToTime(std::string_view text, const TFormatSettings& settings)
{
    const auto numbers = ScanNumbers(text, settings.TimeSeparator);
    if (!numbers || numbers->size() > 3)
        return std::nullopt;
    DateTimeParts time;
    // Day zero, so the parts pass IsValidDateTime and encode to the time of day alone.
    time.year = 1899;
    time.month = 12;
    time.day = 30;
    time.hour = (*numbers)[0].value;
    if (numbers->size() > 1)
        time.minute = (*numbers)[1].value;
    if (numbers->size() > 2)
        time.second = (*numbers)[2].value;
    if (!IsValidDateTime(time))
        return std::nullopt;
    return time;
}

} // namespace barvik
