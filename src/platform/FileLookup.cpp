/*
 * Finds a file under a name that may differ in letter case. An exact hit is returned at once;
 * otherwise the directory is listed, and the smallest entry that SameText matches and FileExists
 * accepts replaces the last part of the path. A directory that cannot be opened, or no match,
 * gives back the path unchanged.
 */
#include "platform/FileLookup.h"

#include "platform/FileHelpers.h"
#include "platform/ProgramPaths.h"
#include "platform/TextCompare.h"

#include <dirent.h>
#include <memory>
#include <optional>

namespace barvik {

std::string FindFileIgnoringCase(const std::string& path)
{
    if (FileExists(path))
        return path;
    const std::string name = ExtractFileName(path);
    // A bare name has no directory part, so it is looked up in the working directory.
    const std::string dir = path.find('/') == std::string::npos ? "." : ExtractFileDir(path);
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(dir.c_str()), closedir);
    if (!listing)
        return path;
    std::optional<std::string> found;
    while (const dirent* entry = readdir(listing.get())) {
        const std::string candidate = entry->d_name;
        // Keeping the smallest match makes the result independent of the order readdir returns
        // entries in.
        if (SameText(candidate, name) && (!found || candidate < *found) &&
            FileExists(IncludeTrailingPathDelimiter(dir) + candidate))
            found = candidate;
    }
    return found ? path.substr(0, path.size() - name.size()) + *found : path;
}

} // namespace barvik
