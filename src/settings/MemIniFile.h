#pragma once

#include "settings/IniFiles.h"

#include <vector>

namespace barvik {

// An INI file loaded whole into memory; reads and writes change only the image until UpdateFile
// writes it back. Loading trims every line, skips empty lines and ";" comments and lines before the
// first section, removes the blanks around the first "=" and keeps other lines of a section as
// they stand. Writing back gives "[name]", the section's lines and an empty line per section, in
// the encoding the file was read in.
class TMemIniFile : public TCustomIniFile {
public:
    // A missing file gives an empty image; one that cannot be read throws Error naming it.
    explicit TMemIniFile(std::string fileName);
    // The image of the bytes, standing for the named file, which stays untouched until UpdateFile.
    TMemIniFile(std::string fileName, std::string_view bytes);

    std::string ReadString(const std::string& section, const std::string& ident,
                           const std::string& defaultValue) override;
    void WriteString(const std::string& section, const std::string& ident, const std::string& value) override;
    bool SectionExists(const std::string& section) override;
    void EraseSection(const std::string& section) override;
    void DeleteKey(const std::string& section, const std::string& ident) override;
    void ReadSectionValues(const std::string& section, SectionView view, StringList& values) override;

    // Replaces the file atomically with the image, unless nothing changed since it was loaded.
    // Throws Error "Datei "<path>" kann nicht erstellt werden. <reason>"; the file then keeps its
    // content.
    void UpdateFile();
    // The bytes UpdateFile writes.
    std::string Bytes() const;

private:
    TMemIniFile(std::string fileName, const IniText& text);
    IniText Text() const;
    struct Section {
        std::string name;
        StringList lines;
        bool IsNamed(const std::string& asked) const;
    };
    Section* FindSection(const std::string& name);
    std::vector<Section> sections_;
    TextFileEncoding encoding_ = TextFileEncoding::Cp1252;
    bool changed_ = false;
};

} // namespace barvik
