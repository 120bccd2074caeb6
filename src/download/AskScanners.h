#pragma once

#include "download/Csp2Driver.h"
#include "download/RunSettings.h"
#include "download/ScannerAnswer.h"

#include <stop_token>
#include <vector>

namespace barvik {

// Asks the scanner on every ticked port for its device ID, all at once where the driver allows;
// reads and clears nothing. The answers in port order. A stop ends the waking of the scanners being
// asked and leaves out every port that has not answered by then.
std::vector<ScannerAnswer> AskScanners(Csp2Driver& driver, const RunSettings& settings, std::stop_token stop);

} // namespace barvik
