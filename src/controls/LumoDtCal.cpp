/*
 * Keeps the calendar's state and turns keys, mouse presses and property writes into date moves and
 * partial repaints. SetDate changes the date without a signal; MoveDate and GoToDate emit
 * OnDateChange. Whenever the shown month changes, RebuildMonth refills the cell texts between
 * BeforeNewMonth and AfterNewMonth. The arrow buttons act as navigation keys through HandleKey: a
 * press steps once at once, then again on each repeat-timer tick until release. Repaints go
 * through Redraw with a numbered group. The marks live in selectedCell_ and hotCell_, where 0
 * means none.
 */
#include "controls/LumoDtCal.h"

#include "controls/TodayPicture.h"
#include "platform/Error.h"

#include <QBitmap>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace barvik {
namespace {

// Today is passed through WholeDay, the same call SetDate applies to date_, so both are in the
// same form when compared or counted with DaysBetween.
TDateTime Today() { return WholeDay(Now()); }

// Return and Enter both become Enter. Any other key becomes Other, which keyPressEvent hands on to
// QWidget.
TCalendarKey CalendarKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Left: return TCalendarKey::Left;
    case Qt::Key_Right: return TCalendarKey::Right;
    case Qt::Key_Up: return TCalendarKey::Up;
    case Qt::Key_Down: return TCalendarKey::Down;
    case Qt::Key_PageUp: return TCalendarKey::PageUp;
    case Qt::Key_PageDown: return TCalendarKey::PageDown;
    case Qt::Key_Home: return TCalendarKey::Home;
    case Qt::Key_End: return TCalendarKey::End;
    case Qt::Key_Space: return TCalendarKey::Space;
    case Qt::Key_Return:
    case Qt::Key_Enter: return TCalendarKey::Enter;
    case Qt::Key_Escape: return TCalendarKey::Escape;
    default: return TCalendarKey::Other;
    }
}

// The check runs before the setter's std::exchange, so a value outside 1..7 throws Error, naming
// the property and the value, and leaves the stored weekday unchanged.
int Weekday(int value, const char* property)
{
    if (value < 1 || value > 7)
        throw Error(std::string("TLumoCalendar: ") + property + " muss ein Wochentag von 1 bis 7 sein, nicht " +
                    std::to_string(value));
    return value;
}

// The top-left pixel's colour counts as the background, and every pixel of that colour is masked,
// so the picture is drawn without its backdrop.
QPixmap WithTransparentBackground(QPixmap picture)
{
    const QColor background = picture.toImage().pixelColor(0, 0);
    picture.setMask(picture.createMaskFromColor(background, Qt::MaskInColor));
    return picture;
}

} // namespace

TLumoCalendar::TLumoCalendar(QWidget* parent)
    : QWidget(parent), repeatTimer_(new QTimer(this)), monthMenu_(new QMenu(this)),
      todayPicture_(WithTransparentBackground(TodayPicture()))
{
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(true); // the hot day follows the pointer
    // Each named object repaints only its own redraw group when it changes.
    colors_.OnChange = [this](TGraphicsObject&) { Redraw(0); };
    dayNames_.OnChange = [this](TGraphicsObject&) { Redraw(4); };
    monthNames_.OnChange = [this](TGraphicsObject&) { Redraw(3); };
    // One menu action per month, each bound to PickMonth with its month number, 1 to 12.
    for (int month = 1; month <= 12; ++month) {
        QAction* item = monthMenu_->addAction(QString::fromStdString(monthNames_.Name(month)));
        connect(item, &QAction::triggered, this, [this, month] { PickMonth(month); });
    }
    repeatTimer_->setInterval(keyRepeat_);
    connect(repeatTimer_, &QTimer::timeout, this, &TLumoCalendar::RepeatTick);
    // SetDate fills the shown year, month and cells before CalcLayout gives the widget its size.
    SetDate(Today());
    CalcLayout();
}

TLumoCalendar::~TLumoCalendar() = default;

void TLumoCalendar::CalcLayout()
{
    // OnlyMonth clears both flags before the metrics, which depend on showNumWeek_, are computed.
    // The flags stay false when OnlyMonth is later turned off.
    if (onlyMonth_) {
        showNumWeek_ = false;
        showToday_ = false;
    }
    const QFontMetrics font = fontMetrics();
    metrics_ = CalcCalendarMetrics(font.averageCharWidth(), font.height(), showNumWeek_);
    areas_ = CalendarAreas(metrics_, showNumWeek_, metrics_.Width, metrics_.Height, todayPicture_.width());
    // The size comes only from the font, which is why a FontChange runs CalcLayout again.
    setFixedSize(metrics_.Width, metrics_.Height);
    update();
}

void TLumoCalendar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A new font changes every size. A new enabled state changes how the days are drawn, embossed
    // when disabled.
    if (event->type() == QEvent::FontChange)
        CalcLayout();
    else if (event->type() == QEvent::EnabledChange)
        Redraw(2);
}

// Does nothing for the same date. A value of 0 clears the selection but keeps the shown month. Any
// other value is passed through WholeDay, and the shown year and month follow it; the old ones are
// kept so that RebuildMonth can tell whether the month changed.
void TLumoCalendar::SetDate(TDateTime value)
{
    if (value == date_)
        return;
    const int shownYear = year_;
    const int shownMonth = month_;
    date_ = value == 0 ? 0 : WholeDay(value);
    hotCell_ = 0;
    if (date_ != 0) {
        const DateTimeParts p = DecodeDateTime(date_);
        year_ = p.year;
        month_ = p.month;
        selectedCell_ = CellOfDate(date_, startOfWeek_);
        RebuildMonth(shownYear, shownMonth);
    } else {
        selectedCell_ = 0;
    }
    Redraw(5);
}

// Fills the cells of the month shown now; when it is another month than shownYear/shownMonth, the
// month events frame the change.
void TLumoCalendar::RebuildMonth(int shownYear, int shownMonth)
{
    // from and till are the first and last day of the shown month, e.g. 1 and 29 February in a
    // leap year. They are passed to both month events.
    const TDateTime from = DateOf(year_, month_, 1);
    const TDateTime till = DateOf(year_, month_, DaysInMonth(year_, month_));
    const bool newMonth = year_ != shownYear || month_ != shownMonth;
    if (newMonth)
        emit BeforeNewMonth(from, till);
    cells_ = MonthCells(year_, month_, startOfWeek_);
    // The selected cell is recomputed after refilling, because a new StartOfWeek moves every date
    // to another cell.
    selectedCell_ = date_ != 0 ? CellOfDate(date_, startOfWeek_) : 0;
    Redraw(3);
    if (newMonth)
        emit AfterNewMonth(from, till);
}

// Steps through MovedDate, which also gets OnlyMonth, and emits OnDateChange only when the result
// differs from the previous date. Nothing happens with no date or a zero step.
void TLumoCalendar::MoveDate(int days)
{
    if (days == 0 || date_ == 0)
        return;
    const TDateTime previous = date_;
    const int shownYear = year_;
    const int shownMonth = month_;
    date_ = MovedDate(date_, days, onlyMonth_);
    const DateTimeParts p = DecodeDateTime(date_);
    year_ = p.year;
    month_ = p.month;
    hotCell_ = 0;
    selectedCell_ = CellOfDate(date_, startOfWeek_);
    // Within the same month only the selection moves: no rebuild and no month events.
    if (year_ != shownYear || month_ != shownMonth)
        RebuildMonth(shownYear, shownMonth);
    Redraw(1);
    if (date_ != previous)
        emit OnDateChange();
}

// Without a date, Enter and Esc still report and Space (the today button) picks today; the keys
// that step from the date have nothing to step from.
void TLumoCalendar::HandleKey(TCalendarKey key)
{
    if (key == TCalendarKey::Enter) {
        emit OnKeyEnter();
        return;
    }
    if (key == TCalendarKey::Escape) {
        emit OnKeyCancel();
        return;
    }
    if (date_ == 0) {
        if (key == TCalendarKey::Space)
            GoToDate(Today());
        return;
    }
    // KeyOffset turns the key into a day count from the current date, given today and, with
    // OnlyValidDates, the valid dates. Afterwards the pointer's hot mark is cleared.
    MoveDate(KeyOffset(key, date_, Today(), onlyValidDates_ ? &validDates_ : nullptr));
    SetHotCell(0);
    Redraw(1);
}

// Moves to a date also from no date at all.
void TLumoCalendar::GoToDate(TDateTime date)
{
    // With a date, the move goes through MoveDate and its rules for month events and OnDateChange.
    // From no date, SetDate places the date and OnDateChange is emitted here.
    if (date_ != 0) {
        MoveDate(DaysBetween(date_, date));
        return;
    }
    SetDate(date);
    emit OnDateChange();
}

void TLumoCalendar::keyPressEvent(QKeyEvent* event)
{
    const TCalendarKey key = CalendarKey(event->key());
    // Without a date only Enter, Escape and Space are handled. The other navigation keys are
    // passed on like unknown keys.
    if (key == TCalendarKey::Other || (date_ == 0 && key != TCalendarKey::Enter && key != TCalendarKey::Escape &&
                                       key != TCalendarKey::Space)) {
        QWidget::keyPressEvent(event);
        return;
    }
    HandleKey(key);
}

bool TLumoCalendar::IsRepeating() const { return repeatTimer_->isActive(); }

void TLumoCalendar::RepeatTick()
{
    // Other means no arrow is held, so a tick then does nothing.
    if (repeatKey_ != TCalendarKey::Other)
        HandleKey(repeatKey_);
}

TDateTime TLumoCalendar::SelectableDateOfCell(int cell) const
{
    // Cells count from 1, so anything lower means no cell.
    if (cell < 1)
        return 0;
    const TDateTime date = DateOfCell(year_, month_, startOfWeek_, cell);
    return date != 0 && (!onlyValidDates_ || validDates_.Contains(date)) ? date : 0;
}

void TLumoCalendar::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // The arrow buttons reuse the key moves: previous and next year are Home and End, previous and
    // next month are PageUp and PageDown.
    const struct {
        const TCalendarRect& area;
        TCalendarKey key;
    } arrows[] = {
        {areas_.PreviousYear, TCalendarKey::Home},
        {areas_.PreviousMonth, TCalendarKey::PageUp},
        {areas_.NextMonth, TCalendarKey::PageDown},
        {areas_.NextYear, TCalendarKey::End},
    };
    for (const auto& arrow : arrows) {
        if (arrow.area.Contains(at.x(), at.y())) {
            repeatKey_ = arrow.key;
            repeatTimer_->start();
            // The first step happens on the press itself. The timer adds the repeats until
            // mouseReleaseEvent stops it.
            RepeatTick();
            return;
        }
    }
    // The order settles overlaps: close box, then today button, then title, then the day grid.
    if (showCloseButton_ && areas_.CloseBox.Contains(at.x(), at.y())) {
        HandleKey(TCalendarKey::Escape);
    } else if (showToday_ && areas_.TodayButton.Contains(at.x(), at.y())) {
        todayPressed_ = true;
        HandleKey(TCalendarKey::Space);
    } else if (areas_.Title.Contains(at.x(), at.y())) {
        // The texts are set again at each opening, so changed month names show without new
        // actions.
        for (int month = 1; month <= 12; ++month)
            monthMenu_->actions().at(month - 1)->setText(QString::fromStdString(monthNames_.Name(month)));
        monthMenu_->popup(mapToGlobal(at));
    } else if (!onlyMonth_) {
        const int cell = HitCell(areas_, metrics_, at.x(), at.y());
        const TDateTime date = SelectableDateOfCell(cell);
        // dragging_ records that the press began on a selectable day, so that moves and the
        // release can act on it. Days are never picked this way in OnlyMonth mode.
        dragging_ = date != 0;
        if (dragging_)
            GoToDate(date);
    }
}

// OnDblClick comes first; the second press is then handled like any press.
void TLumoCalendar::mouseDoubleClickEvent(QMouseEvent* event)
{
    emit OnDblClick();
    mousePressEvent(event);
}

void TLumoCalendar::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    const int cell = HitCell(areas_, metrics_, at.x(), at.y());
    const TDateTime date = SelectableDateOfCell(cell);
    // Nothing is hot over a blank, excluded or already selected cell, or in OnlyMonth mode.
    if (onlyMonth_ || date == 0 || cell == selectedCell_) {
        SetHotCell(0);
        return;
    }
    // While a press that began on a day is held, the selection itself follows the pointer, with
    // OnDateChange and any month events.
    if (dragging_)
        MoveDate(DaysBetween(date_, date));
    else
        SetHotCell(cell);
}

void TLumoCalendar::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    const bool wasDragging = dragging_;
    // Both press flags and the repeat are reset first, so every release ends a drag or a held
    // arrow.
    const bool todayPressed = std::exchange(todayPressed_, false);
    dragging_ = false;
    repeatTimer_->stop();
    repeatKey_ = TCalendarKey::Other;
    // A click focuses the calendar under both ClickFocus and StrongFocus; this makes sure it has
    // the focus after the release.
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    // A day is picked only by a press that began on a day, today only by one that began on the today
    // button: releasing a held arrow button over either only stops the repeat.
    if (wasDragging && SelectableDateOfCell(HitCell(areas_, metrics_, at.x(), at.y())) != 0)
        emit OnDateClick();
    else if (todayPressed && showToday_ && areas_.TodayButton.Contains(at.x(), at.y()) &&
             (!onlyValidDates_ || validDates_.Contains(Today())))
        emit OnDateClick();
    // OnMouseUp follows every release, whether or not anything was picked.
    emit OnMouseUp(event->button(), at);
}

void TLumoCalendar::PickMonth(int month)
{
    // The day of the month is kept but capped at the new month's length, e.g. 31 March picked as
    // April gives 30 April. Without a date, today's day is used in the shown year.
    const DateTimeParts p = DecodeDateTime(date_ != 0 ? date_ : Today());
    SetDate(DateOf(year_, month, std::min(p.day, DaysInMonth(year_, month))));
}

// Only the old and the new hot cell are invalidated; paintEvent decides how they look.
void TLumoCalendar::SetHotCell(int cell)
{
    if (cell == hotCell_)
        return;
    if (hotCell_ != 0)
        update(ToQt(CellRect(areas_, metrics_, hotCell_)));
    hotCell_ = cell;
    if (hotCell_ != 0)
        update(ToQt(CellRect(areas_, metrics_, hotCell_)));
}

void TLumoCalendar::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    Redraw(1);
}

void TLumoCalendar::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    Redraw(1);
    emit OnKillFocus();
}

// Asks for a repaint of the areas of one group; the paint itself always draws the selected day.
void TLumoCalendar::Redraw(int group)
{
    const TRedrawGroup redraw = RedrawGroup(group);
    // A group that includes the frame repaints the whole widget; other groups invalidate only
    // their own areas.
    if (redraw.Frame) {
        update();
        return;
    }
    for (const TCalendarArea area : redraw.Areas)
        update(ToQt(areas_[area]));
    if (selectedCell_ != 0)
        update(ToQt(CellRect(areas_, metrics_, selectedCell_)));
}

// The areas' right and bottom edges lie just outside them.
QRect TLumoCalendar::ToQt(const TCalendarRect& r) const { return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top); }

TColor TLumoCalendar::ColorOfDay(TDateTime date) const
{
    // DayColor gets the OnlyMonth and week-end settings, the valid dates and colors_.
    return DayColor(date, {onlyMonth_, startOfWeekEnd_, weekEndDays_}, validDates_, colors_);
}

// Setters: each does nothing for an unchanged value.

void TLumoCalendar::SetBevelInner(int value)
{
    // std::exchange stores the new value and returns the old one, which is compared with the int
    // as passed.
    if (std::exchange(bevelInner_, static_cast<TBevelCut>(value)) != value)
        Redraw(0);
}

void TLumoCalendar::SetBevelOuter(int value)
{
    if (std::exchange(bevelOuter_, static_cast<TBevelCut>(value)) != value)
        Redraw(0);
}

void TLumoCalendar::SetBorderStyle(int value)
{
    if (std::exchange(borderStyle_, static_cast<TBorderStyle>(value)) != value)
        Redraw(0);
}

void TLumoCalendar::SetTabStop(bool value)
{
    // Tab reaches the calendar only with StrongFocus; a click focuses it either way. The repaint
    // shows or hides the focus frame on the selected day.
    tabStop_ = value;
    setFocusPolicy(value ? Qt::StrongFocus : Qt::ClickFocus);
    Redraw(1);
}

void TLumoCalendar::SetKeyRepeat(int milliseconds)
{
    // QTimer accepts a new interval even while a repeat is running.
    keyRepeat_ = milliseconds;
    repeatTimer_->setInterval(milliseconds);
}

void TLumoCalendar::SetOnlyMonth(bool value)
{
    // CalcLayout is needed because OnlyMonth clears the week numbers and the today button there.
    if (std::exchange(onlyMonth_, value) != value)
        CalcLayout();
}

void TLumoCalendar::SetOnlyValidDates(bool value)
{
    if (std::exchange(onlyValidDates_, value) != value)
        Redraw(2);
}

void TLumoCalendar::SetShowNumWeek(bool value)
{
    // The week-number column changes the size, so the layout is recomputed before the whole frame
    // is repainted.
    if (std::exchange(showNumWeek_, value) != value) {
        CalcLayout();
        Redraw(0);
    }
}

void TLumoCalendar::SetShowToday(bool value)
{
    if (std::exchange(showToday_, value) != value)
        Redraw(2);
}

void TLumoCalendar::SetShowCloseButton(bool value)
{
    if (std::exchange(showCloseButton_, value) != value)
        Redraw(2);
}

void TLumoCalendar::SetStartOfWeek(int weekday)
{
    // Weekday throws before anything is stored. The refill keeps the same month, so no month
    // events fire.
    if (std::exchange(startOfWeek_, Weekday(weekday, "StartOfWeek")) == weekday)
        return;
    if (date_ != 0)
        RebuildMonth(year_, month_);
    Redraw(4);
}

void TLumoCalendar::SetStartOfWeekEnd(int weekday)
{
    if (std::exchange(startOfWeekEnd_, Weekday(weekday, "StartOfWeekEnd")) != weekday)
        Redraw(2);
}

void TLumoCalendar::SetWeekEndDays(int days)
{
    if (std::exchange(weekEndDays_, days) != days)
        Redraw(2);
}

void TLumoCalendar::SetTrackStyle(int style)
{
    if (std::exchange(trackStyle_, static_cast<TTrackStyle>(style)) != style)
        Redraw(1);
}

void TLumoCalendar::SetColors(const TCalendarColors& colors)
{
    // Assign copies into the calendar's own object. The repaint follows even when the values are
    // equal.
    colors_.Assign(colors);
    Redraw(0);
}

void TLumoCalendar::SetDayNames(const TDayName& names)
{
    dayNames_.Assign(names);
    Redraw(4);
}

void TLumoCalendar::SetMonthNames(const TMonthName& names)
{
    monthNames_.Assign(names);
    Redraw(3);
}

} // namespace barvik
