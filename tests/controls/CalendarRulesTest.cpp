/*
 * Tests the calendar control's rules without a widget: how a month fills the numbered grid cells,
 * how each key becomes a day offset that AddDays applies, ISO week numbers, the colour of a day,
 * and the sizes and areas derived from a font's character size. Layout runs in two steps:
 * CalcCalendarMetrics gives the sizes, CalendarAreas turns them into rectangles, and CellRect and
 * HitCell read those. Key moves use a fixed today, so Space always lands on the same date.
 */
#include "controls/CalendarDates.h"
#include "controls/CalendarLayout.h"

#include <gtest/gtest.h>

namespace barvik {
namespace {

TDateTime D(int year, int month, int day) { return DateOf(year, month, day); }

// Day, month and year without leading zeros, so a failing case prints a readable date.
std::string Text(TDateTime date)
{
    const DateTimeParts p = DecodeDateTime(date);
    return std::to_string(p.day) + "." + std::to_string(p.month) + "." + std::to_string(p.year);
}

// startOfWeek counts 1 for Monday to 7 for Sunday. Every case fits first cell = (weekday -
// startOfWeek) mod 7 + 1; for example, a Monday under a Sunday start gives (1 - 7) mod 7 + 1 = 2.
TEST(CalendarCells, FirstCellFollowsTheFirstColumnsWeekday)
{
    struct Case {
        int year, month, startOfWeek, firstCell;
    } const cases[] = {
        {2024, 1, 1, 1}, // 1 January 2024 is a Monday
        {2024, 1, 7, 2}, // Sunday first: Monday is the second column
        {2024, 9, 1, 7}, // 1 September 2024 is a Sunday
        {2024, 9, 7, 1},
        {2024, 6, 6, 1}, // a Saturday under a Saturday column
        {2024, 6, 1, 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FirstCellOfMonth(c.year, c.month, c.startOfWeek), c.firstCell)
            << c.month << "/" << c.year << " week from " << c.startOfWeek;
}

TEST(CalendarCells, HoldTheDayNumbersAndBlanksAround)
{
    // March 2026 begins on a Sunday: with Monday first it runs from cell 7 to cell 37.
    const auto cells = MonthCells(2026, 3, 1);
    // MonthCells is indexed from 0 while cell numbers start at 1: cell 7, holding day 1, is
    // cells[6], and day 31 falls in cell 7 + 30 = 37, which is cells[36]. The cells around the
    // month hold two blanks, and DateOfCell gives 0 there.
    EXPECT_EQ(cells[5], "  ");
    EXPECT_EQ(cells[6], "1");
    EXPECT_EQ(cells[36], "31");
    EXPECT_EQ(cells[37], "  ");
    EXPECT_EQ(CellOfDate(D(2026, 3, 31), 1), 37);
    EXPECT_EQ(DateOfCell(2026, 3, 1, 37), D(2026, 3, 31));
    EXPECT_EQ(DateOfCell(2026, 3, 1, 6), 0);
    EXPECT_EQ(DateOfCell(2026, 3, 1, 38), 0);
}

const TDateTime kToday = D(2024, 6, 15);

struct KeyCase {
    TCalendarKey key;
    TDateTime from;
    TDateTime to;
};

// KeyOffset returns a count of days even for month and year keys, so each case adds that offset to
// the start date; nullptr means no list of valid dates.
void ExpectKeyMoves(std::initializer_list<KeyCase> cases, const TValidDates* validDates)
{
    for (const KeyCase& c : cases)
        EXPECT_EQ(Text(AddDays(c.from, KeyOffset(c.key, c.from, kToday, validDates))), Text(c.to))
            << "key " << static_cast<int>(c.key) << " from " << Text(c.from);
}

TEST(CalendarKeys, StepByDayWeekMonthAndYear)
{
    // Month keys keep the day where the target month has it and otherwise take the month's last
    // day, so 31 January 2023 goes to 28 February. Up and Down move a week: 5 March 2024 less 7
    // days is 27 February.
    ExpectKeyMoves({
        {TCalendarKey::Left, D(2024, 3, 1), D(2024, 2, 29)},
        {TCalendarKey::Right, D(2023, 12, 31), D(2024, 1, 1)},
        {TCalendarKey::Up, D(2024, 3, 5), D(2024, 2, 27)},
        {TCalendarKey::Down, D(2024, 2, 27), D(2024, 3, 5)},
        {TCalendarKey::PageDown, D(2023, 1, 31), D(2023, 2, 28)},
        {TCalendarKey::PageDown, D(2024, 1, 30), D(2024, 2, 29)},
        {TCalendarKey::PageDown, D(2024, 1, 15), D(2024, 2, 15)},
        {TCalendarKey::PageDown, D(2024, 12, 31), D(2025, 1, 31)},
        {TCalendarKey::PageDown, D(2024, 8, 31), D(2024, 9, 30)},
        {TCalendarKey::PageUp, D(2024, 3, 31), D(2024, 2, 29)},
        {TCalendarKey::PageUp, D(2024, 5, 15), D(2024, 4, 15)},
        {TCalendarKey::PageUp, D(2024, 1, 31), D(2023, 12, 31)},
        {TCalendarKey::PageUp, D(2024, 7, 31), D(2024, 6, 30)},
        // The year step keeps the day, or takes the month's last one.
        {TCalendarKey::Home, D(2024, 2, 29), D(2023, 2, 28)},
        {TCalendarKey::Home, D(2024, 1, 15), D(2023, 1, 15)},
        {TCalendarKey::End, D(2024, 2, 29), D(2025, 2, 28)},
        {TCalendarKey::End, D(2023, 3, 1), D(2024, 3, 1)},
        {TCalendarKey::Space, D(2020, 1, 1), kToday},
        {TCalendarKey::Enter, D(2020, 1, 1), D(2020, 1, 1)},
        {TCalendarKey::Escape, D(2020, 1, 1), D(2020, 1, 1)},
    }, nullptr);
}

// With a list, Left and Right step to the neighbouring entry in the order the entries were added;
// on the first or last entry, or on a date not in the list, the offset is 0.
TEST(CalendarKeys, LeftAndRightFollowTheValidDatesInListOrder)
{
    TValidDates valid;
    valid.Add("10.06.2024", D(2024, 6, 10));
    valid.Add("01.01.2024", D(2024, 1, 1)); // list order, not date order
    valid.Add("20.06.2024", D(2024, 6, 20));
    ExpectKeyMoves({
        {TCalendarKey::Right, D(2024, 6, 10), D(2024, 1, 1)},
        {TCalendarKey::Right, D(2024, 1, 1), D(2024, 6, 20)},
        {TCalendarKey::Right, D(2024, 6, 20), D(2024, 6, 20)}, // last entry
        {TCalendarKey::Left, D(2024, 6, 20), D(2024, 1, 1)},
        {TCalendarKey::Left, D(2024, 6, 10), D(2024, 6, 10)}, // first entry
        {TCalendarKey::Left, D(2024, 6, 11), D(2024, 6, 11)}, // not listed
        {TCalendarKey::Down, D(2024, 6, 10), D(2024, 6, 17)}, // other keys as ever
    }, &valid);
}

// With the third argument true, the result snaps to the first of the month: -1 from 1 June gives 1
// May rather than the 31 May it gives when the argument is false.
TEST(CalendarKeys, MonthPickerLandsOnTheFirst)
{
    const TDateTime first = D(2024, 6, 1);
    EXPECT_EQ(MovedDate(first, 1, true), first);
    EXPECT_EQ(MovedDate(first, -1, true), D(2024, 5, 1));
    EXPECT_EQ(MovedDate(first, PageDownOffset(first), true), D(2024, 7, 1));
    EXPECT_EQ(MovedDate(first, -1, false), D(2024, 5, 31));
}

// ISO weeks start on Monday and belong to the year of their Thursday, so Friday 1 January 2021 is
// in week 53 and Tuesday 31 December 2024 is in week 1.
TEST(CalendarWeeks, AreIsoWeeks)
{
    struct Case {
        TDateTime date;
        int week;
    } const cases[] = {
        {D(2021, 1, 1), 53}, {D(2021, 1, 4), 1},  {D(2024, 12, 31), 1}, {D(2026, 1, 1), 1},
        {D(2024, 12, 29), 52}, {D(2020, 12, 31), 53}, {D(2027, 1, 3), 53}, {D(2024, 6, 15), 24},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WeekNumber(c.date), c.week) << Text(c.date);
}

TEST(CalendarColours, MarkValidDatesWeekendsAndNothingInTheMonthPicker)
{
    TCalendarColors colors;
    TValidDates valid;
    valid.Add("15.06.2024", D(2024, 6, 15)); // a Saturday
    const TColor dates = colors.Color(TCalendarColors::ColorDates);
    const TColor weekend = colors.Color(TCalendarColors::ColorWeekEnd);
    const TColor validColor = colors.Color(TCalendarColors::ColorValid);
    // A weekend of three days from Sunday: Sunday, Monday, Tuesday.
    const TDayColorRules wrapping{false, 7, 3};
    // The rules hold the month-picker flag, the weekend's first weekday (1 Monday to 7 Sunday) and
    // its length in days; a weekend starting on Sunday wraps into the next week. A listed date
    // outranks the weekend, and the month picker gives even a listed Saturday the plain date
    // colour.
    struct Case {
        TDateTime date;
        TDayColorRules rules;
        TColor color;
    } const cases[] = {
        {D(2024, 6, 16), {}, weekend},          // Sunday
        {D(2024, 6, 14), {}, dates},            // Friday
        {D(2024, 6, 15), {}, validColor},       // a listed Saturday
        {D(2024, 6, 15), {true, 6, 2}, dates},  // month picker
        {D(2024, 6, 16), wrapping, weekend},    // Sunday
        {D(2024, 6, 17), wrapping, weekend},    // Monday
        {D(2024, 6, 18), wrapping, weekend},    // Tuesday
        {D(2024, 6, 19), wrapping, dates},      // Wednesday
        {D(2024, 6, 22), wrapping, dates},      // Saturday
        {D(2024, 6, 22), {false, 6, 0}, dates}, // no weekend at all
    };
    for (const Case& c : cases)
        EXPECT_EQ(DayColor(c.date, c.rules, valid, colors), c.color) << Text(c.date);
}

// All rows agree with Width = 21 cell units + 4 margins, plus 3 units for the week column (5 x 13:
// 21*8 + 4*3 = 180, and 180 + 24 = 204), and Height = 8 rows + 2 margins (8*17 + 2*3 = 142).
TEST(CalendarLayout, FollowsTheFontMetrics)
{
    struct Case {
        int width, height;
        bool weeks;
        TCalendarMetrics expected;
    } const cases[] = {
        {5, 13, false, {8, 17, 16, 3, 180, 142}},
        {5, 13, true, {8, 17, 16, 3, 204, 142}},
        {7, 16, false, {11, 21, 16, 3, 243, 174}}, // 11.2 and 21.33 round down; 16 is the least button
        {10, 20, false, {16, 27, 24, 4, 352, 224}},
    };
    for (const Case& c : cases) {
        const TCalendarMetrics m = CalcCalendarMetrics(c.width, c.height, c.weeks);
        EXPECT_EQ((std::array{m.CellUnit, m.RowHeight, m.ButtonSize, m.Margin, m.Width, m.Height}),
                  (std::array{c.expected.CellUnit, c.expected.RowHeight, c.expected.ButtonSize, c.expected.Margin,
                              c.expected.Width, c.expected.Height}))
            << c.width << " x " << c.height << (c.weeks ? " with weeks" : "");
    }
}

TEST(CalendarLayout, PlacesAreasAndFindsCellsStrictlyInsideTheGrid)
{
    const TCalendarMetrics m = CalcCalendarMetrics(5, 13, true); // 204 x 142, c 8, r 17, a 16, m 3
    const TCalendarAreas areas = CalendarAreas(m, true, m.Width, m.Height, 22);
    EXPECT_EQ(areas.Grid, (TCalendarRect{30, 37, 198, 139}));
    EXPECT_EQ(areas.WeekNumbers, (TCalendarRect{6, 37, 30, 139}));
    EXPECT_EQ(CalendarAreas(m, false, m.Width, m.Height, 22).WeekNumbers, TCalendarRect{});
    EXPECT_EQ(areas.NextYear, (TCalendarRect{182, 3, 198, 19}));
    EXPECT_EQ(areas.CloseBox, (TCalendarRect{182, 122, 198, 138}));
    EXPECT_EQ(areas.TodayButton, (TCalendarRect{156, 122, 182, 138}));
    EXPECT_EQ(CellRect(areas, m, 1), (TCalendarRect{30, 37, 54, 54}));
    EXPECT_EQ(CellRect(areas, m, 42), (TCalendarRect{174, 122, 198, 139}));
    // Only the grid's outer edges miss: x 30 or 198 and y 37 or 139 give -1, while an inner edge
    // belongs to the later cell (x 54 hits cell 2, y 54 hits cell 8). At (100, 100) the column is
    // (100-30)/24 = 2 and the row is (100-37)/17 = 3, so the cell is 3*7 + 2 + 1 = 24.
    struct Case {
        int x, y, cell;
    } const cases[] = {
        {30, 40, -1}, {31, 40, 1},   {31, 38, 1},    {40, 37, -1}, {197, 40, 7},  {198, 40, -1},
        {31, 54, 8},  {54, 40, 2},   {197, 138, 42}, {31, 139, -1}, {100, 100, 24},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HitCell(areas, m, c.x, c.y), c.cell) << c.x << "," << c.y;
}

} // namespace
} // namespace barvik
