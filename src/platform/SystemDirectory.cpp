#include "platform/SystemDirectory.h"

#include "platform/ProgramPaths.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace barvik {
namespace {

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

// The home directory of the user the program runs as, from the password database.
std::string HomeFromPasswordDatabase()
{
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_dir == nullptr)
        return {};
    return found->pw_dir;
}

// A home of "/" (as some service users have) is no place of the user's own.
bool IsUsableHome(const std::string& home) { return !home.empty() && home.find_first_not_of('/') != std::string::npos; }

} // namespace

std::string SystemDirectory()
{
    if (const std::string dir = Environment("BARVIK_SYSTEM_DIR"); !dir.empty())
        return IncludeTrailingPathDelimiter(dir);
    if (const std::string dir = Environment("XDG_CONFIG_HOME"); !dir.empty())
        return IncludeTrailingPathDelimiter(dir);
    std::string home = Environment("HOME");
    if (home.empty())
        home = HomeFromPasswordDatabase();
    return IsUsableHome(home) ? IncludeTrailingPathDelimiter(home) + ".config/" : std::string();
}

} // namespace barvik
