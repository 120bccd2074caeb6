#pragma once

#include "download/Run.h"
#include "platform/SerialDevices.h"

#include <map>
#include <stop_token>
#include <string>
#include <vector>

namespace barvik {

// The USB serial adapters among the listed devices that no port's device is yet, in list order: the
// ones a search for scanners asks. A ttyS is never asked: it may be the machine's console.
std::vector<std::string> UnusedUsbAdapters(const std::vector<SerialDevice>& listed,
                                           const std::vector<std::string>& portDevices);

// A run that asks the scanner behind each device for its device ID, all at once; the map's keys are
// the port numbers the answers carry.
RunRequest AskScannersRequest(const std::map<int, std::string>& devices, std::stop_token stop);

} // namespace barvik
