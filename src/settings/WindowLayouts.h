#pragma once

#include "platform/TextUtils.h"
#include "platform/WindowPlacement.h"

#include <string>

namespace barvik {

// Barvik's windows reopen where they were left. Their positions live in [Fensterpositionen] of the
// local settings file under each window's name, as "L,T,W,H", "L,T,M" (maximized on the monitor at
// L,T) or "L,T"; [GridLayouts] is carried through the run unchanged. While the program runs both
// sections are held in the settings state and go to the file once, when the main window is
// destroyed.

// Inside a settings batch: fills both lists from the local settings file as it is on disk. A file
// that cannot be read leaves the lists as they were; nothing is reported.
void LoadLayouts();

// Copies the non-empty, trimmed lines after the header "[name]" (the whole line, compared without
// regard to case) up to the next section into target.
void ExtractIniSection(const std::string& name, StringList& target, const StringList& lines);

// Places the window from its stored value, or centres it on the main window's monitor (the primary
// one before there is a main window). A position outside the desktop is pulled back on that axis
// only; a stored size is applied to a sizeable window only when it fits the desktop. Does nothing
// before LoadLayouts.
void GetWindowPosition(PlacedWindow& window, const ScreenLayout& screen);

// GetWindowPosition would centre the window: the layouts are loaded and it has no stored value.
bool CentresWindow(const std::string& name);

// Keeps the window's left, top, width and height, or the origin of its monitor with the maximized
// mark when it is maximized and has a maximize box.
void StoreWindowPlacement(const PlacedWindow& window, const ScreenLayout& screen);

// Keeps the window's left and top, only while it is neither minimized nor maximized.
void StoreWindowOrigin(const PlacedWindow& window);

// Inside a settings batch: writes the positions into [Fensterpositionen] (entries of other windows
// stay), rewrites [GridLayouts] without its empty values, and discards both lists in every case,
// also when the file is not open or writing fails.
void SaveLayouts();

} // namespace barvik
