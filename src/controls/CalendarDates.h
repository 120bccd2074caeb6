#pragma once

#include "controls/LumoDtMisc.h"
#include "platform/DateTime.h"

#include <array>
#include <string>

// The month calendar's date rules: whole days, the month's cells for any first weekday, the steps of
// its keys, ISO week numbers and the weekend. Dates are TDateTime values; weekdays count 1 = Monday
// ... 7 = Sunday.
namespace barvik {

constexpr TDateTime kMillisecondsPerDay = 86400000;
constexpr int kCalendarCells = 42; // six weeks

TDateTime WholeDay(TDateTime value);
TDateTime DateOf(int year, int month, int day);
bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
int DayOfWeek(TDateTime date);
TDateTime AddDays(TDateTime date, int days);
int DaysBetween(TDateTime from, TDateTime to); // to - from, in whole days
TDateTime FirstOfMonth(TDateTime date);

// The cell (1..42) of the 1st of the month in a grid whose first column is startOfWeek.
int FirstCellOfMonth(int year, int month, int startOfWeek);
int CellOfDate(TDateTime date, int startOfWeek);
// The day numbers as the cells show them: "1".."31", two blanks outside the month.
std::array<std::string, kCalendarCells> MonthCells(int year, int month, int startOfWeek);
// The date shown in cell n (1..42), 0 for a cell outside the month.
TDateTime DateOfCell(int year, int month, int startOfWeek, int cell);

enum class TCalendarKey { Left, Right, Up, Down, PageUp, PageDown, Home, End, Space, Enter, Escape, Other };

// How many days a key moves the date (0 for keys that do not move it). With validDates (the calendar
// in OnlyValidDates mode), Left and Right go to the previous and next entry of the list.
int KeyOffset(TCalendarKey key, TDateTime date, TDateTime today, const TValidDates* validDates);
// Where a move by days lands; a month picker (onlyMonth) lands on the 1st of the month reached.
TDateTime MovedDate(TDateTime date, int days, bool onlyMonth);
// One month back or forward keeping the day, or to the last day of a shorter month.
int PageUpOffset(TDateTime date);
int PageDownOffset(TDateTime date);
// One year back (-1) or forward (+1) keeping the day, clamped to the month's length.
int YearStepOffset(TDateTime date, int years);

// ISO 8601: weeks begin on Monday, week 1 holds the year's first Thursday; 0 for an undecodable date.
int WeekNumber(TDateTime date);

// weekEndDays consecutive weekdays from startOfWeekEnd, going on from Sunday to Monday.
bool IsWeekEnd(int weekday, int startOfWeekEnd, int weekEndDays);

struct TDayColorRules {
    bool OnlyMonth = false;
    int StartOfWeekEnd = 6;
    int WeekEndDays = 2;
};
TColor DayColor(TDateTime date, const TDayColorRules& rules, const TValidDates& validDates,
                const TCalendarColors& colors);

} // namespace barvik
