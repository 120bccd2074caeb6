/*
 * Tests ParseLanguageFile and LanguageFileBytes as a pair. Bytes are parsed into parallel key and
 * translation lists plus the encoding detected; at most one record is added, and the lists are
 * serialized again. The last check shows that LanguageFileBytes can change the encoding passed to
 * it, to UTF-8 when a text does not fit Windows-1252.
 */
#include "support/Bytes.h"
#include "translation/LanguageFile.h"

#include <gtest/gtest.h>

namespace barvik {
namespace {

using test::Bytes;

// A language file from bytes to records and back to bytes, with no file touched: the canonical
// form, in the encoding the file came in unless a text needs UTF-8.
TEST(LanguageFile, RecordsFromBytesAndBackToBytes)
{
    struct Case {
        const char* name;
        std::string in;
        StringList added; // key and translation appended after reading
        StringList keys;
        StringList translations;
        TextFileEncoding read;
        std::string out;
        TextFileEncoding written;
    };
    // Canonical form: extra fields and records with an empty key are dropped, a translation
    // holding #13#10 is written quoted with LF, "007" is quoted, and an empty translation is
    // written as "".
    const Case cases[] = {
        {"canonical form", "A;1;x\r\n;y\r\nM;a#13#10b\r\n007;\r\n", {}, {"A", "M", "007"}, {"1", "a#13#10b", ""},
         TextFileEncoding::Cp1252, "A;1\r\nM;\"a\nb\"\r\n\"007\";\"\"\r\n", TextFileEncoding::Cp1252},
        {"Windows-1252 stays", "Gr\xFC\xDF" "e;Gr\xFC\xDF" "e\n", {}, {"Grüße"}, {"Grüße"}, TextFileEncoding::Cp1252,
         "Gr\xFC\xDF" "e;Gr\xFC\xDF" "e\r\n", TextFileEncoding::Cp1252},
        {"UTF-8 stays and gains the byte order mark", "Gr\xC3\xBC\xC3\x9F" "e;x\r\n", {}, {"Grüße"}, {"x"},
         TextFileEncoding::Utf8, "\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F" "e;x\r\n", TextFileEncoding::Utf8},
        {"a text Windows-1252 lacks makes it UTF-8 with the mark", "A;\xE4\r\n", {"B", "pawe\xC5\x82"}, {"A"}, {"ä"},
         TextFileEncoding::Cp1252, "\xEF\xBB\xBF" "A;\xC3\xA4\r\nB;pawe\xC5\x82\r\n", TextFileEncoding::Utf8},
        {"UTF-16 stays UTF-16", Bytes("\xFF\xFE" "A\0;\0\xE4\0\r\0\n\0"), {"B", "\xC5\x82"}, {"A"}, {"ä"},
         TextFileEncoding::Utf16LittleEndian,
         Bytes("\xFF\xFE" "A\0;\0\xE4\0\r\0\n\0" "B\0;\0\x42\x01\r\0\n\0"),
         TextFileEncoding::Utf16LittleEndian},
    };
    for (const Case& c : cases) {
        StringList keys;
        StringList translations;
        TextFileEncoding encoding = ParseLanguageFile(c.in, keys, translations);
        EXPECT_EQ(keys, c.keys) << c.name;
        EXPECT_EQ(translations, c.translations) << c.name;
        EXPECT_EQ(encoding, c.read) << c.name;
        // added holds a key at [0] and its translation at [1]. It is appended after parsing, so it
        // affects only the written bytes.
        if (!c.added.empty()) {
            keys.push_back(c.added[0]);
            translations.push_back(c.added[1]);
        }
        // Records always end in CR LF on output, even when the input used a bare LF.
        EXPECT_EQ(LanguageFileBytes(keys, translations, encoding), c.out) << c.name;
        EXPECT_EQ(encoding, c.written) << c.name;
    }
}

} // namespace
} // namespace barvik
