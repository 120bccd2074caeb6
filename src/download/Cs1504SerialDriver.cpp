/*
 * Connects the CS1504 driver to a serial device. The resolver maps a port number to a device path
 * and an optional wake-up time. OpenLine hands the base driver the opened SerialPort and a steady
 * clock. The destructor calls Close while port_ still exists.
 */
#include "download/Cs1504SerialDriver.h"

namespace barvik {

Cs1504SerialDriver::Cs1504SerialDriver(PortResolver resolver, Cs1504Timing timing)
    : Cs1504Driver(timing), resolver_(std::move(resolver))
{
}

Cs1504SerialDriver::~Cs1504SerialDriver() { Close(); }

std::int32_t Cs1504SerialDriver::OpenLine(std::int32_t port, Line& line)
{
    // Without a resolver, every port counts as having no device.
    const PortDevice device = resolver_ ? resolver_(port) : PortDevice();
    if (device.path.empty())
        return kPortNoSuchDevice;
    // A non-zero result from SerialPort::Open is passed on unchanged.
    if (const std::int32_t result = port_.Open(device.path); result != 0)
        return result;
    line.stream = &port_;
    line.clock = [] { return std::chrono::steady_clock::now(); };
    line.wakeUpTime = device.wakeUpTime;
    return 0;
}

void Cs1504SerialDriver::CloseLine() { port_.Close(); }

std::unique_ptr<Csp2Driver> Cs1504SerialDriver::NewConnection() const
{
    // Same resolver and timing, but its own port and no open line.
    return std::make_unique<Cs1504SerialDriver>(resolver_, Timing());
}

} // namespace barvik
