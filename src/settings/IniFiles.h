#pragma once

#include "platform/TextUtils.h"

#include <string>

namespace barvik {

// An open INI file. Section and key names match without regard to case.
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
    // One "key=value" line per key of the section, in file order.
    virtual void ReadSectionValues(const std::string& section, StringList& values) = 0;

private:
    std::string fileName_;
};

// The lines of an INI file, decoded; none when the file does not exist. A file that exists but
// cannot be read throws Error "Datei "<path>" kann nicht gelesen werden. <reason>".
StringList ReadIniLines(const std::string& path);

// Recognises "[name]" after trimming; the name is trimmed.
bool ParseSectionHeader(std::string_view line, std::string& name);

} // namespace barvik
