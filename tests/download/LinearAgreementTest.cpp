// The program writes Linear lines and log times from numbers read once; the rules read and write
// time texts step by step. Random records must give the same bytes both ways.
#include "download/Cs1504Protocol.h"
#include "download/LinearLines.h"
#include "download/ScannerTime.h"
#include "download/TextTimeRules.h"
#include "platform/Cp1252.h"
#include "platform/FormatSettings.h"

#include <gtest/gtest.h>
#include <random>

namespace barvik {
namespace {

class RandomScans {
public:
    explicit RandomScans(unsigned seed) : random_(seed) {}

    int Below(int count) { return static_cast<int>(random_() % static_cast<unsigned>(count)); }

    // A valid time: any year, leap days, and the hours around midnight and noon often.
    DateTimeParts Time()
    {
        static const int years[] = {1, 1899, 1900, 1999, 2000, 2001, 2024, 2099, 2100, 9999};
        DateTimeParts t;
        t.year = Below(3) == 0 ? 1 + Below(9999) : years[Below(10)];
        t.month = 1 + Below(12);
        t.day = Below(5) == 0 && t.month == 2 && t.year % 4 == 0 && (t.year % 100 != 0 || t.year % 400 == 0)
                    ? 29
                    : 1 + Below(28);
        static const int hours[] = {0, 11, 12, 23};
        t.hour = Below(2) == 0 ? hours[Below(4)] : Below(24);
        t.minute = Below(60);
        t.second = Below(60);
        return t;
    }

    // A time stamp text as a download or an import brings it, valid or not.
    std::string TimeStamp(const DateTimeParts& t)
    {
        switch (Below(6)) {
        case 0:
        case 1:
            return FormatLogTime(t);
        case 2: // the scanner's own text: 12-hour clock, two-digit year
            return cs1504::ScannerTimeText(t);
        case 3: { // a scanner text in other spellings: lower-case marker, four-digit year, blanks
            const int hour12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
            return ZeroPad(hour12, Below(2) + 1) + ":" + ZeroPad(t.minute, 2) + ":" + ZeroPad(t.second, 2) +
                   (t.hour < 12 ? " am " : " pm ") + ZeroPad(t.month, 2) + "/" + ZeroPad(t.day, 2) + "/" +
                   ZeroPad(t.year - 2000, 4);
        }
        case 4: { // 19 characters with the two points: any bytes elsewhere
            static const std::string alphabet = "0123456789-+$x :.";
            std::string text = FormatLogTime(t);
            for (int i = 0; i < 3; ++i) {
                const std::size_t at = static_cast<std::size_t>(Below(19));
                if (at != 2 && at != 5)
                    text[at] = alphabet[static_cast<std::size_t>(Below(static_cast<int>(alphabet.size())))];
            }
            return text;
        }
        default: { // hours and months out of range
            std::string text = FormatLogTime(t);
            text.replace(Below(2) == 0 ? 11 : 3, 2, ZeroPad(Below(100), 2));
            return text;
        }
        }
    }

    std::string Barcode()
    {
        switch (Below(8)) {
        case 0: return "2" + std::to_string(Below(1000000));
        case 1: return std::string("2") + (Below(3) == 0 ? "777777" : Below(2) == 0 ? "888888" : "999999");
        case 2: return "3" + std::to_string(Below(100000));
        case 3: { // Windows-1252 letters, line breaks, more than 100 characters
            std::string bytes = "3";
            const int length = Below(4) == 0 ? 90 + Below(30) : Below(20);
            for (int i = 0; i < length; ++i)
                bytes += static_cast<char>(Below(3) == 0 ? 0x80 + Below(128) : Below(4) == 0 ? "\r\n"[Below(2)] : '0' + Below(10));
            return DecodeCp1252(bytes);
        }
        case 4: return "2 " + std::to_string(Below(100)) + (Below(2) == 0 ? "ABC" : "");
        case 5: return "";
        default: return std::to_string(4 + Below(6)) + std::to_string(Below(100000));
        }
    }

private:
    std::mt19937 random_;
};

TEST(LinearAgreement, NumbersAndTextRulesGiveTheSameLines)
{
    RandomScans random(1504);
    for (int round = 0; round < 3000; ++round) {
        std::vector<test::TextRecord> texts;
        std::string bytes;
        TLinearLineBuilder builder(bytes);
        DateTimeParts t = random.Time();
        std::int32_t person = random.Below(3);
        const int count = 1 + random.Below(12);
        for (int i = 0; i < count; ++i) {
            static const int gaps[] = {0, 1, 59, 60, 61, 3600};
            const TDateTime next = EncodeDateTime(t) + gaps[random.Below(6)] * 1000LL;
            if (next > EncodeDateTime({9999, 12, 31, 0, 0, 0, 0}) || random.Below(10) == 0)
                t = random.Time(); // a chain that breaks
            else
                t = DecodeDateTime(next);
            if (random.Below(5) == 0)
                person = random.Below(4) == 0 ? -random.Below(1000) : random.Below(3);
            test::TextRecord text{random.Barcode(), person, random.TimeStamp(t)};
            builder.Add(text.barcode, text.person, ScanTimeOf(text.timeStamp));
            texts.push_back(text);
        }
        builder.Finish();
        const StringList expected = test::TextLinearLines(texts);
        ASSERT_EQ(bytes, EncodeCp1252(JoinLinesCrLf(expected))) << "round " << round << ", first time stamp "
                                                                << texts.front().timeStamp;
        ASSERT_EQ(builder.Lines(), expected.size());
    }
}

TEST(LinearAgreement, LogTimeFromNumbersAsThePattern)
{
    const TFormatSettings saved = FormatSettings();
    RandomScans random(7);
    for (int round = 0; round < 20000; ++round) {
        FormatSettings().TimeSeparator = round % 3 == 0 ? "." : ":";
        const DateTimeParts t = random.Time();
        ASSERT_EQ(FormatLogTime(t), FormatDateTime("dd.mm.yyyy hh:nn:ss", t));
    }
    FormatSettings() = saved;
}

} // namespace
} // namespace barvik
