#pragma once

#include <string>
#include <string_view>

namespace barvik {

// Comparison without regard to case folds the letters of Windows-1252, umlauts included
// (Ä/ä, Š/š, Ÿ/ÿ ...); every other character compares as it stands.
std::string AnsiLowerCase(std::string_view text);
std::string AnsiUpperCase(std::string_view text);
bool SameText(std::string_view a, std::string_view b);
int CompareText(std::string_view a, std::string_view b);

} // namespace barvik
