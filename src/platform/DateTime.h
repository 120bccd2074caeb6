#pragma once

#include "platform/FormatSettings.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace barvik {

struct DateTimeParts {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

// A point in local time as milliseconds since 30 December 1899, the program's day zero; 0 stands
// for "no valid time".
using TDateTime = std::int64_t;
constexpr TDateTime kMillisecondsPerSecond = 1000;

bool IsValidDateTime(const DateTimeParts& parts);
// Throws Error when the parts form no valid date and time of day.
TDateTime EncodeDateTime(const DateTimeParts& parts);
// 0 when the parts form no valid date and time of day.
TDateTime EncodeDateTimeOrZero(const DateTimeParts& parts);
DateTimeParts DecodeDateTime(TDateTime value);

// The local time now, from the process clock; tests may put another clock in its place.
DateTimeParts NowParts();
TDateTime Now();
using ClockFunction = std::function<DateTimeParts()>;
void SetClock(ClockFunction clock); // an empty function restores the system clock

// Patterns: d dd, m mm (minutes right after an hour), yy yyyy, h hh, n nn, s ss, z zzz, in either
// letter case; "/" is the date separator and ":" the time separator of the format settings; text
// in quotes and every other character stand as they are.
std::string FormatDateTime(std::string_view pattern, const DateTimeParts& parts);
// The same with the separators of the given format settings instead of the process's.
std::string FormatDateTime(std::string_view pattern, const DateTimeParts& parts, const TFormatSettings& settings);

} // namespace barvik
