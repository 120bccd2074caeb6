#pragma once

#include "platform/DateTime.h"

#include <QPointer>
#include <QWidget>

#include <optional>

namespace barvik {

class TLumoCalendar;

// A frameless window that stays on top, opens next to its anchor, closes on Esc, on a click outside
// and when it loses activation, and reports a selection at most once per showing through OnSelect.
// Closing hides it, so its owner can show it again.
class TPopUpWindow : public QWidget {
    Q_OBJECT

public:
    // A parent widget becomes the anchor; the popup is freed with it.
    explicit TPopUpWindow(QWidget* anchor);

    QWidget* AnchorControl() const { return anchor_; }
    // True from showing until a selection is made.
    bool Cancelled() const { return cancelled_; }

    // Opens just below the anchor, its left edge on the anchor's left edge.
    void Popup();
    // Opens at (x, y) in the anchor's coordinates, or where it stands without an anchor.
    virtual void ShowAt(int x, int y);
    void PlaceAt(int x, int y);
    // The screen area to place in; by default the available area of the screen that holds the anchor.
    void SetScreenArea(std::optional<QRect> area) { screenArea_ = area; }

signals:
    void OnSelect(barvik::TPopUpWindow* sender);

protected:
    // Marks the showing as selected; the close that follows reports it.
    void Select() { cancelled_ = false; }
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    QRect ScreenArea() const;

    QPointer<QWidget> anchor_;
    std::optional<QRect> screenArea_;
    bool cancelled_ = true;
    bool reported_ = false;
};

// A popup holding one month calendar with week numbers, close box and ellipse marker. It opens on
// SelectedDate and, when the user picks a day (click, today button or Enter), hands it back in
// SelectedDate and reports it.
class tCalendarPopUpWindow : public TPopUpWindow {
    Q_OBJECT

public:
    explicit tCalendarPopUpWindow(QWidget* anchor);

    TLumoCalendar* Calendar() const { return calendar_; }
    TDateTime SelectedDate() const { return selectedDate_; }
    void SetSelectedDate(TDateTime date) { selectedDate_ = date; }

    void ShowAt(int x, int y) override;

protected:
    // The popup keeps the calendar's size, which follows the calendar's font.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PickDate();

    TLumoCalendar* calendar_;
    TDateTime selectedDate_ = 0;
};

} // namespace barvik
