#pragma once

#include "download/Csp2Driver.h"
#include "download/DownloadTexts.h"
#include "download/RunSettings.h"

#include <functional>
#include <stop_token>
#include <string>

namespace barvik {

// "Zeit setzen": sets the clocks of the scanners on the ticked ports to the PC's time, all at once
// where the driver allows; the messages come through tell in port order, up to a port whose setting
// failed with an error, which then reaches the caller. A stop leaves every port not yet begun. True
// when a raw device log could not be written.
bool SetAllClocks(Csp2Driver& driver, const RunSettings& settings, const DownloadTexts& texts, std::stop_token stop,
                  const std::function<void(const std::string&)>& tell);

} // namespace barvik
