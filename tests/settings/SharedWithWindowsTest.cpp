// A site may share the global settings file between Windows and Linux PCs; on Windows it is read and
// written through the system's profile functions (GetPrivateProfileString, WritePrivateProfileString,
// GetPrivateProfileSection). The "windows" columns below are what those functions gave for the same
// file and call (run under Wine 8.0), written down as data; Barvik must give the same, except where a
// case names its own result and says why.
#include "platform/DateTime.h"
#include "platform/DiagnosticLog.h"
#include "settings/WriteThroughIniFile.h"
#include "support/Bytes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <optional>

namespace barvik {
namespace {

using test::Bytes;
using test::ReadBytes;
using test::WriteBytes;

class SharedWithWindowsTest : public ::testing::Test {
protected:
    test::TempDir dir_;
    std::string path_ = dir_ / "Barvik.ini";
    TIniFile file_{path_};
};

TEST_F(SharedWithWindowsTest, KeyReadsGiveWhatTheProfileFunctionsGive)
{
    struct Case {
        const char* name;
        std::string file;
        const char* section;
        const char* key;
        std::string windows; // GetPrivateProfileStringA's result, shown as UTF-8
        std::optional<std::string> barvik = std::nullopt;
    };
    const Case cases[] = {
        {"UTF-8 with byte order mark", Bytes("\xEF\xBB\xBF[S]\r\nA=\xC3\xA4\r\n"), "S", "A", "ä"},
        {"Windows-1252", Bytes("[S]\r\nA=\xE4\r\n"), "S", "A", "ä"},
        {"UTF-16 little-endian", Bytes("\xFF\xFE[\0S\0]\0\r\0\n\0A\0=\0\xE4\0\r\0\n\0"), "S", "A", "ä"},
        {"UTF-16 big-endian", Bytes("\xFE\xFF\0[\0S\0]\0\r\0\n\0A\0=\0\xE4\0\r\0\n"), "S", "A", "ä"},
        // What a Linux editor saves: Windows takes it as Windows-1252; Barvik reads the editor's text
        // and adds the byte order mark at its first write, after which both agree.
        {"UTF-8 without a mark", Bytes("[S]\r\nA=\xC3\xA4\r\n"), "S", "A", "Ã¤", "ä"},
        {"section header with blanks", Bytes("[ S ]\r\nA=1\r\n"), "S", "A", "1"},
        {"section asked with blanks", Bytes("[S]\r\nA=1\r\n"), " s ", "A", "1"},
        {"key asked with blanks", Bytes("[S]\r\nA=1\r\n"), "S", " a ", "1"},
        {"key before the first section", Bytes("A=1\r\n[S]\r\nA=2\r\n"), "", "A", "1"},
        {"empty name asks no later []", Bytes("[S]\r\n[]\r\nA=2\r\n"), "", "A", "default"},
        {"quotes around a value go", Bytes("[S]\r\nID3=\"8\"\r\nID4='9'\r\n"), "S", "ID3", "8"},
    };
    for (const Case& c : cases) {
        WriteBytes(path_, c.file);
        EXPECT_EQ(file_.ReadString(c.section, c.key, "default"), c.barvik.value_or(c.windows)) << c.name;
    }
}

TEST_F(SharedWithWindowsTest, SectionReadsGiveWhatTheProfileFunctionsGive)
{
    const std::string longValue(3000, 'x');
    struct Case {
        const char* name;
        std::string file;
        const char* section;
        StringList windows;   // GetPrivateProfileSection's strings
        StringList keyValues; // the key=value view a device table asks for
        std::optional<StringList> barvik = std::nullopt;
    };
    const Case cases[] = {
        {"values as written, lines without = and =v as they stand, nothing cut",
         "[S]\r\nID3=\"8\"\r\n free text \r\n=v\r\n; Kommentar\r\n\r\n K = v \r\nLong=" + longValue + "\r\n[T]\r\nB=1\r\n",
         "S", {"ID3=\"8\"", "free text", "=v", "K=v", "Long=" + longValue},
         {"ID3=8", "K=v", "Long=" + std::string(TIniFile::kMaxValueLength, 'x')}},
        {"the lines before the first section", "; Kopf\r\nA=1\r\n[S]\r\nB=2\r\n", "", {"A=1"}, {"A=1"}},
        {"section header with blanks", "[ S ]\r\nA=1\r\n", "S", {"A=1"}, {"A=1"}},
        // The profile functions trim the name asked for a key's read, not for a section's; Barvik
        // trims both, so that a name means the same section wherever it is used.
        {"a section asked with blanks", "[ S ]\r\nA=1\r\n", " S ", {}, {"A=1"}, StringList{"A=1"}},
        {"no such section", "[S]\r\nA=1\r\n", "T", {}, {}},
    };
    for (const Case& c : cases) {
        WriteBytes(path_, c.file);
        StringList values{"stale"};
        file_.ReadSectionValues(c.section, SectionView::AsWritten, values);
        EXPECT_EQ(values, c.barvik.value_or(c.windows)) << c.name;
        file_.ReadSectionValues(c.section, SectionView::KeyValues, values);
        EXPECT_EQ(values, c.keyValues) << c.name;
    }
}

TEST_F(SharedWithWindowsTest, WritesGiveTheBytesTheProfileFunctionsGive)
{
    struct Case {
        const char* name;
        std::string before;
        const char* section;
        const char* key;
        const char* value;
        std::string windows; // the file after WritePrivateProfileString
        std::optional<std::string> barvik = std::nullopt;
        const char* windowsReads = nullptr; // the key read from the "windows" bytes, when not the value
    };
    const Case cases[] = {
        {"Windows-1252 stays Windows-1252", Bytes("[S]\r\nA=\xE4\r\n"), "S", "B", "ü",
         Bytes("[S]\r\nA=\xE4\r\nB=\xFC\r\n")},
        // Windows writes the nearest letter it has ("best fit"); Barvik keeps the letter and makes
        // the file UTF-8 with the mark, which Windows then reads as Barvik does.
        {"a letter Windows-1252 lacks", Bytes("[S]\r\nA=\xE4\r\n"), "S", "B", "Ł",
         Bytes("[S]\r\nA=\xE4\r\nB=L\r\n"), Bytes("\xEF\xBB\xBF[S]\r\nA=\xC3\xA4\r\nB=\xC5\x81\r\n"), "L"},
        {"UTF-8 with the mark stays so", Bytes("\xEF\xBB\xBF[S]\r\nA=\xC3\xA4\r\n"), "S", "B", "Ł",
         Bytes("\xEF\xBB\xBF[S]\r\nA=\xC3\xA4\r\nB=\xC5\x81\r\n")},
        // Windows takes the editor's file as Windows-1252 and leaves it unmarked.
        {"UTF-8 without a mark gains it", Bytes("[S]\r\nA=\xC3\xA4\r\n"), "S", "B", "x",
         Bytes("[S]\r\nA=\xC3\xA4\r\nB=x\r\n"), Bytes("\xEF\xBB\xBF[S]\r\nA=\xC3\xA4\r\nB=x\r\n")},
        {"UTF-16 little-endian stays so", Bytes("\xFF\xFE[\0S\0]\0\r\0\n\0A\0=\0\xE4\0\r\0\n\0"), "S", "B", "Ł",
         Bytes("\xFF\xFE[\0S\0]\0\r\0\n\0A\0=\0\xE4\0\r\0\n\0B\0=\0\x41\x01\r\0\n\0")},
        {"UTF-16 big-endian stays so", Bytes("\xFE\xFF\0[\0S\0]\0\r\0\n\0A\0=\0\xE4\0\r\0\n"), "S", "B", "x",
         Bytes("\xFE\xFF\0[\0S\0]\0\r\0\n\0A\0=\0\xE4\0\r\0\n\0B\0=\0x\0\r\0\n")},
        // The profile functions write every line anew from what they read (a header trimmed, blank
        // lines gone, a new header as asked with only its leading blanks removed); Barvik changes only
        // the line it writes. Each side reads the other's file the same.
        {"section header with blanks", Bytes("[ S ]\r\nA=1\r\n"), "S", "B", "2", Bytes("[S]\r\nA=1\r\nB=2\r\n"),
         Bytes("[ S ]\r\nA=1\r\nB=2\r\n")},
        {"section asked with blanks", Bytes("[S]\r\nA=1\r\n"), " S ", "A", "2", Bytes("[S]\r\nA=2\r\n")},
        {"new section asked with blanks", Bytes("[S]\r\nA=1\r\n"), " T ", "A", "2",
         Bytes("[S]\r\nA=1\r\n[T ]\r\nA=2\r\n"), Bytes("[S]\r\nA=1\r\n[T]\r\nA=2\r\n")},
        {"a replaced key keeps its spelling", Bytes("[S]\r\nKey = old\r\n"), "S", "KEY", "new",
         Bytes("[S]\r\nKey=new\r\n")},
        {"an unchanged value leaves the file alone", Bytes("[S]\nA = 1 \n"), "s", "a", " 1", Bytes("[S]\nA = 1 \n"),
         std::nullopt, "1"},
        {"a changed quoted value is replaced", Bytes("[S]\r\nA=\"1\"\r\n"), "S", "A", "1", Bytes("[S]\r\nA=1\r\n")},
        {"key before the first section replaced", Bytes("A=1\r\n[S]\r\nA=2\r\n"), "", "A", "3",
         Bytes("A=3\r\n[S]\r\nA=2\r\n")},
        {"key before the first section added", Bytes("; Kopf\r\nA=1\r\n\r\n[S]\r\n"), "", "B", "2",
         Bytes("; Kopf\r\nA=1\r\nB=2\r\n[S]\r\n"), Bytes("; Kopf\r\nA=1\r\nB=2\r\n\r\n[S]\r\n")},
        {"key without section in a new file", "", "", "B", "2", Bytes("B=2\r\n")},
    };
    for (const Case& c : cases) {
        WriteBytes(path_, c.before);
        file_.WriteString(c.section, c.key, c.value);
        EXPECT_EQ(ReadBytes(path_), c.barvik.value_or(c.windows)) << c.name;
        WriteBytes(path_, c.windows);
        EXPECT_EQ(file_.ReadString(c.section, c.key, "?"), c.windowsReads ? c.windowsReads : c.value) << c.name;
    }
}

TEST_F(SharedWithWindowsTest, EachSideReadsWhatTheOtherWrote)
{
    // A Windows-1252 file first written by Windows, then by Barvik with a letter Windows-1252
    // lacks, then by Windows again (the profile functions' bytes, as data), then by Barvik: every
    // value written stays readable on both sides.
    WriteBytes(path_, Bytes("[S]\r\nA=\xE4\r\n"));
    file_.WriteString("S", "B", "Ł");
    EXPECT_EQ(ReadBytes(path_), Bytes("\xEF\xBB\xBF[S]\r\nA=\xC3\xA4\r\nB=\xC5\x81\r\n"));
    WriteBytes(path_, Bytes("\xEF\xBB\xBF[S]\r\nA=\xC3\xA4\r\nB=\xC5\x81\r\nC=\xC3\xB6\r\n"));
    file_.WriteString("S", "D", "ß");
    EXPECT_EQ(file_.ReadString("S", "A", "?"), "ä");
    EXPECT_EQ(file_.ReadString("S", "B", "?"), "Ł");
    EXPECT_EQ(file_.ReadString("S", "C", "?"), "ö");
    EXPECT_EQ(ReadBytes(path_), Bytes("\xEF\xBB\xBF[S]\r\nA=\xC3\xA4\r\nB=\xC5\x81\r\nC=\xC3\xB6\r\nD=\xC3\x9F\r\n"));
}

TEST_F(SharedWithWindowsTest, LeavingWindows1252IsLoggedOnce)
{
    const DiagnosticLog saved = CodeSite();
    CodeSite().Enabled = true;
    CodeSite().LogFileActive = true;
    CodeSite().LogFilePath = dir_.Path();
    CodeSite().LogFileName = "barvik.csl";
    SetClock([] { return DateTimeParts{2024, 3, 7, 14, 5, 9, 7}; });
    WriteBytes(path_, Bytes("[S]\r\nA=\xE4\r\n"));
    file_.WriteString("S", "B", "ü");
    file_.WriteString("S", "C", "Ł");
    file_.WriteString("S", "D", "Ő");
    SetClock({});
    CodeSite() = saved;
    EXPECT_EQ(ReadBytes(dir_ / "barvik.csl"),
              "14:05:09.007 Die Datei \"" + path_ +
                  "\" ist ab jetzt UTF-8 mit Byte-Order-Mark, weil Windows-1252 ihren Text nicht halten kann.\r\n");
}

} // namespace
} // namespace barvik
