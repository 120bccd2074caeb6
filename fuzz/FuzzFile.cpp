/*
 * Gives each fuzzing process a directory of its own for input files. The directory is named by
 * process ID, placed under /dev/shm where that exists, and removed at exit. FuzzFilePath joins
 * names onto it, WriteFuzzFile stores a run's bytes there with ReplaceFileAtomically, and Broken
 * reports a broken property and aborts.
 */
#include "FuzzFile.h"

#include "platform/FileHelpers.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace barvik::fuzz {

std::string FuzzFilePath(std::string_view name)
{
    static const std::string dir = [] {
        // In memory where there is such a place: every write of the readers under test syncs to disk.
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm"
                                                                                     : std::filesystem::temp_directory_path();
        const auto path = base / ("barvik-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        // This static copy lets the capture-less atexit lambda reach the path.
        static const std::string created = path.string();
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(created, ignored);
        });
        return path.string() + "/";
    }();
    return dir + std::string(name);
}

void WriteFuzzFile(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    ReplaceFileAtomically(path, std::string_view(reinterpret_cast<const char*>(data), size));
}

void Broken(const std::string& what)
{
    std::fprintf(stderr, "Eigenschaft verletzt: %s\n", what.c_str());
    std::abort();
}

} // namespace barvik::fuzz
