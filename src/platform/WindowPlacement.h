#pragma once

#include <optional>
#include <string>
#include <vector>

namespace barvik {

// What the window position memory needs to know of a window and of the screen. The user interface
// implements both; the rules that use them live in the settings library.

enum class TWindowState { Normal, Minimized, Maximized };
// Only the two sizeable styles let the memory change a window's size or maximize it.
enum class TBorderStyle { Fixed, Sizeable, SizeToolWin };

// Left, top, width and height in screen pixels; Right and Bottom lie just outside.
struct TScreenRect {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    int Right() const { return Left + Width; }
    int Bottom() const { return Top + Height; }
};

struct TMonitor {
    TScreenRect Bounds;
    bool Primary = false;
};

class PlacedWindow {
public:
    virtual ~PlacedWindow() = default;
    // The key of its entry in [Fensterpositionen] ("fmMain").
    virtual std::string Name() const = 0;
    virtual TScreenRect Bounds() const = 0;
    virtual TWindowState WindowState() const = 0;
    virtual TBorderStyle BorderStyle() const = 0;
    virtual bool HasMaximizeBox() const = 0;
    virtual bool Showing() const = 0;
    // False where the window system places windows itself and does not tell where (Wayland): the
    // window is then neither moved nor is its position kept, only its size.
    virtual bool Placeable() const = 0;
    virtual void Move(int left, int top) = 0;
    virtual void Resize(int width, int height) = 0;
    virtual void Maximize() = 0;
    // The window gets a taskbar button of its own, instead of sharing the main window's.
    virtual void ShowOwnTaskbarButton() = 0;
};

class ScreenLayout {
public:
    virtual ~ScreenLayout() = default;
    // The whole virtual desktop over all monitors.
    virtual TScreenRect Desktop() const = 0;
    virtual std::vector<TMonitor> Monitors() const = 0;
    // The monitor nearest to the window; none when no monitor is known.
    virtual std::optional<TMonitor> MonitorNearest(const PlacedWindow& window) const = 0;
    // The monitor nearest to the application's main window; none when there is no main window yet.
    virtual std::optional<TMonitor> MainWindowMonitor() const = 0;
};

} // namespace barvik
