// The states of the settings dialog and of "Serielle Geräte", and the controls that follow from
// them, without a window.
#include "app/DevicesDialogState.h"
#include "app/SettingsDialogState.h"

#include <gtest/gtest.h>

namespace barvik {
namespace {

// Each row pairs a state and an event with the state NextSettingsDialogState must return; Idle
// stays Idle on stop or close, and only ReadEnded brings Reading or Stopping back to Idle.
TEST(SettingsDialogState, EventsMoveTheStateAsTheTableSays)
{
    using S = SettingsDialogState;
    using E = SettingsDialogEvent;
    // Rows are an unnamed aggregate, so adding a case is one brace line in from, event, to order.
    const struct {
        S from;
        E event;
        S to;
    } table[] = {
        {S::Idle, E::ReadStarted, S::Reading},
        {S::Idle, E::StopAsked, S::Idle},
        {S::Idle, E::CloseAsked, S::Idle}, // closes at once
        {S::Idle, E::ReadEnded, S::Idle},
        {S::Reading, E::ReadStarted, S::Reading}, // one read at a time
        {S::Reading, E::StopAsked, S::Stopping},
        {S::Reading, E::CloseAsked, S::Closing},
        {S::Reading, E::ReadEnded, S::Idle},
        {S::Stopping, E::ReadStarted, S::Stopping},
        {S::Stopping, E::StopAsked, S::Stopping},
        {S::Stopping, E::CloseAsked, S::Closing},
        {S::Stopping, E::ReadEnded, S::Idle},
        {S::Closing, E::ReadStarted, S::Closing},
        {S::Closing, E::StopAsked, S::Closing},
        {S::Closing, E::ReadEnded, S::Closing}, // the dialog is done
    };
    // The enums are cast to int so the failure message can stream which row broke.
    for (const auto& row : table)
        EXPECT_EQ(NextSettingsDialogState(row.from, row.event), row.to)
            << "from " << static_cast<int>(row.from) << " on " << static_cast<int>(row.event);
}

// Each row gives the controls for one state in the order picture, devices, reading; Reading, for
// example, keeps the picture enabled because it is what stops the read.
TEST(SettingsDialogState, ControlsFollowFromTheState)
{
    using S = SettingsDialogState;
    //                                        picture devices reading
    const struct {
        S state;
        // EXPECT_EQ on the whole struct means SettingsDialogControls must support operator== and
        // the field order must match the braces.
        SettingsDialogControls expected;
    } rows[] = {
        {S::Idle, {true, true, false}},
        {S::Reading, {true, false, true}}, // the picture stops the read
        {S::Stopping, {false, false, false}},
        {S::Closing, {false, false, false}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ControlsFor(row.state), row.expected) << static_cast<int>(row.state);
}

// Only Searching can move to StoppingSearch on StopAsked; Testing ignores it and runs on until
// AskingEnded.
TEST(DevicesDialogState, EventsMoveTheStateAsTheTableSays)
{
    using S = DevicesDialogState;
    using E = DevicesDialogEvent;
    const struct {
        S from;
        E event;
        S to;
    } table[] = {
        {S::Idle, E::TestStarted, S::Testing},
        {S::Idle, E::SearchStarted, S::Searching},
        {S::Idle, E::StopAsked, S::Idle},
        {S::Idle, E::CloseAsked, S::Idle}, // closes at once
        {S::Idle, E::AskingEnded, S::Idle},
        {S::Testing, E::SearchStarted, S::Testing}, // one asking at a time
        {S::Testing, E::StopAsked, S::Testing},     // a test runs to its end
        {S::Testing, E::CloseAsked, S::Closing},
        {S::Testing, E::AskingEnded, S::Idle},
        {S::Searching, E::TestStarted, S::Searching},
        {S::Searching, E::StopAsked, S::StoppingSearch},
        {S::Searching, E::CloseAsked, S::Closing},
        {S::Searching, E::AskingEnded, S::Idle},
        {S::StoppingSearch, E::SearchStarted, S::StoppingSearch},
        {S::StoppingSearch, E::CloseAsked, S::Closing},
        {S::StoppingSearch, E::AskingEnded, S::Idle},
        {S::Closing, E::TestStarted, S::Closing},
        {S::Closing, E::AskingEnded, S::Closing}, // the dialog is done
    };
    for (const auto& row : table)
        EXPECT_EQ(NextDevicesDialogState(row.from, row.event), row.to)
            << "from " << static_cast<int>(row.from) << " on " << static_cast<int>(row.event);
}

// The devices controls depend on the chosen device as well as the state; in Idle the assign
// control is enabled only when an unused device is chosen.
TEST(DevicesDialogState, ControlsFollowFromTheStateAndTheChosenDevice)
{
    using S = DevicesDialogState;
    //                                                    test search stop assign
    const struct {
        // Printed on failure instead of the numeric state, since two rows can share a state.
        const char* name;
        S state;
        // True when the chosen device is not yet in use, the only case where assigning is offered.
        bool chosenUnused;
        DevicesDialogControls expected;
    } rows[] = {
        {"idle, nothing to assign", S::Idle, false, {true, true, false, false}},
        {"idle, an unused device chosen", S::Idle, true, {true, true, false, true}},
        {"testing", S::Testing, true, {false, false, false, true}},
        {"searching: the button stops it", S::Searching, true, {false, true, true, true}},
        {"a stopped search ends", S::StoppingSearch, false, {false, false, true, false}},
        {"closing", S::Closing, true, {false, false, false, false}},
    };
    // This is the two-argument ControlsFor overload, distinct from the one used for the settings
    // dialog.
    for (const auto& row : rows)
        EXPECT_EQ(ControlsFor(row.state, row.chosenUnused), row.expected) << row.name;
}

} // namespace
} // namespace barvik
