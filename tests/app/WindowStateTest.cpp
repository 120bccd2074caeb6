// The main window's states and the controls that follow from them, without a window.
#include "app/WindowState.h"

#include <gtest/gtest.h>

namespace barvik {
namespace {

using S = WindowState;
using E = WindowEvent;

// One expected step of the window's state machine: the state, the event arriving in it, and the
// state that must follow.
struct Transition {
    S from;
    E event;
    S to;
};

TEST(WindowState, EventsMoveTheStateAsTheTableSays)
{
    // Rows whose target equals their source are events the state ignores: a busy state ignores new
    // starts, and Closing ignores everything, a finished run included.
    const Transition table[] = {
        {S::Idle, E::DownloadStarted, S::Downloading},
        {S::Idle, E::ClocksStarted, S::SettingClocks},
        {S::Idle, E::ImportStarted, S::Importing},
        {S::Idle, E::StopAsked, S::Idle},
        {S::Idle, E::RunEnded, S::Idle},
        {S::Downloading, E::StopAsked, S::Stopping},
        {S::Downloading, E::CloseAsked, S::Closing},
        {S::Downloading, E::RunEnded, S::Idle},
        {S::Downloading, E::ImportStarted, S::Downloading}, // one run at a time
        {S::SettingClocks, E::StopAsked, S::Stopping},
        {S::SettingClocks, E::RunEnded, S::Idle},
        {S::Importing, E::StopAsked, S::Importing}, // an import has no port to stop after
        {S::Importing, E::CloseAsked, S::Closing},
        {S::Importing, E::RunEnded, S::Idle},
        {S::Stopping, E::CloseAsked, S::Closing},
        {S::Stopping, E::RunEnded, S::Idle},
        {S::Stopping, E::DownloadStarted, S::Stopping},
        {S::Closing, E::RunEnded, S::Closing}, // the program ends
        {S::Closing, E::DownloadStarted, S::Closing},
    };
    // The scoped enums are cast to int so a failing row is named by its enum values.
    for (const Transition& row : table)
        EXPECT_EQ(NextWindowState(row.from, row.event), row.to)
            << "from " << static_cast<int>(row.from) << " on " << static_cast<int>(row.event);
}

// One named case: the state and the user's choices, with the full set of eight control flags
// expected from them.
struct ControlsRow {
    const char* name;
    S state;
    WindowChoices choices;
    WindowControls expected;
};

// Compares all eight flags so that whole control sets can be checked in one EXPECT_TRUE below.
bool operator==(const WindowControls& a, const WindowControls& b)
{
    return a.download == b.download && a.setClocks == b.setClocks && a.setup == b.setup && a.import == b.import &&
           a.timerButton == b.timerButton && a.stopCaption == b.stopCaption && a.timer == b.timer && a.busy == b.busy;
}

// Reading the rows: busy is set in every state but Idle; automatic mode in Idle locks download,
// clocks and setup and turns the stop caption and timer on; a pending directory or Importing locks
// import; Closing and a one-shot download disable the timer button.
TEST(WindowState, ControlsFollowFromTheStateAndTheChoices)
{
    //                                   automatic allowed pending oneShot
    const WindowChoices byHand{false, true, false, false};
    const WindowChoices automatic{true, true, false, false};
    const WindowChoices notAllowed{false, false, false, false};
    const WindowChoices pending{true, true, true, false};
    const WindowChoices oneShot{false, false, false, true};
    //                                              download clocks setup import timerBtn stop timer busy
    const ControlsRow rows[] = {
        {"idle by hand", S::Idle, byHand, {true, true, true, true, true, false, false, false}},
        {"idle, automatic mode on", S::Idle, automatic, {false, false, false, true, true, true, true, false}},
        {"idle, automatic mode not allowed", S::Idle, notAllowed, {true, true, true, true, false, false, false, false}},
        {"downloading by hand", S::Downloading, byHand, {false, false, false, true, true, false, false, true}},
        {"downloading on the timer", S::Downloading, automatic, {false, false, false, true, true, true, false, true}},
        {"a directory waits", S::Downloading, pending, {false, false, false, false, true, true, false, true}},
        {"setting clocks", S::SettingClocks, byHand, {false, false, false, true, true, false, false, true}},
        {"importing", S::Importing, automatic, {false, false, false, false, true, true, false, true}},
        {"stopping", S::Stopping, byHand, {false, false, false, true, true, false, false, true}},
        {"closing", S::Closing, automatic, {false, false, false, false, false, true, false, true}},
        {"one-shot download", S::Downloading, oneShot, {false, false, false, true, false, false, false, true}},
        {"one-shot, idle: no timer", S::Idle, {true, true, false, true}, {false, false, false, true, true, true, false, false}},
    };
    // row.name tells which case failed. The last row differs from the plain automatic idle row
    // only in oneShot, and there the timer stays off.
    for (const ControlsRow& row : rows)
        EXPECT_TRUE(ControlsFor(row.state, row.choices) == row.expected) << row.name;
}

} // namespace
} // namespace barvik
