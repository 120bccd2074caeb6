#pragma once

#include "platform/DateTime.h"
#include "platform/FormatSettings.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

// What the validated edit box TEnhEdit does with its text, without a widget: which typed characters
// it takes, how it completes abbreviated entries and when its content is valid. Every rule takes
// the format settings and "now" as arguments, so that the widget passes the process's and a test
// passes its own.
namespace barvik {

enum tCheckMode { cNone, cInteger, cReal, cDate, cTime, cHHMM, cHHMMDuration };
enum tErrorAction { eClearField, eDoNotExit, eBeep };

// A set of error actions; bit n stands for the action of ordinal n.
class tErrorActions {
public:
    constexpr tErrorActions() = default;
    constexpr tErrorActions(std::initializer_list<tErrorAction> actions)
    {
        for (const tErrorAction a : actions)
            bits_ |= 1u << a;
    }
    constexpr bool Contains(tErrorAction action) const { return ((bits_ >> action) & 1u) != 0; }
    bool operator==(const tErrorActions&) const = default;

private:
    unsigned bits_ = 0;
};

enum class TFilterVerdict {
    Accepted, // the character goes into the box
    Consumed, // the character was a command: it is dropped without a beep, text may have changed
    Rejected, // the character is dropped with the default beep
};

// One typed character (UTF-8) in the given mode. text is a copy of the box's text; the date
// commands "+" and "-" move the date in it one day forward or back.
TFilterVerdict FilterChar(tCheckMode mode, std::string_view key, std::string& text, const TFormatSettings& formats,
                          const DateTimeParts& now);

// The completed entry: "0501" becomes a date, "930" a time, "130" hours and minutes. Numbers and
// free text stay as they are. In the hours-and-minutes modes an entry that is no acceptable time
// throws Error("Die eingegebene Zeit ist ungültig.").
std::string NormalizeText(tCheckMode mode, std::string_view text, const TFormatSettings& formats,
                          const DateTimeParts& now);

struct TCheckRules {
    tCheckMode CheckMode = cNone;
    bool EmptyIsValid = true;
    bool Separator = false;
    tErrorActions ErrorAction{};
};

struct TValidation {
    bool Valid = true;
    std::string Text; // what the box shows afterwards
};

// Completes and checks the box's text, formats numbers with thousands separators when asked and
// empties an invalid text with eClearField. Beeping and writing the text back are the box's part.
TValidation ValidateText(std::string_view text, const TCheckRules& rules, const TFormatSettings& formats,
                         const DateTimeParts& now);

std::string WithoutThousandSeparators(std::string_view text, const TFormatSettings& formats);
// The number with thousands separators and at most six decimals; nullopt when the text (thousands
// separators left out) is no number.
std::optional<std::string> WithThousandSeparators(std::string_view text, const TFormatSettings& formats);

// What Ctrl+Insert and Ctrl+period fill in: today's date, the time now, or hours and minutes now;
// nullopt in the modes without a date or time.
std::optional<std::string> CurrentDateTimeText(tCheckMode mode, const TFormatSettings& formats,
                                               const DateTimeParts& now);

} // namespace barvik
