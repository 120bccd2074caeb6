/*
 * Tests that DiagnosticLog writes named values to its file only while switched on, and how it
 * describes its destination. A fixed clock makes the time stamps in the file predictable. The last
 * test checks that the console user interface is the current one by default.
 */
#include "platform/DateTime.h"
#include "platform/DiagnosticLog.h"
#include "platform/UserInterface.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace barvik {
namespace {

TEST(DiagnosticLog, WritesNamedValuesOnlyWhileSwitchedOn)
{
    test::TempDir dir;
    SetClock([] { return DateTimeParts{2024, 3, 7, 14, 5, 9, 7}; });
    DiagnosticLog log;
    log.LogFileActive = true;
    log.LogFilePath = dir.Path();
    log.LogFileName = "barvik.csl";
    log.SendNamedValue("DeviceID", "00001A2003F100B");
    log.SendNamedInteger("Init_Port_1_Error", -2);
    log.SendNamedBoolean("DataAvailable", true);
    // Either switch alone stops writing: first Enabled is off, then LogFileActive is off, and
    // neither "unseen" line may appear.
    log.Enabled = false;
    log.SendNamedValue("unseen", "x");
    log.Enabled = true;
    log.LogFileActive = false;
    log.SendNamedValue("unseen", "y");
    SetClock({});
    // Each line holds the time with milliseconds, the name and the quoted value, and ends in CRLF.
    // Integers appear as decimal text and booleans as True.
    EXPECT_EQ(test::ReadBytes(dir / "barvik.csl"),
              "14:05:09.007 DeviceID = '00001A2003F100B'\r\n"
              "14:05:09.007 Init_Port_1_Error = '-2'\r\n"
              "14:05:09.007 DataAvailable = 'True'\r\n");
}

TEST(DiagnosticLog, DescribesItsDestination)
{
    DiagnosticLog log;
    log.LogFileActive = true;
    log.LogFilePath = "/opt/barvik/";
    log.LogFileName = "barvik.csl";
    EXPECT_EQ(log.DestinationDescription(), "Viewer: aus; LogFile: an (/opt/barvik/barvik.csl)");
}

TEST(ConsoleUserInterface, IsTheDefault)
{
    EXPECT_NE(dynamic_cast<ConsoleUserInterface*>(&CurrentUserInterface()), nullptr);
}

} // namespace
} // namespace barvik
