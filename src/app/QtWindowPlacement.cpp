/*
 * Connects the window position memory to Qt. QtPlacedWindow exposes one widget's geometry and
 * state, and QtScreenLayout exposes the screens and picks the one a window or the main window is
 * on. PlaceWindow hands both to GetWindowPosition. For a window that is to be centred, it leaves a
 * FrameCentring helper behind that shifts the window once the window manager has added its frame.
 */
#include "app/QtWindowPlacement.h"

#include "settings/WindowLayouts.h"

#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QScreen>
#include <QWindow>

namespace barvik {
namespace {

TScreenRect FromQt(const QRect& rect) { return {rect.x(), rect.y(), rect.width(), rect.height()}; }

TMonitor MonitorOf(const QScreen* screen)
{
    return {FromQt(screen->geometry()), screen == QGuiApplication::primaryScreen()};
}

// The screen that holds most of the rectangle, else the one closest to its centre.
const QScreen* ScreenNearest(const QRect& rect)
{
    const QScreen* nearest = nullptr;
    // A screen that overlaps scores its overlap area, which is positive. A screen that does not
    // scores -1 minus the Manhattan distance between the centres, which is below any overlap and
    // higher for a nearer screen. For example, a 100×50 overlap scores 5000, and no overlap at
    // distance 300 scores -301.
    long long best = -1;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect overlap = screen->geometry().intersected(rect);
        // The product is taken in long long, because the width times the height of a large
        // rectangle can exceed int.
        const long long area = overlap.isEmpty() ? 0 : static_cast<long long>(overlap.width()) * overlap.height();
        const QPoint distance = screen->geometry().center() - rect.center();
        const long long score = area > 0 ? area : -1 - distance.manhattanLength();
        // A tie keeps the earlier screen in Qt's list. With no screens at all the result is
        // nullptr.
        if (nearest == nullptr || score > best) {
            nearest = screen;
            best = score;
        }
    }
    return nearest;
}

// Moves a window centred by its inside up and left by half its frame, as soon as the frame is known;
// a window system that frames nothing (offscreen) leaves it as it is.
class FrameCentring : public QObject {
public:
    // The helper is parented to the window, so it goes with it. If no framed event arrives within
    // three seconds, it deletes itself, and its filter goes with it.
    explicit FrameCentring(QWidget* window) : QObject(window), window_(window)
    {
        window->installEventFilter(this);
        constexpr int kFrameWaitMilliseconds = 3000;
        QTimer::singleShot(kFrameWaitMilliseconds, this, [this] { deleteLater(); });
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        // Only events around moving, resizing, the first paint and activation are looked at, since
        // the frame may have become known by then. Every event is passed on untouched.
        if (type != QEvent::Move && type != QEvent::Resize && type != QEvent::Paint && type != QEvent::WindowActivate)
            return false;
        const QSize frame = window_->frameGeometry().size();
        const QSize inside = window_->size();
        // Until the frame is reported, the frame size equals the inside size, and the filter waits
        // for a later event.
        if (frame == inside)
            return false;
        // The filter is removed before the move, so the Move event the move causes does not come
        // back here. deleteLater is used because the helper is still inside its own eventFilter.
        window_->removeEventFilter(this);
        // Half of each frame excess is taken off the position. For example, a 400×300 inside in a
        // 410×330 frame moves 5 left and 15 up.
        window_->move(window_->pos() - QPoint((frame.width() - inside.width()) / 2, (frame.height() - inside.height()) / 2));
        deleteLater();
        return false;
    }

private:
    QWidget* window_;
};

} // namespace

void PlaceWindow(QWidget* window, const QWidget* mainWindow)
{
    QtPlacedWindow placed(window);
    // Centring by frame is done only for a window the platform lets be placed and that the window
    // memory centres.
    const bool centred = placed.Placeable() && CentresWindow(placed.Name());
    GetWindowPosition(placed, QtScreenLayout(mainWindow));
    if (centred)
        new FrameCentring(window);
}

QtPlacedWindow::QtPlacedWindow(QWidget* window) : window_(window) {}

std::string QtPlacedWindow::Name() const { return window_->objectName().toStdString(); }

// For a top-level widget, Qt's x() and y() are the frame's top-left corner, while width() and
// height() are the inside.
TScreenRect QtPlacedWindow::Bounds() const { return {window_->x(), window_->y(), window_->width(), window_->height()}; }

TWindowState QtPlacedWindow::WindowState() const
{
    // Minimized is tested first, because a minimized window may also carry the maximized flag.
    if (window_->isMinimized())
        return TWindowState::Minimized;
    return window_->isMaximized() ? TWindowState::Maximized : TWindowState::Normal;
}

TBorderStyle QtPlacedWindow::BorderStyle() const
{
    // Any difference between the minimum and maximum size counts as sizeable.
    return window_->minimumSize() == window_->maximumSize() ? TBorderStyle::Fixed : TBorderStyle::Sizeable;
}

bool QtPlacedWindow::HasMaximizeBox() const { return window_->windowFlags().testFlag(Qt::WindowMaximizeButtonHint); }

bool QtPlacedWindow::Showing() const { return window_->isVisible(); }

// A Wayland client neither places its windows nor learns where the compositor put them.
bool QtPlacedWindow::Placeable() const { return !QGuiApplication::platformName().startsWith(QStringLiteral("wayland")); }

void QtPlacedWindow::Move(int left, int top) { window_->move(left, top); }

void QtPlacedWindow::Resize(int width, int height) { window_->resize(width, height); }

// The flag is added to the state already set, so the other flags are kept.
void QtPlacedWindow::Maximize() { window_->setWindowState(window_->windowState() | Qt::WindowMaximized); }

// X11 keeps a dialog, and any window transient for another, off the taskbar: the window becomes a
// normal one and loses its transient parent once its native window exists.
void QtPlacedWindow::ShowOwnTaskbarButton()
{
    // Only the window type bits are swapped for Qt::Window, and the hint flags stay. Qt hides a
    // widget whose flags are set, so this belongs before the window is shown.
    if ((window_->windowFlags() & Qt::WindowType_Mask) != Qt::Window)
        window_->setWindowFlags((window_->windowFlags() & ~Qt::WindowType_Mask) | Qt::Window);
    // winId() makes the native window exist, so that windowHandle() below is no longer null.
    window_->winId();
    if (QWindow* handle = window_->windowHandle())
        handle->setTransientParent(nullptr);
}

QtScreenLayout::QtScreenLayout(const QWidget* mainWindow) : mainWindow_(mainWindow) {}

TScreenRect QtScreenLayout::Desktop() const
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    // Without a primary screen the desktop is an empty rectangle. Otherwise it is the virtual
    // geometry spanning the screens of the primary's virtual desktop.
    return primary == nullptr ? TScreenRect{} : FromQt(primary->virtualGeometry());
}

std::vector<TMonitor> QtScreenLayout::Monitors() const
{
    std::vector<TMonitor> monitors;
    // The monitors are listed in Qt's screen order, each flagged as primary or not.
    for (const QScreen* screen : QGuiApplication::screens())
        monitors.push_back(MonitorOf(screen));
    return monitors;
}

std::optional<TMonitor> QtScreenLayout::MonitorNearest(const PlacedWindow& window) const
{
    const TScreenRect bounds = window.Bounds();
    const QScreen* screen = ScreenNearest(QRect(bounds.Left, bounds.Top, bounds.Width, bounds.Height));
    return screen == nullptr ? std::nullopt : std::optional<TMonitor>(MonitorOf(screen));
}

std::optional<TMonitor> QtScreenLayout::MainWindowMonitor() const
{
    // No main window, or one already destroyed so that the QPointer is null, means there is no
    // main-window monitor.
    if (mainWindow_ == nullptr)
        return std::nullopt;
    // The rectangle is the frame origin with the inside size, the same as Bounds gives for a
    // placed window.
    const QScreen* screen = ScreenNearest(QRect(mainWindow_->pos(), mainWindow_->size()));
    return screen == nullptr ? std::nullopt : std::optional<TMonitor>(MonitorOf(screen));
}

} // namespace barvik
