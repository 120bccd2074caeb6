#include "app/PlatformChoice.h"

#include <gtest/gtest.h>

namespace barvik {
namespace {

struct PlatformCase {
    const char* name;
    bool x11;
    bool wayland;
    const char* platforms;
};

// In a Wayland session that offers X11 too, the window runs through XWayland, where it can be
// placed; Wayland itself only when there is no X11.
const PlatformCase kPlatformCases[] = {
    {"no display", false, false, "offscreen"},
    {"X11", true, false, "xcb;offscreen"},
    {"Wayland with XWayland", true, true, "xcb;wayland;offscreen"},
    {"Wayland alone", false, true, "wayland;offscreen"},
};

TEST(QtPlatforms, X11IsTriedFirstWheneverTheSessionOffersIt)
{
    for (const PlatformCase& c : kPlatformCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QtPlatforms(c.x11, c.wayland), c.platforms);
    }
}

} // namespace
} // namespace barvik
