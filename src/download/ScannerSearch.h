#pragma once

#include "download/Run.h"
#include "platform/SerialDevices.h"
#include "settings/PortTable.h"

#include <string>
#include <vector>

namespace barvik {

// The USB serial adapters among the listed devices that no port's device is yet, in list order: the
// ones a search for scanners asks. A ttyS is never asked: it may be the machine's console.
std::vector<AskedDevice> UnusedUsbAdapters(const std::vector<SerialDevice>& listed, const PortTable& ports);

// The ticked ports' devices, in port order.
std::vector<AskedDevice> TickedDevices(const PortTable& ports);

// A run that asks the scanner behind each device for its device ID, all at once. ports: for the time
// a scanner may take to wake.
RunRequest AskScannersRequest(std::vector<AskedDevice> devices, const PortTable& ports);

// The device ID of the first scanner found, in the order asked; empty when none was.
std::string FirstDeviceIdFound(const std::vector<ScannerAnswer>& answers);

} // namespace barvik
