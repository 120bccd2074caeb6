#include "app/WindowState.h"

namespace barvik {

WindowState NextWindowState(WindowState state, WindowEvent event)
{
    switch (state) {
    case WindowState::Idle:
        switch (event) {
        case WindowEvent::DownloadStarted:
            return WindowState::Downloading;
        case WindowEvent::ClocksStarted:
            return WindowState::SettingClocks;
        case WindowEvent::ImportStarted:
            return WindowState::Importing;
        default:
            return state;
        }
    case WindowState::Downloading:
    case WindowState::SettingClocks:
    case WindowState::Importing:
    case WindowState::Stopping:
        switch (event) {
        case WindowEvent::StopAsked:
            // An import has no ports to stop after: it runs to its end.
            return state == WindowState::Importing ? state : WindowState::Stopping;
        case WindowEvent::CloseAsked:
            return WindowState::Closing;
        case WindowEvent::RunEnded:
            return WindowState::Idle;
        default:
            return state;
        }
    case WindowState::Closing:
        return state;
    }
    return state;
}

// The buttons that start a run wait for the window to be idle, and for automatic mode to be off: its
// timer starts the downloads then. A directory can be chosen during a download; it is imported after it.
WindowControls ControlsFor(WindowState state, const WindowChoices& choices)
{
    const bool idle = state == WindowState::Idle;
    const bool byHand = idle && !choices.automatic;
    WindowControls controls;
    controls.download = byHand;
    controls.setClocks = byHand;
    controls.setup = byHand;
    controls.import = state != WindowState::Importing && state != WindowState::Closing && !choices.importPending;
    controls.timerButton = choices.automaticAllowed && state != WindowState::Closing;
    controls.stopCaption = choices.automatic;
    controls.timer = idle && choices.automatic && !choices.oneShot;
    controls.busy = !idle;
    return controls;
}

} // namespace barvik
