/*
 * Gives each test a unique directory made by mkdtemp and removes it recursively afterwards, with
 * helpers that write and read whole files as binary, and a scope object that changes the process's
 * current directory and changes it back.
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>

namespace barvik::test {

TempDir::TempDir()
{
    // mkdtemp fills in the trailing XXXXXX in place, so the pattern must be a writable buffer.
    std::string pattern = (std::filesystem::temp_directory_path() / "barvik-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern + "/";
}

TempDir::~TempDir()
{
    // Errors go to an error_code, so the destructor never throws.
    std::error_code ignored;
    // Tests take write permission away; give it back so that everything can be removed.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored))
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    // trunc replaces earlier content; a failed open or write shows in the stream state after the
    // write.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << bytes;
    if (!file)
        throw std::runtime_error("cannot write " + path);
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read " + path);
    // Returns the whole file, NUL bytes included.
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

CurrentDirectoryScope::CurrentDirectoryScope(const std::string& dir)
    : previous_(std::filesystem::current_path().string())
{
    std::filesystem::current_path(dir);
}

CurrentDirectoryScope::~CurrentDirectoryScope()
{
    std::error_code ignored;
    // The old directory may no longer exist; the error is ignored so the destructor never throws.
    std::filesystem::current_path(previous_, ignored);
}

} // namespace barvik::test
