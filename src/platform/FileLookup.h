#pragma once

#include <string>

namespace barvik {

// Files copied from a Windows installation keep the letter case they had there ("setting.ini",
// "Barvik.EN"), and Windows finds them whatever case is asked for. The path itself when a file
// exists there; otherwise a file in the same directory whose name differs only in letter case
// (the first in name order); otherwise the path unchanged.
std::string FindFileIgnoringCase(const std::string& path);

} // namespace barvik
