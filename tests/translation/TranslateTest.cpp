/*
 * Tests tTranslate against real files in a temp directory. SetLanguage loads the form and message
 * dictionaries named after the program file, creating them if missing. TranslateText looks a text
 * up and records unknown translatable texts, and SaveNewTexts writes the recorded ones back. Tests
 * cover the file format, encodings, letter case of file names, read-only and report modes, files
 * changed after loading, and a shipped directory named by an environment variable.
 */
#include "platform/FileHelpers.h"
#include "platform/ProgramPaths.h"
#include "support/Bytes.h"
#include "support/TempDir.h"
#include "translation/Translate.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <cstdlib>
#include <sys/stat.h>

namespace barvik {
namespace {

using test::Bytes;
using test::ReadBytes;
using test::WriteBytes;

// Dictionary kinds; other numbers, such as 2 and 7 below, show how other kinds are handled.
constexpr std::uint8_t kForm = tTranslate::kFormDictionary;
constexpr std::uint8_t kMessage = tTranslate::kMessageDictionary;

// The program file is <dir>/Barvik, so the language files are Barvik.XX and Barvik_message.XX.
class TranslateTest : public ::testing::Test {
protected:
    TranslateTest() { SetProgramFile(dir_ / "Barvik"); }
    ~TranslateTest() override { SetProgramFile(""); }

    // Paths of the form and message files for a language code.
    std::string Form(const std::string& code = "EN") const { return dir_ / ("Barvik." + code); }
    std::string Message(const std::string& code = "EN") const { return dir_ / ("Barvik_message." + code); }

    test::TempDir dir_;
};

TEST_F(TranslateTest, StdTouchesNoFileAndSavesNothing)
{
    // Anything but letters and digits names no language: the texts stay German.
    for (const std::string code : {"STD", "", "../EN", "/tmp/x", "E N", "EN.", "E\nN"}) {
        // Each code is rejected as STD. The text is still recorded in memory, but saving writes
        // nothing and the translator stays untranslated.
        tTranslate t(false);
        EXPECT_EQ(t.SetLanguage(code, false), "STD");
        EXPECT_EQ(t.TranslateText("Abbrechen", kForm), "Abbrechen");
        EXPECT_EQ(t.FormKeys, (StringList{"Abbrechen"})); // recorded in memory only
        t.SaveNewTexts();
        EXPECT_TRUE(t.IsUntranslated());
    }
    EXPECT_FALSE(FileExists(Form("STD")));
    EXPECT_FALSE(FileExists(dir_ / "Barvik."));
    EXPECT_FALSE(FileExists(dir_ / "Barvik.EN."));
}

TEST_F(TranslateTest, MissingFilesAreCreatedAndFilledWithTheNewTexts)
{
    tTranslate t(false);
    // Lowercase "std" is an ordinary code, so both files are created empty at once.
    EXPECT_EQ(t.SetLanguage("std", false), "std"); // another letter case is an ordinary code
    EXPECT_EQ(ReadBytes(Form("std")), "");
    EXPECT_EQ(ReadBytes(Message("std")), "");
    // The repeated text is recorded once and "10:30" is not recorded at all. New records get an
    // empty translation written as "", and a text with umlauts is written in Windows-1252.
    t.TranslateText("Abbrechen", kForm);
    t.TranslateText("Abbrechen", kForm);
    t.TranslateText("Die Zeit wurde an Geräte %0:s übertragen.", kMessage);
    t.TranslateText("10:30", kMessage);
    t.SaveNewTexts();
    EXPECT_EQ(ReadBytes(Form("std")), "Abbrechen;\"\"\r\n");
    EXPECT_EQ(ReadBytes(Message("std")), "Die Zeit wurde an Ger\xE4te %0:s \xFC" "bertragen.;\"\"\r\n");
}

TEST_F(TranslateTest, ReadsTheFileFormat)
{
    // The file has a quoted key, extra fields, a record with an empty key, a blank line, a quoted
    // LF, an escaped line break, a key with blanks, an empty translation, a Windows-1252 key, and
    // a last record with no line end.
    WriteBytes(Form(), "\"ID\";\"Kennung\"\r\n"
                       "Abbrechen;Cancel;extra;fields\r\n"
                       ";orphan translation\r\n"
                       "\r\n"
                       "\"a;b\";\"x\ny\"\r\n"
                       "Marker;one#13#10two\r\n"
                       "\" Blanks \";never\r\n"
                       "Einstellungen;\r\n"
                       "Gr\xFC\xDF" "e;Greetings\r\n"
                       "Last;Record");
    tTranslate t(false);
    ASSERT_EQ(t.SetLanguage("EN", false), "EN");
    EXPECT_EQ(t.FormKeys, (StringList{"ID", "Abbrechen", "a;b", "Marker", " Blanks ", "Einstellungen", "Grüße", "Last"}));
    EXPECT_EQ(t.FormTranslations, (StringList{"Kennung", "Cancel", "x#13#10y", "one#13#10two", "never", "", "Greetings",
                                              "Record"}));
    // Eight records were stored, the same eight shown in FormKeys.
    EXPECT_EQ(t.FormCountAtLoad, 8);

    struct Case { std::string text; std::string shown; };
    // Lookups ignore letter case, so "grüße" matches but "GRÜSSE" does not. A text is trimmed
    // before the lookup: blanks around it are put back around the result, a trailing CR LF is
    // dropped, and a key stored with blanks never matches. An empty translation shows the
    // original, and #13#10 is shown as CR LF.
    const Case cases[] = {
        {"abbrechen", "Cancel"}, {"  Abbrechen", "  Cancel"}, {"Abbrechen  ", "Cancel  "},
        {"Abbrechen\r\n", "Cancel"}, {"a;b", "x\r\ny"}, {"Marker", "one\r\ntwo"}, {"Blanks", "Blanks"},
        {"Einstellungen", "Einstellungen"}, {"GRÜSSE", "GRÜSSE"}, {"grüße", "Greetings"}, {"Last", "Record"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(t.TranslateText(c.text, kForm), c.shown) << c.text;
}

TEST_F(TranslateTest, LastRecordWithOneFieldAndNoLineEndIsNotStored)
{
    // "B" has one field and no line end, so it is dropped.
    WriteBytes(Form(), "A;1\r\nB");
    tTranslate t(false);
    t.SetLanguage("EN", false);
    EXPECT_EQ(t.FormKeys, (StringList{"A"}));
}

TEST_F(TranslateTest, LinuxLineEndsEndRecordsAndNoTranslationIsLost)
{
    // A file with LF only. All six translations load, the quoted LF becomes #13#10, and rewriting
    // ends records in CR LF but keeps the LF inside the quoted fields.
    const std::string french = "Abbrechen;Annuler\nSpeichern;Enregistrer\nSchlie\xDF" "en;Fermer\n"
                               "\"Zwei\nZeilen\";\"Deux\nlignes\"\nHilfe;Aide\nEinstellungen;Param\xE8tres\n";
    WriteBytes(Form("FR"), french);
    tTranslate t(false);
    t.SetLanguage("FR", false);
    EXPECT_EQ(t.FormTranslations,
              (StringList{"Annuler", "Enregistrer", "Fermer", "Deux#13#10lignes", "Aide", "Paramètres"}));
    EXPECT_EQ(t.TranslateText("Schließen", kForm), "Fermer");
    t.TranslateText("Neu", kForm);
    t.SaveNewTexts();
    EXPECT_EQ(ReadBytes(Form("FR")), "Abbrechen;Annuler\r\nSpeichern;Enregistrer\r\nSchlie\xDF" "en;Fermer\r\n"
                                     "\"Zwei\nZeilen\";\"Deux\nlignes\"\r\nHilfe;Aide\r\n"
                                     "Einstellungen;Param\xE8tres\r\nNeu;\"\"\r\n");
}

TEST_F(TranslateTest, FileNeverLosesTranslationsToARewrite)
{
    WriteBytes(Form(), "A;1\r\nB;2\r\n");
    tTranslate t(false);
    t.SetLanguage("EN", false);
    // A translation emptied in memory makes the save write nothing, so the file keeps both
    // translations and "Neu" is not added.
    t.FormTranslations[1].clear(); // whatever emptied the list, the file keeps what it holds
    t.TranslateText("Neu", kForm);
    t.SaveNewTexts();
    EXPECT_EQ(ReadBytes(Form()), "A;1\r\nB;2\r\n");
}

TEST_F(TranslateTest, FileEncodingIsKept)
{
    struct Case { const char* name; std::string in; std::string newText; std::string out; };
    // UTF-8 without a byte order mark gains one. Windows-1252 stays, with the new text converted
    // into it, and UTF-16 big-endian stays.
    const Case cases[] = {
        {"UTF-8 gains the byte order mark", "Gr\xC3\xBC\xC3\x9F" "e;Gr\xC3\xA9" "etings\n", "Schlie\xC3\x9F" "en",
         "\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F" "e;Gr\xC3\xA9" "etings\r\nSchlie\xC3\x9F" "en;\"\"\r\n"},
        {"UTF-8 with byte order mark", "\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F" "e;G\r\n", "Neu",
         "\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F" "e;G\r\nNeu;\"\"\r\n"},
        {"Windows-1252", "Gr\xFC\xDF" "e;G\r\n", "Schlie\xC3\x9F" "en", "Gr\xFC\xDF" "e;G\r\nSchlie\xDF" "en;\"\"\r\n"},
        {"UTF-16 big-endian", Bytes("\xFE\xFF\0G\0r\0\xFC\0\xDF\0" "e\0;\0G\0\r\0\n"), "N",
         Bytes("\xFE\xFF\0G\0r\0\xFC\0\xDF\0" "e\0;\0G\0\r\0\n\0N\0;\0\"\0\"\0\r\0\n")},
    };
    for (const Case& c : cases) {
        WriteBytes(Form(), c.in);
        tTranslate t(false);
        t.SetLanguage("EN", false);
        EXPECT_EQ(t.FormKeys.front(), "Grüße") << c.name;
        t.TranslateText(c.newText, kForm);
        t.SaveNewTexts();
        EXPECT_EQ(ReadBytes(Form()), c.out) << c.name;
    }
}

TEST_F(TranslateTest, FileNamedInAnotherLetterCaseIsUsedAndKeptUnderItsName)
{
    // A file in another letter case is found and is saved under its own name, even after the
    // program file has changed; no file under the exact name appears.
    WriteBytes(dir_ / "barvik.en", "Abbrechen;Cancel\r\n");
    tTranslate t(false);
    t.SetLanguage("EN", false);
    EXPECT_EQ(t.TranslateText("Abbrechen", kForm), "Cancel");
    t.TranslateText("Neu", kForm);
    SetProgramFile(dir_ / "Barvik (deleted)"); // the program file replaced by an update meanwhile
    t.SaveNewTexts();
    EXPECT_EQ(ReadBytes(dir_ / "barvik.en"), "Abbrechen;Cancel\r\nNeu;\"\"\r\n");
    EXPECT_FALSE(FileExists(Form()));
}

TEST_F(TranslateTest, WhatIsRecordedAndWhat)
{
    tTranslate t(false);
    t.SetLanguage("EN", false);
    // Untranslatable texts come back unchanged and are not recorded. A format string with
    // placeholders is recorded. Kind 2 is returned unchanged and not recorded. An empty first text
    // records nothing, even with a second text.
    for (const std::string text : {":", "-", "12.05.2004", "0815", "", "  "})
        EXPECT_EQ(t.TranslateText(text, kMessage), text);
    EXPECT_EQ(t.TranslateText("Zeile: %0:s - Fehler: %1:s", kMessage), "Zeile: %0:s - Fehler: %1:s");
    EXPECT_EQ(t.TranslateText("Text", 2), "Text");
    EXPECT_EQ(t.TranslateText("", kForm, "Second"), "");
    EXPECT_EQ(t.MessageKeys, (StringList{"Zeile: %0:s - Fehler: %1:s"}));
    EXPECT_TRUE(t.FormKeys.empty());
}

TEST_F(TranslateTest, SecondTextIsTheKeyAndTheFirstTheFallback)
{
    // The second text is looked up. If its translation is empty or missing, the first text is
    // returned, and a missing second text is the one recorded.
    WriteBytes(Form(), "Erster;First\r\nZweiter;Second\r\nLeer;\r\n");
    tTranslate t(false);
    t.SetLanguage("EN", false);
    EXPECT_EQ(t.TranslateText("Erster", kForm, "Zweiter"), "Second");
    EXPECT_EQ(t.TranslateText("Erster", kForm, "Leer"), "Erster");
    EXPECT_EQ(t.TranslateText("Erster", kForm, "Neu"), "Erster");
    EXPECT_EQ(t.FormKeys.back(), "Neu");
}

TEST_F(TranslateTest, ReportModeUsesTheReportFileForEveryKind)
{
    // In report mode every kind, including 7, uses Barvik_report.EN; new texts are saved there and
    // no message file is created.
    WriteBytes(dir_ / "Barvik_report.EN", "Summe;Total\r\n");
    tTranslate t(false);
    t.SetLanguage("EN", true);
    EXPECT_FALSE(FileExists(Message()));
    EXPECT_EQ(t.TranslateText("Summe", kMessage), "Total");
    EXPECT_EQ(t.TranslateText("Neu", 7), "Neu");
    t.SaveNewTexts();
    EXPECT_EQ(ReadBytes(dir_ / "Barvik_report.EN"), "Summe;Total\r\nNeu;\"\"\r\n");
    EXPECT_FALSE(FileExists(Message()));
}

TEST_F(TranslateTest, ReadOnlyCreatesAndWritesNothing)
{
    // A read-only translator accepts the language without any file and creates none.
    tTranslate t(true);
    EXPECT_EQ(t.SetLanguage("EN", false), "EN");
    t.TranslateText("Abbrechen", kForm);
    t.SaveNewTexts();
    EXPECT_FALSE(FileExists(Form()));
    EXPECT_FALSE(FileExists(Message()));
}

TEST_F(TranslateTest, UnloadableFilesFallBackToStdWithEmptyDictionaries)
{
    WriteBytes(Form(), "Abbrechen;Cancel\r\n");
    // A directory where the message file should be makes loading fail, so the language falls back
    // to STD even though the form file holds a translation.
    ASSERT_EQ(mkdir(Message().c_str(), 0777), 0); // the message file cannot be read
    tTranslate t(false);
    EXPECT_EQ(t.SetLanguage("EN", false), "STD");
    EXPECT_EQ(t.Language, "STD");
    EXPECT_EQ(t.TranslateText("Abbrechen", kForm), "Abbrechen");

    // Neither file can be opened or created, which again gives STD.
    SetProgramFile(dir_ / "no/such/dir/Barvik"); // files can be neither opened nor created
    tTranslate u(false);
    EXPECT_EQ(u.SetLanguage("EN", false), "STD");
}

TEST_F(TranslateTest, FileChangedSinceLoadingIsNotOverwritten)
{
    WriteBytes(Form(), "Abbrechen;Cancel\r\n");
    tTranslate t(false);
    t.SetLanguage("EN", false);
    t.TranslateText("Neu", kForm);
    // A translator (or a second copy of the program) saves the file in between.
    WriteBytes(Form(), "Abbrechen;Cancel\r\nNeu;New\r\n");
    t.SaveNewTexts();
    EXPECT_EQ(ReadBytes(Form()), "Abbrechen;Cancel\r\nNeu;New\r\n");

    // A file removed after loading is not created again by the save.
    DeleteFile(Message());
    t.TranslateText("Meldung", kMessage);
    t.SaveNewTexts();
    EXPECT_FALSE(FileExists(Message())); // removed since loading: stays removed
}

TEST_F(TranslateTest, NothingNewMeansNothingWritten)
{
    WriteBytes(Form(), "Abbrechen;Cancel\r\n");
    tTranslate t(false);
    t.SetLanguage("EN", false);
    t.TranslateText("Abbrechen", kForm);
    // With nothing new, saving writes nothing, even over a changed file.
    WriteBytes(Form(), "changed by hand\r\n");
    t.SaveNewTexts();
    EXPECT_EQ(ReadBytes(Form()), "changed by hand\r\n");
}

TEST_F(TranslateTest, SavingRewritesTheCanonicalFormAndIgnoresAFailedWrite)
{
    WriteBytes(Form(), "A;1;x\r\n;y\r\nM;a#13#10b\r\n007;\r\n");
    tTranslate t(false);
    t.SetLanguage("EN", false);
    t.TranslateText("Neu", kForm);
    // Saving rewrites the whole file in canonical form, with the new record appended.
    t.SaveNewTexts();
    EXPECT_EQ(ReadBytes(Form()), "A;1\r\nM;\"a\nb\"\r\n\"007\";\"\"\r\nNeu;\"\"\r\n");

    tTranslate u(false);
    u.SetLanguage("EN", false);
    u.TranslateText("Noch neuer", kForm);
    // The second save cannot write; it must neither throw nor change the file.
    chmod(Form().c_str(), 0444);
    EXPECT_NO_THROW(u.SaveNewTexts());
    EXPECT_EQ(ReadBytes(Form()), "A;1\r\nM;\"a\nb\"\r\n\"007\";\"\"\r\nNeu;\"\"\r\n");
}

TEST_F(TranslateTest, MalformedFilesNeverStopTheProgram)
{
    // Inputs are an unmatched quote, NUL bytes, a field of 1 MiB, stray high bytes, only
    // separators and line ends, and only quotes.
    const std::string inputs[] = {
        "\"unmatched;quote\r\nA;B\r\n", Bytes("A\0;\0B\r\n\0\0\0"), std::string(1 << 20, 'x') + ";y\r\n",
        "\x81\x8D\x8F;\x90\x9D\r\n", "\r\r\r;;;\n\n\n", "\"\"\"\"\"",
    };
    for (const std::string& input : inputs) {
        WriteBytes(Form(), input);
        tTranslate t(false);
        EXPECT_EQ(t.SetLanguage("EN", false), "EN");
        t.TranslateText("Abbrechen", kForm);
        t.SaveNewTexts();
        tTranslate again(false);
        again.SetLanguage("EN", false);
        // Each time the language still loads, and the new text is saved as the last key.
        EXPECT_EQ(again.FormKeys.back(), "Abbrechen");
    }
}

TEST_F(TranslateTest, TranslatorRoundTrip)
{
    // First run: the program meets its texts and records them.
    {
        // First run: the program meets its texts and records them.
        tTranslate t(false);
        t.SetLanguage("EN", false);
        t.TranslateText("Start Autom. Download", kForm);
        t.TranslateText("Kein Gerät gefunden.", kMessage);
        t.SaveNewTexts();
    }
    EXPECT_EQ(ReadBytes(Form()), "Start Autom. Download;\"\"\r\n");
    EXPECT_EQ(ReadBytes(Message()), "Kein Ger\xE4t gefunden.;\"\"\r\n");

    // The translator fills in the second column.
    WriteBytes(Form(), "Start Autom. Download;Start auto download\r\n");
    WriteBytes(Message(), "Kein Ger\xE4t gefunden.;No device found.\r\n");

    // Next run shows the translations; a second copy that rewrote the file meanwhile is kept.
    tTranslate t(false);
    t.SetLanguage("EN", false);
    EXPECT_EQ(t.TranslateText("Start Autom. Download", kForm), "Start auto download");
    EXPECT_EQ(t.TranslateText("Kein Gerät gefunden.", kMessage), "No device found.");
    t.TranslateText("Stop Autom. Download", kForm);
    // secondCopy saves first, so t finds the file changed and skips its save. "Stop Autom.
    // Download" is therefore not written.
    tTranslate secondCopy(false);
    secondCopy.SetLanguage("EN", false);
    secondCopy.TranslateText("Man. Download", kForm);
    secondCopy.SaveNewTexts();
    t.SaveNewTexts();
    EXPECT_EQ(ReadBytes(Form()), "Start Autom. Download;Start auto download\r\nMan. Download;\"\"\r\n");
}

// The installation's files under shipped/, the site's own in the data directory. An upgrade that
// ships new texts: a text the site translated keeps the site's words, one the site's file lacks or
// left empty comes from the shipped file, and only what neither translates is recorded, in the
// site's file. The shipped file is never written.
TEST_F(TranslateTest, ShippedFilesFillWhatTheSiteDoesNotTranslate)
{
    // The shipped files are only read, one of them found under another letter case.
    std::filesystem::create_directories(dir_ / "shipped");
    const std::string shippedForm = "Einstellungen;Settings\r\nSpeichern;Save\r\nAbbrechen;Cancel\r\n";
    const std::string shippedMessage = "Kein Ger\xE4t gefunden.;No device found.\r\n";
    WriteBytes(dir_ / "shipped/barvik.en", shippedForm); // found in another letter case too
    WriteBytes(dir_ / "shipped/Barvik_message.EN", shippedMessage);
    WriteBytes(Form(), "Einstellungen;Options\r\nSpeichern;\"\"\r\n");
    // The third argument, 1, replaces any value already set.
    setenv(kShippedDirectoryVariable, (dir_ / "shipped").c_str(), 1);

    tTranslate t(false);
    EXPECT_EQ(t.SetLanguage("EN", false), "EN");
    const struct {
        const char* text;
        std::uint8_t kind;
        const char* shown;
    } cases[] = {
        {"Einstellungen", kForm, "Options"},                       // the site's own wins
        {"Speichern", kForm, "Save"},                              // left empty by the site
        {" Abbrechen ", kForm, " Cancel "},                        // missing in the site's file
        {"Kein Gerät gefunden.", kMessage, "No device found."},   // no site file at all
        {"Kein Gerät gefunden.", kForm, "Kein Gerät gefunden."},  // another dictionary
        {"Schließen", kForm, "Schließen"},                          // in neither file
    };
    for (const auto& c : cases)
        EXPECT_EQ(t.TranslateText(c.text, c.kind), c.shown) << c.text;
    t.SaveNewTexts();
    // Unset right after saving, so later tests and the portable check below run without it.
    unsetenv(kShippedDirectoryVariable);

    // Only texts that neither file translates go into the site's form file. The message file was
    // created empty at load and stays empty because its text had a shipped translation.
    EXPECT_EQ(ReadBytes(Form()), "Einstellungen;Options\r\nSpeichern;\"\"\r\nKein Ger\xE4t gefunden.;\"\"\r\n"
                                 "Schlie\xDF" "en;\"\"\r\n");
    EXPECT_EQ(ReadBytes(Message()), "");
    // The shipped files are unchanged.
    EXPECT_EQ(ReadBytes(dir_ / "shipped/barvik.en"), shippedForm);
    EXPECT_EQ(ReadBytes(dir_ / "shipped/Barvik_message.EN"), shippedMessage);

    // Without the variable (a program copied into a folder) only the data directory's file counts.
    tTranslate portable(false);
    portable.SetLanguage("EN", false);
    // Without the variable, "Abbrechen", which only the shipped file translates, stays German.
    EXPECT_EQ(portable.TranslateText("Abbrechen", kForm), "Abbrechen");
}

} // namespace
} // namespace barvik
