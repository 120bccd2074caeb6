#include "download/DeviceMapping.h"
#include "settings/SettingsFiles.h"
#include "support/ProgramDirectory.h"

#include <gtest/gtest.h>

namespace barvik {
namespace {

// The device table is read as ID=person entries, whatever else a hand-edited section holds.
TEST(DeviceMapping, TableIsReadAsKeyValueEntries)
{
    test::ProgramDirectory program;
    test::WriteBytes(program.Path("Setting.Ini"), "[INI-DATEI]\r\nGlobal=.\r\n");
    test::WriteBytes(program.Path("Barvik.ini"), "[ DeviceIDMapping ]\r\n1A2003F100B = \"42\"\r\n; Lager\r\n"
                                                 "Lager im Keller\r\n=7\r\nFF='8'\r\n");
    ASSERT_TRUE(OpenSettings());
    StringList mapping{"stale"};
    ReadDeviceMapping(mapping);
    CloseSettings();
    EXPECT_EQ(mapping, (StringList{"1A2003F100B=42", "FF=8"}));
    EXPECT_EQ(LookupPerson(mapping, "1a2003f100b"), 42);
}

} // namespace
} // namespace barvik
