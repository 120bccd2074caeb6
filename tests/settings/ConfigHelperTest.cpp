/*
 * Tests the helpers that read and write a TMemIniFile. A missing or sentinel entry, or a bad
 * boolean, is replaced by the default and written back. A bad boolean is reported once through the
 * error callback. Every helper accepts a null file, does nothing and reports nothing.
 */
#include "settings/ConfigHelper.h"
#include "settings/MemIniFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace barvik {
namespace {

TEST(StrToBoolStrict, AcceptsOnlyTheKnownForms)
{
    // True and False in any case, or 1, -1 and 0, with surrounding whitespace (CR/LF and tab
    // included) trimmed. Anything else, even "01", throws EConvertError with the message checked
    // below.
    struct Case { const char* text; int expected; }; // -1: conversion error
    const Case cases[] = {
        {"True", 1}, {" TRUE ", 1}, {"true", 1}, {"-1", 1}, {"1", 1}, {"\t1\r\n", 1},
        {"False", 0}, {"fAlSe", 0}, {"0", 0},
        {"", -1}, {"yes", -1}, {"ja", -1}, {"2", -1}, {"01", -1}, {"Tru e", -1},
    };
    for (const Case& c : cases) {
        if (c.expected < 0) {
            try {
                StrToBoolStrict(c.text);
                ADD_FAILURE() << "accepted \"" << c.text << '"';
            } catch (const EConvertError& e) {
                EXPECT_STREQ(e.what(), "Ungütiger BooleanWert");
            }
        } else {
            EXPECT_EQ(StrToBoolStrict(c.text), c.expected == 1) << '"' << c.text << '"';
        }
    }
    EXPECT_EQ(BoolToText(true), "True");
    EXPECT_EQ(BoolToText(false), "False");
}

class ConfigHelperTest : public ::testing::Test {
protected:
    // Writes the content to disk and opens a fresh TMemIniFile on it. This destroys the previous
    // object, so a reference from an earlier call must not be used afterwards.
    TMemIniFile& File(const std::string& content)
    {
        test::WriteBytes(dir_ / "test.ini", content);
        file_ = std::make_unique<TMemIniFile>(dir_ / "test.ini");
        return *file_;
    }
    // Collects each reported message so tests can count the reports.
    ErrorCallback Recorder()
    {
        return [this](const std::string& text) { messages.push_back(text); };
    }

    test::TempDir dir_;
    std::unique_ptr<TMemIniFile> file_;
    std::vector<std::string> messages;
};

TEST_F(ConfigHelperTest, MissingKeyIsCreatedWithTheDefault)
{
    TMemIniFile& f = File("[Allgemein]\r\nSprache=EN\r\n");
    EXPECT_EQ(IniReadString(&f, Recorder(), "Allgemein", "Sprache", "STD"), "EN");
    // A missing key returns the default and stores it in the file; a boolean default is stored as
    // True or False.
    EXPECT_EQ(IniReadString(&f, Recorder(), "Linear", "FileName", "/x/Linear.txt"), "/x/Linear.txt");
    EXPECT_EQ(f.ReadString("Linear", "FileName", "?"), "/x/Linear.txt");
    EXPECT_TRUE(IniReadBool(&f, Recorder(), "Allgemein", "Autodownload", true));
    EXPECT_EQ(f.ReadString("Allgemein", "Autodownload", "?"), "True");
    EXPECT_TRUE(messages.empty());
}

TEST_F(ConfigHelperTest, EmptyValueIsTextButNoBoolean)
{
    // An empty value is a valid string and is returned as it is. For a boolean it is an error: it
    // is reported once and replaced by the default, written as False.
    TMemIniFile& f = File("[A]\r\nS=\r\nB=\r\n");
    EXPECT_EQ(IniReadString(&f, Recorder(), "A", "S", "default"), "");
    EXPECT_EQ(f.ReadString("A", "S", "?"), "");
    EXPECT_FALSE(IniReadBool(&f, Recorder(), "A", "B", false));
    EXPECT_EQ(f.ReadString("A", "B", "?"), "False");
    ASSERT_EQ(messages.size(), 1u);
}

TEST_F(ConfigHelperTest, UnreadableBooleanIsResetOnceWithTheMessage)
{
    TMemIniFile& f = File("[Allgemein]\r\nAutodownload=ja\r\n");
    // The first read reports and writes True back, so the second read finds a valid value and adds
    // no message.
    EXPECT_TRUE(IniReadBool(&f, Recorder(), "Allgemein", "Autodownload", true));
    EXPECT_TRUE(IniReadBool(&f, Recorder(), "Allgemein", "Autodownload", true));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Beim Lesen des Ini-Eintrag [Allgemein]Autodownload trat ein Fehler aus. Der Eintrag wird "
                           "auf den Standardwert zurückgesetzt. Dieser Fehler wird beim nächsten Programmstart behoben.");
    EXPECT_EQ(f.ReadString("Allgemein", "Autodownload", "?"), "True");
    // Without a callback the entry is repaired without any report.
    EXPECT_FALSE(IniReadBool(&f, nullptr, "X", "Y", false)); // no callback: repaired silently
}

TEST_F(ConfigHelperTest, SentinelValueCountsAsMissing)
{
    // Only the exact lower-case #empty# counts as missing and is replaced by the default; #EMPTY#
    // is returned literally.
    TMemIniFile& f = File("[A]\r\nK=#empty#\r\nL=#EMPTY#\r\n");
    EXPECT_EQ(IniReadString(&f, Recorder(), "A", "K", "d"), "d");
    EXPECT_EQ(f.ReadString("A", "K", "?"), "d");
    EXPECT_EQ(IniReadString(&f, Recorder(), "A", "L", "d"), "#EMPTY#");
}

TEST_F(ConfigHelperTest, EmptySectionOrKeyNameGivesTheDefaultAndCreatesNothing)
{
    TMemIniFile& f = File("");
    // An empty section or key name gives the default and creates no section.
    EXPECT_EQ(IniReadString(&f, Recorder(), "", "K", "d"), "d");
    EXPECT_EQ(IniReadString(&f, Recorder(), "A", "", "d"), "d");
    EXPECT_FALSE(f.SectionExists("A"));
    EXPECT_FALSE(f.SectionExists(""));
}

TEST_F(ConfigHelperTest, ReadSectionCreatesAMissingSectionEmpty)
{
    TMemIniFile& f = File("[DeviceIDMapping]\r\n1A2003F100B=42\r\nFF=7\r\n");
    StringList list{"stale"};
    // The section name matches ignoring case. The list is replaced, not appended to, and gets
    // key=value lines in file order.
    IniReadSection(&f, Recorder(), "deviceidmapping", SectionView::KeyValues, list);
    EXPECT_EQ(list, (StringList{"1A2003F100B=42", "FF=7"}));
    // A missing section is created empty and the list is cleared.
    IniReadSection(&f, Recorder(), "Neu", SectionView::KeyValues, list);
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(f.SectionExists("Neu"));
    f.UpdateFile();
    // Sections are written with CRLF and a blank line after each, and a new section goes at the
    // end.
    EXPECT_EQ(test::ReadBytes(dir_ / "test.ini"), "[DeviceIDMapping]\r\n1A2003F100B=42\r\nFF=7\r\n\r\n[Neu]\r\n\r\n");
}

TEST_F(ConfigHelperTest, AbsentFileGivesDefaultsAndDoesNothing)
{
    StringList list{"stale"};
    // With a null file every helper returns its default or an empty result and reports nothing.
    EXPECT_EQ(IniReadString(nullptr, Recorder(), "A", "K", "d"), "d");
    EXPECT_TRUE(IniReadBool(nullptr, Recorder(), "A", "K", true));
    IniWriteString(nullptr, Recorder(), "A", "K", "v");
    IniWriteBool(nullptr, Recorder(), "A", "K", true);
    IniResetEntry(nullptr, Recorder(), "A", "K", "v");
    IniEraseSection(nullptr, Recorder(), "A");
    IniDeleteKey(nullptr, Recorder(), "A", "K");
    EXPECT_FALSE(IniSectionExists(nullptr, Recorder(), "A"));
    IniReadSection(nullptr, Recorder(), "A", SectionView::AsWritten, list);
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(messages.empty());
}

TEST_F(ConfigHelperTest, WritesEraseAndDelete)
{
    TMemIniFile& f = File("[A]\r\nK=1\r\nL=2\r\n[B]\r\nM=3\r\n");
    IniWriteBool(&f, Recorder(), "A", "K", false);
    IniDeleteKey(&f, Recorder(), "A", "L");
    // Erasing "b" removes section B ignoring case, so only A remains, with K=False.
    IniEraseSection(&f, Recorder(), "b");
    EXPECT_TRUE(IniSectionExists(&f, Recorder(), "a"));
    f.UpdateFile();
    EXPECT_EQ(test::ReadBytes(dir_ / "test.ini"), "[A]\r\nK=False\r\n\r\n");
}

} // namespace
} // namespace barvik
