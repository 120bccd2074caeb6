#include "download/CommonLib.h"

#include "platform/TextCompare.h"

#include <algorithm>
#include <filesystem>

namespace barvik {

std::string AddTrailingBackslash(const std::string& path)
{
    if (path.empty() || path.back() == '/')
        return path;
    return path + "/";
}

bool MatchesFilePattern(const std::string& name, const std::string& pattern)
{
    const std::string text = AnsiLowerCase(name);
    const std::string mask = AnsiLowerCase(pattern);
    // Greedy matching with one point to return to: the last "*" seen.
    std::size_t t = 0, m = 0, star = std::string::npos, starText = 0;
    while (t < text.size()) {
        if (m < mask.size() && mask[m] == '*') {
            star = m++;
            starText = t;
        } else if (m < mask.size() && (mask[m] == '?' || mask[m] == text[t])) {
            ++t;
            ++m;
        } else if (star != std::string::npos) {
            m = star + 1;
            t = ++starText;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}

void ListDirectory(StringList& list, const std::string& mask, ListFilter filter, bool clear)
{
    if (clear)
        list.clear();
    const std::size_t slash = mask.rfind('/');
    const std::string directory = slash == std::string::npos ? "." : mask.substr(0, slash + 1);
    const std::string pattern = slash == std::string::npos ? mask : mask.substr(slash + 1);

    StringList names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
        const std::string name = entry.path().filename().string();
        if (!pattern.empty() && !MatchesFilePattern(name, pattern))
            continue;
        std::error_code typeError;
        const bool isDirectory = entry.is_directory(typeError);
        if ((filter == ListFilter::FilesOnly && isDirectory) || (filter == ListFilter::DirectoriesOnly && !isDirectory))
            continue;
        names.push_back(isDirectory ? name + "/" : name);
    }
    std::sort(names.begin(), names.end());
    list.insert(list.end(), names.begin(), names.end());
}

} // namespace barvik
