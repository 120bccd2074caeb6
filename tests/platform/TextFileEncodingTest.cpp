/*
 * Tests DecodeTextFile and EncodeTextFile. Decoding picks the encoding from a byte order mark and
 * from the bytes themselves, and returns UTF-8 text. Encoding writes the text back in that
 * encoding and may change the encoding passed by reference. Round trips keep the mark, and UTF-16
 * defects become U+FFFD.
 */
#include "platform/TextFileEncoding.h"
#include "support/Bytes.h"

#include <gtest/gtest.h>

namespace barvik {
namespace {

using test::Bytes;

TEST(TextFileEncoding, DecodesAndWritesBackInTheFilesEncoding)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::string text;
        TextFileEncoding encoding;
        std::string written; // what writing the text back gives
    };
    // A lone high surrogate before 'A' decodes to U+FFFD (EF BF BD) and is written back as FD FF.
    // An odd trailing byte becomes U+FFFD the same way. NUL characters survive as zero bytes in
    // the std::string.
    const Case cases[] = {
        {"ASCII is Windows-1252", "A=1\r\n", "A=1\r\n", TextFileEncoding::Cp1252, "A=1\r\n"},
        {"a byte order mark alone", Bytes("\xEF\xBB\xBF"), "", TextFileEncoding::Utf8, Bytes("\xEF\xBB\xBF")},
        {"UTF-8 with a mark and only ASCII", Bytes("\xEF\xBB\xBF" "A"), "A", TextFileEncoding::Utf8,
         Bytes("\xEF\xBB\xBF" "A")},
        {"a mark before bytes that are no UTF-8 is Windows-1252", Bytes("\xEF\xBB\xBF\xE4"), "ï»¿ä",
         TextFileEncoding::Cp1252, Bytes("\xEF\xBB\xBF\xE4")},
        {"UTF-16 with nothing after the mark", Bytes("\xFF\xFE"), "", TextFileEncoding::Utf16LittleEndian,
         Bytes("\xFF\xFE")},
        {"a surrogate pair", Bytes("\xFF\xFE\x3D\xD8\x00\xDE"), "\xF0\x9F\x98\x80",
         TextFileEncoding::Utf16LittleEndian, Bytes("\xFF\xFE\x3D\xD8\x00\xDE")},
        {"a surrogate pair, big-endian", Bytes("\xFE\xFF\xD8\x3D\xDE\x00"), "\xF0\x9F\x98\x80",
         TextFileEncoding::Utf16BigEndian, Bytes("\xFE\xFF\xD8\x3D\xDE\x00")},
        {"a lone surrogate", Bytes("\xFF\xFE\x3D\xD8" "A\0"), "\xEF\xBF\xBD" "A", TextFileEncoding::Utf16LittleEndian,
         Bytes("\xFF\xFE\xFD\xFF" "A\0")},
        {"an odd last byte", Bytes("\xFF\xFE" "A\0B"), "A\xEF\xBF\xBD", TextFileEncoding::Utf16LittleEndian,
         Bytes("\xFF\xFE" "A\0\xFD\xFF")},
        {"NUL characters", Bytes("\xFE\xFF\0\0\0A"), Bytes("\0A"), TextFileEncoding::Utf16BigEndian,
         Bytes("\xFE\xFF\0\0\0A")},
    };
    for (const Case& c : cases) {
        const DecodedTextFile decoded = DecodeTextFile(c.bytes);
        EXPECT_EQ(decoded.text, c.text) << c.name;
        EXPECT_EQ(decoded.encoding, c.encoding) << c.name;
        // The encoding is copied because EncodeTextFile may change it. Checking it afterwards
        // shows that a decoded encoding stays as it is on rewrite.
        TextFileEncoding encoding = decoded.encoding;
        EXPECT_EQ(EncodeTextFile(decoded.text, encoding), c.written) << c.name;
        EXPECT_EQ(encoding, c.encoding) << c.name;
    }
}

TEST(TextFileEncoding, Windows1252TurnsUtf8WhereItCannotHoldTheText)
{
    struct Case {
        const char* name;
        std::string text;
        std::string bytes;
        TextFileEncoding encoding; // after writing
    };
    const Case cases[] = {
        {"letters it has", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC", "Gr\xFC\xDF" "e \x80", TextFileEncoding::Cp1252},
        {"a letter it lacks", "\xC5\x81", "\xEF\xBB\xBF\xC5\x81", TextFileEncoding::Utf8},
        {"bytes that would read back as UTF-8", "\xC3\x83\xC2\xA4", "\xEF\xBB\xBF\xC3\x83\xC2\xA4", TextFileEncoding::Utf8},
        {"bytes that would read back as UTF-16", "\xC3\xBF\xC3\xBE" "A", "\xEF\xBB\xBF\xC3\xBF\xC3\xBE" "A",
         TextFileEncoding::Utf8},
    };
    for (const Case& c : cases) {
        // Cp1252 is kept only when every character fits and the bytes would not be read back as
        // something else. "Ã¤" would give C3 A4, which is valid UTF-8, and "ÿþ" would give FF FE,
        // the UTF-16 mark. Either way the file turns into UTF-8 with a mark.
        TextFileEncoding encoding = TextFileEncoding::Cp1252;
        EXPECT_EQ(EncodeTextFile(c.text, encoding), c.bytes) << c.name;
        EXPECT_EQ(encoding, c.encoding) << c.name;
        // Reading the written bytes back always gives the original text.
        EXPECT_EQ(DecodeTextFile(c.bytes).text, c.text) << c.name;
    }
}

} // namespace
} // namespace barvik
