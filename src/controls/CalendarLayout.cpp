/*
 * Pixel layout of the month calendar. Sizes are scaled from the font by CalcCalendarMetrics, and
 * CalendarAreas turns them into the rectangles of each part for a given widget size. CellRect and
 * HitCell map between cells 1..42 and the grid rectangle. RedrawGroup names the parts that one
 * repaint group covers.
 */
#include "controls/CalendarLayout.h"

#include <algorithm>
#include <cmath>

namespace barvik {

TCalendarMetrics CalcCalendarMetrics(int averageCharWidth, int charHeight, bool showNumWeek)
{
    TCalendarMetrics m;
    m.CellUnit = static_cast<int>(std::nearbyint(averageCharWidth * 1.6));
    m.RowHeight = static_cast<int>(std::nearbyint(charHeight * 4.0 / 3.0));
    m.ButtonSize = std::max(3 * m.CellUnit / 2, 16);
    m.Margin = m.ButtonSize / 8 + 1;
    // Eight rows in all: the title, the day names and six grid rows. Seven cells of three units
    // make 21. For a font of 7 × 15 this gives units of 11, rows of 20, buttons of 16 and a margin
    // of 3, so the calendar is 243 × 166, or 276 wide with week numbers.
    m.Height = 8 * m.RowHeight + 2 * m.Margin;
    m.Width = 21 * m.CellUnit + 4 * m.Margin + (showNumWeek ? 3 * m.CellUnit : 0);
    return m;
}

const TCalendarRect& TCalendarAreas::operator[](TCalendarArea area) const
{
    switch (area) {
    case TCalendarArea::PreviousYear: return PreviousYear;
    case TCalendarArea::PreviousMonth: return PreviousMonth;
    case TCalendarArea::NextMonth: return NextMonth;
    case TCalendarArea::NextYear: return NextYear;
    case TCalendarArea::Title: return Title;
    case TCalendarArea::DayNames: return DayNames;
    case TCalendarArea::Grid: return Grid;
    case TCalendarArea::WeekNumbers: return WeekNumbers;
    case TCalendarArea::CloseBox: return CloseBox;
    // Any other value maps to the today button.
    default: return TodayButton;
    }
}

TCalendarAreas CalendarAreas(const TCalendarMetrics& metrics, bool showNumWeek, int W, int H, int todayPictureWidth)
{
    const int m = metrics.Margin;
    const int a = metrics.ButtonSize;
    const int r = metrics.RowHeight;
    const int c = metrics.CellUnit;
    TCalendarAreas areas;
    // Rectangles are given as left, top, right, bottom. Two arrow buttons sit at each end of the
    // top line, inset by twice the margin.
    areas.PreviousYear = {2 * m, m, 2 * m + a, m + a};
    areas.PreviousMonth = {2 * m + a, m, 2 * m + 2 * a, m + a};
    areas.NextMonth = {W - 2 * m - 2 * a, m, W - 2 * m - a, m + a};
    areas.NextYear = {W - 2 * m - a, m, W - 2 * m, m + a};
    areas.Title = {2 * m + 2 * a + 1, m, W - 2 * m - 2 * a - 1, r};
    areas.DayNames = {m, m + r, W - m, m + 2 * r};
    // With week numbers, the grid moves right by one cell width to make room for them. Its top
    // skips the title row and the day-name row.
    areas.Grid = {2 * m + (showNumWeek ? 3 * c : 0), m + 2 * r, W - 2 * m, H - m};
    // Without week numbers, WeekNumbers keeps its zero rectangle.
    if (showNumWeek)
        areas.WeekNumbers = {2 * m, areas.Grid.Top, areas.Grid.Left, areas.Grid.Bottom};
    // The close box and, to its left, the today button lie over the grid's lower right corner. The
    // today button is 4 pixels wider than its picture.
    areas.CloseBox = {W - 2 * m - a, H - a - m - 1, W - 2 * m, H - m - 1};
    areas.TodayButton = {W - 2 * m - a - (todayPictureWidth + 4), H - a - m - 1, W - 2 * m - a, H - m - 1};
    return areas;
}

TCalendarRect CellRect(const TCalendarAreas& areas, const TCalendarMetrics& metrics, int cell)
{
    const int row = (cell - 1) / 7;
    const int column = (cell - 1) % 7;
    const int width = 3 * metrics.CellUnit;
    const int left = areas.Grid.Left + width * column;
    // The row offset of two skips the title and the day names, which matches Grid.Top.
    const int top = metrics.Margin + metrics.RowHeight * (row + 2);
    return {left, top, left + width, top + metrics.RowHeight};
}

int HitCell(const TCalendarAreas& areas, const TCalendarMetrics& metrics, int x, int y)
{
    const TCalendarRect& grid = areas.Grid;
    if (x <= grid.Left || x >= grid.Right || y <= grid.Top || y >= grid.Bottom)
        return -1;
    // With units of 11 and rows of 20, a point 40 pixels right of and 25 below the grid's corner
    // gives row 1 and column 40 / 33 = 1, which is cell 9.
    return 7 * ((y - grid.Top) / metrics.RowHeight) + (x - grid.Left) / (3 * metrics.CellUnit) + 1;
}

TRedrawGroup RedrawGroup(int group)
{
    using A = TCalendarArea;
    switch (group) {
    case 0:
        return {true, {A::Title, A::DayNames, A::Grid, A::WeekNumbers, A::PreviousYear, A::PreviousMonth, A::NextMonth,
                       A::NextYear, A::CloseBox, A::TodayButton}};
    // Groups 2 to 5 always repaint the grid, the week numbers and the two bottom buttons, which
    // lie over the grid. Group 3 adds the title, group 4 the day names and group 5 both.
    case 2: return {false, {A::Grid, A::WeekNumbers, A::CloseBox, A::TodayButton}};
    case 3: return {false, {A::Title, A::Grid, A::WeekNumbers, A::CloseBox, A::TodayButton}};
    case 4: return {false, {A::DayNames, A::Grid, A::WeekNumbers, A::CloseBox, A::TodayButton}};
    case 5: return {false, {A::Title, A::DayNames, A::Grid, A::WeekNumbers, A::CloseBox, A::TodayButton}};
    default: return {};
    }
}

} // namespace barvik
