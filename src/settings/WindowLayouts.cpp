/*
 * Keeps window positions in the in-memory lists of SettingsState. LoadLayouts fills them from the
 * local file as it is on disk, placing reads them when windows appear, and storing updates them.
 * SaveLayouts writes them through the local file's accessors and drops them. ParsePosition splits
 * a value into up to four optional numbers and a maximized flag. PlaceStored pulls coordinates
 * back inside the desktop, and windows without a value are centred. Every accessor does nothing
 * while the lists are absent, that is before LoadLayouts and after SaveLayouts.
 */
#include "settings/WindowLayouts.h"

#include "platform/DiagnosticLog.h"
#include "platform/FileHelpers.h"
#include "platform/NameValueList.h"
#include "platform/TextCompare.h"
#include "platform/TextFileEncoding.h"
#include "settings/Config.h"
#include "settings/SettingsFiles.h"
#include "settings/SettingsState.h"

#include <array>
#include <optional>

namespace barvik {
namespace {

constexpr const char* kPositionSection = "Fensterpositionen";
constexpr const char* kGridLayoutSection = "GridLayouts";
constexpr const char* kMaximizedMark = "M";

// A stored value read back: up to four numbers, each possibly missing, and the maximized mark.
struct StoredPosition {
    std::array<std::optional<int>, 4> numbers; // left, top, width, height
    bool maximized = false;
};

StoredPosition ParsePosition(const std::string& value)
{
    StoredPosition position;
    std::size_t next = 0;
    std::size_t start = 0;
    // The appended comma lets the loop see the last part: "10,20,M" gives numbers 10 and 20 plus
    // maximized; "5,x,300,200" gives 5, an empty slot, 300 and 200.
    const std::string parts = value + ",";
    for (std::size_t comma = parts.find(','); comma != std::string::npos; comma = parts.find(',', start)) {
        const std::string part = parts.substr(start, comma - start);
        start = comma + 1;
        // The mark ends parsing, so parts after it are ignored; "M" first leaves all four numbers
        // empty.
        if (part == kMaximizedMark) {
            position.maximized = true;
            break;
        }
        // There is room for four numbers; further parts are ignored.
        if (next < position.numbers.size())
            position.numbers[next++] = TryStrToInt(part);
    }
    return position;
}

// Half(-5) is -2, not -3.
int Half(int value) { return value / 2; } // truncated toward zero

// A coordinate outside [low, high], edges inside, goes to the middle of the desktop on its axis.
int PulledInside(int value, int low, int high, int desktopSize, int windowSize)
{
    // With a 1920-wide desktop at left 0 and an 800-wide window, a stored left of 2500 becomes
    // (1920 - 800) / 2 = 560; only the offending axis moves.
    return value < low || value > high ? Half(desktopSize - windowSize) : value;
}

std::optional<TMonitor> CentringMonitor(const ScreenLayout& screen)
{
    // The main window's monitor wins; otherwise the last monitor flagged primary; with neither the
    // result is empty.
    if (std::optional<TMonitor> monitor = screen.MainWindowMonitor())
        return monitor;
    std::optional<TMonitor> primary;
    for (const TMonitor& monitor : screen.Monitors())
        if (monitor.Primary)
            primary = monitor;
    return primary;
}

void PlaceStored(PlacedWindow& window, const ScreenLayout& screen, const StoredPosition& stored)
{
    const TScreenRect desktop = screen.Desktop();
    const auto& [left, top, width, height] = stored.numbers;
    // Moving needs both left and top; width and height are handled separately below, so "L,T"
    // moves without resizing and ",,W,H" resizes without moving.
    if (left && top && window.Placeable()) {
        const TScreenRect bounds = window.Bounds();
        window.Move(PulledInside(*left, desktop.Left, desktop.Right(), desktop.Width, bounds.Width),
                    PulledInside(*top, desktop.Top, desktop.Bottom(), desktop.Height, bounds.Height));
    }
    const TBorderStyle style = window.BorderStyle();
    // A window with a fixed border keeps its size and is never maximized from a stored value.
    if (style != TBorderStyle::Sizeable && style != TBorderStyle::SizeToolWin)
        return;
    bool maximized = stored.maximized;
    if (window.HasMaximizeBox() && maximized) {
        // Maximizing only works once the window is showing; earlier, a diagnostic message is sent
        // and the stored size is tried as for a normal window.
        if (window.Showing()) {
            window.Maximize();
        } else {
            CodeSite().SendMessage("GetWindowPosition muss im FormShow aufgerufen werden");
            maximized = false;
        }
    }
    const TScreenRect bounds = window.Bounds();
    // Measured from the current, possibly just moved, position: left 1200 plus width 800 is 2000,
    // not inside a desktop ending at 1920, so the size is not applied.
    if (width && height && !maximized && desktop.Right() > bounds.Left + *width && desktop.Bottom() > bounds.Top + *height)
        window.Resize(*width, *height);
}

void Centre(PlacedWindow& window, const ScreenLayout& screen)
{
    const std::optional<TMonitor> monitor = CentringMonitor(screen);
    if (!monitor)
        return; // no screen to centre on
    const TScreenRect bounds = window.Bounds();
    const TScreenRect& area = monitor->Bounds;
    // On a 1920x1080 monitor at 1920,0 an 800x600 window goes to 560 + 1920 = 2480 and 240 + 0 =
    // 240.
    window.Move(Half(area.Width - bounds.Width) + area.Left, Half(area.Height - bounds.Height) + area.Top);
}

std::string Joined(std::initializer_list<std::string> parts)
{
    std::string joined;
    for (const std::string& part : parts)
        joined += (&part == parts.begin() ? "" : ",") + part;
    return joined;
}

std::string NumberText(const std::optional<int>& number) { return number ? std::to_string(*number) : std::string(); }

// Where the window's position is unknown, the stored one stays for a window system that knows it
// (",," when there is none: parts that do not convert place nothing) and only the size is new.
void StoreSizeOnly(StringList& positions, const PlacedWindow& window)
{
    // Minimized and maximized windows store nothing, keeping the last normal size.
    if (window.WindowState() != TWindowState::Normal)
        return;
    const StoredPosition stored = ParsePosition(ValueOfName(positions, window.Name()));
    const TScreenRect bounds = window.Bounds();
    SetNameValue(positions, window.Name(),
                 Joined({NumberText(stored.numbers[0]), NumberText(stored.numbers[1]), std::to_string(bounds.Width),
                         std::to_string(bounds.Height)}));
}

} // namespace

void LoadLayouts()
{
    SettingsState& state = Settings();
    // Without an open local file the lists stay as they are, absent ones included.
    if (!state.LocalFile)
        return;
    // Lists that already exist are kept and overwritten only by a successful read below.
    if (!state.WindowPositions)
        state.WindowPositions.emplace();
    if (!state.GridLayouts)
        state.GridLayouts.emplace();
    try {
        // Reads the file on disk, not the open in-memory copy, and looks its path up again, which
        // can print the start-directory refusal.
        const StringList lines = SplitLines(DecodeTextFile(ReadFileBytes(FindLocalSettingsFile())).text);
        ExtractIniSection(kPositionSection, *state.WindowPositions, lines);
        ExtractIniSection(kGridLayoutSection, *state.GridLayouts, lines);
    } catch (const std::exception&) {
        // The positions are a comfort: a file that vanished or cannot be read keeps what was loaded.
    }
}

void ExtractIniSection(const std::string& name, StringList& target, const StringList& lines)
{
    // Cleared first, so a file without the section yields an empty list.
    target.clear();
    const std::string header = "[" + name + "]";
    auto line = lines.begin();
    // The header is compared with the whole untrimmed line, so surrounding spaces keep it from
    // matching.
    while (line != lines.end() && !SameText(*line, header))
        ++line;
    if (line == lines.end())
        return;
    for (++line; line != lines.end(); ++line) {
        const std::string trimmed = Trim(*line);
        // Any line starting with "[" after trimming ends the section; comment lines starting with
        // ";" are copied like entries.
        if (StartsWith(trimmed, "["))
            break;
        if (!trimmed.empty())
            target.push_back(trimmed);
    }
}

void GetWindowPosition(PlacedWindow& window, const ScreenLayout& screen)
{
    const std::optional<StringList>& positions = Settings().WindowPositions;
    if (!positions)
        return;
    const std::string value = ValueOfName(*positions, window.Name());
    // A name present with an empty value is centred the same as a missing name.
    if (value.empty()) {
        if (window.Placeable())
            Centre(window, screen);
    } else
        PlaceStored(window, screen, ParsePosition(value));
    // Applied whether the window was placed or centred, but not before LoadLayouts, which returns
    // above.
    if (TaskbarButtonPerWindow())
        window.ShowOwnTaskbarButton();
}

bool CentresWindow(const std::string& name)
{
    const std::optional<StringList>& positions = Settings().WindowPositions;
    // False before LoadLayouts, matching GetWindowPosition doing nothing then.
    return positions && ValueOfName(*positions, name).empty();
}

void StoreWindowPlacement(const PlacedWindow& window, const ScreenLayout& screen)
{
    std::optional<StringList>& positions = Settings().WindowPositions;
    if (!positions)
        return;
    // A window whose position cannot be known keeps its stored origin; only its size is refreshed.
    if (!window.Placeable())
        return StoreSizeOnly(*positions, window);
    if (window.WindowState() == TWindowState::Maximized && window.HasMaximizeBox()) {
        // With no nearest monitor the maximized window falls through and stores its bounds like a
        // normal one.
        if (const std::optional<TMonitor> monitor = screen.MonitorNearest(window)) {
            SetNameValue(*positions, window.Name(),
                         Joined({std::to_string(monitor->Bounds.Left), std::to_string(monitor->Bounds.Top), kMaximizedMark}));
            return;
        }
    }
    const TScreenRect bounds = window.Bounds();
    SetNameValue(*positions, window.Name(),
                 Joined({std::to_string(bounds.Left), std::to_string(bounds.Top), std::to_string(bounds.Width),
                         std::to_string(bounds.Height)}));
}

void StoreWindowOrigin(const PlacedWindow& window)
{
    std::optional<StringList>& positions = Settings().WindowPositions;
    if (!positions || window.WindowState() != TWindowState::Normal || !window.Placeable())
        return;
    const TScreenRect bounds = window.Bounds();
    // Stores the two-part "L,T" form, dropping any stored width and height for this window.
    SetNameValue(*positions, window.Name(), Joined({std::to_string(bounds.Left), std::to_string(bounds.Top)}));
}

void SaveLayouts()
{
    SettingsState& state = Settings();
    // The lists are gone afterwards however writing ends; an error still reaches the caller.
    struct Discard {
        SettingsState& state;
        ~Discard()
        {
            state.WindowPositions.reset();
            state.GridLayouts.reset();
        }
    } discard{state};
    if (!state.LocalFile)
        return;
    if (state.WindowPositions)
        for (const std::string& entry : *state.WindowPositions)
            WriteLocalString(kPositionSection, NamePart(entry), ValuePart(entry));
    if (state.GridLayouts) {
        // The section is emptied first so that entries no longer listed disappear; an entry like
        // "grid1=" is dropped rather than written.
        EraseLocalSection(kGridLayoutSection);
        for (const std::string& entry : *state.GridLayouts)
            if (const std::string value = ValuePart(entry); !value.empty())
                WriteLocalString(kGridLayoutSection, NamePart(entry), value);
    }
}

} // namespace barvik
