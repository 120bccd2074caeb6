/*
 * Holds an INI file as a list of sections, each with its normalized lines. Every constructor ends
 * in the IniText one, which parses. Lookups go through FindSection (case and blanks ignored; the
 * first of any duplicates wins) and FindKey (the first line whose text before its first "="
 * matches). The writers set changed_ only when the image really differs, so UpdateFile touches the
 * disk only after a real change. Text rebuilds the file's lines from the sections for both
 * UpdateFile and Bytes.
 */
#include "settings/MemIniFile.h"

#include "platform/Error.h"
#include "platform/FileHelpers.h"
#include "platform/TextCompare.h"
#include "platform/TextFormat.h"
#include "settings/IniFiles.h"

#include <algorithm>

namespace barvik {
namespace {

// The key of a "key=value" line, or nullopt for a line without "=".
std::optional<std::string_view> KeyOf(std::string_view line)
{
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    return line.substr(0, equals);
}

StringList::iterator FindKey(StringList& lines, const std::string& ident)
{
    // The key part of each stored line is already trimmed, both when loaded and when written. Only
    // the asked name needs trimming here. Duplicate keys after the first are never found.
    const std::string name = Trim(ident);
    return std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
        const auto key = KeyOf(line);
        return key && SameText(*key, name);
    });
}

} // namespace

// fileName is passed as a copy because ReadIniText reads it in the same call. Moving it could
// empty it before it is read, depending on argument order.
TMemIniFile::TMemIniFile(std::string fileName) : TMemIniFile(fileName, ReadIniText(fileName)) {}

TMemIniFile::TMemIniFile(std::string fileName, std::string_view bytes)
    : TMemIniFile(std::move(fileName), ParseIniText(bytes))
{
}

TMemIniFile::TMemIniFile(std::string fileName, const IniText& text) : TCustomIniFile(std::move(fileName))
{
    encoding_ = text.encoding;
    for (const std::string& rawLine : text.lines) {
        const std::string line = Trim(rawLine);
        // Lines are trimmed first, so a ";" after leading blanks still marks a comment.
        if (line.empty() || line.front() == ';')
            continue;
        std::string name;
        if (ParseSectionHeader(line, name))
            sections_.push_back({name, {}});
        else if (!sections_.empty())
            sections_.back().lines.push_back(JoinedAroundEquals(line));
    }
}

bool TMemIniFile::Section::IsNamed(const std::string& asked) const { return SameText(name, Trim(asked)); }

TMemIniFile::Section* TMemIniFile::FindSection(const std::string& name)
{
    const auto it = std::find_if(sections_.begin(), sections_.end(), [&](const Section& s) { return s.IsNamed(name); });
    return it == sections_.end() ? nullptr : &*it;
}

std::string TMemIniFile::ReadString(const std::string& section, const std::string& ident,
                                    const std::string& defaultValue)
{
    Section* s = FindSection(section);
    if (s == nullptr)
        return defaultValue;
    const auto line = FindKey(s->lines, ident);
    // The value is everything after the first "=": "Key=a=b" gives "a=b".
    return line == s->lines.end() ? defaultValue : line->substr(line->find('=') + 1);
}

void TMemIniFile::WriteString(const std::string& section, const std::string& ident, const std::string& value)
{
    Section* s = FindSection(section);
    if (s == nullptr) {
        // A missing section is appended at the end under its trimmed name.
        sections_.push_back({Trim(section), {}});
        s = &sections_.back();
    }
    const auto line = FindKey(s->lines, ident);
    if (line == s->lines.end()) {
        // A new key goes at the end of its section, with its name trimmed.
        s->lines.push_back(Trim(ident) + "=" + value);
        changed_ = true;
    } else if (std::string changedLine = line->substr(0, line->find('=')) + "=" + value; changedLine != *line) {
        *line = std::move(changedLine);
        // Reached only when the value differs. The key keeps its stored spelling, so writing the
        // same value again leaves changed_ false.
        changed_ = true;
    }
}

bool TMemIniFile::SectionExists(const std::string& section) { return FindSection(section) != nullptr; }

void TMemIniFile::EraseSection(const std::string& section)
{
    // Every section with that name is removed, duplicates included.
    if (std::erase_if(sections_, [&](const Section& s) { return s.IsNamed(section); }) > 0)
        changed_ = true;
}

void TMemIniFile::DeleteKey(const std::string& section, const std::string& ident)
{
    if (Section* s = FindSection(section)) {
        const auto line = FindKey(s->lines, ident);
        if (line != s->lines.end()) {
            s->lines.erase(line);
            changed_ = true;
        }
    }
}

// The lines are kept as loaded: trimmed, blanks around "=" removed, comments gone.
void TMemIniFile::ReadSectionValues(const std::string& section, SectionView view, StringList& values)
{
    values.clear();
    Section* s = FindSection(section);
    if (s == nullptr)
        return;
    // AsWritten returns the lines as stored. KeyValues drops lines without "=" and lines with an
    // empty key: from "plain", "=x" and "a=1" only "a=1" is kept.
    if (view == SectionView::AsWritten)
        values = s->lines;
    else
        std::copy_if(s->lines.begin(), s->lines.end(), std::back_inserter(values), [](const std::string& line) {
            const auto key = KeyOf(line);
            return key && !key->empty();
        });
}

void TMemIniFile::UpdateFile()
{
    // An unchanged file keeps its bytes, its comments and its time: every start, every one-shot run
    // from cron and every closed dialog reads the settings, mostly without changing anything.
    if (!changed_)
        return;
    // The text is built before the write, so nothing in the image changes if the write throws.
    IniText text = Text();
    try {
        WriteIniText(FileName(), text);
        // encoding_ and changed_ are updated only after a successful write. A failed write leaves
        // the image marked changed for a later UpdateFile.
        encoding_ = text.encoding;
        changed_ = false;
    } catch (const FileError& e) {
        throw Error(FormatText("Datei \"%s\" kann nicht erstellt werden. %s", {e.Path(), e.Reason()}));
    }
}

IniText TMemIniFile::Text() const
{
    IniText text{{}, encoding_};
    for (const Section& s : sections_) {
        // Each section ends with an empty line. Two sections give "[A]", A's lines, "", "[B]", B's
        // lines, "". Comments read from the file are not written back.
        text.lines.push_back("[" + s.name + "]");
        text.lines.insert(text.lines.end(), s.lines.begin(), s.lines.end());
        text.lines.emplace_back();
    }
    return text;
}

std::string TMemIniFile::Bytes() const
{
    IniText text = Text();
    return IniTextBytes(text);
}

} // namespace barvik
