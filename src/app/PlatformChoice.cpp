/*
 * Joins the platforms of the displays present, X11 first, with offscreen always last.
 */
#include "app/PlatformChoice.h"

namespace barvik {

std::string QtPlatforms(bool x11Display, bool waylandDisplay)
{
    std::string platforms;
    if (x11Display)
        platforms += "xcb;";
    if (waylandDisplay)
        platforms += "wayland;";
    // Both displays give "xcb;wayland;offscreen"; neither gives "offscreen" alone.
    return platforms + "offscreen";
}

} // namespace barvik
