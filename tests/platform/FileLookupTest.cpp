/*
 * Tests that FindFileIgnoringCase returns the path of an existing regular file whose name matches
 * the wanted one ignoring case. It prefers the exact spelling and otherwise hands back the wanted
 * path unchanged.
 */
#include "platform/FileHelpers.h"
#include "platform/FileLookup.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace barvik {
namespace {

TEST(FindFileIgnoringCase, PrefersTheExactNameThenTheFirstVariantInNameOrder)
{
    struct Case { const char* name; std::string wanted; std::vector<std::string> files; std::string found; };
    // In "two variants" SETTING.INI wins because its bytes sort before setting.ini ('S' is 0x53,
    // 's' is 0x73). In "none" no name matches, so the wanted path itself is the result.
    const Case cases[] = {
        {"exact name", "Setting.Ini", {"Setting.Ini", "setting.ini"}, "Setting.Ini"},
        {"one variant", "Setting.Ini", {"setting.ini"}, "setting.ini"},
        {"two variants", "Setting.Ini", {"setting.ini", "SETTING.INI"}, "SETTING.INI"},
        {"umlauts fold too", "Barvik.\xC3\xA4", {"BARVIK.\xC3\x84"}, "BARVIK.\xC3\x84"},
        {"none", "Setting.Ini", {"Settings.Ini"}, "Setting.Ini"},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh directory, so files written for one case cannot match in another.
        test::TempDir dir;
        for (const std::string& file : c.files)
            test::WriteBytes(dir / file, "");
        EXPECT_EQ(FindFileIgnoringCase(dir / c.wanted), dir / c.found) << c.name;
    }
}

TEST(FindFileIgnoringCase, DirectoriesAndMissingFoldersAreNoFiles)
{
    test::TempDir dir;
    // A directory that matches the name ignoring case is not taken as the file, so the wanted
    // spelling comes back.
    ASSERT_TRUE(ForceDirectories(dir / "setting.ini"));
    EXPECT_EQ(FindFileIgnoringCase(dir / "Setting.Ini"), dir / "Setting.Ini");
    // A missing parent folder gives back the wanted path rather than failing.
    EXPECT_EQ(FindFileIgnoringCase(dir / "no/such/Setting.Ini"), dir / "no/such/Setting.Ini");
}

} // namespace
} // namespace barvik
