// The settings and language files an installation ships are Windows-1252 with CR LF line ends,
// byte for byte what a Windows installation holds.
#include "platform/TextFileEncoding.h"
#include "support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace barvik {
namespace {

TEST(ShippedFilesTest, AreWindows1252WithCrLf)
{
    int files = 0;
    for (const char* folder : {"defaults", "languages"}) {
        for (const auto& entry : std::filesystem::directory_iterator(std::string(SHIPPED_FILES_DIR) + folder)) {
            const std::string bytes = test::ReadBytes(entry.path().string());
            ++files;
            EXPECT_EQ(DecodeTextFile(bytes).encoding, TextFileEncoding::Cp1252) << entry.path();
            ASSERT_FALSE(bytes.empty()) << entry.path();
            EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n") << entry.path();
            for (std::size_t i = 0; i < bytes.size(); ++i) {
                const bool crWithoutLf = bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n');
                const bool lfWithoutCr = bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r');
                ASSERT_FALSE(crWithoutLf || lfWithoutCr) << entry.path() << " at byte " << i;
            }
        }
    }
    EXPECT_GE(files, 4); // at least Setting.Ini, barvik.ini, barvik.EN, barvik_message.EN
}

} // namespace
} // namespace barvik
