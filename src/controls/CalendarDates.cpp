/*
 * Date arithmetic for the month calendar, done on TDateTime millisecond counts. Day zero is 30
 * December 1899. Whole days come from floored division, so times before day zero still fall on the
 * day they belong to. Cell numbers, key steps and week numbers all build on DayOfWeek, DaysInMonth
 * and DaysBetween. A cell is mapped to a date through the weekday of the month's 1st.
 */
#include "controls/CalendarDates.h"

#include <algorithm>

namespace barvik {
namespace {

// Floor division, unlike C++ division, which truncates toward zero. For example, -1 ms divided by
// a day gives 0 - 1 = -1, the day before day zero.
int FloorDiv(TDateTime a, TDateTime b) { return static_cast<int>(a / b - (a % b < 0 ? 1 : 0)); }

// Monday of ISO week 1 of the year: the week that holds 4 January.
TDateTime FirstIsoMonday(int year)
{
    const TDateTime fourth = DateOf(year, 1, 4);
    // Steps back to Monday. If 4 January is a Saturday (6), the result is 1 - 6 = -5 days, which
    // is 30 December.
    return AddDays(fourth, 1 - DayOfWeek(fourth));
}

} // namespace

TDateTime WholeDay(TDateTime value) { return static_cast<TDateTime>(FloorDiv(value, kMillisecondsPerDay)) * kMillisecondsPerDay; }

TDateTime DateOf(int year, int month, int day) { return EncodeDateTime({year, month, day}); }

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

int DayOfWeek(TDateTime date)
{
    // Day zero, 30 December 1899, was a Saturday.
    const int days = FloorDiv(date, kMillisecondsPerDay);
    // The first % 7 can be negative before day zero, so 7 is added and the result is reduced
    // again. Day 0 gives 5 + 1 = 6 (Saturday), and day -6 gives 7 (Sunday).
    return ((days + 5) % 7 + 7) % 7 + 1;
}

TDateTime AddDays(TDateTime date, int days) { return date + days * kMillisecondsPerDay; }

int DaysBetween(TDateTime from, TDateTime to)
{
    // Both ends are floored to midnight first, so 23:00 to 01:00 the next day counts as 1.
    return FloorDiv(WholeDay(to), kMillisecondsPerDay) - FloorDiv(WholeDay(from), kMillisecondsPerDay);
}

TDateTime FirstOfMonth(TDateTime date)
{
    const DateTimeParts p = DecodeDateTime(date);
    return DateOf(p.year, p.month, 1);
}

int FirstCellOfMonth(int year, int month, int startOfWeek)
{
    // The result always lies in 1..7. With Monday first, a 1st that falls on Wednesday (3) gives
    // (3 - 1 + 7) % 7 + 1 = 3.
    return (DayOfWeek(DateOf(year, month, 1)) - startOfWeek + 7) % 7 + 1;
}

int CellOfDate(TDateTime date, int startOfWeek)
{
    const DateTimeParts p = DecodeDateTime(date);
    return FirstCellOfMonth(p.year, p.month, startOfWeek) + p.day - 1;
}

std::array<std::string, kCalendarCells> MonthCells(int year, int month, int startOfWeek)
{
    std::array<std::string, kCalendarCells> cells;
    cells.fill("  ");
    const int first = FirstCellOfMonth(year, month, startOfWeek);
    for (int day = 1; day <= DaysInMonth(year, month); ++day)
        cells[static_cast<std::size_t>(first + day - 2)] = std::to_string(day);
    return cells;
}

TDateTime DateOfCell(int year, int month, int startOfWeek, int cell)
{
    const int day = cell - FirstCellOfMonth(year, month, startOfWeek) + 1;
    // A cell before the 1st gives a day below 1, so 0 is returned.
    return day >= 1 && day <= DaysInMonth(year, month) ? DateOf(year, month, day) : 0;
}

TDateTime MovedDate(TDateTime date, int days, bool onlyMonth)
{
    const TDateTime moved = AddDays(date, days);
    return onlyMonth ? FirstOfMonth(moved) : moved;
}

int PageUpOffset(TDateTime date)
{
    const DateTimeParts p = DecodeDateTime(date);
    const int previousLength = p.month == 1 ? 31 : DaysInMonth(p.year, p.month - 1);
    // Moving back by the longer of the two lengths keeps the day, or lands on the last day of a
    // shorter month. For 31 March in a common year, max(28, 31) = 31 gives 28 February, and 15
    // March gives 28 days, which is 15 February.
    return -std::max(previousLength, p.day);
}

int PageDownOffset(TDateTime date)
{
    const DateTimeParts p = DecodeDateTime(date);
    const int length = DaysInMonth(p.year, p.month);
    const int nextLength = p.month == 12 ? 31 : DaysInMonth(p.year, p.month + 1);
    // For 31 January in a common year, 28 < 31, so the step is 31 + 28 - 31 = 28 days, landing on
    // 28 February.
    return nextLength >= p.day ? length : length + nextLength - p.day;
}

int YearStepOffset(TDateTime date, int years)
{
    const DateTimeParts p = DecodeDateTime(date);
    const int year = p.year + years;
    // A target year outside 1..9999 leaves the date where it is.
    if (year < 1 || year > 9999)
        return 0;
    return DaysBetween(date, DateOf(year, p.month, std::min(p.day, DaysInMonth(year, p.month))));
}

int KeyOffset(TCalendarKey key, TDateTime date, TDateTime today, const TValidDates* validDates)
{
    switch (key) {
    case TCalendarKey::Left:
    case TCalendarKey::Right: {
        const int step = key == TCalendarKey::Left ? -1 : 1;
        if (validDates == nullptr)
            return step;
        const int index = validDates->IndexOf(date);
        const int target = index + step;
        // The key does nothing when the date is not in the list or is already at the list's end.
        if (index < 0 || target < 0 || target >= static_cast<int>(validDates->Entries().size()))
            return 0;
        return DaysBetween(date, validDates->Entries()[static_cast<std::size_t>(target)].Date.Value);
    }
    case TCalendarKey::Up: return -7;
    case TCalendarKey::Down: return 7;
    case TCalendarKey::PageUp: return PageUpOffset(date);
    case TCalendarKey::PageDown: return PageDownOffset(date);
    case TCalendarKey::Home: return YearStepOffset(date, -1);
    case TCalendarKey::End: return YearStepOffset(date, 1);
    // Space jumps to today's date.
    case TCalendarKey::Space: return DaysBetween(date, today);
    default: return 0;
    }
}

int WeekNumber(TDateTime date)
{
    const DateTimeParts p = DecodeDateTime(date);
    if (p.year < 1 || p.year > 9999)
        return 0;
    const TDateTime day = WholeDay(date);
    int year = p.year;
    // Dates from the next year's first ISO Monday onward belong to week 1 of that year. The year
    // is held below 9999 so that no year 10000 is encoded.
    if (p.year < 9999 && day >= FirstIsoMonday(p.year + 1))
        ++year;
    else if (day < FirstIsoMonday(p.year)) {
        if (p.year == 1)
            return 0;
        --year;
    }
    // For 1 January 2021 the week year is 2020, whose week 1 starts on 30 December 2019. That is
    // 368 days earlier, so the week is 368 / 7 + 1 = 53.
    return DaysBetween(FirstIsoMonday(year), day) / 7 + 1;
}

bool IsWeekEnd(int weekday, int startOfWeekEnd, int weekEndDays)
{
    // With a weekend starting on Saturday (6) over 2 days, Sunday gives 1 < 2 and Monday gives 2.
    // A weekend starting on Sunday wraps round to Monday.
    return (weekday - startOfWeekEnd + 7) % 7 < weekEndDays;
}

TColor DayColor(TDateTime date, const TDayColorRules& rules, const TValidDates& validDates,
                const TCalendarColors& colors)
{
    // A month picker colours every day alike. Otherwise a valid date takes its colour over a
    // weekend day.
    if (rules.OnlyMonth)
        return colors.Color(TCalendarColors::ColorDates);
    if (validDates.Contains(date))
        return colors.Color(TCalendarColors::ColorValid);
    if (IsWeekEnd(DayOfWeek(date), rules.StartOfWeekEnd, rules.WeekEndDays))
        return colors.Color(TCalendarColors::ColorWeekEnd);
    return colors.Color(TCalendarColors::ColorDates);
}

} // namespace barvik
