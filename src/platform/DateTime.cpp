/*
 * Keeps times as signed millisecond counts from day zero (30 December 1899) and converts them to
 * and from calendar parts through a day count from 1 January of year 1. It also reads the local
 * clock or a test's replacement, and formats parts after a letter pattern.
 */
#include "platform/DateTime.h"

#include "platform/Error.h"
#include "platform/FormatSettings.h"
#include "platform/TextUtils.h"

#include <cctype>
#include <chrono>
#include <ctime>

namespace barvik {
namespace {

ClockFunction& CurrentClock()
{
    // A function-local static is built on its first call, whatever the order in which statics of
    // other files are initialised.
    static ClockFunction clock;
    return clock;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // month must be 1 to 12; IsValidDateTime checks the month before it calls this.
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Days from 1 January of year 1 to the given date (proleptic Gregorian calendar).
std::int64_t DayNumber(int year, int month, int day)
{
    const std::int64_t y = year - 1;
    // Whole years before the given one plus their leap days: for year 5, y = 4 gives 4 * 365 + 1 =
    // 1461.
    std::int64_t days = y * 365 + y / 4 - y / 100 + y / 400;
    for (int m = 1; m < month; ++m)
        days += DaysInMonth(year, m);
    return days + day - 1;
}

const std::int64_t kDayZero = DayNumber(1899, 12, 30);
constexpr std::int64_t kMillisecondsPerDay = 86400000;

DateTimeParts SystemNow()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    // The milliseconds come from the same clock reading as the seconds, so the two agree.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
            local.tm_min,         local.tm_sec,     static_cast<int>(ms)};
}

} // namespace

bool IsValidDateTime(const DateTimeParts& p)
{
    return p.year >= 1 && p.year <= 9999 && p.month >= 1 && p.month <= 12 && p.day >= 1 &&
           p.day <= DaysInMonth(p.year, p.month) && p.hour >= 0 && p.hour < 24 && p.minute >= 0 &&
           p.minute < 60 && p.second >= 0 && p.second < 60 && p.millisecond >= 0 && p.millisecond < 1000;
}

TDateTime EncodeDateTime(const DateTimeParts& p)
{
    if (!IsValidDateTime(p))
        throw Error("Ungültiges Argument für Datums- bzw. Zeitkodierung");
    // Example: 31 December 1899 at 12:00 is one day after day zero, 86400000 + 43200000 =
    // 129600000.
    const std::int64_t days = DayNumber(p.year, p.month, p.day) - kDayZero;
    return days * kMillisecondsPerDay + ((p.hour * 60 + p.minute) * 60 + p.second) * 1000LL + p.millisecond;
}

TDateTime EncodeDateTimeOrZero(const DateTimeParts& parts)
{
    return IsValidDateTime(parts) ? EncodeDateTime(parts) : 0;
}

DateTimeParts DecodeDateTime(TDateTime value)
{
    std::int64_t days = value / kMillisecondsPerDay;
    std::int64_t ms = value % kMillisecondsPerDay;
    // Division truncates towards zero, so a time before day zero leaves a negative remainder;
    // moving one day back makes it positive: -1 gives the day before day zero at 23:59:59.999.
    if (ms < 0) {
        ms += kMillisecondsPerDay;
        --days;
    }
    std::int64_t dayNumber = days + kDayZero;
    DateTimeParts p;
    // An estimate that never overshoots, since no year has more than 366 days; the loop then steps
    // forward to the right year.
    p.year = static_cast<int>(dayNumber / 366) + 1;
    while (DayNumber(p.year + 1, 1, 1) <= dayNumber)
        ++p.year;
    dayNumber -= DayNumber(p.year, 1, 1);
    p.month = 1;
    while (dayNumber >= DaysInMonth(p.year, p.month))
        dayNumber -= DaysInMonth(p.year, p.month++);
    p.day = static_cast<int>(dayNumber) + 1;
    p.millisecond = static_cast<int>(ms % 1000);
    const auto seconds = static_cast<int>(ms / 1000);
    p.second = seconds % 60;
    p.minute = seconds / 60 % 60;
    p.hour = seconds / 3600;
    return p;
}

DateTimeParts NowParts() { return CurrentClock() ? CurrentClock()() : SystemNow(); }
TDateTime Now() { return EncodeDateTime(NowParts()); }
void SetClock(ClockFunction clock) { CurrentClock() = std::move(clock); }

std::string FormatDateTime(std::string_view pattern, const DateTimeParts& parts)
{
    return FormatDateTime(pattern, parts, FormatSettings());
}

std::string FormatDateTime(std::string_view pattern, const DateTimeParts& p, const TFormatSettings& settings)
{
    std::string out;
    // Decides whether an m run means minutes: true right after an h run and reset by any other
    // letter, while non-letters such as ":" leave it, so "hh:mm" gives minutes and "dd.mm" months.
    bool afterHour = false;
    std::size_t pos = 0;
    while (pos < pattern.size()) {
        const char c = pattern[pos];
        const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::size_t run = 1;
        // Counts the run of the same letter in either case; for separators and other characters
        // run is set back to 1 below.
        while (pos + run < pattern.size() &&
               std::tolower(static_cast<unsigned char>(pattern[pos + run])) == lower)
            ++run;
        const bool twoDigits = run >= 2;
        switch (lower) {
        case 'd': out += ZeroPad(p.day, twoDigits ? 2 : 1); break;
        case 'm': out += ZeroPad(afterHour ? p.minute : p.month, twoDigits ? 2 : 1); break;
        // Four or more y give the full year; fewer give the last two digits.
        case 'y': out += run >= 4 ? ZeroPad(p.year, 4) : ZeroPad(p.year % 100, 2); break;
        case 'h': out += ZeroPad(p.hour, twoDigits ? 2 : 1); break;
        case 'n': out += ZeroPad(p.minute, twoDigits ? 2 : 1); break;
        case 's': out += ZeroPad(p.second, twoDigits ? 2 : 1); break;
        case 'z': out += ZeroPad(p.millisecond, run >= 3 ? 3 : 1); break;
        case '/': out += settings.DateSeparator; run = 1; break;
        case ':': out += settings.TimeSeparator; run = 1; break;
        case '"':
        case '\'': {
            const std::size_t close = pattern.find(c, pos + 1);
            const std::size_t end = close == std::string_view::npos ? pattern.size() : close;
            out += pattern.substr(pos + 1, end - pos - 1);
            // Skips the quoted text and its closing quote; an unclosed quote runs to the end,
            // which the clamp below keeps within the pattern.
            run = end + 1 - pos;
            break;
        }
        default: out += c; run = 1; break;
        }
        if (std::isalpha(static_cast<unsigned char>(c)))
            afterHour = lower == 'h';
        pos += std::min(run, pattern.size() - pos);
    }
    return out;
}

} // namespace barvik
