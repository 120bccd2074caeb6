#pragma once

#include <QIcon>

namespace barvik {

// The picture of the button that reads a device ID: a hand scanner whose beam falls on a text field.
QIcon ReadFromScannerIcon();

} // namespace barvik
