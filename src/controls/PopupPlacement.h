#pragma once

// Where a popup opens beside its anchor: below it, above it when there is no room below, and pulled
// in at the screen's edges. Screen coordinates throughout.
namespace barvik {

struct TPopupPlacement {
    int BelowX = 0;    // the popup's place just below the anchor
    int BelowY = 0;
    int AnchorTop = 0; // the anchor's upper edge, for a popup that opens above it
    int Width = 0;     // of the popup
    int Height = 0;
    // The screen that holds the anchor.
    int ScreenLeft = 0;
    int ScreenTop = 0;
    int ScreenRight = 0; // just outside the screen
    int ScreenBottom = 0;
};

struct TPopupPosition {
    int Left = 0;
    int Top = 0;
    bool operator==(const TPopupPosition&) const = default;
};

TPopupPosition PlacePopup(const TPopupPlacement& p);

} // namespace barvik
