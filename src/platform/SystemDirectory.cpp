#include "platform/SystemDirectory.h"

#include "platform/ProgramPaths.h"

#include <cstdlib>

namespace barvik {
namespace {

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

} // namespace

std::string SystemDirectory()
{
    if (const std::string dir = Environment("BARVIK_SYSTEM_DIR"); !dir.empty())
        return IncludeTrailingPathDelimiter(dir);
    if (const std::string dir = Environment("XDG_CONFIG_HOME"); !dir.empty())
        return IncludeTrailingPathDelimiter(dir);
    if (const std::string home = Environment("HOME"); !home.empty())
        return IncludeTrailingPathDelimiter(home) + ".config/";
    return "/";
}

} // namespace barvik
