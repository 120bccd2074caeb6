#pragma once

#include <array>
#include <string>

namespace barvik {

// The process-wide date, time and number formats. They are taken from the process locale at
// first use and can be forced to German at start-up; every later formatting and parsing in the
// process follows them.
struct TFormatSettings {
    std::string DateSeparator;
    std::string TimeSeparator;
    std::string DecimalSeparator;
    std::string ThousandSeparator;
    std::string ShortDateFormat;
    std::string ShortTimeFormat;
    std::string LongTimeFormat;
    std::string CurrencyString;
    std::array<std::string, 7> ShortDayNames;   // Sunday first
    std::array<std::string, 12> LongMonthNames; // January first
};

TFormatSettings& FormatSettings();

// Reads the formats of the locale that the environment names (LC_ALL, LC_TIME, LANG ...).
TFormatSettings FormatSettingsFromLocale();

void ForceGermanFormats();

} // namespace barvik
