#pragma once

#include "platform/WindowPlacement.h"

#include <QPointer>
#include <QWidget>

namespace barvik {

// A top-level widget as the window position memory sees it. Left and top are those of the frame,
// width and height those of the inside, so that a stored placement comes back unchanged. A window
// that may be resized is sizeable; one whose minimum and maximum size agree is fixed.
class QtPlacedWindow : public PlacedWindow {
public:
    explicit QtPlacedWindow(QWidget* window);

    std::string Name() const override;
    TScreenRect Bounds() const override;
    TWindowState WindowState() const override;
    TBorderStyle BorderStyle() const override;
    bool HasMaximizeBox() const override;
    bool Showing() const override;
    bool Placeable() const override;
    void Move(int left, int top) override;
    void Resize(int width, int height) override;
    void Maximize() override;
    void ShowOwnTaskbarButton() override;

private:
    QPointer<QWidget> window_;
};

// The screens that Qt knows. The main window is given by the caller: the main window itself when
// it is shown, its dialog's parent for the dialog.
class QtScreenLayout : public ScreenLayout {
public:
    explicit QtScreenLayout(const QWidget* mainWindow);

    TScreenRect Desktop() const override;
    std::vector<TMonitor> Monitors() const override;
    std::optional<TMonitor> MonitorNearest(const PlacedWindow& window) const override;
    std::optional<TMonitor> MainWindowMonitor() const override;

private:
    QPointer<const QWidget> mainWindow_;
};

// Places the window from the window memory before it is shown (GetWindowPosition). A window without
// a stored place is centred; once the window manager has framed it, it is centred by its frame,
// which it did not have before it was shown.
void PlaceWindow(QWidget* window, const QWidget* mainWindow);

} // namespace barvik
