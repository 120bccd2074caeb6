#pragma once

#include "platform/TextUtils.h"

#include <string>

namespace barvik {

// The path with "/" appended when it is not empty and does not end in one already: unlike
// IncludeTrailingPathDelimiter, an empty path stays empty rather than naming the root.
std::string AddTrailingBackslash(const std::string& path);

enum class ListFilter { All = 0, FilesOnly = 1, DirectoriesOnly = 2 };

// Names in the order a person expects: letters without regard to case, and runs of digits by their
// value, so that a scanner's raw logs "2024_3_7-..." come before "2024_10_1-..."; names that are
// equal so keep their byte order.
void SortNamesNaturally(StringList& names);

// Adds the names (without directory) of the entries that match the mask's file pattern, hidden ones
// included, in that order; directories get "/" appended. The pattern's "*" and "?" match without
// regard to case, as the file names copied from Windows expect ("*.txt" finds "SCANS.TXT"). A mask
// that ends in "/" lists everything. A directory that cannot be listed adds nothing.
void ListDirectory(StringList& list, const std::string& mask, ListFilter filter, bool clear);

// Whether name matches pattern ("*" any run of characters, "?" one), without regard to case.
bool MatchesFilePattern(const std::string& name, const std::string& pattern);

} // namespace barvik
