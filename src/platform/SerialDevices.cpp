#include "platform/SerialDevices.h"

#include "platform/TextUtils.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace barvik {
namespace {

namespace fs = std::filesystem;

// What the system tells in one of its small files under /sys: the first line, at most a short
// text. Only a regular file is opened, so that nothing waits and no device is touched.
std::string ReadSystemValue(const fs::path& path)
{
    struct stat info{};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return {};
    char buffer[256];
    ssize_t got = 0;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
        got = read(fd, buffer, sizeof buffer);
    close(fd);
    if (got <= 0)
        return {};
    std::string value(buffer, static_cast<std::size_t>(got));
    value = value.substr(0, value.find('\n'));
    return Trim(value);
}

bool IsCharacterDevice(const fs::path& path)
{
    struct stat info{};
    return stat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}

bool MayOpen(const fs::path& path) { return faccessat(AT_FDCWD, path.c_str(), R_OK | W_OK, AT_EACCESS) == 0; }

fs::path TtyClass(const std::string& root, const std::string& kernelName)
{
    return fs::path(root + "/sys/class/tty") / kernelName;
}

// The maker and product of the USB device that an adapter's tty belongs to: the nearest directory
// above its device in /sys that is a USB device (it has a vendor ID). The hubs above it have names
// of their own, which are not the adapter's.
void ReadUsbNames(const std::string& root, SerialDevice& device)
{
    std::error_code error;
    fs::path dir = fs::canonical(TtyClass(root, device.kernelName) / "device", error);
    if (error)
        return;
    const fs::path sys = fs::weakly_canonical(root + "/sys", error);
    for (int level = 0; level < 8 && !error && dir.has_relative_path() && dir != sys; ++level) {
        if (!ReadSystemValue(dir / "idVendor").empty()) {
            device.maker = ReadSystemValue(dir / "manufacturer");
            device.product = ReadSystemValue(dir / "product");
            return;
        }
        dir = dir.parent_path();
    }
}

// A ttyS has a UART when the system gives it a port type other than 0 (none).
bool HasUart(const std::string& root, const std::string& kernelName)
{
    return StrToIntDef(ReadSystemValue(TtyClass(root, kernelName) / "type"), 0) != 0;
}

SerialDevice MakeDevice(const fs::path& path, const std::string& kernelName, SerialDeviceKind kind,
                        const std::string& root)
{
    SerialDevice device;
    device.path = path.string();
    device.kernelName = kernelName;
    device.kind = kind;
    device.permitted = MayOpen(path);
    if (device.IsUsbAdapter())
        ReadUsbNames(root, device);
    return device;
}

std::vector<std::string> EntryNames(const fs::path& dir)
{
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename().string());
    return names;
}

// The number after the prefix, when the name is the prefix and a number.
int NumberAfter(const std::string& name, const std::string& prefix)
{
    if (!name.starts_with(prefix) || name.size() == prefix.size() || name.size() > prefix.size() + 6)
        return -1;
    const std::string digits = name.substr(prefix.size());
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    return std::atoi(digits.c_str());
}

} // namespace

std::string SerialDeviceRoot()
{
    const char* root = std::getenv("BARVIK_DEVICE_ROOT");
    std::string path = root == nullptr ? std::string() : std::string(root);
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    return path;
}

std::vector<SerialDevice> ListSerialDevices(const std::string& root)
{
    std::vector<SerialDevice> devices;
    const fs::path dev = root + "/dev";
    std::set<std::string> named; // kernel names that a lasting name points to

    const fs::path byId = dev / "serial" / "by-id";
    std::vector<std::string> links = EntryNames(byId);
    std::sort(links.begin(), links.end());
    for (const std::string& link : links) {
        const fs::path path = byId / link;
        std::error_code error;
        const fs::path target = fs::read_symlink(path, error);
        if (error || !IsCharacterDevice(path))
            continue;
        const std::string kernelName = target.filename().string();
        named.insert(kernelName);
        devices.push_back(MakeDevice(path, kernelName, SerialDeviceKind::UsbById, root));
    }

    const std::vector<std::string> names = EntryNames(dev);
    for (const auto& [prefix, kind] : {std::pair{"ttyUSB", SerialDeviceKind::Usb}, std::pair{"ttyACM", SerialDeviceKind::Acm},
                                       std::pair{"ttyS", SerialDeviceKind::Uart}}) {
        std::vector<std::pair<int, std::string>> numbered;
        for (const std::string& name : names)
            if (const int number = NumberAfter(name, prefix); number >= 0 && !named.contains(name))
                numbered.emplace_back(number, name);
        std::sort(numbered.begin(), numbered.end());
        for (const auto& [number, name] : numbered) {
            const fs::path path = dev / name;
            if (!IsCharacterDevice(path) || (kind == SerialDeviceKind::Uart && !HasUart(root, name)))
                continue;
            devices.push_back(MakeDevice(path, name, kind, root));
        }
    }
    return devices;
}

std::vector<std::string> SerialDeviceDirectories(const std::string& root)
{
    return {root + "/dev", root + "/dev/serial", root + "/dev/serial/by-id"};
}

bool IsSameDevice(const std::string& a, const std::string& b)
{
    if (a.empty() || b.empty())
        return false;
    if (a == b)
        return true;
    struct stat first{};
    struct stat second{};
    if (stat(a.c_str(), &first) != 0 || stat(b.c_str(), &second) != 0)
        return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

} // namespace barvik
