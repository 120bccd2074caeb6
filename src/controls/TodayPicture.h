#pragma once

#include <QPixmap>

namespace barvik {

// The picture on the calendar's today button, built into the program.
QPixmap TodayPicture();

} // namespace barvik
