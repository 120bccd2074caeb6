/*
 * Builds a fake /dev and /sys under a temporary root: device nodes are symbolic links to a target
 * path, and a USB adapter also gets a by-id link, a USB device directory with name files under a
 * root hub, and the tty class link into it. A UART gets only a tty class directory with a type
 * file. SilentTerminal opens a pseudo-terminal master and keeps it open for the object's lifetime,
 * so that its slave path can serve as a link target.
 */
#include "support/FakeDeviceTree.h"

#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <stdlib.h>
#include <unistd.h>

namespace barvik::test {
namespace {

namespace fs = std::filesystem;

void Link(const std::string& target, const std::string& link)
{
    // The parents are created first because create_symlink throws when the directory is missing;
    // it also throws when the link already exists, so adding one name twice fails.
    fs::create_directories(fs::path(link).parent_path());
    fs::create_symlink(target, link);
}

} // namespace

SilentTerminal::SilentTerminal()
{
    // O_NOCTTY keeps the test process from taking the terminal as its controlling terminal, and
    // O_CLOEXEC keeps the descriptor out of child processes.
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
        throw std::runtime_error("no pseudo-terminal for the test");
    path_ = ptsname(master_);
}

SilentTerminal::~SilentTerminal() { close(master_); }

std::string FakeDeviceTree::AddNode(const std::string& kernelName, const std::string& target)
{
    const std::string path = root_ + "/dev/" + kernelName;
    Link(target, path);
    return path;
}

std::string FakeDeviceTree::AddUsbAdapter(const std::string& kernelName, const std::string& byId,
                                          const std::string& maker, const std::string& product,
                                          const std::string& target)
{
    AddNode(kernelName, target);
    const std::string link = root_ + "/dev/serial/by-id/" + byId;
    // The by-id link sits two levels below dev, so "../../<kernelName>" resolves to
    // root/dev/<kernelName>.
    Link("../../" + kernelName, link);
    // As the kernel lays out a USB serial converter: the tty under the adapter's interface, the
    // names in the USB device above it, and above that the root hub with names of its own.
    const std::string usbDevice = UsbDeviceOf(kernelName);
    // The root hub is the parent of the USB device directory (…/usb1) and has names of its own.
    const std::string rootHub = fs::path(usbDevice).parent_path().string();
    const std::string port = usbDevice + "/1-1:1.0/" + kernelName;
    fs::create_directories(port);
    WriteBytes(rootHub + "/idVendor", "1d6b\n");
    WriteBytes(rootHub + "/manufacturer", "Linux 6.1.0-28-amd64 xhci-hcd\n");
    WriteBytes(rootHub + "/product", "xHCI Host Controller\n");
    WriteBytes(usbDevice + "/idVendor", "0403\n");
    if (!maker.empty())
        WriteBytes(usbDevice + "/manufacturer", maker + "\n");
    if (!product.empty())
        WriteBytes(usbDevice + "/product", product + "\n");
    // The relative target is taken from the tty class directory, e.g. for ttyUSB0 it is
    // "../../../devices/pci0000:00/0000:00:14.0/usb1/1-ttyUSB0/1-1:1.0/ttyUSB0", so the link
    // resolves inside the fake root.
    Link(fs::relative(port, root_ + "/sys/class/tty/" + kernelName).string(),
         root_ + "/sys/class/tty/" + kernelName + "/device");
    return link;
}

std::string FakeDeviceTree::UsbDeviceOf(const std::string& kernelName) const
{
    // The "1-" prefix plus the kernel name gives each adapter its own USB device directory under
    // the same root hub.
    return root_ + "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-" + kernelName;
}

std::string FakeDeviceTree::AddUart(const std::string& kernelName, int type, const std::string& target)
{
    const std::string dir = root_ + "/sys/class/tty/" + kernelName;
    fs::create_directories(dir);
    // The type is written as a decimal number with a trailing newline.
    WriteBytes(dir + "/type", std::to_string(type) + "\n");
    return AddNode(kernelName, target);
}

} // namespace barvik::test
