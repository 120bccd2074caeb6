#pragma once

#include "support/TempDir.h"

#include <string>
#include <vector>

namespace barvik::test {

// A pseudo-terminal that nothing answers on, held open for the test.
class SilentTerminal {
public:
    SilentTerminal();
    ~SilentTerminal();
    SilentTerminal(const SilentTerminal&) = delete;
    SilentTerminal& operator=(const SilentTerminal&) = delete;
    const std::string& Path() const { return path_; }

private:
    int master_ = -1;
    std::string path_;
};

// A stand-in for the machine's /dev and /sys (BARVIK_DEVICE_ROOT), whose devices are links to
// pseudo-terminals: everything that looks for serial devices can be tried on it without touching
// the machine's own.
class FakeDeviceTree {
public:
    const std::string& Root() const { return root_; }

    // /dev/<kernelName> as a link to target; returns its path.
    std::string AddNode(const std::string& kernelName, const std::string& target);
    // A USB serial adapter: /dev/<kernelName> to target, the lasting name /dev/serial/by-id/<byId>
    // pointing to it as udev makes it, and the USB device in /sys with maker and product (none when
    // empty) below a root hub with names of its own. Returns the lasting name's path.
    std::string AddUsbAdapter(const std::string& kernelName, const std::string& byId, const std::string& maker,
                              const std::string& product, const std::string& target);
    // The directory in /sys of the adapter's USB device.
    std::string UsbDeviceOf(const std::string& kernelName) const;
    // A ttyS whose port type /sys reports (0: no UART behind it).
    std::string AddUart(const std::string& kernelName, int type, const std::string& target);

private:
    TempDir dir_;
    std::string root_ = dir_.Path() + "machine";
};

} // namespace barvik::test
