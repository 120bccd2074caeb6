#include "settings/IniFiles.h"

namespace barvik {

bool ParseSectionHeader(std::string_view line, std::string& name)
{
    const std::string trimmed = Trim(line);
    if (trimmed.size() < 2 || trimmed.front() != '[' || trimmed.back() != ']')
        return false;
    name = Trim(std::string_view(trimmed).substr(1, trimmed.size() - 2));
    return true;
}

} // namespace barvik
