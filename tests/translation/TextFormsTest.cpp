/*
 * Tests the #13#10 escaping of line breaks and IsTranslatable. IsTranslatable reads the
 * process-wide format settings, so its fixture saves them before each test and restores them
 * afterwards.
 */
#include "platform/FormatSettings.h"
#include "translation/TextForms.h"

#include <gtest/gtest.h>

namespace barvik {
namespace {

TEST(LineBreaks, EncodeEveryKindAndDecodeToCrLf)
{
    // CR LF, LF CR, a lone CR and a lone LF each become #13#10. Decoding turns only complete
    // #13#10 back into CR LF and leaves "#13#1" as it is.
    EXPECT_EQ(EncodeLineBreaks("a\r\nb\n\rc\rd\ne"), "a#13#10b#13#10c#13#10d#13#10e");
    EXPECT_EQ(DecodeLineBreaks("a#13#10b#13#1"), "a\r\nb#13#1");
}

class IsTranslatableTest : public ::testing::Test {
protected:
    // FormatSettings() returns the shared settings, which the tests change; restoring them keeps
    // other tests unaffected.
    void SetUp() override { saved_ = FormatSettings(); }
    void TearDown() override { FormatSettings() = saved_; }
    TFormatSettings saved_;
};

TEST_F(IsTranslatableTest, SignsBlanksNumbersDatesAndTimesAreNot)
{
    // German separators make "1.234,5" a number and "12.05.2004" a date.
    ForceGermanFormats();
    struct Case { std::string text; bool translatable; };
    // Texts made only of signs, blanks, numbers, dates, times or "$FF" are not translatable; a
    // letter such as the a in "12a" makes a text translatable.
    const Case cases[] = {
        {":", false}, {"-", false}, {"()", false}, {"<>", false}, {"€", false}, {"%?=", false},
        {"", false}, {"   ", false}, {"\t\r\n", false}, {"0815", false}, {"1.234,5", false},
        {"12.05.2004", false}, {"10:30", false}, {" 42 ", false}, {"$FF", false},
        {"Zeile: %0:s - Fehler: %1:s", true}, {"><", true}, {"Abbrechen", true}, {"12a", true},
        {"ID", true}, {"..", false}, {"1,5 kg", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsTranslatable(c.text), c.translatable) << '"' << c.text << '"';
}

TEST_F(IsTranslatableTest, FollowsTheCurrentSeparators)
{
    FormatSettings().DateSeparator = "/";
    FormatSettings().DecimalSeparator = ".";
    FormatSettings().ThousandSeparator = ",";
    FormatSettings().TimeSeparator = ":";
    // With these separators the US forms count as a date and a number, while the German number
    // with a letter added is translatable.
    EXPECT_FALSE(IsTranslatable("12/05/2004"));
    EXPECT_FALSE(IsTranslatable("1,234.5"));
    EXPECT_TRUE(IsTranslatable("1.234,5x"));
}

} // namespace
} // namespace barvik
