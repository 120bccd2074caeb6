/*
 * Steps the settings dialog's state on each event and derives from the state alone which controls
 * are enabled or shown.
 */
#include "app/SettingsDialogState.h"

namespace barvik {

SettingsDialogState NextSettingsDialogState(SettingsDialogState state, SettingsDialogEvent event)
{
    switch (event) {
    case SettingsDialogEvent::ReadStarted:
        // A second start while a read goes on is ignored.
        return state == SettingsDialogState::Idle ? SettingsDialogState::Reading : state;
    case SettingsDialogEvent::StopAsked:
        return state == SettingsDialogState::Reading ? SettingsDialogState::Stopping : state;
    case SettingsDialogEvent::CloseAsked:
        // A close asked during a read or a stop waits in Closing for the read to end. From Idle
        // the state stays Idle.
        return state == SettingsDialogState::Idle ? state : SettingsDialogState::Closing;
    case SettingsDialogEvent::ReadEnded:
        // Every state returns to Idle when the read ends, except Closing, which stays so that no
        // control comes back.
        return state == SettingsDialogState::Closing ? state : SettingsDialogState::Idle;
    }
    return state;
}

// "Serielle Geräte" waits for a read to end: a test of the same device would find it held.
SettingsDialogControls ControlsFor(SettingsDialogState state)
{
    SettingsDialogControls controls;
    // The picture stays enabled during Reading, since a click on it then stops the read. Stopping
    // and Closing disable it.
    controls.readPicture = state == SettingsDialogState::Idle || state == SettingsDialogState::Reading;
    controls.devices = state == SettingsDialogState::Idle;
    controls.readingShown = state == SettingsDialogState::Reading;
    return controls;
}

} // namespace barvik
