/*
 * Tests SystemDirectory's lookup order: BARVIK_SYSTEM_DIR, then XDG_CONFIG_HOME, then HOME plus
 * .config, then the home from the password database. Every non-empty result ends in a slash.
 * EnvironmentScope sets each variable for one case and restores the earlier value afterwards.
 */
#include "platform/SystemDirectory.h"

#include <gtest/gtest.h>
#include <optional>
#include <pwd.h>
#include <unistd.h>

namespace barvik {
namespace {

// Sets or unsets an environment variable for the lifetime of the object.
class EnvironmentScope {
public:
    // Saves the current value before setting, so the destructor can restore it, or unset it if it
    // was unset before.
    EnvironmentScope(const char* name, const std::optional<std::string>& value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            saved_ = old;
        Set(value);
    }
    ~EnvironmentScope() { Set(saved_); }
    EnvironmentScope(const EnvironmentScope&) = delete;
    EnvironmentScope& operator=(const EnvironmentScope&) = delete;

private:
    void Set(const std::optional<std::string>& value)
    {
        if (value)
            setenv(name_, value->c_str(), 1);
        else
            unsetenv(name_);
    }
    // Only the pointer is kept, so the name must outlive the scope; the string literals used here
    // do.
    const char* name_;
    std::optional<std::string> saved_;
};

// Home directory of the effective user from the password database, or empty when there is no
// entry.
std::string PasswordHome()
{
    const passwd* entry = getpwuid(geteuid());
    return entry == nullptr ? std::string() : std::string(entry->pw_dir);
}

TEST(SystemDirectoryTest, ComesFromTheEnvironmentElseFromThePasswordDatabase)
{
    const std::string home = PasswordHome();
    ASSERT_FALSE(home.empty());
    // Built like the HOME rule: "/" gives "", and "/home/u" or "/home/u/" both give
    // "/home/u/.config/" without a doubled slash.
    const std::string fromDatabase = home == "/" ? "" : home + (home.ends_with('/') ? "" : "/") + ".config/";
    using Value = std::optional<std::string>;
    struct Case { const char* name; Value override; Value xdg; Value homeVariable; std::string expected; };
    // A missing trailing slash is added, so "/srv/kvu" gives "/srv/kvu/". A home made only of
    // slashes gives an empty result.
    const Case cases[] = {
        {"the override first", "/srv/kvu", "/x", "/home/a", "/srv/kvu/"},
        {"then XDG_CONFIG_HOME", std::nullopt, "/home/a/cfg/", "/home/a", "/home/a/cfg/"},
        {"then HOME", std::nullopt, std::nullopt, "/home/a", "/home/a/.config/"},
        {"empty values count as unset", "", "", "/home/a", "/home/a/.config/"},
        {"no HOME: the password database", std::nullopt, std::nullopt, std::nullopt, fromDatabase},
        {"an empty HOME: the password database", std::nullopt, std::nullopt, "", fromDatabase},
        {"a home of / is none", std::nullopt, std::nullopt, "/", ""},
        {"nor is //", std::nullopt, std::nullopt, "//", ""},
    };
    for (const Case& c : cases) {
        const EnvironmentScope override("BARVIK_SYSTEM_DIR", c.override);
        const EnvironmentScope xdg("XDG_CONFIG_HOME", c.xdg);
        const EnvironmentScope homeVariable("HOME", c.homeVariable);
        EXPECT_EQ(SystemDirectory(), c.expected) << c.name;
    }
}

} // namespace
} // namespace barvik
