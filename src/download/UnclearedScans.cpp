/*
 * Keeps, in one CP1252 file, the raw log lines of scans whose clear went unconfirmed, each line
 * belonging to the device ID that starts it followed by " - ". Of and Set each take the mutex and
 * reread the whole file, so the file holds all the state.
 */
#include "download/UnclearedScans.h"

#include "platform/Cp1252.h"
#include "platform/Error.h"
#include "platform/FileHelpers.h"
#include "platform/ProgramPaths.h"

#include <algorithm>

namespace barvik {
namespace {

bool IsOf(const std::string& line, const std::string& deviceId) { return line.starts_with(deviceId + " - "); }

} // namespace

StringList UnclearedScans::ReadAll() const
{
    try {
        if (!FileExists(fileName_))
            return {};
        return SplitLines(DecodeCp1252(ReadFileBytes(fileName_, kMaxWholeFileSize, LinkRule::Never)));
    } catch (const FileError&) {
        return {};
    }
}

StringList UnclearedScans::Of(const std::string& deviceId) const
{
    const std::lock_guard lock(mutex_);
    StringList lines = ReadAll();
    std::erase_if(lines, [&](const std::string& line) { return !IsOf(line, deviceId); });
    return lines;
}

void UnclearedScans::Set(const std::string& deviceId, const StringList& lines)
{
    const std::lock_guard lock(mutex_);
    StringList all = ReadAll();
    const std::size_t before = all.size();
    std::erase_if(all, [&](const std::string& line) { return IsOf(line, deviceId); });
    // When nothing was removed and nothing is to be added, the file is left untouched.
    if (lines.empty() && all.size() == before)
        return;
    all.insert(all.end(), lines.begin(), lines.end());
    if (all.empty())
        DeleteFile(fileName_);
    else
        ReplaceFileAtomically(fileName_, EncodeCp1252(JoinLinesCrLf(all)), LinkRule::Never);
}

} // namespace barvik
