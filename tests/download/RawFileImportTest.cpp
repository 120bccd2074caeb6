#include "download/CommonLib.h"
#include "download/EngineFixture.h"
#include "download/ImportJournal.h"
#include "download/RawFileImport.h"
#include "download/ScannerTime.h"
#include "platform/Cp1252.h"
#include "platform/Error.h"
#include "platform/TerminationRequest.h"
#include "settings/QuotedList.h"
#include "support/ScriptedDriver.h"

#include <filesystem>
#include <functional>
#include <random>
#include <sys/stat.h>

namespace barvik {
namespace {

using test::ReadBytes;
using test::ScriptedDriver;
using test::WriteBytes;

TEST(ParseImportLine, TakesThreeFieldsWithAWholeNumberLast)
{
    TImportLineParser parser({"1A2003F100B=42", "B0B=7", "BAD=x", "b0b=8", "\xC3\xA4\xC3\xA4=99"});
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
        // A number that the Linear line's six digits cannot hold is no person number.
        {"999999 - 07.03.2024 14:05:09 - 31234", true, 999999, "07.03.2024 14:05:09", "31234"},
        {"1000000 - 07.03.2024 14:05:09 - 31234", true, 0, "07.03.2024 14:05:09", "31234"},
        {"-5 - 07.03.2024 14:05:09 - 31234", true, 0, "07.03.2024 14:05:09", "31234"},
        {"2147483647 - 07.03.2024 14:05:09 - 31234", true, 0, "07.03.2024 14:05:09", "31234"},
        {"42 - 07.03.2024 14:05:09 - 0", false},
        {"42 - 07.03.2024 14:05:09 - 000", false},
        {"42 - 07.03.2024 14:05:09 - -5", false},
        {"42 - 07.03.2024 14:05:09 - 12a", false},
        {"42 - 07.03.2024 14:05:09 - +5", false},
        {"42 - 07.03.2024 14:05:09 - 9223372036854775808", false},
        {"42 - 07.03.2024 14:05:09 - ", false},
        {"1A2003F100B - 07.03.2024 14:05:09 - Zeit gesetzt", false},
        {"1A2003F100B - 07.03.2024 14:05:09 - 31234 - Fehler Ung\xFCltiges Datum", false},
        {"\"1A2003F100B - 07.03.2024 14:05:09\" - 31234", false},
        {"M\xFCller - 07.03.2024 14:05:09 - 31234", true, 0, "07.03.2024 14:05:09", "31234"},
        {"\xC4\xC4 - \"07.03.2024 14:05:09\";31234", true, 99, "07.03.2024 14:05:09", "31234"},
        {"42 - 4001234", false},
        {"42-07.03.2024 14:05:09-4001234", false},
        {"", false},
        {"Person 42: 2 Barcodes erfolgreich geladen.", false},
    };
    for (const Case& c : cases) {
        const std::optional<ImportRecord> record = parser.Parse(c.line);
        ASSERT_EQ(record.has_value(), c.taken) << c.line;
        if (!record)
            continue;
        EXPECT_EQ(record->person, c.person) << c.line;
        const DateTimeParts time = ScanTimeOf(c.time);
        EXPECT_EQ(EncodeDateTime(record->time), EncodeDateTime(time)) << c.line;
        EXPECT_EQ(record->barcode, c.barcode) << c.line;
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

// Lines are cut in place eight bytes at a time; whatever the line, the record is the one the
// quoted-list rule gives.
TEST(TImportLineParser, AgreesWithTheQuotedListRule)
{
    const std::string pieces[] = {"42", " - ", ";", "\"", "07.03.2024 14:05:09", "31234", "0", " ", "\xE9", "B0B", "x"};
    TImportLineParser parser({"B0B=7", "\xC3\xA9=9", "=3"});
    EXPECT_EQ(TImportLineParser({"=3"}).Parse(" - 07.03.2024 14:05:09 - 5")->person, 3); // an empty first field first
    std::mt19937 random(24);
    for (int round = 0; round < 50000; ++round) {
        std::string line;
        for (int i = static_cast<int>(random() % 9); i > 0; --i)
            line += pieces[random() % std::size(pieces)];
        StringList fields;
        SplitQuotedList(ReplaceAll(DecodeCp1252(line), " - ", ";"), fields);
        const std::optional<ImportRecord> record = parser.Parse(line);
        const bool taken = fields.size() == 3 && !Trim(fields[2]).empty() &&
                           Trim(fields[2]).find_first_not_of("0123456789") == std::string::npos &&
                           Trim(fields[2]).find_first_not_of('0') != std::string::npos && Trim(fields[2]).size() < 19;
        ASSERT_EQ(record.has_value(), taken) << '"' << line << '"';
        if (!record)
            continue;
        EXPECT_EQ(record->barcode, Trim(fields[2])) << line;
        const std::string first = Trim(fields[0]);
        const std::int32_t number = StrToIntDef(first, 0);
        EXPECT_EQ(record->person, first == "B0B"          ? 7
                                  : first == "\xC3\xA9"   ? 9
                                  : first.empty()         ? 3
                                  : number <= 999999      ? std::max(number, 0)
                                                          : 0)
            << line;
        EXPECT_EQ(EncodeDateTimeOrZero(record->time), TimeStampToDateTime(Trim(fields[1]))) << line;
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
    std::string ImportGroupedFilesAtOnce();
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
    ASSERT_TRUE(RunImport(dir_ / "import"));
    EXPECT_EQ(messages, (StringList{"Person 7: 2 Barcodes erfolgreich geladen.",
                                    "Person 42: 2 Barcodes erfolgreich geladen."}));
    EXPECT_EQ(ReadBytes(LinearFile()), "LK-07/03/2024-16:30-1000007-3000000000000000-2000000-00-00\r\n"
                                       "AB-07/03/2024-14:05-1000042-3123400000000000-2000017-00-00\r\n");
}

TEST_F(RawFileImportTest, EmptyOrMissingDirectoryGivesNoRecord)
{
    std::filesystem::create_directories(Import(""));
    EXPECT_FALSE(RunImport(dir_ / "import"));
    EXPECT_FALSE(RunImport(dir_ / "new/folder/"));
    EXPECT_TRUE(DirectoryExists(dir_ / "new/folder"));
    EXPECT_TRUE(messages.empty());
}

// A file that cannot be opened, or is no regular file, is found before anything is written: the
// Linear file stays as it was, and the messages say so.
TEST_F(RawFileImportTest, UnreadableFileEndsTheImportWithNothingWritten)
{
    struct Case { const char* name; std::function<void(const std::string&)> make; const char* reason; };
    const Case cases[] = {
        {"a link to nowhere", [this](const std::string& path) { std::filesystem::create_symlink(dir_ / "moved-away.txt", path); },
         "Die Datei oder der Pfad wurde nicht gefunden."},
        {"a FIFO", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
         "Der Pfad ist keine gewöhnliche Datei (sondern z. B. eine FIFO oder ein Gerät)."},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(Import(""));
        std::filesystem::create_directories(Import(""));
        WriteBytes(LinearFile(), "earlier line");
        WriteBytes(Import("a.txt"), "42 - 07.03.2024 14:05:09 - 31234\r\n");
        c.make(Import("b.txt"));
        WriteBytes(Import("c.txt"), "42 - 07.03.2024 14:05:11 - 218\r\n");
        messages.clear();
        try {
            RunImport(dir_ / "import");
            ADD_FAILURE() << c.name << ": no error";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), "Datei \"" + Import("b.txt") + "\" kann nicht gelesen werden. " + c.reason)
                << c.name;
        }
        EXPECT_EQ(messages, StringList{"Der Import ist abgebrochen. In die Linear-Datei wurde nichts geschrieben."})
            << c.name;
        EXPECT_EQ(ReadBytes(LinearFile()), "earlier line") << c.name;
    }
}

// The shipped English message file says the same.
TEST_F(RawFileImportTest, FailedImportSaysSoInEnglish)
{
    std::filesystem::copy_file(SHIPPED_MESSAGE_FILE, dir_ / "Barvik_message.EN");
    tTranslate english(false);
    english.SetLanguage("EN", false);
    texts_ = DownloadTexts::Translated(english);
    const ImportPieces lineByLine{.commit = 1};
    std::filesystem::create_directories(Import(""));
    WriteBytes(Import("a.txt"), "42 - 07.03.2024 14:05:09 - 31234\r\n42 - 07.03.2024 15:05:09 - 31234\r\n");
    std::filesystem::create_symlink(dir_ / "moved-away.txt", Import("b.txt"));
    EXPECT_THROW(RunImport(dir_ / "import", lineByLine), Error);
    std::filesystem::remove(Import("b.txt"));
    WriteBytes(Import("b.txt"), "42 - 07.03.2024 16:05:09 - 31234\r\n");
    events_.message = [this](const std::string& text) {
        messages.push_back(text);
        std::filesystem::remove(Import("b.txt"));
    };
    EXPECT_THROW(RunImport(dir_ / "import", lineByLine), Error);
    EXPECT_EQ(messages, (StringList{"The import was stopped. Nothing was written to the Linear file.",
                                    "Person 42: 2 barcodes downloaded.",
                                    "The import was stopped. 1 lines are already in the Linear file. Running the same "
                                    "import again adds only the missing ones."}));
}

// A file that fails once lines are committed (here: it is removed while the file before it is read)
// leaves those lines in the Linear file, and the message counts them.
TEST_F(RawFileImportTest, ErrorAfterACommittedPieceSaysHowManyLinesAreWritten)
{
    std::filesystem::create_directories(Import(""));
    WriteBytes(Import("a.txt"), "42 - 07.03.2024 14:05:09 - 31234\r\n42 - 07.03.2024 15:05:09 - 31234\r\n");
    WriteBytes(Import("b.txt"), "42 - 07.03.2024 16:05:09 - 31234\r\n");
    events_.message = [this](const std::string& text) {
        messages.push_back(text);
        std::filesystem::remove(Import("b.txt"));
    };
    EXPECT_THROW(RunImport(dir_ / "import", {.commit = 1}), Error);
    EXPECT_EQ(messages, (StringList{"Person 42: 2 Barcodes erfolgreich geladen.",
                                    "Der Import ist abgebrochen. 1 Zeilen stehen schon in der Linear-Datei. Derselbe "
                                    "Import ergänzt beim nächsten Mal nur die fehlenden."}));
    EXPECT_EQ(ReadBytes(LinearFile()), "AB-07/03/2024-14:05-1000042-3123400000000000-2000000-00-00\r\n");
}

// The files come in the order a person expects, so that a scanner's raw logs come day by day, and a
// UTF-8 byte-order mark from an editor does not spoil the first line.
TEST_F(RawFileImportTest, NaturalOrderAndByteOrderMark)
{
    StringList names{"b.txt", "2024_10_1-A.txt", "B.txt", "a.txt", "2024_3_7-A.txt", "2024_3_10-A.txt", "x02.txt",
                     "x1.txt", "x2.txt", "\xC3\x84.txt", "\xC3\xA4.txt"};
    SortNamesNaturally(names);
    EXPECT_EQ(names, (StringList{"2024_3_7-A.txt", "2024_3_10-A.txt", "2024_10_1-A.txt", "a.txt", "B.txt", "b.txt",
                                 "x1.txt", "x02.txt", "x2.txt", "\xC3\x84.txt", "\xC3\xA4.txt"}));

    std::filesystem::create_directories(Import(""));
    WriteBytes(Import("2024_10_1-B0B.txt"), "B0B - 01.10.2024 08:00:00 - 31\r\n");
    WriteBytes(Import("2024_3_7-B0B.txt"), "\xEF\xBB\xBF" "B0B - 07.03.2024 08:00:00 - 37\r\n");
    ASSERT_TRUE(RunImport(dir_ / "import"));
    EXPECT_EQ(ReadBytes(LinearFile()), "AB-07/03/2024-08:00-1000007-3700000000000000-2000000-00-00\r\n"
                                       "AB-01/10/2024-08:00-1000007-3100000000000000-2000000-00-00\r\n");
    EXPECT_EQ(messages, (StringList{"Person 7: 1 Barcodes erfolgreich geladen.", "Person 7: 1 Barcodes erfolgreich geladen."}));
}

// Five files of 60 lines in import/, with every line end, junk lines, a byte-order mark, and groups
// of scans (two persons, up to 70 seconds apart) that run over files; the bytes of their import in
// one piece (into whole.txt), its messages in messages.
std::string RawFileImportTest::ImportGroupedFilesAtOnce()
{
    std::filesystem::create_directories(Import(""));
    std::mt19937 random(2024);
    const char* ends[] = {"\r\n", "\n", "\r"};
    TDateTime time = EncodeDateTime({2024, 2, 28, 23, 58, 0, 0});
    for (int file = 0; file < 5; ++file) {
        std::string content = file == 2 ? "\xEF\xBB\xBF" : "";
        for (int line = 0; line < 60; ++line) {
            time += static_cast<TDateTime>(random() % 70) * 1000;
            const int person = 40 + static_cast<int>(random() % 3 == 0);
            content += std::to_string(person) + " - " + FormatLogTime(DecodeDateTime(time)) + " - " +
                       (random() % 4 == 0 ? "2" : "3") + std::to_string(random() % 100000) + ends[random() % 3];
            if (random() % 10 == 0)
                content += "junk line\r\n";
        }
        WriteBytes(Import("f" + std::to_string(file) + ".txt"), content);
    }
    RunSettings whole = Settings();
    whole.linearFileName = dir_ / "whole.txt";
    EXPECT_TRUE(RunImport(dir_ / "import", {}, whole));
    return ReadBytes(dir_ / "whole.txt");
}

// Files read and lines committed in pieces of any size give the bytes of one piece: lines that run
// over a read piece, CR LF split between two pieces, groups that run over a commit and over files.
TEST_F(RawFileImportTest, PiecesGiveTheSameBytes)
{
    const std::string expected = ImportGroupedFilesAtOnce();
    const StringList wholeMessages = messages;
    ASSERT_GT(SplitLines(expected).size(), 20u);
    RunSettings settings = Settings();
    settings.linearFileName = dir_ / "pieces.txt";
    for (const ImportPieces pieces : {ImportPieces{1, 1}, ImportPieces{7, 100}, ImportPieces{64, 59}, ImportPieces{4096, 1000}}) {
        DeleteFile(settings.linearFileName);
        messages.clear();
        ASSERT_TRUE(RunImport(dir_ / "import", pieces, settings));
        EXPECT_EQ(ReadBytes(dir_ / "pieces.txt"), expected) << pieces.read << " " << pieces.commit;
        EXPECT_EQ(messages, wholeMessages);
    }
}

// An import stopped by SIGTERM after any file ends with the pieces on the disk; run again it adds
// exactly the lines still missing, also when the stop fell inside a group that runs over pieces and
// files, and removes its journal at the end.
TEST_F(RawFileImportTest, StoppedImportGoesOnWhereItStopped)
{
    const std::string expected = ImportGroupedFilesAtOnce();
    const std::string journal = ImportJournalPath(StablePath(LinearFile()));

    // After the last file there is nothing to stop. A piece of 1 byte writes each line once it ends.
    struct Stop { std::size_t piece; int afterFile; };
    for (const Stop stop : {Stop{1, 0}, Stop{1, 2}, Stop{1000, 1}, Stop{1000, 3}}) {
        SCOPED_TRACE("piece " + std::to_string(stop.piece) + ", stop after file " + std::to_string(stop.afterFile));
        DeleteFile(LinearFile());
        int files = 0;
        events_.message = [&](const std::string& text) {
            messages.push_back(text);
            if (text.find("Barcodes") != std::string::npos && files++ == stop.afterFile)
                raise(SIGTERM);
        };
        {
            const DeferredTermination deferral;
            EXPECT_THROW(RunImport(dir_ / "import", {.commit = stop.piece}), Error);
        }
        const std::string stopped = FileExists(LinearFile()) ? ReadBytes(LinearFile()) : "";
        ASSERT_TRUE(expected.starts_with(stopped));
        ASSERT_LT(stopped.size(), expected.size());
        const auto linesStopped = std::count(stopped.begin(), stopped.end(), '\n');
        ASSERT_TRUE(FileExists(journal));

        events_.message = [this](const std::string& text) { messages.push_back(text); };
        messages.clear();
        ASSERT_TRUE(RunImport(dir_ / "import", {.commit = stop.piece}));
        EXPECT_EQ(ReadBytes(LinearFile()), expected);
        EXPECT_EQ(messages.front(), "Der Import aus diesem Verzeichnis war nicht fertig geworden: " +
                                        std::to_string(linesStopped) +
                                        " Zeilen stehen schon in der Linear-Datei und werden übersprungen.");
        EXPECT_FALSE(FileExists(journal));
    }
}

// A file that changes while it is imported ends the import; nothing of it is appended. A re-run goes
// on as long as the files read before are unchanged, and refuses when one of them changed.
TEST_F(RawFileImportTest, ChangedFileEndsTheImport)
{
    std::filesystem::create_directories(Import(""));
    WriteBytes(Import("a.txt"), "42 - 07.03.2024 14:05:09 - 31234\r\n42 - 07.03.2024 15:05:09 - 31234\r\n");
    WriteBytes(Import("b.txt"), "42 - 07.03.2024 16:05:09 - 31234\r\n");
    const ImportPieces lineByLine{.commit = 1};
    const TellText collect = events_.message;
    events_.message = [this](const std::string& text) {
        messages.push_back(text);
        WriteBytes(Import("b.txt"), "42 - 07.03.2024 16:05:09 - 31234\r\n42 - 07.03.2024 17:05:09 - 31234\r\n");
    };
    try {
        RunImport(dir_ / "import", lineByLine);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Datei \"" + Import("b.txt") + "\" kann nicht gelesen werden. Sie wurde "
                                         "während des Imports geändert.");
    }
    const std::string first = "AB-07/03/2024-14:05-1000042-3123400000000000-2000000-00-00\r\n";
    EXPECT_EQ(ReadBytes(LinearFile()), first);

    // The stop fell in a.txt (its second group was open), which is unchanged.
    events_.message = collect;
    messages.clear();
    ASSERT_TRUE(RunImport(dir_ / "import"));
    EXPECT_EQ(ReadBytes(LinearFile()), first + "AB-07/03/2024-15:05-1000042-3123400000000000-2000000-00-00\r\n"
                                               "AB-07/03/2024-16:05-1000042-3123400000000000-2000000-00-00\r\n"
                                               "AB-07/03/2024-17:05-1000042-3123400000000000-2000000-00-00\r\n");
    EXPECT_EQ(messages, (StringList{"Der Import aus diesem Verzeichnis war nicht fertig geworden: 1 Zeilen stehen "
                                    "schon in der Linear-Datei und werden übersprungen.",
                                    "Person 42: 1 Barcodes erfolgreich geladen.",
                                    "Person 42: 2 Barcodes erfolgreich geladen."}));

    // Stopped again, and then a file read before is changed: nothing is imported.
    DeleteFile(LinearFile());
    events_.message = [this](const std::string& text) {
        messages.push_back(text);
        std::filesystem::remove(Import("b.txt"));
    };
    EXPECT_THROW(RunImport(dir_ / "import", lineByLine), Error);
    WriteBytes(Import("b.txt"), "42 - 07.03.2024 16:05:09 - 31234\r\n");
    WriteBytes(Import("a.txt"), "42 - 07.03.2024 14:05:09 - 31234\r\n");
    events_.message = collect;
    try {
        RunImport(dir_ / "import");
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Ein abgebrochener Import aus \"" + StablePath(dir_ / "import") + "\" in die Linear-Datei \"" +
                      StablePath(LinearFile()) + "\" ist nicht fertig, und \"" + StablePath(dir_ / "import") +
                      "/a.txt\" ist seitdem nicht mehr, wie es war. Damit keine Zeile doppelt ankommt, wird nichts "
                      "importiert. Führen Sie den Import mit den Dateien von damals zu Ende, oder entfernen Sie \"" +
                      ImportJournalPath(StablePath(LinearFile())) + "\", um neu zu beginnen (die 1 Zeilen, die der "
                      "abgebrochene Import geschrieben hat, bleiben in der Linear-Datei).");
    }
    EXPECT_EQ(ReadBytes(LinearFile()), first);
}

} // namespace
} // namespace barvik
