#pragma once

#include "download/Csp2Driver.h"
#include "download/DownloadTexts.h"
#include "download/PortOutput.h"
#include "settings/PortTable.h"

#include <cstdint>
#include <functional>
#include <string>

namespace barvik {

// Opens the port through the driver: 0, or the driver's error code.
std::int32_t OpenPort(Csp2Driver& link, std::int32_t port);

// Runs work on the open port and ends the connection afterwards, also when work throws, so that no
// error leaves a port held.
void WithOpenPort(Csp2Driver& link, const std::function<void()>& work);

// The device ID of the scanner on the open port, as text; empty when none made itself known.
std::string ScannerDeviceId(Csp2Driver& link);

// Tells why the port's device could not be opened, in words, and gives the text.
std::string TellOpenFailure(const DownloadTexts& texts, const PortResolver& devices, std::int32_t port,
                            std::int32_t code, PortOutput& output);

} // namespace barvik
