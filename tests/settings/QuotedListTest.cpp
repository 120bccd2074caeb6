#include "settings/QuotedList.h"

#include <gtest/gtest.h>

namespace barvik {
namespace {

// Q stands for the double quote in the texts below, as it reads more easily.
std::string Q(std::string text)
{
    for (char& c : text)
        if (c == 'Q')
            c = '"';
    return text;
}

TEST(SplitQuotedList, Fields)
{
    struct Case { const char* text; StringList fields; };
    const Case cases[] = {
        {"a;b", {"a", "b"}},
        {"a;;b", {"a", "", "b"}},
        {"a;b;", {"a", "b"}},
        {";", {""}},
        {"", {}},
        {" a ; b ", {" a ", " b "}},
        {"Qx;yQ;z", {"x;y", "z"}},
        {"QaQQbQ", {Q("aQb")}},
        {"QQQQQQ", {Q("QQ")}},
        {"abQc;dQe", {Q("abQc;dQe")}},
        {"Q", {""}},
        {"QQ", {""}},
        {"a;b\r\n", {"a", "b"}},
        {"a\r;\nb", {"a", "b"}},
        {"Qa\r\nbQ;c", {"a\r\r\nb", "c"}},
        {"Qa\nbQ", {"a\r\nb"}},
        // An opening quote without its closing one: the field runs to the end and keeps its quote.
        {"a;Qb;c", {"a", Q("Qb;c")}},
        {"a;Qb;c\r\n", {"a", Q("Qb;c\r\n")}},
    };
    for (const Case& c : cases) {
        StringList fields{"left over"};
        SplitQuotedList(Q(c.text), fields);
        StringList expected;
        for (const std::string& f : c.fields)
            expected.push_back(Q(f));
        EXPECT_EQ(fields, expected) << c.text;
    }
}

TEST(TakeListField, CutsTheFieldAndItsSeparatorOffTheText)
{
    std::string text = Q("Qa;bQ;c;d");
    EXPECT_EQ(TakeListField(text), Q("Qa;bQ"));
    EXPECT_EQ(text, "c;d");
    EXPECT_EQ(TakeListField(text), "c");
    EXPECT_EQ(TakeListField(text), "d");
    EXPECT_EQ(text, "");
}

TEST(UnquoteField, OnlyAFieldInQuotesChanges)
{
    EXPECT_EQ(UnquoteField(Q("Qa;bQ")), "a;b");
    EXPECT_EQ(UnquoteField(Q("Qab")), Q("Qab"));
    EXPECT_EQ(UnquoteField(Q("abQ")), Q("abQ"));
    EXPECT_EQ(UnquoteField(""), "");
}

} // namespace
} // namespace barvik
