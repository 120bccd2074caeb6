#include "settings/IniFiles.h"

#include "platform/Cp1252.h"
#include "platform/Error.h"
#include "platform/FileHelpers.h"
#include "platform/TextFormat.h"

#include <cerrno>

namespace barvik {

StringList ReadIniLines(const std::string& path)
{
    try {
        return SplitLines(DecodeCp1252(ReadFileBytes(path)));
    } catch (const FileError& e) {
        if (e.ErrorNumber() == ENOENT)
            return {};
        throw Error(FormatText("Datei \"%s\" kann nicht gelesen werden. %s", {e.Path(), e.Reason()}));
    }
}

bool ParseSectionHeader(std::string_view line, std::string& name)
{
    const std::string trimmed = Trim(line);
    if (trimmed.size() < 2 || trimmed.front() != '[' || trimmed.back() != ']')
        return false;
    name = Trim(std::string_view(trimmed).substr(1, trimmed.size() - 2));
    return true;
}

} // namespace barvik
