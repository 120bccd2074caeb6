// How the month calendar paints itself: raised and lowered boxes drawn with the button face's light
// and shadow colours, triangles on the arrow buttons, etched lines under the day names, embossed
// days that cannot be picked, and the marker of the selected and the hot day.
#include "controls/LumoDtCal.h"

#include <QPainter>
#include <QPaintEvent>

namespace barvik {
namespace {

// TColor keeps red in the low byte, then green, then blue, e.g. 0xFF8040 gives red 0x40, green
// 0x80, blue 0xFF.
QColor ToQColor(TColor color) { return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF); }

struct Shades {
    QColor face, light, shadow;
};

// The palette's Button, Light and Dark roles, so the bevels follow the widget's style.
Shades ShadesOf(const QPalette& palette)
{
    return {palette.color(QPalette::Button), palette.color(QPalette::Light), palette.color(QPalette::Dark)};
}

// A one-pixel box: topLeft colour at top and left, bottomRight at bottom and right.
void Box(QPainter& painter, const QRect& r, const QColor& topLeft, const QColor& bottomRight)
{
    painter.setPen(topLeft);
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    // The bottom and right lines are drawn last, so their colour wins at the bottom-left and
    // top-right corners.
    painter.setPen(bottomRight);
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
}

void RaisedButton(QPainter& painter, const QRect& r, const Shades& shades)
{
    painter.fillRect(r, shades.face);
    Box(painter, r, shades.light, shades.shadow);
}

// A filled triangle pointing left (direction -1) or right (+1), its tip at tipX.
void Triangle(QPainter& painter, int tipX, int centreY, int direction, int size, const QColor& color)
{
    // The back corners lie size pixels behind the tip and size above and below it, e.g. tip 20,
    // direction +1, size 3 gives (20,y), (17,y-3), (17,y+3).
    const QPoint points[] = {{tipX, centreY},
                             {tipX - direction * size, centreY - size},
                             {tipX - direction * size, centreY + size}};
    painter.setPen(color);
    painter.setBrush(color);
    painter.drawPolygon(points, 3);
    // The brush is reset so that later shapes are not filled.
    painter.setBrush(Qt::NoBrush);
}

void Text(QPainter& painter, const QRect& r, const QString& text, const QColor& color)
{
    painter.setPen(color);
    // The text is centred in r, on one line.
    painter.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, text);
}

// Light copy one pixel right and down, shadow copy in place: text that cannot be picked.
void EmbossedText(QPainter& painter, const QRect& r, const QString& text, const Shades& shades)
{
    Text(painter, r.translated(1, 1), text, shades.light);
    Text(painter, r, text, shades.shadow);
}

} // namespace

QFont TLumoCalendar::TitleFont() const
{
    QFont bold = font();
    bold.setBold(true);
    return bold;
}

// Painted back to front: background, frame, buttons, title, day names and days, then the markers
// over their days, with the close box and today button last. The hot marker is skipped on the
// selected cell, which gets the selected one.
void TLumoCalendar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const Shades shades = ShadesOf(palette());
    painter.fillRect(rect(), shades.face);
    PaintFrame(painter);
    PaintArrowButtons(painter);
    PaintTitle(painter);
    PaintDayNames(painter);
    PaintGrid(painter);
    if (hotCell_ != 0 && hotCell_ != selectedCell_)
        PaintCell(painter, hotCell_, false);
    if (selectedCell_ != 0)
        PaintCell(painter, selectedCell_, true);
    PaintCloseBox(painter);
    PaintTodayButton(painter);
}

void TLumoCalendar::PaintFrame(QPainter& painter) const
{
    const Shades shades = ShadesOf(palette());
    // With a single border, the bevels end two pixels short of the right and bottom edges.
    const int inset = borderStyle_ == bsSingle ? 2 : 0;
    const QRect outer = rect().adjusted(0, 0, -inset, -inset);
    const auto bevel = [&](const QRect& r, TBevelCut cut) {
        // Raised is light at top-left, lowered is shadow at top-left, and bvNone still draws a
        // box, in the face colour.
        if (cut == bvRaised)
            Box(painter, r, shades.light, shades.shadow);
        else if (cut == bvLowered)
            Box(painter, r, shades.shadow, shades.light);
        else
            Box(painter, r, shades.face, shades.face);
    };
    bevel(outer, bevelOuter_);
    // The inner bevel lies one pixel inside the outer one.
    bevel(outer.adjusted(1, 1, -1, -1), bevelInner_);
}

void TLumoCalendar::PaintArrowButtons(QPainter& painter) const
{
    const Shades shades = ShadesOf(palette());
    const QColor arrow = ToQColor(colors_.Color(TCalendarColors::ColorArrow));
    // Half the triangle's height is a fifth of the button size, but at least 2 pixels.
    const int size = std::max(2, metrics_.ButtonSize / 5);
    const struct {
        const TCalendarRect& area;
        int direction;
        int triangles;
    } buttons[] = {
        {areas_.PreviousYear, -1, 2},
        {areas_.PreviousMonth, -1, 1},
        {areas_.NextMonth, 1, 1},
        {areas_.NextYear, 1, 2},
    };
    for (const auto& button : buttons) {
        const QRect r = ToQt(button.area);
        RaisedButton(painter, r, shades);
        const int span = button.triangles * size; // width of the triangles together
        // The triangles are centred as a group: the first tip lies half the span from the centre
        // toward where they point, and each next one lies size pixels back. E.g. centre 10, size
        // 3, two triangles pointing right: span 6, tips at 13 and 10.
        int tipX = r.center().x() + button.direction * span / 2;
        for (int n = 0; n < button.triangles; ++n, tipX -= button.direction * size)
            Triangle(painter, tipX, r.center().y(), button.direction, size, arrow);
    }
}

void TLumoCalendar::PaintTitle(QPainter& painter) const
{
    // month_ is 0 until a date has been set, and then there is nothing to name.
    if (month_ < 1)
        return;
    painter.setFont(TitleFont());
    Text(painter, ToQt(areas_.Title), QString::fromStdString(monthNames_.Name(month_)) + " " + QString::number(year_),
         ToQColor(colors_.Color(TCalendarColors::ColorTitle)));
    painter.setFont(font());
}

void TLumoCalendar::PaintDayNames(QPainter& painter) const
{
    const QColor title = ToQColor(colors_.Color(TCalendarColors::ColorTitle));
    const QRect row = ToQt(areas_.DayNames);
    const int cellWidth = 3 * metrics_.CellUnit;
    painter.setFont(TitleFont());
    // The week numbers take the column left of the grid, headed N°.
    if (showNumWeek_)
        Text(painter, QRect(2 * metrics_.Margin, row.top(), cellWidth, metrics_.RowHeight), QStringLiteral("N°"), title);
    for (int column = 0; column < 7; ++column) {
        // Column 0 shows StartOfWeek and later columns wrap after Sunday. E.g. with StartOfWeek 7,
        // columns 0 and 1 show weekdays 7 and 1.
        const int weekday = (column + startOfWeek_ - 1) % 7 + 1;
        Text(painter, QRect(areas_.Grid.Left + column * cellWidth, row.top(), cellWidth, metrics_.RowHeight),
             QString::fromStdString(dayNames_.Name(weekday)), title);
    }
    painter.setFont(font());
    // Etched: a shadow line with a white one below it, and beside the week numbers.
    const int lineY = row.top() + metrics_.RowHeight - 2;
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(row.left(), lineY, row.right(), lineY);
    painter.setPen(Qt::white);
    painter.drawLine(row.left(), lineY + 1, row.right(), lineY + 1);
    if (showNumWeek_) {
        const int lineX = areas_.Grid.Left - 2;
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawLine(lineX, areas_.Grid.Top, lineX, areas_.Grid.Bottom - 1);
        painter.setPen(Qt::white);
        painter.drawLine(lineX + 1, areas_.Grid.Top, lineX + 1, areas_.Grid.Bottom - 1);
    }
}

void TLumoCalendar::PaintGrid(QPainter& painter) const
{
    if (month_ < 1)
        return;
    const Shades shades = ShadesOf(palette());
    const QColor title = ToQColor(colors_.Color(TCalendarColors::ColorTitle));
    for (int cell = 1; cell <= kCalendarCells; ++cell) {
        const TDateTime date = DateOfCell(year_, month_, startOfWeek_, cell);
        // A date of 0 marks a blank cell, which stays empty.
        if (date == 0)
            continue;
        const QRect r = ToQt(CellRect(areas_, metrics_, cell));
        const QString day = QString::fromStdString(cells_[static_cast<std::size_t>(cell - 1)]);
        // Days are embossed on a disabled calendar, and those excluded by OnlyValidDates are
        // embossed always. The rest take their DayColor.
        if (!isEnabled() || (onlyValidDates_ && !validDates_.Contains(date)))
            EmbossedText(painter, r, day, shades);
        else
            Text(painter, r, day, ToQColor(ColorOfDay(date)));
    }
    if (!showNumWeek_)
        return;
    // Each row shows the week of its first day.
    for (int row = 0; row < 6; ++row) {
        // The first dated cell of a row gives the row's week number; a row without any dated cell
        // gets none.
        for (int cell = row * 7 + 1; cell <= row * 7 + 7; ++cell) {
            const TDateTime date = DateOfCell(year_, month_, startOfWeek_, cell);
            if (date == 0)
                continue;
            const TCalendarRect first = CellRect(areas_, metrics_, row * 7 + 1);
            Text(painter, QRect(2 * metrics_.Margin, first.Top, 3 * metrics_.CellUnit, metrics_.RowHeight),
                 QString::number(WeekNumber(date)), title);
            break;
        }
    }
}

// The marker of the selected day (selected) or of the day under the pointer, and its number in bold.
void TLumoCalendar::PaintCell(QPainter& painter, int cell, bool selected) const
{
    const TDateTime date = DateOfCell(year_, month_, startOfWeek_, cell);
    // No marker in OnlyMonth mode, on a disabled calendar, or on a blank cell.
    if (onlyMonth_ || !isEnabled() || date == 0)
        return;
    const Shades shades = ShadesOf(palette());
    const QRect cellRect = ToQt(CellRect(areas_, metrics_, cell));
    const QRect r = cellRect.adjusted(0, 0, -1, -1); // the cell less its right and bottom pixel
    QColor number = ToQColor(ColorOfDay(date));
    switch (trackStyle_) {
    case tsButton:
        // The selected day looks pressed, with shadow at top-left; the hot day looks raised.
        if (selected)
            Box(painter, r, shades.shadow, Qt::white);
        else
            Box(painter, r, Qt::white, shades.shadow);
        break;
    case tsEllipse: {
        // The hot day gets an outline in the highlight colour, so that its number stays legible.
        const QColor highlight = palette().color(QPalette::Highlight);
        painter.setRenderHint(QPainter::Antialiasing);
        // The selected day gets a filled highlight ellipse and a number in the highlighted-text
        // colour. The hot day gets a face-filled ellipse outlined in the highlight colour.
        painter.setPen(selected ? QPen(Qt::NoPen) : QPen(highlight));
        painter.setBrush(selected ? highlight : shades.face);
        painter.drawEllipse(r);
        painter.setBrush(Qt::NoBrush);
        painter.setRenderHint(QPainter::Antialiasing, false);
        number = selected ? palette().color(QPalette::HighlightedText) : highlight;
        break;
    }
    case tsOwnerDraw:
        // The receiver gets the full cell rect, and isUp is true for the hot day. const_cast is
        // needed because a signal cannot be emitted from a const method.
        emit const_cast<TLumoCalendar*>(this)->OnDrawTrack(&painter, cellRect, !selected);
        break;
    }
    // Excluded days keep their embossed number from PaintGrid; only selectable ones are redrawn in
    // bold.
    if (!onlyValidDates_ || validDates_.Contains(date)) {
        painter.setFont(TitleFont());
        Text(painter, r, QString::fromStdString(cells_[static_cast<std::size_t>(cell - 1)]), number);
        painter.setFont(font());
    }
    // The dotted focus frame shows only when Tab can reach the calendar and it has the focus. It
    // sits two pixels inside the marker.
    if (selected && tabStop_ && hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
        painter.drawRect(r.adjusted(2, 2, -2, -2));
    }
}

void TLumoCalendar::PaintCloseBox(QPainter& painter) const
{
    if (!showCloseButton_)
        return;
    const QRect r = ToQt(areas_.CloseBox);
    RaisedButton(painter, r, ShadesOf(palette()));
    // A dark red cross, inset 5 pixels horizontally and 4 vertically from the box.
    painter.setPen(QPen(QColor(0x80, 0, 0), 2));
    painter.drawLine(r.left() + 5, r.top() + 4, r.right() - 5, r.bottom() - 4);
    painter.drawLine(r.left() + 5, r.bottom() - 4, r.right() - 5, r.top() + 4);
}

void TLumoCalendar::PaintTodayButton(QPainter& painter) const
{
    if (!showToday_)
        return;
    const QRect r = ToQt(areas_.TodayButton);
    RaisedButton(painter, r, ShadesOf(palette()));
    // The picture, with its background masked out, sits two pixels in from the button's top-left
    // corner.
    painter.drawPixmap(r.left() + 2, r.top() + 2, todayPicture_);
}

} // namespace barvik
