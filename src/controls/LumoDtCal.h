#pragma once

#include "controls/CalendarDates.h"
#include "controls/CalendarLayout.h"
#include "controls/LumoDtMisc.h"

#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <array>
#include <string>

class QMenu;
class QTimer;

namespace barvik {

enum TTrackStyle { tsOwnerDraw, tsButton, tsEllipse };
enum TBevelCut { bvNone, bvLowered, bvRaised };
enum TBorderStyle { bsNone, bsSingle };

// A self-drawn month calendar: a title with month and year, four arrow buttons (year and month back
// and forward) that repeat while held, the day names, six weeks of days, optional ISO week numbers,
// an optional today button and close box. Its size follows its font. The rules behind it are in
// CalendarDates and CalendarLayout; this class keeps the state and ties the rules to keys, mouse
// and painting.
class TLumoCalendar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int BevelInner READ BevelInner WRITE SetBevelInner)
    Q_PROPERTY(int BevelOuter READ BevelOuter WRITE SetBevelOuter)
    Q_PROPERTY(int BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)
    Q_PROPERTY(qint64 Date READ Date WRITE SetDate)
    Q_PROPERTY(int KeyRepeat READ KeyRepeat WRITE SetKeyRepeat)
    Q_PROPERTY(bool OnlyMonth READ OnlyMonth WRITE SetOnlyMonth)
    Q_PROPERTY(bool OnlyValidDates READ OnlyValidDates WRITE SetOnlyValidDates)
    Q_PROPERTY(bool ShowNumWeek READ ShowNumWeek WRITE SetShowNumWeek)
    Q_PROPERTY(bool ShowToday READ ShowToday WRITE SetShowToday)
    Q_PROPERTY(int StartOfWeek READ StartOfWeek WRITE SetStartOfWeek)
    Q_PROPERTY(int StartOfWeekEnd READ StartOfWeekEnd WRITE SetStartOfWeekEnd)
    Q_PROPERTY(int TrackStyle READ TrackStyle WRITE SetTrackStyle)
    Q_PROPERTY(int WeekEndDays READ WeekEndDays WRITE SetWeekEndDays)

public:
    explicit TLumoCalendar(QWidget* parent = nullptr);
    ~TLumoCalendar() override;

    TBevelCut BevelInner() const { return bevelInner_; }
    void SetBevelInner(int value);
    TBevelCut BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(int value);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(int value);
    // Whether Tab reaches the calendar; it also decides whether the selected day shows a focus frame.
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool value);

    // Writing the date moves the selection without OnDateChange; 0 shows no selected day.
    TDateTime Date() const { return date_; }
    void SetDate(TDateTime value);
    // Milliseconds between the steps of a held arrow button.
    int KeyRepeat() const { return keyRepeat_; }
    void SetKeyRepeat(int milliseconds);
    // Month picker: every move lands on the 1st, no day is marked, no week numbers, no today button.
    bool OnlyMonth() const { return onlyMonth_; }
    void SetOnlyMonth(bool value);
    bool OnlyValidDates() const { return onlyValidDates_; }
    void SetOnlyValidDates(bool value);
    bool ShowNumWeek() const { return showNumWeek_; }
    void SetShowNumWeek(bool value);
    bool ShowToday() const { return showToday_; }
    void SetShowToday(bool value);
    bool ShowCloseButton() const { return showCloseButton_; }
    void SetShowCloseButton(bool value);
    // Weekday of the first column, 1 = Monday ... 7 = Sunday.
    int StartOfWeek() const { return startOfWeek_; }
    void SetStartOfWeek(int weekday);
    int StartOfWeekEnd() const { return startOfWeekEnd_; }
    void SetStartOfWeekEnd(int weekday);
    int WeekEndDays() const { return weekEndDays_; }
    void SetWeekEndDays(int days);
    TTrackStyle TrackStyle() const { return trackStyle_; }
    void SetTrackStyle(int style);

    // The calendar's own objects; writing copies the values into them.
    TCalendarColors& Colors() { return colors_; }
    void SetColors(const TCalendarColors& colors);
    TDayName& DayNames() { return dayNames_; }
    void SetDayNames(const TDayName& names);
    TMonthName& MonthNames() { return monthNames_; }
    void SetMonthNames(const TMonthName& names);

    TValidDates& ValidDates() { return validDates_; }
    bool IsValidDate(TDateTime date) const { return validDates_.Contains(date); }

    // Recomputes the metrics from the font and gives the calendar its size.
    void CalcLayout();
    const TCalendarMetrics& Metrics() const { return metrics_; }
    const TCalendarAreas& Areas() const { return areas_; }
    int SelectedCell() const { return selectedCell_; }
    int HotCell() const { return hotCell_; }
    // The month menu that the title opens.
    QMenu* MonthMenu() const { return monthMenu_; }

    // A held arrow button steps once at the press and once per tick of this timer.
    bool IsRepeating() const;
    void RepeatTick();

signals:
    void BeforeNewMonth(qint64 fromDate, qint64 tillDate);
    void AfterNewMonth(qint64 fromDate, qint64 tillDate);
    void OnDateChange();
    void OnDateClick();
    void OnKeyCancel();
    void OnKeyEnter();
    void OnKillFocus();
    void OnDblClick();
    void OnMouseUp(Qt::MouseButton button, QPoint position);
    // With TrackStyle tsOwnerDraw: paint the marker of the hot (isUp) or selected day.
    void OnDrawTrack(QPainter* painter, QRect trackRect, bool isUp);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void HandleKey(TCalendarKey key);
    void MoveDate(int days);
    void GoToDate(TDateTime date);
    void RebuildMonth(int shownYear, int shownMonth);
    void Redraw(int group);
    void PickMonth(int month);
    void SetHotCell(int cell);
    // The date in cell, 0 for a blank cell or one that OnlyValidDates excludes.
    TDateTime SelectableDateOfCell(int cell) const;
    TColor ColorOfDay(TDateTime date) const;

    // Painting, in LumoDtCalPaint.cpp.
    void PaintFrame(QPainter& painter) const;
    void PaintArrowButtons(QPainter& painter) const;
    void PaintTitle(QPainter& painter) const;
    void PaintDayNames(QPainter& painter) const;
    void PaintGrid(QPainter& painter) const;
    void PaintCell(QPainter& painter, int cell, bool selected) const;
    void PaintCloseBox(QPainter& painter) const;
    void PaintTodayButton(QPainter& painter) const;
    QFont TitleFont() const;
    QRect ToQt(const TCalendarRect& rect) const;

    TBevelCut bevelInner_ = bvNone;
    TBevelCut bevelOuter_ = bvRaised;
    TBorderStyle borderStyle_ = bsNone;
    bool tabStop_ = false;
    TDateTime date_ = 0;
    int year_ = 0; // of the shown month
    int month_ = 0;
    int keyRepeat_ = 100;
    bool onlyMonth_ = false;
    bool onlyValidDates_ = false;
    bool showNumWeek_ = false;
    bool showToday_ = true;
    bool showCloseButton_ = false;
    int startOfWeek_ = 1;
    int startOfWeekEnd_ = 6;
    int weekEndDays_ = 2;
    TTrackStyle trackStyle_ = tsButton;

    TCalendarColors colors_;
    TDayName dayNames_;
    TMonthName monthNames_;
    TValidDates validDates_;

    std::array<std::string, kCalendarCells> cells_;
    int selectedCell_ = 0; // 0 = none
    int hotCell_ = 0;
    bool dragging_ = false; // the mouse went down on a day
    bool todayPressed_ = false; // the mouse went down on the today button
    TCalendarKey repeatKey_ = TCalendarKey::Other;
    QTimer* repeatTimer_;
    QMenu* monthMenu_;
    QPixmap todayPicture_;
    TCalendarMetrics metrics_;
    TCalendarAreas areas_;
};

} // namespace barvik
