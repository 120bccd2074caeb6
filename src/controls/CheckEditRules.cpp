/*
 * Holds the widget-free rules of the validated edit box. FilterChar judges each typed character
 * against the text so far and runs the date box's "+" and "-" commands. ValidateText completes the
 * entry through NormalizeText, runs the mode's own test and then applies, in that order, the empty
 * rule, thousands grouping and eClearField. Every result depends only on the text, the rules, the
 * format settings and the "now" passed in.
 */
#include "controls/CheckEditRules.h"

#include "platform/DateTimeParsing.h"
#include "platform/Error.h"
#include "platform/FloatText.h"
#include "platform/TextUtils.h"

namespace barvik {
namespace {

// StepDate adds whole days as multiples of this to the encoded date.
constexpr TDateTime kMillisecondsPerDay = 86400000;

std::size_t Occurrences(std::string_view text, std::string_view part)
{
    // With an empty part, find would return the same position forever. Returning 0 also makes an
    // empty separator count as absent in FilterChar.
    if (part.empty())
        return 0;
    std::size_t count = 0;
    // The search resumes after each match, so matches never overlap: "--" occurs once in "---".
    for (std::size_t pos = text.find(part); pos != std::string_view::npos; pos = text.find(part, pos + part.size()))
        ++count;
    return count;
}

TFilterVerdict AcceptedWhen(bool accepted) { return accepted ? TFilterVerdict::Accepted : TFilterVerdict::Rejected; }

// "+" and "-" in a date box: the completed date one day later or earlier.
TFilterVerdict StepDate(std::string& text, int days, const TFormatSettings& formats, const DateTimeParts& now)
{
    // The text is completed first, so "0501" steps from 5 January of this year; with "+" it
    // becomes 6 January.
    const auto date = TryStrToDate(NormalizeText(cDate, text, formats, now), formats, now);
    if (!date)
        return TFilterVerdict::Rejected;
    const DateTimeParts stepped = DecodeDateTime(EncodeDateTime(*date) + days * kMillisecondsPerDay);
    // A step that leaves the representable range is refused and the text stays as it was.
    if (!IsValidDateTime(stepped))
        return TFilterVerdict::Rejected;
    text = FormatDateTime(formats.ShortDateFormat, stepped, formats);
    return TFilterVerdict::Consumed;
}

bool IsAfter1899(const DateTimeParts& date) { return date.year > 1899; }

// A duration: optional "-", whole hours from 0, a time separator and minutes from 0 to 59.
bool IsDuration(std::string_view text, const TFormatSettings& formats)
{
    if (StartsWith(text, "-"))
        text.remove_prefix(1);
    // An empty separator would match at position 0, so it is treated as absent and the text is no
    // duration.
    const std::size_t sep = formats.TimeSeparator.empty() ? std::string_view::npos : text.find(formats.TimeSeparator);
    if (sep == std::string_view::npos)
        return false;
    const auto hours = TryStrToInt(text.substr(0, sep));
    const auto minutes = TryStrToInt(text.substr(sep + formats.TimeSeparator.size()));
    // Hours have no upper bound: "-125:30" passes.
    return hours && *hours >= 0 && minutes && *minutes >= 0 && *minutes <= 59;
}

// The verdict of the mode's test on a completed, non-empty text; a date is written back in the
// short date format, or emptied when it lies before 1900.
bool PassesModeTest(tCheckMode mode, std::string& text, const TFormatSettings& formats, const DateTimeParts& now)
{
    switch (mode) {
    case cNone: return true;
    case cInteger: return TryStrToInt(WithoutThousandSeparators(text, formats)).has_value();
    case cReal: return TryStrToFloat(WithoutThousandSeparators(text, formats), formats).has_value();
    case cDate: {
        const auto date = TryStrToDate(text, formats, now);
        if (!date)
            return false;
        // A date before 1900 counts as valid but leaves the box empty.
        text = IsAfter1899(*date) ? FormatDateTime(formats.ShortDateFormat, *date, formats) : "";
        return true;
    }
    case cTime:
    // In cHHMM the text has already been completed to hours, separator and minutes.
    case cHHMM: return TryStrToTime(text, formats).has_value();
    case cHHMMDuration: return IsDuration(text, formats);
    }
    return false;
}

} // namespace

TFilterVerdict FilterChar(tCheckMode mode, std::string_view key, std::string& text, const TFormatSettings& formats,
                          const DateTimeParts& now)
{
    // Only a single ASCII digit counts; key holds one UTF-8 character.
    const bool digit = key.size() == 1 && key[0] >= '0' && key[0] <= '9';
    const bool minus = key == "-";
    // Minus signs are counted anywhere in the text, not at the cursor, so a second "-" is refused
    // wherever it is typed.
    const bool noMinusYet = Occurrences(text, "-") == 0;
    const bool timeSeparator = key == formats.TimeSeparator;
    const std::size_t timeSeparators = Occurrences(text, formats.TimeSeparator);
    switch (mode) {
    case cNone: return TFilterVerdict::Accepted;
    case cInteger: return AcceptedWhen(digit || (minus && noMinusYet));
    case cReal:
        return AcceptedWhen(digit || (minus && noMinusYet) ||
                            (key == formats.DecimalSeparator && Occurrences(text, formats.DecimalSeparator) == 0));
    case cDate:
        // In a date box "+" and "-" are never inserted; they only step the date.
        if (key == "+" || minus)
            return StepDate(text, minus ? -1 : 1, formats, now);
        return AcceptedWhen(digit ||
                            (key == formats.DateSeparator && Occurrences(text, formats.DateSeparator) < 2));
    case cTime: return AcceptedWhen(digit || (timeSeparator && timeSeparators < 2));
    case cHHMM: return AcceptedWhen(digit || (timeSeparator && timeSeparators == 0));
    case cHHMMDuration: return AcceptedWhen(digit || (minus && noMinusYet) || (timeSeparator && timeSeparators == 0));
    }
    return TFilterVerdict::Rejected;
}

TValidation ValidateText(std::string_view text, const TCheckRules& rules, const TFormatSettings& formats,
                         const DateTimeParts& now)
{
    TValidation result{true, std::string(text)};
    try {
        // On an Error the text stays uncompleted and the entry is invalid.
        result.Text = NormalizeText(rules.CheckMode, text, formats, now);
    } catch (const Error&) {
        result.Valid = false;
    }
    if (!result.Text.empty()) {
        const bool passes = PassesModeTest(rules.CheckMode, result.Text, formats, now);
        // A duration's own test decides alone, also over a failed completion.
        result.Valid = rules.CheckMode == cHHMMDuration ? passes : result.Valid && passes;
    }
    // This looks at the raw text, so a text that the mode test emptied (a pre-1900 date) stays
    // valid.
    if (text.empty() && !rules.EmptyIsValid)
        result.Valid = false;
    const bool number = rules.CheckMode == cInteger || rules.CheckMode == cReal;
    // Grouping applies only to a valid, non-empty number; if regrouping fails, the text keeps its
    // completed form.
    if (result.Valid && number && rules.Separator && !result.Text.empty())
        result.Text = WithThousandSeparators(result.Text, formats).value_or(result.Text);
    // This runs last, so an invalid text is emptied whatever the earlier steps made of it.
    if (!result.Valid && rules.ErrorAction.Contains(eClearField))
        result.Text.clear();
    return result;
}

std::string WithoutThousandSeparators(std::string_view text, const TFormatSettings& formats)
{
    if (formats.ThousandSeparator.empty())
        return std::string(text);
    return ReplaceAll(std::string(text), formats.ThousandSeparator, "");
}

std::optional<std::string> WithThousandSeparators(std::string_view text, const TFormatSettings& formats)
{
    // Existing separators are removed first, so an already grouped number is grouped afresh
    // instead of failing.
    const auto value = TryStrToFloat(WithoutThousandSeparators(text, formats), formats);
    if (!value)
        return std::nullopt;
    return FormatGroupedNumber(*value, formats);
}

std::optional<std::string> CurrentDateTimeText(tCheckMode mode, const TFormatSettings& formats,
                                               const DateTimeParts& now)
{
    switch (mode) {
    case cDate: return FormatDateTime(formats.ShortDateFormat, now, formats);
    case cTime: return FormatDateTime(formats.LongTimeFormat, now, formats);
    case cHHMM:
    // Both parts are padded to two digits, so 9:05 gives "09", the separator and "05".
    case cHHMMDuration: return ZeroPad(now.hour, 2) + formats.TimeSeparator + ZeroPad(now.minute, 2);
    case cNone:
    case cInteger:
    case cReal: break;
    }
    return std::nullopt;
}

} // namespace barvik
