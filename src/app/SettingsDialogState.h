#pragma once

namespace barvik {

// What the settings dialog is doing. Its controls follow from this state alone (ControlsFor), so no
// handler combines flags of its own.
enum class SettingsDialogState {
    Idle,
    Reading,  // the ticked ports are asked for the device ID of their scanners
    Stopping, // a read the user stopped, until it has ended
    Closing,  // the dialog closes when the read has ended
};

enum class SettingsDialogEvent {
    ReadStarted,
    StopAsked,
    CloseAsked,
    ReadEnded,
};

// The state after the event; an event that does not fit the state leaves it as it is.
SettingsDialogState NextSettingsDialogState(SettingsDialogState state, SettingsDialogEvent event);

struct SettingsDialogControls {
    bool readPicture = false; // the picture that reads a device ID; during a read it stops the read
    bool devices = false;     // "Serielle Geräte ..." and a double click on a port
    bool readingShown = false; // the line telling that the ports are asked

    bool operator==(const SettingsDialogControls&) const = default;
};

SettingsDialogControls ControlsFor(SettingsDialogState state);

} // namespace barvik
