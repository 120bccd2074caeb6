#pragma once

#include <string>

namespace barvik {

// The Qt platforms to try, in order, for a user who chose none (QT_QPA_PLATFORM). X11 comes first
// whenever the session offers it, XWayland in a Wayland session included: a Wayland client can
// neither place its windows nor learn where they are, so only X11 lets them reopen where they were
// left. Offscreen comes last, for a display that does not answer.
std::string QtPlatforms(bool x11Display, bool waylandDisplay);

} // namespace barvik
