#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace barvik {

// Fills a message template: "%s" takes the next argument, "%N:s" the argument N (and the next
// plain "%s" then takes N+1), "%%" is a percent sign. A placeholder without an argument stays as
// it stands, so a translation with a stray placeholder never loses the message.
std::string FormatText(std::string_view pattern, const std::vector<std::string>& args);

} // namespace barvik
