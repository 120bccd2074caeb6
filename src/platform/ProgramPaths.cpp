#include "platform/ProgramPaths.h"

#include "platform/Error.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <unistd.h>

namespace barvik {
namespace {

std::string& ProgramFileOverride()
{
    static std::string path;
    return path;
}

} // namespace

std::string ProgramFile()
{
    if (!ProgramFileOverride().empty())
        return ProgramFileOverride();
    // Taken once: when an update replaces the program file while Barvik runs, the link names the
    // old file as "... (deleted)", while the program's files stay where they were.
    static const std::string path = [] {
        char buffer[PATH_MAX];
        const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
        if (length < 0)
            throw Error("Der Pfad des Programms kann nicht ermittelt werden: " + SystemErrorText(errno));
        return std::string(buffer, static_cast<std::size_t>(length));
    }();
    return path;
}

void SetProgramFile(std::string path) { ProgramFileOverride() = std::move(path); }

// An installation keeps the program where no clerk can write and names the shared directory for its
// files in the environment; a program copied into a folder keeps its files beside it.
std::string ProgramDirectory()
{
    const char* dataDirectory = std::getenv(kDataDirectoryVariable);
    if (ProgramFileOverride().empty() && dataDirectory != nullptr && *dataDirectory != '\0') {
        const std::string dir = IncludeTrailingPathDelimiter(dataDirectory);
        return dir.front() == '/' ? dir : CurrentDirectory() + dir;
    }
    return IncludeTrailingPathDelimiter(ExtractFileDir(ProgramFile()));
}

std::string ShippedDirectory()
{
    const char* directory = std::getenv(kShippedDirectoryVariable);
    return directory == nullptr || *directory == '\0' ? "" : IncludeTrailingPathDelimiter(directory);
}

std::string ProgramFileName() { return ExtractFileName(ProgramFile()); }

std::string CurrentDirectory()
{
    char buffer[PATH_MAX];
    if (getcwd(buffer, sizeof buffer) == nullptr)
        throw Error("Das aktuelle Verzeichnis kann nicht ermittelt werden: " + SystemErrorText(errno));
    return IncludeTrailingPathDelimiter(buffer);
}

std::string IncludeTrailingPathDelimiter(std::string path)
{
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

std::string ExtractFileDir(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return "";
    return std::string(path.substr(0, slash == 0 ? 1 : slash));
}

std::string DirectoryOf(const std::string& path)
{
    const std::string dir = ExtractFileDir(path);
    return dir.empty() ? "." : dir;
}

std::string ExtractFileName(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string ChangeFileExt(std::string_view path, std::string_view ext)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    const bool hasExtension = dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
    std::string result(hasExtension ? path.substr(0, dot) : path);
    result += ext;
    return result;
}

} // namespace barvik
