#include "controls/PopupPlacement.h"

#include <gtest/gtest.h>

namespace barvik {
namespace {

TEST(PopupPlacement, OpensBelowAboveOrPulledInAtTheEdges)
{
    // A 204 x 142 popup on a 1000 x 700 screen that begins at (100, 50), anchor 21 pixels high.
    const auto place = [](int anchorX, int anchorY) {
        return PlacePopup({anchorX, anchorY + 21, anchorY, 204, 142, 100, 50, 1100, 750});
    };
    struct Case {
        const char* where;
        int anchorX, anchorY;
        TPopupPosition expected;
    } const cases[] = {
        {"room below", 300, 200, {300, 221}},
        {"just fits below", 300, 587, {300, 608}},
        {"bottom edge", 300, 588, {300, 446}},  // lower edge on the anchor's upper edge
        {"right edge", 1000, 200, {896, 221}},  // right edge on the screen's right edge
        {"bottom right", 1000, 700, {896, 558}},
        {"left of the screen", 20, 200, {100, 221}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(place(c.anchorX, c.anchorY), c.expected) << c.where;

    // A screen too low for either side: below, where the anchor stays visible.
    EXPECT_EQ(PlacePopup({10, 80, 59, 204, 142, 0, 0, 800, 150}), (TPopupPosition{10, 80}));
}

} // namespace
} // namespace barvik
