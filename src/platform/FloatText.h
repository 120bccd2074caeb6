#pragma once

#include "platform/FormatSettings.h"

#include <optional>
#include <string>
#include <string_view>

namespace barvik {

// Reads a floating-point number written with the decimal separator of the format settings: blanks
// around it, an optional sign, digits with at most one decimal separator, an optional exponent
// ("E" or "e", optional sign, digits). No thousands separators; values beyond a double fail.
std::optional<double> TryStrToFloat(std::string_view text, const TFormatSettings& settings);

// The number with thousands separators in its integer part and at most six decimals, without
// trailing zeros: 1234567 as "1.234.567", 1234.5 as "1.234,5" in German formats.
std::string FormatGroupedNumber(double value, const TFormatSettings& settings);

} // namespace barvik
