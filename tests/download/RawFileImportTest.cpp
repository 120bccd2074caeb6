#include "download/CommonLib.h"
#include "download/EngineFixture.h"
#include "download/RawFileImport.h"
#include "platform/Error.h"
#include "settings/QuotedList.h"
#include "support/ScriptedDriver.h"

#include <filesystem>
#include <random>

namespace barvik {
namespace {

using test::ReadBytes;
using test::ScriptedDriver;
using test::WriteBytes;

TEST(ParseImportLine, TakesThreeFieldsWithAWholeNumberLast)
{
    const DeviceMappingIndex mapping({"1A2003F100B=42", "B0B=7", "BAD=x", "b0b=8"});
    struct Case { const char* line; bool taken; std::int32_t person = 0; const char* time = ""; const char* barcode = ""; };
    const Case cases[] = {
        {"42 - 07.03.2024 14:05:09 - 4001234", true, 42, "07.03.2024 14:05:09", "4001234"},
        {"42 - 07.03.2024 14:05:09 - 007", true, 42, "07.03.2024 14:05:09", "007"},
        {"42 - 07.03.2024 14:05:09 - 9223372036854775807", true, 42, "07.03.2024 14:05:09", "9223372036854775807"},
        {"  42  -  07.03.2024 14:05:09  -  4001234  ", true, 42, "07.03.2024 14:05:09", "4001234"},
        {"42 - 07.03.2024 14:05:09 - 4001234\r", true, 42, "07.03.2024 14:05:09", "4001234"},
        {"\"42\" - \"07.03.2024 14:05:09\" - 4001234", true, 42, "07.03.2024 14:05:09", "4001234"},
        {"42;07.03.2024 14:05:09;4001234", true, 42, "07.03.2024 14:05:09", "4001234"},
        // A raw device log written by Barvik: the device ID gives its person, in any letter case.
        {"1A2003F100B - 07.03.2024 14:05:09 - 31234", true, 42, "07.03.2024 14:05:09", "31234"},
        {"1a2003f100b - 07.03.2024 14:05:09 - 31234", true, 42, "07.03.2024 14:05:09", "31234"},
        {"B0B - 07.03.2024 14:05:09 - 31234", true, 7, "07.03.2024 14:05:09", "31234"},
        // Not mapped, or mapped to no number: the first field is the person number, 0 when none.
        {"CAFE - 07.03.2024 14:05:09 - 31234", true, 0, "07.03.2024 14:05:09", "31234"},
        {"BAD - 07.03.2024 14:05:09 - 31234", true, 0, "07.03.2024 14:05:09", "31234"},
        {"Meier - 07.03.2024 14:05:09 - 31234", true, 0, "07.03.2024 14:05:09", "31234"},
        {"42 - 07.03.2024 14:05:09 - 0", false},
        {"42 - 07.03.2024 14:05:09 - 000", false},
        {"42 - 07.03.2024 14:05:09 - -5", false},
        {"42 - 07.03.2024 14:05:09 - 12a", false},
        {"42 - 07.03.2024 14:05:09 - +5", false},
        {"42 - 07.03.2024 14:05:09 - 9223372036854775808", false},
        {"42 - 07.03.2024 14:05:09 - ", false},
        {"1A2003F100B - 07.03.2024 14:05:09 - Zeit gesetzt", false},
        {"1A2003F100B - 07.03.2024 14:05:09 - 31234 - Fehler Ung\xC3\xBCltiges Datum", false},
        {"42 - 4001234", false},
        {"42-07.03.2024 14:05:09-4001234", false},
        {"", false},
        {"Person 42: 2 Barcodes erfolgreich geladen.", false},
    };
    for (const Case& c : cases) {
        const std::optional<TSymbolData> record = ParseImportLine(c.line, mapping);
        ASSERT_EQ(record.has_value(), c.taken) << c.line;
        if (!record)
            continue;
        EXPECT_EQ(record->PersonNumber, c.person) << c.line;
        EXPECT_EQ(record->TimeStamp, c.time) << c.line;
        EXPECT_EQ(record->Barcode, c.barcode) << c.line;
    }
}

// Raw logs are cut in place; any line must give the fields that the quoted-list rule gives.
TEST(SplitImportLine, AgreesWithTheQuotedListRule)
{
    const std::string alphabet = "42 -;a\"\r\n";
    std::mt19937 random(1504);
    for (int round = 0; round < 20000; ++round) {
        std::string line(random() % 12, ' ');
        for (char& c : line)
            c = alphabet[random() % alphabet.size()];
        StringList expected;
        SplitQuotedList(ReplaceAll(line, " - ", ";"), expected);
        ASSERT_EQ(SplitImportLine(line), expected) << '"' << line << '"';
    }
}

TEST(MatchesFilePattern, WildcardsWithoutRegardToCase)
{
    struct Case { const char* name; const char* pattern; bool matches; };
    const Case cases[] = {
        {"scans.txt", "*.txt", true},      {"SCANS.TXT", "*.txt", true},     {"a.Txt", "*.TXT", true},
        {".txt", "*.txt", true},           {"scans.txt.log", "*.txt", false}, {"scans.log", "*.txt", false},
        {"txt", "*.txt", false},           {"a.b.txt", "*.txt", true},       {"ab", "a?", true},
        {"a", "a?", false},                {"anything", "*", true},          {"\xC3\x84nderung.txt", "\xC3\xA4*", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesFilePattern(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
}

TEST(AddTrailingBackslash, AppendsTheSeparatorOnce)
{
    EXPECT_EQ(AddTrailingBackslash("/data/import"), "/data/import/");
    EXPECT_EQ(AddTrailingBackslash("/data/import/"), "/data/import/");
    EXPECT_EQ(AddTrailingBackslash(""), "");
}

class RawFileImportTest : public test::EngineFixture {
protected:
    std::string Import(const std::string& name) const { return dir_ / ("import/" + name); }
};

TEST_F(RawFileImportTest, ListDirectoryInNameOrderWithoutRegardToCase)
{
    std::filesystem::create_directories(Import("sub.txt"));
    for (const char* name : {"b.txt", "A.TXT", ".hidden.txt", "c.log", "readme"})
        WriteBytes(Import(name), "");
    StringList names{"kept"};
    ListDirectory(names, Import("*.txt"), ListFilter::FilesOnly, false);
    EXPECT_EQ(names, (StringList{"kept", ".hidden.txt", "A.TXT", "b.txt"}));
    ListDirectory(names, Import(""), ListFilter::DirectoriesOnly, true);
    EXPECT_EQ(names, StringList{"sub.txt/"});
    ListDirectory(names, Import("*"), ListFilter::All, true);
    EXPECT_EQ(names.size(), 6u);
    ListDirectory(names, dir_ / "missing/*.txt", ListFilter::All, true);
    EXPECT_TRUE(names.empty());
}

// A raw device log that a download wrote, a file with person numbers copied from Windows
// ("*.TXT"), and files that do not count.
TEST_F(RawFileImportTest, ImportsRawLogsAndPersonFilesInNameOrder)
{
    ScriptedDriver driver;
    ScriptedDriver::Scanner scanner;
    scanner.deviceId = {0x00, 0x00, 0x01, 0xA2, 0x00, 0x3F, 0x10, 0x0B};
    scanner.packets = {ScriptedDriver::Packet("31234", {2024, 3, 7, 14, 5, 9, 0}),
                       ScriptedDriver::Packet("217", {2024, 3, 7, 14, 5, 40, 0})};
    driver.scanners[1] = scanner;
    auto reader = MakeReader(driver);
    std::string summary;
    ASSERT_TRUE(reader->DownloadAllPorts(summary));
    std::filesystem::create_directories(Import(""));
    std::filesystem::copy_file(RawLog("2024_3_7-1A2003F100B.txt"), Import("b-2024_3_7-1A2003F100B.txt"));
    std::filesystem::remove(LinearFile());

    WriteBytes(Import("a-WINDOWS.TXT"), "7 - 07.03.2024 16:30:00 - 2888888\r\n"
                                        "junk \x01\x02\xFF - - -\r\n"
                                        "7 - 07.03.2024 16:30:20 - 2777777\r\n" +
                                            std::string(100000, 'x') + "\r\n");
    WriteBytes(Import("c-notes.log"), "42 - 07.03.2024 09:00:00 - 31234\r\n");
    WriteBytes(Import("d-only-junk.txt"), "nothing to take\n");
    std::filesystem::create_directories(Import("e-directory.txt"));

    messages.clear();
    ASSERT_TRUE(reader->ImportFromDirectory(dir_ / "import"));
    EXPECT_EQ(messages, (StringList{"Person 7: 2 Barcodes erfolgreich geladen.",
                                    "Person 42: 2 Barcodes erfolgreich geladen."}));
    reader->WriteLinearFile();
    EXPECT_EQ(ReadBytes(LinearFile()), "LK-07/03/2024-16:30-1000007-3000000000000000-2000000-00-00\r\n"
                                       "AB-07/03/2024-14:05-1000042-3123400000000000-2000017-00-00\r\n");
    EXPECT_TRUE(reader->Records.empty());
}

TEST_F(RawFileImportTest, EmptyOrMissingDirectoryGivesNoRecord)
{
    ScriptedDriver driver;
    auto reader = MakeReader(driver);
    std::filesystem::create_directories(Import(""));
    EXPECT_FALSE(reader->ImportFromDirectory(dir_ / "import"));
    EXPECT_FALSE(reader->ImportFromDirectory(dir_ / "new/folder/"));
    EXPECT_TRUE(DirectoryExists(dir_ / "new/folder"));
    EXPECT_TRUE(messages.empty());
}

TEST_F(RawFileImportTest, UnreadableFileEndsTheImportWithNothingKept)
{
    ScriptedDriver driver;
    auto reader = MakeReader(driver);
    std::filesystem::create_directories(Import(""));
    WriteBytes(Import("a.txt"), "42 - 07.03.2024 14:05:09 - 31234\r\n");
    std::filesystem::create_symlink(dir_ / "moved-away.txt", Import("b.txt")); // unreadable, even for root
    WriteBytes(Import("c.txt"), "42 - 07.03.2024 14:05:11 - 218\r\n");
    try {
        reader->ImportFromDirectory(dir_ / "import");
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Datei \"" + Import("b.txt") + "\" kann nicht gelesen werden. ", 0), 0u)
            << e.what();
    }
    EXPECT_TRUE(reader->Records.empty());
}

} // namespace
} // namespace barvik
