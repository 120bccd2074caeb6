#pragma once

#include "platform/DateTime.h"
#include "platform/FormatSettings.h"

#include <optional>
#include <string_view>

namespace barvik {

// Reads a date typed in the order of the short date format (day, month, year for "dd.MM.yyyy"):
// two or three numbers joined by the date separator, blanks around them allowed. Without a year
// the year of today is taken; a year of one or two digits falls into the hundred years that end
// 49 years after today's year. Nothing else may follow.
std::optional<DateTimeParts> TryStrToDate(std::string_view text, const TFormatSettings& settings,
                                          const DateTimeParts& today);

// Reads a time of day: the hour, then optionally minutes and seconds, joined by the time separator;
// hours 0 to 23, minutes and seconds 0 to 59.
std::optional<DateTimeParts> TryStrToTime(std::string_view text, const TFormatSettings& settings);

} // namespace barvik
