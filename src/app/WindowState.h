#pragma once

namespace barvik {

// What the main window is doing. Its buttons, its timer and its pointer follow from this state and
// the user's choices alone (ControlsFor), so no handler combines flags of its own.
enum class WindowState {
    Idle,
    Downloading,
    SettingClocks,
    Importing,
    Stopping, // a download or clock setting that ends after the port it is on
    Closing,  // the window is hidden; the program ends when the run has ended
};

enum class WindowEvent {
    DownloadStarted,
    ClocksStarted,
    ImportStarted,
    StopAsked,  // automatic mode switched off while a run goes on
    CloseAsked, // the window closed while a run goes on
    RunEnded,
};

// The state after the event; an event that does not fit the state leaves it as it is.
WindowState NextWindowState(WindowState state, WindowEvent event);

// The user's choices that the controls also depend on.
struct WindowChoices {
    bool automatic = false;        // automatic mode is on ("Stop Autom. Download" shows)
    bool automaticAllowed = false; // the settings let the user switch automatic mode
    bool importPending = false;    // a directory waits to be imported after the run
    bool oneShot = false;          // started with "automatisch": no timer, the program ends after the run
};

struct WindowControls {
    bool download = false;    // "Man. Download"
    bool setClocks = false;   // "Zeit setzen"
    bool setup = false;       // "Einstellungen"
    bool import = false;      // "Aus Dateien"
    bool timerButton = false; // "Start/Stop Autom. Download"
    bool stopCaption = false; // the timer button says "Stop Autom. Download"
    bool timer = false;       // the 4-second timer runs
    bool busy = false;        // the busy pointer shows
};

WindowControls ControlsFor(WindowState state, const WindowChoices& choices);

} // namespace barvik
