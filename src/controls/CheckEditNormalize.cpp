// NormalizeText: how the validated edit box completes abbreviated dates, times and hours.
#include "controls/CheckEditRules.h"

#include "platform/Cp1252.h"
#include "platform/Error.h"
#include "platform/TextUtils.h"

#include <algorithm>
#include <vector>

namespace barvik {
namespace {

// The text's characters, so that lengths and positions count letters rather than UTF-8 bytes.
class Characters {
public:
    explicit Characters(std::string_view text)
    {
        std::size_t pos = 0;
        while (pos < text.size()) {
            const std::size_t start = pos;
            NextCodePoint(text, pos);
            chars_.push_back(text.substr(start, pos - start));
        }
    }
    std::size_t Length() const { return chars_.size(); }
    // Characters first to last, counted from 1.
    std::string Part(std::size_t first, std::size_t last) const
    {
        std::string out;
        for (std::size_t i = first; i <= std::min(last, chars_.size()); ++i)
            out += chars_[i - 1];
        return out;
    }
    std::string Char(std::size_t position) const { return Part(position, position); }
    // Position (from 1) of the first occurrence of the character, 0 when there is none.
    std::size_t Find(std::string_view character) const
    {
        const auto it = std::find(chars_.begin(), chars_.end(), character);
        return it == chars_.end() ? 0 : static_cast<std::size_t>(it - chars_.begin()) + 1;
    }

private:
    std::vector<std::string_view> chars_;
};

std::string CompletedDigitsOfDate(const std::string& text, const std::string& sep, const DateTimeParts& now)
{
    const Characters c(text);
    const std::string thisMonthAndYear = sep + std::to_string(now.month) + sep + std::to_string(now.year);
    switch (c.Length()) {
    case 1: return "0" + text + thisMonthAndYear;
    case 2: return text + thisMonthAndYear;
    case 4: return c.Part(1, 2) + sep + c.Part(3, 4) + sep + std::to_string(now.year);
    case 6: {
        const auto year = TryStrToInt(c.Part(5, 6));
        if (!year)
            return text;
        return c.Part(1, 2) + sep + c.Part(3, 4) + sep + std::to_string(*year + (*year < 80 ? 2000 : 1900));
    }
    case 8: return c.Part(1, 2) + sep + c.Part(3, 4) + sep + c.Part(5, 8);
    default: return text;
    }
}

// The month's last day; a month or year that cannot be fails the date later anyway.
int LastDayOfMonth(int year, int month)
{
    for (int day = 28; day < 31; ++day)
        if (!IsValidDateTime({year, month, day + 1}))
            return day;
    return 31;
}

// A part of a date: left out, it takes the given value; a part that is there but no number
// (letters pasted in) fails the date, so that the box shows it as invalid instead of today.
std::optional<int> NumberOr(const std::string& part, int leftOut)
{
    if (part.empty())
        return leftOut;
    return TryStrToInt(part);
}

// Years 0 to 79 are this century's, 80 to 99 the last one's; every other year stands as typed, so
// that 1850 stays 1850.
int FullYear(int year)
{
    if (year < 80)
        return year + 2000;
    if (year < 100)
        return year + 1900;
    return year;
}

std::string NormalizeDate(std::string_view text, const TFormatSettings& formats, const DateTimeParts& now)
{
    const std::string& sep = formats.DateSeparator;
    std::string result(text);
    if (sep.empty())
        return result;
    if (result.find(sep) == std::string::npos)
        result = CompletedDigitsOfDate(result, sep, now);
    const std::size_t first = result.find(sep);
    if (first == std::string::npos)
        return result;

    const std::string rest = result.substr(first + sep.size());
    const std::size_t second = rest.find(sep);
    const auto day = NumberOr(result.substr(0, first), now.day);
    const auto month = NumberOr(rest.substr(0, second), now.month);
    const auto year = second == std::string::npos ? now.year : NumberOr(rest.substr(second + sep.size(), 99), now.year);
    if (!day || !month || !year)
        return result;
    DateTimeParts date{FullYear(*year), *month, *day};
    if (date.month == 0)
        date.month = 1;
    if (date.month > 12)
        date.month = 12;
    if (date.day == 0)
        date.day = 1;
    date.day = std::min(date.day, LastDayOfMonth(date.year, date.month));
    if (!IsValidDateTime(date))
        return result;
    return FormatDateTime("dd/mm/yyyy", date, formats);
}

std::string NormalizeTime(std::string_view text, const TFormatSettings& formats)
{
    const std::string& sep = formats.TimeSeparator;
    const Characters c(text);
    const std::size_t p = c.Find(sep);
    if (p == 0) {
        switch (c.Length()) {
        case 6: return c.Part(1, 2) + sep + c.Part(3, 4) + sep + c.Part(5, 6);
        case 4: return c.Part(1, 2) + sep + c.Part(3, 4) + sep + "00";
        case 1:
        case 2: return std::string(text) + sep + "00" + sep + "00";
        default: return std::string(text);
        }
    }
    if (c.Length() == 3 && p == 2)
        return c.Char(1) + sep + "0" + c.Char(3) + sep + "00";
    if (c.Length() == 4 && p == 2)
        return c.Char(1) + sep + c.Part(3, 4) + sep + "00";
    if (c.Length() == 4 && p == 3)
        return c.Part(1, 2) + sep + "0" + c.Char(4) + sep + "00";
    if (c.Length() == 5 && p == 3)
        return c.Part(1, 2) + sep + c.Part(4, 5) + sep + "00";
    return std::string(text);
}

std::string TwoDigitPart(const std::string& part)
{
    if (part.empty())
        return "00";
    return Characters(part).Length() == 1 ? "0" + part : part;
}

std::string NormalizeHoursAndMinutes(tCheckMode mode, std::string_view text, const TFormatSettings& formats)
{
    const std::string& sep = formats.TimeSeparator;
    const bool negative = StartsWith(text, "-");
    std::string unsignedText(text.substr(negative ? 1 : 0));

    const Characters digits(unsignedText);
    if (digits.Find(sep) == 0) {
        const std::size_t n = digits.Length();
        if (n >= 4)
            unsignedText = digits.Part(1, n - 2) + sep + digits.Part(n - 1, n);
        else if (n == 3)
            unsignedText = "0" + digits.Char(1) + sep + digits.Part(2, 3);
        else if (n == 2)
            unsignedText += sep + "00";
        else if (n == 1)
            unsignedText = "0" + unsignedText + sep + "00";
    }

    const Characters c(unsignedText);
    const std::size_t p = c.Find(sep);
    bool accepted = p == 0; // only the empty text has no separator here
    if (p != 0) {
        const std::string hours = TwoDigitPart(c.Part(1, p - 1));
        const std::string minutes = TwoDigitPart(c.Part(p + 1, p + 2));
        unsignedText = hours + sep + minutes;
        // Compared as texts, as the box always has: "125" passes as a duration's hours.
        if (mode == cHHMMDuration)
            accepted = minutes < "60" && hours >= "00";
        else
            accepted = !negative && ((hours < "24" && minutes < "60") || (hours == "24" && minutes == "00"));
    }
    if (!accepted)
        throw Error("Die eingegebene Zeit ist ungültig.");
    return (negative ? "-" : "") + unsignedText;
}

} // namespace

std::string NormalizeText(tCheckMode mode, std::string_view text, const TFormatSettings& formats,
                          const DateTimeParts& now)
{
    switch (mode) {
    case cDate: return NormalizeDate(text, formats, now);
    case cTime: return NormalizeTime(text, formats);
    case cHHMM:
    case cHHMMDuration: return NormalizeHoursAndMinutes(mode, text, formats);
    case cNone:
    case cInteger:
    case cReal: break;
    }
    return std::string(text);
}

} // namespace barvik
