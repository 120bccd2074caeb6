#pragma once

#include <string>

namespace barvik {

// In memory, keys and translations hold every line break as the marker "#13#10".
inline constexpr const char* kLineBreakMarker = "#13#10";
std::string EncodeLineBreaks(const std::string& text);
std::string DecodeLineBreaks(const std::string& text);

// Whether a text takes part in translation: not signs such as ":" or "()", not blanks or control
// characters only, and not numbers, dates or times in the current formats (0815, 1.234,5,
// 12.05.2004, 10:30).
bool IsTranslatable(const std::string& text);

} // namespace barvik
