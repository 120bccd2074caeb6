// The port table: which ports are free and which use a device, and its exact bytes in Setting.Ini.
#include "settings/Config.h"
#include "settings/PortTable.h"
#include "settings/SettingsFiles.h"
#include "support/ProgramDirectory.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <stdexcept>

namespace barvik {
namespace {

struct PortRow {
    int port;
    bool ticked;
    const char* path;
};

PortTable TableOf(std::initializer_list<PortRow> rows)
{
    PortTable table;
    for (const PortRow& row : rows) {
        table.Tick(row.port, row.ticked);
        table.SetPath(row.port, row.path);
    }
    return table;
}

// "Einem freien Port zuordnen" takes the first port that is neither ticked nor given a device of its own.
TEST(PortTable, FirstFreePortIsNeitherTickedNorGivenADevice)
{
    const struct {
        const char* name;
        PortTable table;
        int free;
    } cases[] = {
        {"nothing read: every port is free", {}, 1},
        {"a default device leaves a port free", TableOf({{1, false, "/dev/ttyS0"}}), 1},
        {"a ticked port is not free, even with its default device", TableOf({{1, true, "/dev/ttyS0"}}), 2},
        {"a ticked port without a device is not free", TableOf({{1, true, ""}}), 2},
        {"a device of its own takes the port", TableOf({{1, false, "/dev/ttyUSB0"}, {2, false, "/dev/ttyS1"}}), 2},
        {"another port's default is a device of its own", TableOf({{1, false, "/dev/ttyS1"}}), 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.table.FirstFreePort(), c.free) << c.name;

    PortTable full;
    for (int port = 1; port <= kComPortCount; ++port)
        full.Tick(port, true);
    EXPECT_EQ(full.FirstFreePort(), 0);
}

TEST(PortTable, PortsUsingADeviceAndTheTickedOnesComeInPortOrder)
{
    const PortTable table = TableOf({{7, true, "/dev/ttyUSB0"}, {3, false, "/dev/ttyUSB0"}, {5, true, ""}});
    EXPECT_EQ(table.PortsUsing("/dev/ttyUSB0"), (std::vector<int>{3, 7}));
    EXPECT_TRUE(table.PortsUsing("").empty()); // no device is nobody's device
    EXPECT_EQ(table.TickedPorts(), (std::vector<std::int32_t>{5, 7}));
}

TEST(PortTable, ThePortsAreOneToForty)
{
    PortTable table;
    for (const int port : {0, -1, kComPortCount + 1})
        EXPECT_THROW(table.Tick(port, true), std::out_of_range) << port;
    EXPECT_NO_THROW(table.SetPath(kComPortCount, "/dev/ttyUSB9"));
    // The driver asks about ports only; one outside the table has no device.
    table.SetWakeUpTime(std::chrono::milliseconds(5000));
    const PortResolver resolve = table.Resolver();
    EXPECT_EQ(resolve(kComPortCount).path, "/dev/ttyUSB9");
    EXPECT_EQ(resolve(kComPortCount + 1).path, "");
    EXPECT_EQ(resolve(0).wakeUpTime, std::chrono::milliseconds(5000));
}

// The ticks of Com1 to Com40 as the file ends up with them after a read or a save: the ones there
// keep their place, the missing ones follow in port order.
std::string TicksAfter(const std::string& present, std::initializer_list<int> ticked)
{
    std::string ticks = "[Com-Ports]\r\n" + present;
    for (int port = 1; port <= kComPortCount; ++port) {
        const std::string key = PortKey(port) + "=";
        if (present.find("\n" + key) == std::string::npos && !present.starts_with(key))
            ticks += key + (std::find(ticked.begin(), ticked.end(), port) != ticked.end() ? "True" : "False") + "\r\n";
    }
    return ticks;
}

class PortTableFiles : public ::testing::Test {
protected:
    void SetUp() override { test::WriteBytes(program_.Path("Barvik.ini"), ""); }
    std::string Local() const { return test::ReadBytes(program_.Path("Setting.Ini")); }
    // The bytes of one section of Setting.Ini, up to the blank line before the next.
    std::string Section(const std::string& name) const
    {
        const std::string local = Local();
        const std::size_t start = local.find("[" + name + "]\r\n");
        if (start == std::string::npos)
            return "";
        const std::size_t end = local.find("\r\n\r\n", start);
        return local.substr(start, end == std::string::npos ? std::string::npos : end + 2 - start);
    }
    void WriteLocal(const std::string& bytes) const { test::WriteBytes(program_.Path("Setting.Ini"), bytes); }

    test::ProgramDirectory program_;
};

// A run reads every tick and the device of each ticked port, writing the missing ones back with
// their defaults; an unticked port's device stays unread and unwritten.
TEST_F(PortTableFiles, ARunReadsTheTickedPortsDevicesAndWritesTheMissingOnesBack)
{
    WriteLocal("[Com-Ports]\r\nCom2=True\r\nCom5=True\r\n[Com-Ger\xE4te]\r\nCom5=/dev/ttyUSB0\r\nCom7=/dev/ttyUSB1\r\n");
    ASSERT_TRUE(OpenSettings());
    const PortTable table = ReadPortTable();
    CloseSettings();
    EXPECT_EQ(table.TickedPorts(), (std::vector<std::int32_t>{2, 5}));
    EXPECT_EQ(table.PathOf(2), "/dev/ttyS1");
    EXPECT_EQ(table.PathOf(5), "/dev/ttyUSB0");
    EXPECT_EQ(table.PathOf(7), "");
    EXPECT_EQ(Section("Com-Ports"), TicksAfter("Com2=True\r\nCom5=True\r\n", {}));
    EXPECT_EQ(Section("Com-Ger\xE4te"), "[Com-Ger\xE4te]\r\nCom5=/dev/ttyUSB0\r\nCom7=/dev/ttyUSB1\r\nCom2=/dev/ttyS1\r\n");
}

// The settings dialog: saving writes every tick and only the devices the user changed, so that a
// device nobody chose stays missing and one changed back stays as it was.
TEST_F(PortTableFiles, SavingWritesEveryTickAndTheChangedDevicesOnly)
{
    WriteLocal("[Com-Ports]\r\nCom31=True\r\n[Com-Ger\xE4te]\r\nCom31=/dev/a\r\nAufwachzeit=9000\r\n");
    ASSERT_TRUE(OpenSettings());
    const PortTable read = PeekPortTable();
    DiscardSettings();
    EXPECT_EQ(read.PathOf(1), "/dev/ttyS0"); // missing: its default, shown but not written
    EXPECT_EQ(read.WakeUpTime(), std::chrono::milliseconds(9000));
    EXPECT_EQ(Local(), "[Com-Ports]\r\nCom31=True\r\n[Com-Ger\xE4te]\r\nCom31=/dev/a\r\nAufwachzeit=9000\r\n");

    PortTable edited = read;
    edited.Tick(31, false);
    edited.Tick(2, true);
    edited.SetPath(32, "/dev/b");
    edited.SetPath(31, "/dev/other");
    edited.SetPath(31, "/dev/a"); // changed back
    edited.SetWakeUpTime(std::nullopt);
    ASSERT_TRUE(OpenSettings());
    SavePortTable(edited, read);
    CloseSettings();
    EXPECT_EQ(Section("Com-Ports"), TicksAfter("Com31=False\r\n", {2}));
    EXPECT_EQ(Section("Com-Ger\xE4te"), "[Com-Ger\xE4te]\r\nCom31=/dev/a\r\nAufwachzeit=9000\r\nCom32=/dev/b\r\n");
}

} // namespace
} // namespace barvik
