/*
 * Tests ListSerialDevices and IsSameDevice against a fake device tree in a temporary directory
 * whose nodes point at silent terminals. The listing is checked for its order, which nodes it
 * keeps, the maker and product text taken from /sys, and the permitted flag. The permission check
 * forks, so it can run as an ordinary user even when the tests run as root.
 */
#include "platform/SerialDevices.h"

#include "support/FakeDeviceTree.h"

#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace barvik {
namespace {

using test::FakeDeviceTree;
using test::SilentTerminal;

// One listed device, with the path made relative to the tree's root so expectations do not depend
// on the temporary directory.
struct Row {
    std::string path; // below the root
    SerialDeviceKind kind;
    std::string maker;
    std::string product;
    bool operator==(const Row&) const = default;
};

// Prints a Row in failure messages, with the kind as its integer value.
std::ostream& operator<<(std::ostream& out, const Row& row)
{
    return out << row.path << " " << static_cast<int>(row.kind) << " '" << row.maker << "' '" << row.product << "'";
}

// Cuts the root prefix off each path, relying on every listed path starting with the root.
std::vector<Row> Rows(const FakeDeviceTree& tree)
{
    std::vector<Row> rows;
    for (const SerialDevice& device : ListSerialDevices(tree.Root()))
        rows.push_back({device.path.substr(tree.Root().size()), device.kind, device.maker, device.product});
    return rows;
}

TEST(SerialDevicesTest, listsLastingNamesFirstThenNumberedDevicesAndOnlyRealUarts)
{
    SilentTerminal terminal;
    FakeDeviceTree tree;
    const std::string& pty = terminal.Path();
    tree.AddUsbAdapter("ttyUSB1", "usb-Prolific_Technology_Inc._USB-Serial_Controller-if00-port0", "Prolific Technology Inc.",
                       "USB-Serial Controller", pty);
    tree.AddUsbAdapter("ttyUSB0", "usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0", "FTDI", "FT232R USB UART", pty);
    tree.AddUsbAdapter("ttyUSB7", "usb-0403_6001-if00-port0", "", "", pty); // an adapter that names nothing
    tree.AddNode("ttyUSB10", pty);
    tree.AddNode("ttyUSB2", pty);
    tree.AddNode("ttyUSB3", tree.Root() + "/nowhere"); // unplugged while its link was left
    tree.AddNode("ttyUSBx", pty);                     // not a kernel name
    test::WriteBytes(tree.Root() + "/dev/ttyUSB9", ""); // a file, not a device
    tree.AddUsbAdapter("ttyACM0", "usb-Symbol_Cradle-if00", "Symbol", "Cradle", pty);
    // With its by-id link removed, ttyACM0 is listed under its kernel name and still carries its
    // maker and product.
    std::filesystem::remove(tree.Root() + "/dev/serial/by-id/usb-Symbol_Cradle-if00");
    std::filesystem::create_symlink("../../ttyACM9", tree.Root() + "/dev/serial/by-id/usb-Gone-if00"); // dangling
    // A UART whose type is 0 is dropped, while ttyS0 with type 4 is kept.
    tree.AddUart("ttyS1", 0, pty);
    tree.AddUart("ttyS0", 4, pty);
    tree.AddNode("ttyS2", pty); // the system says nothing about it

    // By-id links come first, sorted by name (0403 before FTDI before Prolific), then numbered
    // ttyUSB nodes in numeric order (2 before 10), then ACM, then UARTs. ttyUSB0, 1 and 7 appear
    // only under their by-id names. The dangling links, ttyUSBx, the regular file ttyUSB9, ttyS1
    // and ttyS2 do not appear at all.
    const std::vector<Row> expected = {
        {"/dev/serial/by-id/usb-0403_6001-if00-port0", SerialDeviceKind::UsbById, "", ""},
        {"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0", SerialDeviceKind::UsbById, "FTDI",
         "FT232R USB UART"},
        {"/dev/serial/by-id/usb-Prolific_Technology_Inc._USB-Serial_Controller-if00-port0", SerialDeviceKind::UsbById,
         "Prolific Technology Inc.", "USB-Serial Controller"},
        {"/dev/ttyUSB2", SerialDeviceKind::Usb, "", ""},
        {"/dev/ttyUSB10", SerialDeviceKind::Usb, "", ""},
        {"/dev/ttyACM0", SerialDeviceKind::Acm, "Symbol", "Cradle"},
        {"/dev/ttyS0", SerialDeviceKind::Uart, "", ""},
    };
    EXPECT_EQ(Rows(tree), expected);
}

// What /sys tells is read from regular files only, a short line of each: a FIFO that would tell
// a UART, or a huge file, change nothing and make nothing wait.
TEST(SerialDevicesTest, theSystemsFilesAreReadOnlyWhenTheyAreShortRegularFiles)
{
    SilentTerminal terminal;
    FakeDeviceTree tree;
    tree.AddUsbAdapter("ttyUSB0", "usb-A-if00-port0", "", "", terminal.Path());
    // A 1 MiB manufacturer file yields only its first 256 characters, as the expected row shows.
    test::WriteBytes(tree.UsbDeviceOf("ttyUSB0") + "/manufacturer", std::string(1 << 20, 'A'));
    // A FIFO as the product file gives an empty product, and the listing does not block on it.
    ASSERT_EQ(mkfifo((tree.UsbDeviceOf("ttyUSB0") + "/product").c_str(), 0600), 0);
    tree.AddUart("ttyS0", 0, terminal.Path());
    const std::string type = tree.Root() + "/sys/class/tty/ttyS0/type";
    std::filesystem::remove(type);
    ASSERT_EQ(mkfifo(type.c_str(), 0600), 0);
    // Opening read-write with O_NONBLOCK does not wait for a reader, so "4\n" can sit in the FIFO.
    // Still, ttyS0 is missing from the expected list because a FIFO is never read.
    const int writer = open(type.c_str(), O_RDWR | O_NONBLOCK); // a FIFO with "4" waiting in it
    ASSERT_GE(writer, 0);
    ASSERT_EQ(write(writer, "4\n", 2), 2);

    const std::vector<Row> expected = {
        {"/dev/serial/by-id/usb-A-if00-port0", SerialDeviceKind::UsbById, std::string(256, 'A'), ""},
    };
    EXPECT_EQ(Rows(tree), expected);
    // The writer stays open until after the listing, so the FIFO holds its data the whole time.
    close(writer);
}

TEST(SerialDevicesTest, aMachineWithoutSerialDevicesListsNone)
{
    FakeDeviceTree tree;
    // Nothing is listed for an empty tree, nor when only an empty by-id directory exists.
    EXPECT_TRUE(ListSerialDevices(tree.Root()).empty());
    std::filesystem::create_directories(tree.Root() + "/dev/serial/by-id");
    EXPECT_TRUE(ListSerialDevices(tree.Root()).empty());
}

// The listing opens nothing, so a device the user may not open is still shown, marked.
TEST(SerialDevicesTest, aDeviceTheUserMayNotOpenIsListedAsSuch)
{
    SilentTerminal locked;
    SilentTerminal open;
    FakeDeviceTree tree;
    tree.AddUsbAdapter("ttyUSB0", "usb-FTDI_FT232R_USB_UART_A-if00-port0", "FTDI", "FT232R USB UART", locked.Path());
    tree.AddNode("ttyUSB1", open.Path());
    // The locked terminal gets mode 0 and the other gets 0666. Only the permitted flag differs,
    // and both devices are still listed.
    ASSERT_EQ(chmod(locked.Path().c_str(), 0), 0);
    ASSERT_EQ(chmod(open.Path().c_str(), 0666), 0);
    // Execute permission for others on the root's parent lets the child reach the tree after it
    // has dropped its privileges.
    std::filesystem::permissions(tree.Root() + "/..", std::filesystem::perms::others_exec, std::filesystem::perm_options::add);

    // Root may open everything: the check runs as an ordinary user then.
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    if (child == 0) {
        // Supplementary groups and the group are dropped before the user id, because after setuid
        // the process could no longer change them. Exit code 2 marks a failed drop.
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
            _exit(2);
        std::string flags;
        // Each device adds its kernel name and + or -, in listing order. ttyUSB0 is listed through
        // its by-id link but reports its kernel name.
        for (const SerialDevice& device : ListSerialDevices(tree.Root()))
            flags += device.kernelName + (device.permitted ? "+" : "-");
        // The child exits with 0 only when the whole string was written.
        _exit(write(pipeEnds[1], flags.data(), flags.size()) == static_cast<ssize_t>(flags.size()) ? 0 : 1);
    }
    // The parent closes its write end, so read sees end of file, instead of waiting, if the child
    // writes nothing.
    close(pipeEnds[1]);
    char buffer[64] = {};
    // One read of at most 63 bytes; a negative result is treated as empty below.
    const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer - 1);
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(std::string(buffer, got > 0 ? static_cast<std::size_t>(got) : 0), "ttyUSB0-ttyUSB1+");
}

TEST(SerialDevicesTest, aLastingNameAndItsKernelNameAreTheSameDevice)
{
    SilentTerminal first;
    SilentTerminal second;
    FakeDeviceTree tree;
    // AddUsbAdapter returns the by-id link and AddNode returns the node path.
    const std::string byId = tree.AddUsbAdapter("ttyUSB0", "usb-A-if00-port0", "", "", first.Path());
    const std::string other = tree.AddNode("ttyUSB1", second.Path());
    // The by-id link, the kernel name and the terminal itself all count as the same device, so
    // comparison goes by what the paths resolve to.
    EXPECT_TRUE(IsSameDevice(byId, tree.Root() + "/dev/ttyUSB0"));
    EXPECT_TRUE(IsSameDevice(byId, first.Path()));
    EXPECT_FALSE(IsSameDevice(byId, other));
    // Paths that do not exist, and empty paths, are never the same device.
    EXPECT_FALSE(IsSameDevice(tree.Root() + "/dev/ttyUSB5", tree.Root() + "/dev/ttyUSB6"));
    EXPECT_FALSE(IsSameDevice("", ""));
}

} // namespace
} // namespace barvik
