/*
 * Tests the import journal that records how far a directory import into the Linear file got: its
 * exact text form, which damaged texts are refused, when a re-run may resume from it, and how
 * opening the Linear file for an append uses its durable size. SampleJournal supplies one journal
 * that covers every field, including a file name that needs escaping and a negative modification
 * stamp. LinearTailTest runs in EngineFixture's program directory. Each case writes the Linear
 * file and a journal, then appends a download record through AppendLines and checks the bytes, the
 * messages and what stays in the journal.
 */
#include "download/EngineFixture.h"
#include "download/ImportJournal.h"
#include "download/LinearFile.h"
#include "platform/Error.h"
#include "support/ScriptedDriver.h"

#include <filesystem>

namespace barvik {
namespace {

using test::ReadBytes;
using test::WriteBytes;

ImportJournal SampleJournal()
{
    ImportJournal journal;
    journal.directory = "/srv/rescue/scans";
    journal.linearFile = "/var/lib/barvik/Linear.txt";
    // Each source is a name and a stamp of size and modification time; the second name holds '%'
    // and a newline so that escaping is exercised.
    journal.sources = {{"2024_3_7-B0B.txt", {1200, 1709800000123456789}}, {"a%b\nc.txt", {0, -5}}};
    journal.lines = 17;
    // Resume point {1, 96} lies inside the second source, so only the first counts as already
    // read.
    journal.resume = {1, 96};
    journal.durableSize = 4321;
    return journal;
}

TEST(ImportJournal, ExactBytes)
{
    // Every line ends with a newline, and in a Datei line the size comes before the time and the
    // escaped name comes last: '%' becomes %25 and the newline becomes %0A.
    const char* expected = "Barvik-Import 1\n"
                           "Verzeichnis=/srv/rescue/scans\n"
                           "Linear-Datei=/var/lib/barvik/Linear.txt\n"
                           "Datei=1200 1709800000123456789 2024_3_7-B0B.txt\n"
                           "Datei=0 -5 a%25b%0Ac.txt\n"
                           "Zeilen=17\n"
                           "Weiter=1 96\n"
                           "Bytes=4321\n";
    ImportJournal journal = SampleJournal();
    EXPECT_EQ(FormatImportJournal(journal), expected);
    // The second argument is only a name for error messages; formatting the parsed journal again
    // must give the same bytes.
    const ImportJournal parsed = ParseImportJournal(expected, "j");
    EXPECT_EQ(parsed.sources, journal.sources);
    EXPECT_EQ(parsed.resume, journal.resume);
    EXPECT_EQ(parsed.durableSize, journal.durableSize);
    EXPECT_EQ(parsed.lines, 17u);
    EXPECT_EQ(FormatImportJournal(parsed), expected);

    // Without a durable size the Bytes line is left out, and parsing that text gives back an empty
    // optional.
    journal.durableSize.reset(); // an opening of the Linear file dealt with its end
    EXPECT_FALSE(ParseImportJournal(FormatImportJournal(journal), "j").durableSize.has_value());
}

TEST(ImportJournal, DamagedBytesAreRefused)
{
    const std::string whole = FormatImportJournal(SampleJournal());
    // The cases are empty input, an unknown version, a cut-off or unterminated text, an unknown
    // key, malformed or negative numbers, a Weiter with one number, a Datei without a name, and a
    // short or non-hex escape.
    const std::string cases[] = {
        "",
        "Barvik-Import 2\n" + whole.substr(whole.find('\n') + 1),
        whole.substr(0, whole.find("Zeilen=")),        // cut before the resume point
        whole.substr(0, whole.size() - 1),             // the last line without its end
        whole + "Farbe=blau\n",
        whole + "Bytes=12x\n",
        whole + "Bytes=-1\n",
        whole + "Weiter=3\n",
        whole + "Datei=1 2\n",
        whole + "Verzeichnis=/a%4\n",
        whole + "Verzeichnis=/a%zz\n",
    };
    for (const std::string& bytes : cases)
        EXPECT_THROW(ParseImportJournal(bytes, "j"), Error) << bytes;
}

// A re-run goes on where the import stopped only while the files read so far are those it read.
TEST(ImportJournal, ResumesOnlyWithTheFilesReadSoFar)
{
    const ImportJournal earlier = SampleJournal();
    struct Case { const char* what; std::function<void(ImportJournal&)> change; std::string changed; };
    // The expected string names the first source that no longer matches, or the import directory
    // when the directory or Linear file differs; an empty string means a resume is allowed.
    const Case cases[] = {
        {"the same", [](ImportJournal&) {}, ""},
        {"a file after the resume point added", [](ImportJournal& j) { j.sources.push_back({"z.txt", {1, 1}}); }, ""},
        {"the resume point's file longer",
         [](ImportJournal& j) { ++j.sources[1].stamp.size; }, "/srv/rescue/scans/a%b\nc.txt"},
        {"a file read before rewritten",
         [](ImportJournal& j) { ++j.sources[0].stamp.modified; }, "/srv/rescue/scans/2024_3_7-B0B.txt"},
        {"a file read before gone", [](ImportJournal& j) { j.sources.erase(j.sources.begin()); },
         "/srv/rescue/scans/2024_3_7-B0B.txt"},
        {"another directory", [](ImportJournal& j) { j.directory = "/srv/other"; }, "/srv/rescue/scans"},
        {"another Linear file", [](ImportJournal& j) { j.linearFile = "/tmp/L.txt"; }, "/srv/rescue/scans"},
    };
    for (const Case& c : cases) {
        ImportJournal now = SampleJournal();
        c.change(now);
        EXPECT_EQ(earlier.ChangedSource(now), c.changed) << c.what;
        EXPECT_EQ(earlier.CanResume(now), c.changed.empty()) << c.what;
    }
    ImportJournal finished = earlier; // all read: every file must be as it was
    // Resume {2, 0} points past the last of the two sources, so a change to the second one now
    // also blocks a resume.
    finished.resume = {2, 0};
    ImportJournal now = earlier;
    ++now.sources[1].stamp.modified;
    EXPECT_FALSE(finished.CanResume(now));
}

// Opening the Linear file for an append (here a download's) takes off the end that an unfinished
// import left beyond its last piece on the disk, and nothing else.
class LinearTailTest : public test::EngineFixture {};

TEST_F(LinearTailTest, AnUnfinishedImportsCutPieceIsTakenOff)
{
    const std::string earlier = "AB-07/03/2024-08:00-1000007-3700000000000000-2000000-00-00\r\n";
    const std::string added = "AB-08/03/2024-10:00-1000042-3000000000000000-2000000-00-00\r\n";
    const std::string cut = "AB-18/02/2020-13:04-1000500-3000";
    // The cut text is 32 bytes long, so the first case's message reports 32 removed bytes.
    const auto cutMessage = [this](std::size_t bytes) {
        return "Die Linear-Datei \"" + LinearFile() + "\" endete mit einem halb geschriebenen Teil des abgebrochenen "
               "Imports aus \"/srv/rescue\": die letzten " + std::to_string(bytes) + " Bytes wurden entfernt. Derselbe "
               "Import ergänzt die fehlenden Zeilen, wenn er noch einmal ausgeführt wird.";
    };
    // 70 is the durable size the journal claims, which is longer than the file's actual content.
    const std::string shortMessage = "Die Linear-Datei \"" + LinearFile() + "\" ist mit " + std::to_string(earlier.size()) + " Bytes kürzer, als der "
                                     "abgebrochene Import aus \"/srv/rescue\" sie hinterlassen hat (70 Bytes). Sie "
                                     "bleibt, wie sie ist.";
    struct Case {
        const char* what;
        std::string content;
        std::optional<std::uint64_t> durable; // no value: the journal keeps no size
        bool journal = true;
        std::string after;
        StringList messages;
    };
    // Bytes beyond the durable size are taken off even when they form a whole line. A file that is
    // shorter than that size is left as it is. With no durable size, or with no journal at all,
    // the cut end stays and a line break is added before the new line.
    const Case cases[] = {
        {"a cut piece", earlier + cut, earlier.size(), true, earlier + added, {cutMessage(cut.size())}},
        {"a whole piece the journal does not know yet", earlier + added, earlier.size(), true, earlier + added,
         {cutMessage(added.size())}},
        {"as long as the last piece", earlier, earlier.size(), true, earlier + added, {}},
        {"shorter (the file was taken away meanwhile)", earlier, 70, true, earlier + added, {shortMessage}},
        {"the end already dealt with", earlier + cut, std::nullopt, true, earlier + cut + "\r\n" + added, {}},
        {"no unfinished import", earlier + cut, std::nullopt, false, earlier + cut + "\r\n" + added, {}},
    };
    for (const Case& c : cases) {
        WriteBytes(LinearFile(), c.content);
        // The journal is looked up by the Linear file's StablePath, so this key has to match what
        // the append itself computes.
        const std::string key = StablePath(LinearFile());
        // Removing any journal from the previous case keeps the cases independent of each other.
        RemoveImportJournal(key);
        if (c.journal) {
            ImportJournal journal;
            journal.directory = "/srv/rescue";
            journal.linearFile = key;
            journal.lines = 3;
            journal.resume = {0, 120};
            journal.durableSize = c.durable;
            WriteImportJournal(journal);
        }
        // The first append deals with the tail and clears the journal's durable size, so the
        // second append sees nothing left to trim.
        for (int download = 0; download < 2; ++download) { // the second one finds the end dealt with
            TSymbolData record;
            record.Barcode = "3";
            record.PersonNumber = 42;
            record.Time = kNow;
            messages.clear();
            AppendLines({record});
            if (download == 0)
                EXPECT_EQ(messages, c.messages) << c.what;
            else
                EXPECT_TRUE(messages.empty()) << c.what;
        }
        // Each of the two downloads appends the same line, which is why one more copy of added
        // follows the expected content.
        EXPECT_EQ(ReadBytes(LinearFile()), c.after + added) << c.what;
        const std::optional<ImportJournal> kept = ReadImportJournal(key);
        ASSERT_EQ(kept.has_value(), c.journal) << c.what;
        // The journal stays in place so that a re-run can resume, but its durable size is gone and
        // its resume point is unchanged.
        if (kept) { // still there for a re-run of the import, without a size
            EXPECT_FALSE(kept->durableSize.has_value()) << c.what;
            EXPECT_EQ(kept->resume, (ImportPosition{0, 120})) << c.what;
        }
    }
}

// A journal that cannot be understood is not guessed at: the Linear file stays as it is.
TEST_F(LinearTailTest, DamagedJournalStopsTheAppend)
{
    WriteBytes(LinearFile(), "AB-18/02/2020-13:04-1000500-3000");
    const std::string journal = ImportJournalPath(StablePath(LinearFile()));
    // A journal that holds only the header and a Bytes line lacks the required fields, so
    // constructing TLinearFile throws.
    WriteBytes(journal, "Barvik-Import 1\nBytes=0\n");
    try {
        TLinearFile file(LinearFile());
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Die Datei \"" + journal + "\" mit dem Stand eines Imports ist "
                                         "unvollständig. Sie wird nicht angerührt; entfernen Sie sie, wenn kein "
                                         "Import mehr fortgesetzt werden soll.");
    }
    // After the refusal, the Linear file and the journal both keep their exact bytes.
    EXPECT_EQ(ReadBytes(LinearFile()), "AB-18/02/2020-13:04-1000500-3000");
    EXPECT_EQ(ReadBytes(journal), "Barvik-Import 1\nBytes=0\n");
}

} // namespace
} // namespace barvik
