#pragma once

#include "platform/TextFileEncoding.h"
#include "platform/TextUtils.h"

#include <string>

namespace barvik {

// How a whole section is read. AsWritten gives what the Windows profile functions give: each line of
// the section that is neither blank nor a comment, blanks around its first "=" removed, values as
// written (quotes kept, never cut), lines without "=" as they stand. KeyValues gives one "key=value"
// line per line that names a key, its value as a read of that one key gives it.
enum class SectionView { AsWritten, KeyValues };

// An open INI file. Section and key names match without regard to case and to blanks at both ends.
class TCustomIniFile {
public:
    explicit TCustomIniFile(std::string fileName) : fileName_(std::move(fileName)) {}
    virtual ~TCustomIniFile() = default;
    TCustomIniFile(const TCustomIniFile&) = delete;
    TCustomIniFile& operator=(const TCustomIniFile&) = delete;

    const std::string& FileName() const { return fileName_; }

    // The stored text, or the default when the section or the key does not exist.
    virtual std::string ReadString(const std::string& section, const std::string& ident,
                                   const std::string& defaultValue) = 0;
    virtual void WriteString(const std::string& section, const std::string& ident, const std::string& value) = 0;
    virtual bool SectionExists(const std::string& section) = 0;
    virtual void EraseSection(const std::string& section) = 0;
    virtual void DeleteKey(const std::string& section, const std::string& ident) = 0;
    // The section's lines in the view asked for, in file order; none when there is no such section.
    virtual void ReadSectionValues(const std::string& section, SectionView view, StringList& values) = 0;

private:
    std::string fileName_;
};

// The lines of an INI file, decoded, and the encoding the file is kept in.
struct IniText {
    StringList lines;
    TextFileEncoding encoding = TextFileEncoding::Cp1252;
};

// The lines of an INI file's bytes, and the encoding they are in.
IniText ParseIniText(std::string_view bytes);
// The bytes of the lines, each ending in CR LF, in the text's encoding (which becomes UTF-8 when a
// line needs it).
std::string IniTextBytes(IniText& text);

// None when the file does not exist. A file that exists but cannot be read throws Error
// "Datei "<path>" kann nicht gelesen werden. <reason>".
IniText ReadIniText(const std::string& path);

// Replaces the file atomically with the text's bytes (see ReplaceTextFile). Throws FileError.
void WriteIniText(const std::string& path, IniText& text);

// The line trimmed, with the blanks around its first "=" removed.
std::string JoinedAroundEquals(std::string_view line);

// Recognises "[name]" as Windows does: after leading blanks a "[", and the name runs up to the
// first "]" (trimmed); whatever follows that "]" is ignored.
bool ParseSectionHeader(std::string_view line, std::string& name);

} // namespace barvik
