#include "controls/TodayPicture.h"

namespace barvik {
namespace {

// 22 x 12: a red ring drawn by hand, its pen stroke overshooting where it closes. The top-left
// pixel's colour is the background, drawn transparent.
const char* const kTodayRing[] = {
    "22 12 2 1",
    ". c #C0C0C0",
    "r c #E00000",
    "......................",
    ".........rrrrrrr.rr...",
    "......rrr.......rr....",
    "...rrr...........rr...",
    "..r...............rr..",
    ".r.................r..",
    ".r.................r..",
    ".r................r...",
    "..rr.............r....",
    "....rrr.......rrr.....",
    ".......rrrrrrr........",
    "......................",
};

} // namespace

QPixmap TodayPicture() { return QPixmap(kTodayRing); }

} // namespace barvik
