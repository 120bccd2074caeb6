/*
 * Tests TIniFile against a real file in a fresh temporary directory: each test writes raw bytes
 * with WriteBytes, calls the TIniFile methods and checks either the returned values or the exact
 * bytes left on disk with ReadBytes. The fixture's object is built before any test writes the
 * file, so reads see bytes written afterwards, and a write's result is on disk as soon as the call
 * returns. The cases cover lookup rules, where writes land, which encoding a write keeps, how
 * refused writes are reported, two processes writing at once and malformed input.
 */
#include "platform/Error.h"
#include "settings/WriteThroughIniFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace barvik {
namespace {

using test::ReadBytes;
using test::WriteBytes;

class WriteThroughIniFileTest : public ::testing::Test {
protected:
    test::TempDir dir_;
    // Members are built in declaration order, so dir_ must stay above path_ and path_ above file_,
    // or file_ would get an empty path.
    std::string path_ = dir_ / "Barvik.ini";
    TIniFile file_{path_};
};

TEST_F(WriteThroughIniFileTest, ReadsLikeTheProfileFunctions)
{
    // The input mixes a comment line, blanks around the section name, key and value, quoted and
    // unbalanced values, an empty value and a second section.
    WriteBytes(path_, "; header\r\n[ System ]\r\n  DatumsformatDeutschErzwingen  =  True  \r\nQ1=\"a b \"\r\n"
                      "Q2='x'\r\nQ3=\"unbalanced'\r\nEmpty=\r\n[DeviceIDMapping]\r\n1a2003f100b = 42\r\n");
    struct Case { const char* section; const char* key; const char* expected; };
    // Section and key match regardless of case and surrounding blanks; one pair of matching quotes
    // is stripped (Q1 keeps its inner trailing blank), an unbalanced quote stays as read, an empty
    // value gives "" rather than the default, and only a missing key or section gives the default.
    const Case cases[] = {
        {"system", "datumsformatdeutscherzwingen", "True"}, {"System", "Q1", "a b "}, {"System", "Q2", "x"},
        {"System", "Q3", "\"unbalanced'"}, {"System", "Empty", ""}, {"System", "Missing", "default"},
        {"Nope", "Q1", "default"}, {"DeviceIDMapping", "1A2003F100B", "42"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(file_.ReadString(c.section, c.key, "default"), c.expected) << c.section << "/" << c.key;
    StringList values;
    // KeyValues gives "key=value" with the key's case as stored and the blanks around "=" dropped.
    file_.ReadSectionValues("deviceidmapping", SectionView::KeyValues, values);
    EXPECT_EQ(values, (StringList{"1a2003f100b=42"}));
}

TEST_F(WriteThroughIniFileTest, SectionNameEndsAtTheFirstBracketAndTheRestStays)
{
    // Text after the closing bracket stays on the header line, and a new key goes after the
    // section's last key.
    WriteBytes(path_, "[DeviceIDMapping] ; Zuordnung\r\n1A2=42\r\n");
    EXPECT_EQ(file_.ReadString("DeviceIDMapping", "1A2", "?"), "42");
    file_.WriteString("DeviceIDMapping", "B0B", "7");
    EXPECT_EQ(ReadBytes(path_), "[DeviceIDMapping] ; Zuordnung\r\n1A2=42\r\nB0B=7\r\n");
}

TEST_F(WriteThroughIniFileTest, WritesKeepTheEncodingOfTheFile)
{
    struct Case { const char* name; std::string in; std::string value; std::string out; };
    // The value is always passed as UTF-8; the expected file keeps the file's own encoding, except
    // that a Windows-1252 file whose code page lacks the letter is rewritten entirely as UTF-8,
    // header included. Reading back returns the UTF-8 value in every case.
    const Case cases[] = {
        {"UTF-8", "[Ger\xC3\xA4te]\r\n", "\xC3\xBC", "\xEF\xBB\xBF[Ger\xC3\xA4te]\r\nK=\xC3\xBC\r\n"},
        {"Windows-1252", "[Ger\xE4te]\r\n", "\xC3\xBC", "[Ger\xE4te]\r\nK=\xFC\r\n"},
        {"Windows-1252 lacking the letter", "[Ger\xE4te]\r\n", "\xC5\x82", "\xEF\xBB\xBF[Ger\xC3\xA4te]\r\nK=\xC5\x82\r\n"},
    };
    for (const Case& c : cases) {
        WriteBytes(path_, c.in);
        file_.WriteString("Ger\xC3\xA4te", "K", c.value);
        EXPECT_EQ(ReadBytes(path_), c.out) << c.name;
        EXPECT_EQ(file_.ReadString("Ger\xC3\xA4te", "K", "?"), c.value) << c.name;
    }
}

TEST_F(WriteThroughIniFileTest, ValuesAreCutAt2047Characters)
{
    // 5000 one-byte characters become two bytes each in memory, so the cut at 2047 characters
    // leaves 4094 bytes.
    WriteBytes(path_, "[A]\r\nK=" + std::string(5000, '\xE4') + "\r\n");
    const std::string value = file_.ReadString("A", "K", "");
    EXPECT_EQ(value.size(), 2047u * 2); // "ä" takes two bytes in memory
}

TEST_F(WriteThroughIniFileTest, WritesReplaceInPlaceAppendToSectionOrAddSection)
{
    // "k" in "a" finds K regardless of case and is rewritten as "K=2" in place; "New" goes after
    // "free line" but before the blank line; section C is added at the end, and the value is
    // written as one byte, as in the Windows-1252 case.
    WriteBytes(path_, "; Kommentar\r\n[A]\r\nK = 1\r\nfree line\r\n\r\n[B]\r\nM=3\r\n");
    file_.WriteString("a", "k", "2");
    file_.WriteString("A", "New", "n");
    file_.WriteString("C", "X", "\xC3\xA4"); // "ä"
    EXPECT_EQ(ReadBytes(path_),
              "; Kommentar\r\n[A]\r\nK=2\r\nfree line\r\nNew=n\r\n\r\n[B]\r\nM=3\r\n[C]\r\nX=\xE4\r\n");
}

TEST_F(WriteThroughIniFileTest, DeleteAndEraseLeaveOtherLines)
{
    // DeleteKey removes only the matching line and does nothing for a missing key; EraseSection
    // removes B's header, its key and the blank line after it, while the comment in A stays.
    WriteBytes(path_, "[A]\r\nK=1\r\n;c\r\nL=2\r\n[B]\r\nM=3\r\n\r\n[C]\r\nN=4\r\n");
    file_.DeleteKey("A", "K");
    file_.DeleteKey("A", "Missing");
    file_.EraseSection("b");
    EXPECT_FALSE(file_.SectionExists("B"));
    EXPECT_TRUE(file_.SectionExists("A"));
    EXPECT_EQ(ReadBytes(path_), "[A]\r\n;c\r\nL=2\r\n[C]\r\nN=4\r\n");
}

TEST_F(WriteThroughIniFileTest, MissingFileIsCreatedByTheFirstWrite)
{
    // A missing file reads as defaults, and the first write creates it with the section header
    // followed by the key.
    EXPECT_EQ(file_.ReadString("A", "K", "d"), "d");
    EXPECT_FALSE(file_.SectionExists("A"));
    file_.WriteString("A", "K", "v");
    EXPECT_EQ(ReadBytes(path_), "[A]\r\nK=v\r\n");
}

TEST_F(WriteThroughIniFileTest, RefusedWriteAndEraseRaiseRefusedDeleteIsIgnored)
{
    WriteBytes(path_, "[A]\r\nK=1\r\n");
    // With the file read-only, WriteString and EraseSection throw Error with the same message,
    // DeleteKey stays silent, and the file is left untouched.
    chmod(path_.c_str(), 0444);
    const std::string expected = "In " + path_ + " kann nicht geschrieben werden";
    try {
        file_.WriteString("A", "K", "2");
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), expected);
    }
    try {
        file_.EraseSection("A");
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), expected);
    }
    EXPECT_NO_THROW(file_.DeleteKey("A", "K"));
    EXPECT_EQ(ReadBytes(path_), "[A]\r\nK=1\r\n");
}

TEST_F(WriteThroughIniFileTest, TwoProcessesWritingAtOnceLoseNothing)
{
    WriteBytes(path_, "[DeviceIDMapping]\r\n");
    constexpr int kKeysEach = 200;
    // Each process writes 200 distinct keys; 400 keys at the end means neither process's
    // read-modify-write overwrote the other's additions.
    const auto writeKeys = [this](const std::string& prefix) {
        for (int i = 0; i < kKeysEach; ++i)
            file_.WriteString("DeviceIDMapping", prefix + std::to_string(i), std::to_string(i));
    };
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit so that gtest's teardown and the fixture's destructors run
    // only in the parent.
    if (child == 0) {
        try {
            writeKeys("Kind");
        } catch (...) {
            _exit(1);
        }
        _exit(0);
    }
    writeKeys("Eltern");
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    StringList values;
    file_.ReadSectionValues("DeviceIDMapping", SectionView::KeyValues, values);
    EXPECT_EQ(values.size(), 2u * kKeysEach);
}

TEST_F(WriteThroughIniFileTest, BadInputNeverCrashes)
{
    // Inputs: NUL bytes (the length 14 is given so the string keeps them), one 1 MiB line with no
    // line break, bare CR line ends, broken headers with an empty key, and an empty file; after
    // each one, a write followed by a read must give "w".
    const std::string inputs[] = {
        std::string("\x00\x01[A]\x00\r\nK=\x00v\r\n", 14), std::string(1 << 20, 'y'), "[A]\rK=1\r[A]\rK=2\r",
        "[\r\n]\r\n=\r\n[A\r\nK\r\n", "",
    };
    for (const std::string& input : inputs) {
        WriteBytes(path_, input);
        file_.ReadString("A", "K", "d");
        file_.WriteString("A", "K", "w");
        EXPECT_EQ(file_.ReadString("A", "K", "d"), "w");
    }
}

} // namespace
} // namespace barvik
