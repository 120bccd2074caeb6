#include "controls/PopupPlacement.h"

#include <algorithm>

namespace barvik {

TPopupPosition PlacePopup(const TPopupPlacement& p)
{
    TPopupPosition at{p.BelowX, p.BelowY};
    if (at.Left + p.Width > p.ScreenRight)
        at.Left = p.ScreenRight - p.Width;
    at.Left = std::max(at.Left, p.ScreenLeft);
    // No room below: the lower edge touches the anchor's upper edge, unless that runs off the top
    // as well; then below is better, where the anchor stays visible.
    if (at.Top + p.Height > p.ScreenBottom && p.AnchorTop - p.Height >= p.ScreenTop)
        at.Top = p.AnchorTop - p.Height;
    return at;
}

} // namespace barvik
