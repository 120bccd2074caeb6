#pragma once

class QWidget;

namespace barvik {

// Gives the window the 8 pt sans-serif font its control sizes were laid out for; larger ones would
// clip the captions.
void UseDesignFont(QWidget& window);

} // namespace barvik
