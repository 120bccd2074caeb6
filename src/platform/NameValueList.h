#pragma once

#include "platform/TextUtils.h"

#include <string>
#include <string_view>

namespace barvik {

// Lists of "name=value" entries whose names are compared without regard to case, as the window
// positions and the device mapping are kept.

// The text before the first "=", or the whole entry when it has none.
std::string NamePart(std::string_view entry);
// The text after the first "=", or empty text.
std::string ValuePart(std::string_view entry);
// The index of the first entry with that name, or -1.
int IndexOfName(const StringList& list, std::string_view name);
// The value of the first entry with that name, or empty text.
std::string ValueOfName(const StringList& list, std::string_view name);
// Replaces the first entry with that name in its place, or appends a new one at the end.
void SetNameValue(StringList& list, const std::string& name, const std::string& value);

} // namespace barvik
