#pragma once

#include <string>
#include <vector>

namespace barvik {

enum class SerialDeviceKind {
    UsbById, // a USB serial adapter under its lasting name in /dev/serial/by-id/
    Usb,     // /dev/ttyUSB<n> that no lasting name points to
    Acm,     // /dev/ttyACM<n> that no lasting name points to
    Uart,    // /dev/ttyS<n> with a UART behind it
};

// A serial device of this machine, as a cradle's port can be set to it.
struct SerialDevice {
    std::string path;       // as it is opened and saved: <root>/dev/...
    std::string kernelName; // "ttyUSB0"
    std::string maker;      // of a USB adapter, as the adapter tells it; may be empty
    std::string product;    // likewise
    SerialDeviceKind kind = SerialDeviceKind::Uart;
    bool permitted = true;  // the user may open it for reading and writing

    bool IsUsbAdapter() const { return kind != SerialDeviceKind::Uart; }
};

// Where the machine's /dev and /sys lie: "" (the machine itself), or the directory that
// BARVIK_DEVICE_ROOT names, which stands in for them in tests and demos.
std::string SerialDeviceRoot();

// The serial devices under root, without opening any: the lasting names of USB adapters first (by
// name), then ttyUSB, ttyACM, and the ttyS whose UART the system reports (by number). A device
// that a lasting name points to is listed under that name only; a link that points nowhere is left out.
std::vector<SerialDevice> ListSerialDevices(const std::string& root);

// The directories whose changes may change the list: where adapters come and go.
std::vector<std::string> SerialDeviceDirectories(const std::string& root);

// Both paths name the same device node (one may be a link to the other).
bool IsSameDevice(const std::string& a, const std::string& b);

} // namespace barvik
