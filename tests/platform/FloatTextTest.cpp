/*
 * Checks number text under German format settings. TryStrToFloat takes only the comma as decimal
 * separator and gives nullopt for malformed, non-finite or out-of-range text. FormatGroupedNumber
 * puts dots between thousands.
 */
#include "platform/FloatText.h"
#include "support/GermanFormats.h"

#include <gtest/gtest.h>

namespace barvik {
namespace {

TEST(TryStrToFloat, ReadsTheDecimalSeparatorOfTheFormatSettings)
{
    // "1.5" and "1.000" fail because the dot is neither the decimal separator nor read as
    // grouping. "1e400" fails because it overflows a double. Surrounding blanks are allowed.
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"1234,5", 1234.5}, {" -0,25 ", -0.25}, {"+7", 7.0},         {",5", 0.5},
        {"5,", 5.0},        {"1,5E2", 150.0},   {"2e-1", 0.2},       {"1.5", std::nullopt},
        {",", std::nullopt}, {"", std::nullopt}, {"1,5,0", std::nullopt}, {"1e", std::nullopt},
        {"inf", std::nullopt}, {"nan", std::nullopt}, {"1e400", std::nullopt}, {"1.000", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(TryStrToFloat(text, test::GermanFormats()), expected) << text;
}

TEST(FormatGroupedNumber, GroupsThousandsAndKeepsSixDecimals)
{
    // Decimals are rounded to six places and trailing zeros dropped: 0.1234567 gives 0,123457 and
    // 2.0000004 gives 2.
    const std::pair<double, const char*> cases[] = {
        {0, "0"},           {999, "999"},        {1000, "1.000"},           {-1234567, "-1.234.567"},
        {1234.5, "1.234,5"}, {0.1234567, "0,123457"}, {2.0000004, "2"},   {1e15, "1.000.000.000.000.000"},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(FormatGroupedNumber(value, test::GermanFormats()), expected) << value;
}

} // namespace
} // namespace barvik
