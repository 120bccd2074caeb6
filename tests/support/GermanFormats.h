#pragma once

#include "platform/FormatSettings.h"

namespace barvik::test {

// The formats that start-up forces to German, with the long time format "hh:nn:ss" of a German
// system, for rules that take their format settings as an argument. The process's own formats
// stay as they are.
inline TFormatSettings GermanFormats()
{
    const TFormatSettings saved = FormatSettings();
    ForceGermanFormats();
    TFormatSettings german = FormatSettings();
    FormatSettings() = saved;
    german.LongTimeFormat = "hh:nn:ss";
    return german;
}

} // namespace barvik::test
