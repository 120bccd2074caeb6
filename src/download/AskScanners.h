#pragma once

#include "download/Csp2Driver.h"
#include "download/ScannerAnswer.h"
#include "settings/PortTable.h"

#include <stop_token>
#include <vector>

namespace barvik {

// Asks the scanner on every port for its device ID, all at once where the driver allows; reads and
// clears nothing. The answers in the ports' order. A stop ends the waking of the scanners being
// asked and leaves out every port that has not answered by then.
std::vector<ScannerAnswer> AskScanners(Csp2Driver& driver, const std::vector<std::int32_t>& ports,
                                       const PortResolver& devices, std::stop_token stop);

} // namespace barvik
