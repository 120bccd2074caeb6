#include "settings/IniFiles.h"

#include "platform/Error.h"
#include "platform/FileHelpers.h"
#include "platform/TextFormat.h"

#include <cerrno>

namespace barvik {

IniText ReadIniText(const std::string& path)
{
    try {
        DecodedTextFile file = DecodeTextFile(ReadFileBytes(path));
        return {SplitLines(file.text), file.encoding};
    } catch (const FileError& e) {
        if (e.ErrorNumber() == ENOENT)
            return {};
        throw Error(FormatText("Datei \"%s\" kann nicht gelesen werden. %s", {e.Path(), e.Reason()}));
    }
}

void WriteIniText(const std::string& path, IniText& text)
{
    ReplaceFileAtomically(path, EncodeTextFile(JoinLinesCrLf(text.lines), text.encoding));
}

bool ParseSectionHeader(std::string_view line, std::string& name)
{
    const std::string trimmed = TrimLeft(line);
    const std::size_t close = trimmed.find(']');
    if (trimmed.empty() || trimmed.front() != '[' || close == std::string::npos)
        return false;
    name = Trim(std::string_view(trimmed).substr(1, close - 1));
    return true;
}

} // namespace barvik
