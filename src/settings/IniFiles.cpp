/*
 * Converts between the bytes of an INI file and its decoded lines plus their encoding, and
 * supplies the line helpers the in-memory parser uses. Reading turns a missing file into an empty
 * text and any other read failure into an Error naming the file. Writing joins the lines with CR
 * LF and replaces the file.
 */
#include "settings/IniFiles.h"

#include "platform/Error.h"
#include "platform/FileHelpers.h"
#include "platform/TextFormat.h"

#include <cerrno>

namespace barvik {

IniText ParseIniText(std::string_view bytes)
{
    DecodedTextFile file = DecodeTextFile(bytes);
    return {SplitLines(file.text), file.encoding};
}

std::string IniTextBytes(IniText& text) { return EncodeTextFile(JoinLinesCrLf(text.lines), text.encoding); }

IniText ReadIniText(const std::string& path)
{
    try {
        return ParseIniText(ReadFileBytes(path));
    } catch (const FileError& e) {
        // A missing file gives no lines and the default Cp1252 encoding.
        if (e.ErrorNumber() == ENOENT)
            return {};
        throw Error(FormatText("Datei \"%s\" kann nicht gelesen werden. %s", {e.Path(), e.Reason()}));
    }
}

void WriteIniText(const std::string& path, IniText& text)
{
    ReplaceTextFile(path, JoinLinesCrLf(text.lines), text.encoding);
}

std::string JoinedAroundEquals(std::string_view line)
{
    const std::string trimmed = Trim(line);
    const std::size_t equals = trimmed.find('=');
    if (equals == std::string::npos)
        return trimmed;
    const std::string_view view(trimmed);
    // Only the first "=" counts: "  Key  =  a = b " becomes "Key=a = b".
    return TrimRight(view.substr(0, equals)) + "=" + TrimLeft(view.substr(equals + 1));
}

bool ParseSectionHeader(std::string_view line, std::string& name)
{
    const std::string trimmed = TrimLeft(line);
    const std::size_t close = trimmed.find(']');
    // "[abc" with no "]" is not a header. "[ Foo ]x" gives the name "Foo", because substr(1, close
    // - 1) takes just the characters between the brackets.
    if (trimmed.empty() || trimmed.front() != '[' || close == std::string::npos)
        return false;
    name = Trim(std::string_view(trimmed).substr(1, close - 1));
    return true;
}

} // namespace barvik
