/*
 * Implements the popup windows. TPopUpWindow places itself with PlacePopup against the screen that
 * holds its anchor, then shows with cancelled_ set. Every way of closing it (Esc, losing
 * activation, a click outside) passes through closeEvent, which emits OnSelect only when Select
 * has cleared cancelled_ and nothing has been reported during this showing. tCalendarPopUpWindow
 * holds a TLumoCalendar, keeps its own size equal to the calendar's, and routes the calendar's
 * click and Enter signals to PickDate.
 */
#include "controls/PopUp.h"

#include "controls/LumoDtCal.h"
#include "controls/PopupPlacement.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QScreen>

namespace barvik {
namespace {

// Where a popup without an anchor opens.
constexpr QPoint kUnanchoredPosition{316, 266};

} // namespace

// A Qt popup window: it takes the keyboard and mouse while open, and a click outside closes it.
TPopUpWindow::TPopUpWindow(QWidget* anchor)
    : QWidget(anchor, Qt::Popup | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), anchor_(anchor)
{
    // A starting size only; the calendar popup resizes itself to its calendar.
    resize(233, 150);
    // PlaceAt returns early without an anchor, so an unanchored popup stays at this position.
    move(kUnanchoredPosition);
}

void TPopUpWindow::Popup()
{
    // anchor_ is a QPointer, so it reads null once the anchor widget has been destroyed.
    if (anchor_ != nullptr)
        ShowAt(0, anchor_->height());
    else
        ShowAt(kUnanchoredPosition.x(), kUnanchoredPosition.y());
}

void TPopUpWindow::ShowAt(int x, int y)
{
    PlaceAt(x, y);
    // Reset for each showing: the popup counts as cancelled until Select, and it may report once
    // again.
    cancelled_ = true;
    reported_ = false;
    show();
    activateWindow();
}

QRect TPopUpWindow::ScreenArea() const
{
    if (screenArea_)
        return *screenArea_;
    // Only reached through PlaceAt, which has already checked that the anchor exists.
    const QScreen* screen = anchor_->screen();
    return screen->availableGeometry();
}

void TPopUpWindow::PlaceAt(int x, int y)
{
    if (anchor_ == nullptr)
        return;
    const QPoint below = anchor_->mapToGlobal(QPoint(x, y));
    const QRect screen = ScreenArea();
    // QRect's right() and bottom() are inclusive while PlacePopup wants the edge just outside,
    // hence + 1: a 1920-pixel-wide screen at 0 has right() 1919 and passes 1920.
    const TPopupPosition at = PlacePopup({below.x(), below.y(), anchor_->mapToGlobal(QPoint(0, 0)).y(), width(), height(),
                                          screen.left(), screen.top(), screen.right() + 1, screen.bottom() + 1});
    move(at.Left, at.Top);
}

void TPopUpWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event); // hidden, not freed
    // reported_ stops a second close during the same showing from emitting OnSelect twice.
    if (!cancelled_ && !reported_) {
        reported_ = true;
        emit OnSelect(this);
    }
}

void TPopUpWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TPopUpWindow::event(QEvent* event)
{
    // The isVisible check keeps a deactivation that arrives after the popup is hidden from closing
    // it again.
    if (event->type() == QEvent::WindowDeactivate && isVisible())
        close();
    return QWidget::event(event);
}

tCalendarPopUpWindow::tCalendarPopUpWindow(QWidget* anchor) : TPopUpWindow(anchor), calendar_(new TLumoCalendar(this))
{
    calendar_->SetOnlyMonth(false);
    calendar_->SetShowCloseButton(true);
    calendar_->SetShowNumWeek(true);
    calendar_->SetTrackStyle(tsEllipse);
    connect(calendar_, &TLumoCalendar::OnKeyCancel, this, &QWidget::close);
    connect(calendar_, &TLumoCalendar::OnDateClick, this, &tCalendarPopUpWindow::PickDate);
    connect(calendar_, &TLumoCalendar::OnKeyEnter, this, &tCalendarPopUpWindow::PickDate);
    // The layout must be computed before the calendar's size is read for the popup's size below.
    calendar_->CalcLayout();
    calendar_->move(0, 0);
    resize(calendar_->size());
    // Watches the calendar so that later size changes, from a font change for example, resize the
    // popup too.
    calendar_->installEventFilter(this);
}

bool tCalendarPopUpWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == calendar_ && event->type() == QEvent::Resize)
        resize(calendar_->size());
    return TPopUpWindow::eventFilter(watched, event);
}

void tCalendarPopUpWindow::ShowAt(int x, int y)
{
    // The calendar starts on the last picked date at each showing, so a month browsed without
    // picking is not kept.
    calendar_->SetDate(selectedDate_);
    calendar_->setFocus(Qt::PopupFocusReason);
    TPopUpWindow::ShowAt(x, y);
}

void tCalendarPopUpWindow::PickDate()
{
    // Select and the new date must both be in place before close, because closeEvent emits
    // OnSelect and its handlers read SelectedDate.
    Select();
    selectedDate_ = calendar_->Date();
    close();
}

} // namespace barvik
