/*
 * Tests the CSV helpers. QuoteCsvField decides when a value needs quotes and doubles any quotes
 * inside it, and UnquoteCsvField reverses this. ReadCsvField splits a stream into raw fields,
 * setting flags at the end of each record and at the end of the stream. ReadAll calls ReadCsvField
 * until the end of the stream so that a whole sequence of fields can be compared at once.
 */
#include "translation/ExportHelpLib.h"

#include <gtest/gtest.h>

namespace barvik {
namespace {

TEST(QuoteCsvField, QuotesOnlyWhatNeedsIt)
{
    struct Case { std::string value; std::string written; };
    // Values get quotes when they are empty, are "ID" in any letter case (but not "IDs"), have
    // leading zeros or a hex prefix, end in a blank or tab, or hold a separator, line break or
    // quote. "0", "10" and a leading blank stay bare. Inside quotes, CR LF is written as LF and a
    // lone CR is dropped; NUL is dropped everywhere.
    const Case cases[] = {
        {"Abbrechen", "Abbrechen"},
        {"", "\"\""},
        {"ID", "\"ID\""},
        {"id", "\"id\""},
        {"IDs", "IDs"},
        {"007", "\"007\""},
        {"00", "\"00\""},
        {"0x1A", "\"0x1A\""},
        {"0", "0"},
        {"10", "10"},
        {"ende ", "\"ende \""},
        {"tab\t", "\"tab\t\""},
        {" anfang", " anfang"},
        {"a;b", "\"a;b\""},
        {"Zeile\r\nzwei", "\"Zeile\nzwei\""},
        {"nur\rCR", "\"nurCR\""},
        {"\"", "\"\"\"\""},
        {"sagt \"ja\"", "\"sagt \"\"ja\"\"\""},
        {std::string("N\0U\0L", 5), "NUL"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuoteCsvField(c.value), c.written) << c.value;
}

TEST(UnquoteCsvField, UndoesTheQuoting)
{
    struct Case { std::string field; std::string value; };
    // A lone quote gives the empty value, a quote at only one end is kept as it is, and LF inside
    // quotes comes back as CR LF.
    const Case cases[] = {
        {"plain", "plain"},       {"\"\"", ""},           {"\"", ""},
        {"\"\"\"\"", "\""},       {"\"a;b\"", "a;b"},     {"\"x\ny\"", "x\r\ny"},
        {"\"x\r\ny\"", "x\r\ny"}, {"\"open", "\"open"},   {"close\"", "close\""},
        {"\"a\"\"\"\"b\"", "a\"\"b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UnquoteCsvField(c.field), c.value) << c.field;
    // Round trips for values the quoting keeps intact; the two lines after it show the ones it
    // does not: a bare LF comes back as CR LF and a bare CR is lost.
    for (const std::string value : {"", "ID", "a;b", "x\r\ny", "\"", "007", "end "})
        EXPECT_EQ(UnquoteCsvField(QuoteCsvField(value)), value);
    EXPECT_EQ(UnquoteCsvField(QuoteCsvField("bare\nLF")), "bare\r\nLF");
    EXPECT_EQ(UnquoteCsvField(QuoteCsvField("bare\rCR")), "bareCR");
}

// One result of ReadCsvField, with the two flags as they stood right after that field.
struct Field {
    std::string text;
    bool endOfLine;
    bool endOfFile;
    bool operator==(const Field&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Field& f)
{
    // Lets gtest print fields in failure messages; the flags are printed as 0 or 1.
    return out << '[' << f.text << ' ' << f.endOfLine << f.endOfFile << ']';
}

// Uses ';' as the separator. Even an empty stream yields one empty field with both flags set.
std::vector<Field> ReadAll(const std::string& bytes)
{
    StringByteReader stream(bytes);
    std::vector<Field> fields;
    bool eol = false;
    bool eof = false;
    while (!eof) {
        std::string text = ReadCsvField(stream, eol, eof, ';');
        fields.push_back({text, eol, eof});
    }
    return fields;
}

TEST(ReadCsvField, SplitsFieldsAndRecords)
{
    struct Case { const char* name; std::string bytes; std::vector<Field> fields; };
    // Fields come back raw, with their quotes. A trailing line end adds a final empty field. NUL
    // is dropped outside quotes and kept inside them, and a quote in the middle of a field
    // switches quoting on and off.
    const Case cases[] = {
        {"two records", "a;b\r\nc;d", {{"a", false, false}, {"b", true, false}, {"c", false, false}, {"d", true, true}}},
        {"empty stream", "", {{"", true, true}}},
        {"quoted separator and line break", "\"x;\r\ny\";z\r\n",
         {{"\"x;\r\ny\"", false, false}, {"z", true, false}, {"", true, true}}},
        {"unclosed quote runs to the end", "\"a;b\r\nc", {{"\"a;b\r\nc", true, true}}},
        {"closing quote is the last byte", "\"q\"", {{"\"q\"", true, true}}},
        {"bare LF ends a record", "a\nb;c", {{"a", true, false}, {"b", false, false}, {"c", true, true}}},
        {"CR LF is one record end, CR alone another", "a\r\n\r\nb\rc",
         {{"a", true, false}, {"", true, false}, {"b", true, false}, {"c", true, true}}},
        {"NUL outside quotes is dropped", std::string("a\0b;\"\0\"", 7),
         {{"ab", false, false}, {std::string("\"\0\"", 3), true, true}}},
        {"quote inside a field switches", "ab\"c;d\"e;f", {{"ab\"c;d\"e", false, false}, {"f", true, true}}},
        {"blanks stay", " a ; b ", {{" a ", false, false}, {" b ", true, true}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadAll(c.bytes), c.fields) << c.name;
}

TEST(ReadCsvField, QuotedFieldWithSeparatorAndLineBreakSurvivesUnquoting)
{
    // The quoted field is read whole, separator and LF included, and unquoting turns its LF into
    // CR LF.
    StringByteReader stream("\"Zeile: 1;\nzwei\";x\r\n");
    bool eol = false;
    bool eof = false;
    EXPECT_EQ(UnquoteCsvField(ReadCsvField(stream, eol, eof, ';')), "Zeile: 1;\r\nzwei");
}

} // namespace
} // namespace barvik
