/*
 * Exercises TMemIniFile, an in-memory image of an INI file that is loaded from a path, or from
 * given bytes, and written back by UpdateFile. The fixture gives each test its own temporary
 * directory and one file path in it. RoundTrip makes a change and undoes it, so the write-back
 * shows the canonical form the loader produces. The tests cover the parsing rules, that an
 * unchanged image leaves the file alone, that the file's encoding is kept or widened to UTF-8, and
 * that read and write failures throw Error with a German message naming the path.
 */
#include "platform/Error.h"
#include "platform/FileHelpers.h"
#include "settings/MemIniFile.h"
#include "support/Bytes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace barvik {
namespace {

using test::Bytes;
using test::ReadBytes;
using test::WriteBytes;

class MemIniFileTest : public ::testing::Test {
protected:
    // The file as written back after a change that leaves the image as it was loaded.
    std::string RoundTrip(const std::string& content)
    {
        WriteBytes(path_, content);
        TMemIniFile f(path_);
        // Writing a section and then erasing it leaves the content as it was loaded, yet still
        // makes UpdateFile write. As UnchangedFileIsNotRewritten shows, without a change the file
        // keeps its original bytes and the canonical form never appears.
        f.WriteString("Zusatz", "K", "1");
        f.EraseSection("Zusatz");
        f.UpdateFile();
        return ReadBytes(path_);
    }
    test::TempDir dir_;
    // Members are built in declaration order, so dir_ exists before this path is formed inside it.
    std::string path_ = dir_ / "Setting.Ini";
};

TEST_F(MemIniFileTest, LoadsAndWritesBackInCanonicalForm)
{
    struct Case { const char* name; std::string in; std::string out; };
    // Canonical form: header and key names lose surrounding blanks, blanks around the first = go,
    // every line ends in CRLF, and each section is followed by one blank line. The NUL case gives
    // explicit lengths (17 and 14) because a char pointer would stop at the first NUL. The value's
    // leading \x01 and \x00 and its trailing \x02 are dropped, while the inner NUL survives.
    const Case cases[] = {
        {"comments, blanks and lines before the first section go",
         "top=1\r\n; comment\r\n\r\n  [ Allgemein ]  \r\n  Sprache  =  EN  \r\n\r\n[Linear]\r\nFileName=/a b/L.txt\r\n",
         "[Allgemein]\r\nSprache=EN\r\n\r\n[Linear]\r\nFileName=/a b/L.txt\r\n\r\n"},
        {"lines without = stay inside their section",
         "[A]\r\nfree text\r\nK=V=W\r\n", "[A]\r\nfree text\r\nK=V=W\r\n\r\n"},
        {"CR-only and LF-only line ends", "[A]\rK=1\rL=2\n[B]\nM=3", "[A]\r\nK=1\r\nL=2\r\n\r\n[B]\r\nM=3\r\n\r\n"},
        {"Windows-1252 bytes survive", "[CodeSite]\r\nVerbinde\xDC" "berTPC=False\r\nX=\x80\x81\xFF\r\n",
         "[CodeSite]\r\nVerbinde\xDC" "berTPC=False\r\nX=\x80\x81\xFF\r\n\r\n"},
        {"duplicate sections and keys are kept", "[A]\r\nK=1\r\nK=2\r\n[a]\r\nK=3\r\n",
         "[A]\r\nK=1\r\nK=2\r\n\r\n[a]\r\nK=3\r\n\r\n"},
        {"an empty file stays empty", "", ""},
        {"NUL bytes and control characters around names and values go",
         std::string("[A]\r\nK=\x01\x00x\x00y\x02\r\n\x00\x00", 17), std::string("[A]\r\nK=x\x00y\r\n\r\n", 14)},
    };
    // The case name is streamed so a failure says which case broke.
    for (const Case& c : cases)
        EXPECT_EQ(RoundTrip(c.in), c.out) << c.name;
}

TEST_F(MemIniFileTest, UnchangedFileIsNotRewritten)
{
    const std::string content = "; Kommentar\r\n[Allgemein]\r\nSprache = EN\r\n";
    WriteBytes(path_, content);
    struct stat before{};
    ASSERT_EQ(stat(path_.c_str(), &before), 0);
    TMemIniFile f(path_);
    EXPECT_EQ(f.ReadString("Allgemein", "Sprache", "?"), "EN");
    // Section and key names compare without regard to case, so this targets the existing key;
    // because the value is equal, it counts as no change.
    f.WriteString("allgemein", "sprache", "EN"); // the value it already has
    // Deleting a key that is missing and erasing a section that is missing change nothing either.
    f.DeleteKey("Allgemein", "Missing");
    f.EraseSection("Missing");
    f.UpdateFile();
    struct stat after{};
    ASSERT_EQ(stat(path_.c_str(), &after), 0);
    // An equal inode rules out the file being replaced, and an equal nanosecond modification time
    // rules out it being rewritten in place.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    // The comment and the blanks around = are still there, which a canonical rewrite would have
    // dropped.
    EXPECT_EQ(ReadBytes(path_), content);
}

TEST_F(MemIniFileTest, EncodingOfTheFileIsKept)
{
    struct Case { const char* name; std::string in; std::string section; std::string value; std::string out; };
    const Case cases[] = {
        {"UTF-8 from a Linux editor stays UTF-8 and gains the byte order mark",
         "[Com-Ger\xC3\xA4te]\r\nCom31=/dev/a\n", "Com-Ger\xC3\xA4te", "/dev/b",
         "\xEF\xBB\xBF[Com-Ger\xC3\xA4te]\r\nCom31=/dev/a\r\nCom32=/dev/b\r\n\r\n"},
        {"Windows-1252 stays Windows-1252", "[Com-Ger\xE4te]\r\nCom31=/dev/a\r\n", "Com-Ger\xC3\xA4te", "/dev/b",
         "[Com-Ger\xE4te]\r\nCom31=/dev/a\r\nCom32=/dev/b\r\n\r\n"},
        {"a letter Windows-1252 lacks makes the file UTF-8", "[Com-Ger\xE4te]\r\nCom31=/dev/a\r\n",
         "Com-Ger\xC3\xA4te", "/home/pawe\xC5\x82/s",
         "\xEF\xBB\xBF[Com-Ger\xC3\xA4te]\r\nCom31=/dev/a\r\nCom32=/home/pawe\xC5\x82/s\r\n\r\n"},
        {"a byte order mark stays", "\xEF\xBB\xBF[Com-Ger\xC3\xA4te]\r\nCom31=/dev/a\r\n", "Com-Ger\xC3\xA4te",
         "/dev/b", "\xEF\xBB\xBF[Com-Ger\xC3\xA4te]\r\nCom31=/dev/a\r\nCom32=/dev/b\r\n\r\n"},
        {"UTF-16 stays UTF-16", Bytes("\xFF\xFE[\0A\0]\0\r\0\n\0" "C\0o\0m\0" "3\0" "1\0=\0x\0"), "A", "y",
         Bytes("\xFF\xFE[\0A\0]\0\r\0\n\0" "C\0o\0m\0" "3\0" "1\0=\0x\0\r\0\n\0"
               "C\0o\0m\0" "3\0" "2\0=\0y\0\r\0\n\0\r\0\n\0")},
        {"bytes that are no UTF-8 are Windows-1252", "[Com-Ger\xE4te]\r\nCom31=\xC3\xA4\xFF\r\n",
         "Com-Ger\xC3\xA4te", "/dev/b", "[Com-Ger\xE4te]\r\nCom31=\xC3\xA4\xFF\r\nCom32=/dev/b\r\n\r\n"},
    };
    for (const Case& c : cases) {
        WriteBytes(path_, c.in);
        TMemIniFile f(path_);
        // c.section is always given in UTF-8, while the file holds it in Windows-1252, UTF-8 or
        // UTF-16, so finding Com31 shows that the name matched across encodings.
        EXPECT_NE(f.ReadString(c.section, "Com31", "missing"), "missing") << c.name;
        f.WriteString(c.section, "Com32", c.value);
        f.UpdateFile();
        EXPECT_EQ(ReadBytes(path_), c.out) << c.name;

        // The same from bytes to bytes, with no file touched.
        TMemIniFile image(path_ + ".neu", c.in);
        image.WriteString(c.section, "Com32", c.value);
        // Bytes() yields the encoded image, which must equal what UpdateFile wrote for the same
        // change.
        EXPECT_EQ(image.Bytes(), c.out) << c.name;
        EXPECT_FALSE(FileExists(path_ + ".neu")) << c.name;
    }
}

TEST_F(MemIniFileTest, SectionNameEndsAtTheFirstBracket)
{
    // Text after the closing bracket is ignored, and "[ A ]b]" ends at its first bracket, giving
    // A. "x[B]" does not start with a bracket, so it and L=2 stay in section A.
    WriteBytes(path_, "[DeviceIDMapping] ; Zuordnung\r\n1A2=42\r\n  [ A ]b]\r\nK=1\r\nx[B]\r\nL=2\r\n");
    TMemIniFile f(path_);
    EXPECT_EQ(f.ReadString("DeviceIDMapping", "1A2", "?"), "42");
    EXPECT_EQ(f.ReadString("A", "K", "?"), "1");
    EXPECT_EQ(f.ReadString("A", "L", "?"), "2"); // "x[B]" is no section header
    EXPECT_FALSE(f.SectionExists("B"));
}

TEST_F(MemIniFileTest, SectionsReadWholeAndNamedWithBlanks)
{
    WriteBytes(path_, "[ S ]\r\nID3=\"8\"\r\nfree text\r\n=v\r\n; c\r\nK = v\r\n");
    TMemIniFile f(path_);
    StringList values{"stale"};
    // " s " finds [ S ] once trimmed and compared without case. The output list is replaced, not
    // appended to, so "stale" goes. AsWritten keeps each non-comment line, with blanks around =
    // removed.
    f.ReadSectionValues(" s ", SectionView::AsWritten, values);
    EXPECT_EQ(values, (StringList{"ID3=\"8\"", "free text", "=v", "K=v"}));
    // KeyValues drops lines without = as well as "=v", whose key is empty.
    f.ReadSectionValues("S", SectionView::KeyValues, values);
    EXPECT_EQ(values, (StringList{"ID3=\"8\"", "K=v"}));
    f.ReadSectionValues("T", SectionView::AsWritten, values);
    EXPECT_TRUE(values.empty());
    // The trimmed name and key update K in place, keeping its position. The new section T goes at
    // the end.
    f.WriteString(" S ", " k ", "w");
    f.WriteString(" T ", " A ", "1");
    EXPECT_EQ(f.ReadString("t", "a", "?"), "1");
    EXPECT_EQ(f.Bytes(), "[S]\r\nID3=\"8\"\r\nfree text\r\n=v\r\nK=w\r\n\r\n[T]\r\nA=1\r\n\r\n");
}

TEST_F(MemIniFileTest, ReadsFirstOfDuplicatesWithoutRegardToCase)
{
    WriteBytes(path_, "[Com-Ports]\r\nCOM1=True\r\ncom1=False\r\n[com-ports]\r\nCom2=True\r\n");
    TMemIniFile f(path_);
    EXPECT_EQ(f.ReadString("com-ports", "Com1", "?"), "True");
    // Only the first of two sections with the same name is searched, so Com2 in the second one is
    // never found.
    EXPECT_EQ(f.ReadString("Com-Ports", "Com2", "?"), "?");
    EXPECT_EQ(f.ReadString("Linear", "FileName", "d"), "d");
    // Changes the first COM1 line, the one that reads return.
    f.WriteString("COM-PORTS", "com1", "False");
    EXPECT_EQ(f.ReadString("Com-Ports", "Com1", "?"), "False");
}

TEST_F(MemIniFileTest, HugeLineAndNoLineEndDoNotHurt)
{
    const std::string big(1 << 20, 'x');
    WriteBytes(path_, "[A]\r\nK=" + big);
    TMemIniFile f(path_);
    // A 1 MiB value with no line end is read whole.
    EXPECT_EQ(f.ReadString("A", "K", "?"), big);
    WriteBytes(path_, std::string(1 << 20, '\n'));
    // A file of line ends only has no section, so the default comes back.
    EXPECT_EQ(TMemIniFile(path_).ReadString("A", "K", "?"), "?");
}

TEST_F(MemIniFileTest, MissingFileIsEmptyAndCreatedOnWrite)
{
    // A missing file loads as an empty image without throwing.
    TMemIniFile f(path_);
    EXPECT_FALSE(f.SectionExists("A"));
    f.WriteString("A", "K", "ä");
    f.UpdateFile();
    // A new file is written in Windows-1252 with no byte order mark, since this value needs
    // nothing beyond that code page.
    EXPECT_EQ(ReadBytes(path_), "[A]\r\nK=\xE4\r\n\r\n");
}

TEST_F(MemIniFileTest, ReadOnlyFileFailsAndKeepsItsContent)
{
    WriteBytes(path_, "[A]\r\nK=1\r\n");
    chmod(path_.c_str(), 0444);
    TMemIniFile f(path_);
    f.WriteString("A", "K", "2");
    try {
        f.UpdateFile();
        FAIL() << "read-only file was written";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Datei \"" + path_ + "\" kann nicht erstellt werden. Zugriff verweigert.");
    }
    // After the failed write, the file still holds its old content.
    EXPECT_EQ(ReadBytes(path_), "[A]\r\nK=1\r\n");
}

TEST_F(MemIniFileTest, UnreadableFileNamesItself)
{
    // Unlike a missing file, which loads as empty, a path that cannot be read makes the
    // constructor throw.
    ASSERT_EQ(mkdir(path_.c_str(), 0777), 0); // a directory where the file should be
    try {
        TMemIniFile f(path_);
        FAIL() << "a directory was read as a settings file";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Datei \"" + path_ + "\" kann nicht gelesen werden. Der Pfad ist ein Verzeichnis.");
    }
}

} // namespace
} // namespace barvik
