/*
 * Fakes a window and a screen layout for the window position memory: FakeWindow answers its
 * queries from public fields and records moves, resizes, maximizing and the taskbar request in
 * those same fields, and FakeScreen serves monitors from a vector with indices that choose which
 * monitor counts as the main window's and which as nearest. A test sets the fields, runs the code
 * under test and then inspects them.
 */
#pragma once

#include "platform/WindowPlacement.h"

#include <algorithm>
#include <string>
#include <vector>

namespace barvik::test {

// A window that records what the position memory does to it.
class FakeWindow : public PlacedWindow {
public:
    std::string name = "fmMain";
    TScreenRect bounds{0, 0, 400, 300};
    TWindowState state = TWindowState::Normal;
    TBorderStyle style = TBorderStyle::Sizeable;
    bool maximizeBox = true;
    bool showing = true;
    bool placeable = true;
    bool ownTaskbarButton = false;
    // Counts only Move calls; Resize changes the size without counting.
    int moves = 0;

    std::string Name() const override { return name; }
    TScreenRect Bounds() const override { return bounds; }
    TWindowState WindowState() const override { return state; }
    TBorderStyle BorderStyle() const override { return style; }
    bool HasMaximizeBox() const override { return maximizeBox; }
    bool Showing() const override { return showing; }
    bool Placeable() const override { return placeable; }
    void Move(int left, int top) override
    {
        bounds.Left = left;
        bounds.Top = top;
        ++moves;
    }
    void Resize(int width, int height) override
    {
        bounds.Width = width;
        bounds.Height = height;
    }
    void Maximize() override { state = TWindowState::Maximized; }
    void ShowOwnTaskbarButton() override { ownTaskbarButton = true; }
};

// Monitors side by side as given; the desktop is the rectangle around them. The main window, when
// there is one, is on mainMonitor; every other window is on nearestMonitor.
class FakeScreen : public ScreenLayout {
public:
    std::vector<TMonitor> monitors{{{0, 0, 1920, 1080}, true}};
    // Any negative index makes MainWindowMonitor return nothing; otherwise it indexes monitors.
    int mainMonitor = -1; // no main window
    // A negative value makes MonitorNearest return nothing.
    int nearestMonitor = 0;

    // Needs at least one monitor, since it starts from the first one.
    TScreenRect Desktop() const override
    {
        TScreenRect desktop = monitors.front().Bounds;
        for (const TMonitor& m : monitors) {
            // The right and bottom edges are taken before Left and Top move, because Width and
            // Height are then rebuilt from the new Left and Top; otherwise a monitor to the upper
            // left would shrink the far edge.
            const int right = std::max(desktop.Right(), m.Bounds.Right());
            const int bottom = std::max(desktop.Bottom(), m.Bounds.Bottom());
            desktop.Left = std::min(desktop.Left, m.Bounds.Left);
            desktop.Top = std::min(desktop.Top, m.Bounds.Top);
            desktop.Width = right - desktop.Left;
            desktop.Height = bottom - desktop.Top;
        }
        return desktop;
    }
    std::vector<TMonitor> Monitors() const override { return monitors; }
    // The window is ignored; only nearestMonitor decides.
    std::optional<TMonitor> MonitorNearest(const PlacedWindow&) const override
    {
        return nearestMonitor < 0 ? std::nullopt : std::optional<TMonitor>(monitors[nearestMonitor]);
    }
    std::optional<TMonitor> MainWindowMonitor() const override
    {
        return mainMonitor < 0 ? std::nullopt : std::optional<TMonitor>(monitors[mainMonitor]);
    }
};

} // namespace barvik::test
