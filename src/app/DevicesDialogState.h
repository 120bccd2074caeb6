#pragma once

namespace barvik {

// What the dialog "Serielle Geräte" is doing. Its buttons follow from this state and the chosen
// device alone (ControlsFor), so no handler combines flags of its own.
enum class DevicesDialogState {
    Idle,
    Testing,        // the port's device is asked for its scanner
    Searching,      // the USB adapters that no port uses are asked
    StoppingSearch, // a search the user stopped, until it has ended
    Closing,        // the dialog closes when the test or search has ended
};

enum class DevicesDialogEvent {
    TestStarted,
    SearchStarted,
    StopAsked,
    CloseAsked,
    AskingEnded,
};

// The state after the event; an event that does not fit the state leaves it as it is.
DevicesDialogState NextDevicesDialogState(DevicesDialogState state, DevicesDialogEvent event);

struct DevicesDialogControls {
    bool test = false;          // "Testen"
    bool search = false;        // "Scanner suchen", which stops a search going on
    bool stopCaption = false;   // it says "Suche abbrechen"
    bool assign = false;        // "Einem freien Port zuordnen"

    bool operator==(const DevicesDialogControls&) const = default;
};

// chosenUnused: a listed device is chosen that no port uses yet.
DevicesDialogControls ControlsFor(DevicesDialogState state, bool chosenUnused);

} // namespace barvik
