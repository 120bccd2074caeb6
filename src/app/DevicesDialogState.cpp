#include "app/DevicesDialogState.h"

namespace barvik {

DevicesDialogState NextDevicesDialogState(DevicesDialogState state, DevicesDialogEvent event)
{
    switch (event) {
    case DevicesDialogEvent::TestStarted:
        return state == DevicesDialogState::Idle ? DevicesDialogState::Testing : state;
    case DevicesDialogEvent::SearchStarted:
        return state == DevicesDialogState::Idle ? DevicesDialogState::Searching : state;
    case DevicesDialogEvent::StopAsked:
        // A test asks one device: it runs to its end.
        return state == DevicesDialogState::Searching ? DevicesDialogState::StoppingSearch : state;
    case DevicesDialogEvent::CloseAsked:
        return state == DevicesDialogState::Idle ? state : DevicesDialogState::Closing;
    case DevicesDialogEvent::AskingEnded:
        return state == DevicesDialogState::Closing ? state : DevicesDialogState::Idle;
    }
    return state;
}

// One device is asked at a time from here; a device can be given to a free port meanwhile.
DevicesDialogControls ControlsFor(DevicesDialogState state, bool chosenUnused)
{
    const bool searching = state == DevicesDialogState::Searching || state == DevicesDialogState::StoppingSearch;
    DevicesDialogControls controls;
    controls.test = state == DevicesDialogState::Idle;
    controls.search = state == DevicesDialogState::Idle || state == DevicesDialogState::Searching;
    controls.stopCaption = searching;
    controls.assign = chosenUnused && state != DevicesDialogState::Closing;
    return controls;
}

} // namespace barvik
