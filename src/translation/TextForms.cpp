/*
 * Converts line breaks to and from the marker used in memory, and decides which texts are worth
 * translating.
 */
#include "translation/TextForms.h"

#include "platform/FormatSettings.h"
#include "platform/TextUtils.h"

#include <algorithm>

namespace barvik {
namespace {

// Single signs, and runs of them in exactly this order, are never translated.
constexpr const char* kSignString = "%?=+*#-:;.,/\\!\"$€&()<>";

} // namespace

std::string EncodeLineBreaks(const std::string& text)
{
    // The two-byte pairs are replaced first, so that CR LF and LF CR each become one marker: a, CR
    // LF, b gives "a#13#10b", not two markers.
    std::string result = ReplaceAll(text, "\r\n", kLineBreakMarker);
    result = ReplaceAll(result, "\n\r", kLineBreakMarker);
    result = ReplaceAll(result, "\r", kLineBreakMarker);
    return ReplaceAll(result, "\n", kLineBreakMarker);
}

std::string DecodeLineBreaks(const std::string& text) { return ReplaceAll(text, kLineBreakMarker, "\r\n"); }

bool IsTranslatable(const std::string& text)
{
    // Any substring of kSignString matches, so "()" and ":;" count as signs but ";:" does not. The
    // empty text is excluded here because it is found in every string.
    if (!text.empty() && std::string_view(kSignString).find(text) != std::string_view::npos)
        return false;
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; }))
        return false;
    const TFormatSettings& formats = FormatSettings();
    std::string copy = text;
    // With "." as the date separator, "12.05.2004" becomes "12052004", which parses as a number,
    // so the text is not translated.
    for (const std::string* separator : {&formats.ThousandSeparator, &formats.DecimalSeparator,
                                         &formats.DateSeparator, &formats.TimeSeparator})
        copy = ReplaceAll(copy, *separator, "");
    if (copy.empty())
        return false;
    return !TryStrToInt(Trim(copy)).has_value();
}

} // namespace barvik
