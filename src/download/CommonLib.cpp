/*
 * Provides file-name helpers for listing directories. ListDirectory splits a mask into a directory
 * and a pattern, keeps the entries that pass MatchesFilePattern's case-insensitive wildcards and
 * the file/directory filter, and orders them with SortNamesNaturally. The sort keys on the
 * lower-cased name compared by CompareNaturally and breaks ties on the original bytes.
 */
#include "download/CommonLib.h"

#include "platform/ProgramPaths.h"
#include "platform/TextCompare.h"

#include <algorithm>
#include <filesystem>

namespace barvik {

std::string AddTrailingBackslash(const std::string& path)
{
    // An empty path stays empty rather than gaining a delimiter.
    return path.empty() ? path : IncludeTrailingPathDelimiter(path);
}

bool MatchesFilePattern(const std::string& name, const std::string& pattern)
{
    const std::string text = AnsiLowerCase(name);
    const std::string mask = AnsiLowerCase(pattern);
    // Greedy matching with one point to return to: the last "*" seen.
    std::size_t t = 0, m = 0, star = std::string::npos, starText = 0;
    // On a mismatch, the matcher goes back to just past the last "*" and lets it absorb one more
    // text character. For "a*c" against "abbc": the star is saved at text 1, "c" fails against "b"
    // twice, starText moves to 3, and "c" then matches.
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
    // Trailing stars match nothing, so "abc*" matches "abc"; an empty pattern matches only an
    // empty name.
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Compares lower-cased names: runs of digits by their value, everything else byte by byte; 0 when
// they are equal so.
int CompareNaturally(std::string_view a, std::string_view b)
{
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            // Leading zeros are skipped but the last digit is kept, so "007" and "7" compare as
            // the run "7", and a run of only zeros stays "0".
            while (i < a.size() && a[i] == '0' && i + 1 < a.size() && IsDigit(a[i + 1]))
                ++i;
            while (j < b.size() && b[j] == '0' && j + 1 < b.size() && IsDigit(b[j + 1]))
                ++j;
            std::size_t endA = i;
            std::size_t endB = j;
            while (endA < a.size() && IsDigit(a[endA]))
                ++endA;
            while (endB < b.size() && IsDigit(b[endB]))
                ++endB;
            // After zeros are stripped, the longer run is the larger value: "10" against "3" has
            // lengths 2 and 1, giving 1.
            if (endA - i != endB - j)
                return endA - i < endB - j ? -1 : 1;
            // Runs of equal length compare by value when compared character by character; the sign
            // of compare is returned as it stands.
            if (const int digits = a.substr(i, endA - i).compare(b.substr(j, endB - j)); digits != 0)
                return digits;
            i = endA;
            j = endB;
            continue;
        }
        if (a[i] != b[j])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]) ? -1 : 1;
        ++i;
        ++j;
    }
    // A name that is a prefix of the other sorts first: "a" before "ab".
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    return 0;
}

} // namespace

void SortNamesNaturally(StringList& names)
{
    // The keys are lower-cased once here instead of in every comparison.
    std::vector<std::pair<std::string, std::string>> keyed; // lower-case key, name
    keyed.reserve(names.size());
    for (std::string& name : names)
        keyed.emplace_back(AnsiLowerCase(name), std::move(name));
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        const int order = CompareNaturally(a.first, b.first);
        // Names that are equal naturally ("file07" and "file7", or "Scan" and "scan") fall back to
        // byte order, so the result does not depend on how std::sort orders equal keys.
        return order != 0 ? order < 0 : a.second < b.second;
    });
    for (std::size_t i = 0; i < names.size(); ++i)
        names[i] = std::move(keyed[i].second);
}

void ListDirectory(StringList& list, const std::string& mask, ListFilter filter, bool clear)
{
    if (clear)
        list.clear();
    const std::size_t slash = mask.rfind('/');
    // The directory keeps its trailing "/"; a mask without one lists ".", and a mask ending in "/"
    // gives an empty pattern, which lets every entry through.
    const std::string directory = slash == std::string::npos ? "." : mask.substr(0, slash + 1);
    const std::string pattern = slash == std::string::npos ? mask : mask.substr(slash + 1);

    StringList names;
    std::error_code error;
    // With the error_code overload, a directory that cannot be opened gives an end iterator, so
    // nothing is added.
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
        const std::string name = entry.path().filename().string();
        if (!pattern.empty() && !MatchesFilePattern(name, pattern))
            continue;
        std::error_code typeError;
        // On an error, is_directory returns false and the entry is treated as a file.
        const bool isDirectory = entry.is_directory(typeError);
        if ((filter == ListFilter::FilesOnly && isDirectory) || (filter == ListFilter::DirectoriesOnly && !isDirectory))
            continue;
        // The "/" is appended only after matching, so the pattern is tried against the bare name.
        names.push_back(isDirectory ? name + "/" : name);
    }
    // Only the new names are sorted; when clear is false, the list's earlier entries stay in
    // front, in their own order.
    SortNamesNaturally(names);
    list.insert(list.end(), names.begin(), names.end());
}

} // namespace barvik
