#pragma once

#include <vector>

// Where the month calendar draws each of its parts, computed from the font's average character
// width and height, and which cell a point lies in.
namespace barvik {

struct TCalendarRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    // Buttons count their edges as inside.
    bool Contains(int x, int y) const { return x >= Left && x <= Right && y >= Top && y <= Bottom; }
    bool operator==(const TCalendarRect&) const = default;
};

struct TCalendarMetrics {
    int CellUnit = 0;   // a day cell is three units wide
    int RowHeight = 0;  // and one row high
    int ButtonSize = 0; // arrow, close and today buttons are square
    int Margin = 0;
    int Width = 0;
    int Height = 0;
};

// averageCharWidth and charHeight are those of the calendar's font.
TCalendarMetrics CalcCalendarMetrics(int averageCharWidth, int charHeight, bool showNumWeek);

enum class TCalendarArea {
    PreviousYear, PreviousMonth, NextMonth, NextYear, Title, DayNames, Grid, WeekNumbers, CloseBox, TodayButton
};

struct TCalendarAreas {
    TCalendarRect PreviousYear, PreviousMonth, NextMonth, NextYear, Title, DayNames, Grid, CloseBox, TodayButton;
    // The column left of the grid with each row's week number; empty without week numbers.
    TCalendarRect WeekNumbers;
    const TCalendarRect& operator[](TCalendarArea area) const;
};

// For a calendar of width × height pixels; todayPictureWidth is the width of the TODAY picture.
TCalendarAreas CalendarAreas(const TCalendarMetrics& metrics, bool showNumWeek, int width, int height,
                             int todayPictureWidth);

// Cell n (1..42): seven per row, six rows.
TCalendarRect CellRect(const TCalendarAreas& areas, const TCalendarMetrics& metrics, int cell);
// The cell under a point strictly inside the grid, else -1.
int HitCell(const TCalendarAreas& areas, const TCalendarMetrics& metrics, int x, int y);

// What one Redraw group paints besides the selected cell (group 0 also the frame); group 1 is the
// selected cell alone. The week numbers go with the grid, whose rows they number.
struct TRedrawGroup {
    bool Frame = false;
    std::vector<TCalendarArea> Areas;
};
TRedrawGroup RedrawGroup(int group);

} // namespace barvik
