/*
 * Implements TIniFile by working on the file's text directly. Every read loads the file, reusing
 * the parsed text while its stamp is unchanged. Every write runs through Modify, which locks,
 * rereads, lets the caller edit the line list and writes only when something changed. FindSection
 * gives the line range of a named section or of the nameless part before the first header. FindKey
 * and SectionLines work inside such a range.
 */
#include "settings/WriteThroughIniFile.h"

#include "platform/Cp1252.h"
#include "platform/Error.h"
#include "platform/FileHelpers.h"
#include "platform/NameValueList.h"
#include "platform/TextCompare.h"
#include "platform/TextFormat.h"

#include <sys/stat.h>

namespace barvik {
namespace {

constexpr auto npos = std::string::npos;

bool SplitKeyLine(std::string_view line, std::string& name, std::string& value)
{
    const std::string trimmed = Trim(line);
    const std::size_t equals = trimmed.find('=');
    // An empty trimmed line has no "=", so front() is reached only on non-empty text; a ";" line
    // is a comment even when it holds "=".
    if (equals == npos || trimmed.front() == ';')
        return false;
    name = Trim(std::string_view(trimmed).substr(0, equals));
    value = Trim(std::string_view(trimmed).substr(equals + 1));
    // A line like "=value" has no name and is not a key.
    return !name.empty();
}

std::string Unquoted(std::string value)
{
    // Only a matching pair is removed: 'abc' gives abc, while "abc' stays as it is.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

std::string LimitedToCharacters(const std::string& text, std::size_t count)
{
    std::size_t pos = 0;
    // Counts code points, not bytes, so a multi-byte character is never cut in half.
    for (std::size_t n = 0; n < count && pos < text.size(); ++n)
        NextCodePoint(text, pos);
    return text.substr(0, pos);
}

// A stored value as a read of its key gives it.
std::string ValueRead(const std::string& stored) { return LimitedToCharacters(Unquoted(stored), TIniFile::kMaxValueLength); }

void EraseLines(StringList& lines, std::size_t first, std::size_t last)
{
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(first), lines.begin() + static_cast<std::ptrdiff_t>(last));
}

} // namespace

// Every key read goes to the file, but the file is parsed again only when it has changed since the
// last read: another process's write replaces it (a new inode), an edit changes its size or time.
IniText TIniFile::Load() const
{
    struct stat info{};
    // Without a stamp there is nothing to compare, so the cache is dropped and the file is read
    // uncached.
    if (stat(FileName().c_str(), &info) != 0) {
        loaded_.reset();
        return ReadIniText(FileName());
    }
    // Any change of device, inode, size or modification time (to the nanosecond) makes the next
    // read parse again.
    const FileStamp stamp{info.st_dev, info.st_ino, info.st_size, info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
    if (!loaded_ || loaded_->stamp != stamp)
        loaded_ = Loaded{stamp, ReadIniText(FileName())};
    return loaded_->text;
}

void TIniFile::Modify(const std::function<void(StringList&)>& change) const
{
    try {
        // The lock spans the reread and the write, so a concurrent writer's change cannot be lost
        // between them.
        const ExclusiveFile lock(FileName()); // from the reread to the replace, against other writers
        IniText text = Load();
        const StringList before = text.lines;
        change(text.lines);
        // Unchanged lines are not written, so a write of an equal value leaves the file and its
        // stamp untouched.
        if (text.lines != before)
            WriteIniText(FileName(), text);
    } catch (const FileError&) {
        // A FileError from the lock, the read or the write becomes this Error naming the file;
        // other exceptions pass through.
        throw Error(FormatText("In %s kann nicht geschrieben werden", {FileName()}));
    }
}

TIniFile::SectionRange TIniFile::FindSection(const StringList& lines, const std::string& section)
{
    const std::string wanted = Trim(section);
    SectionRange range;
    // For lines "a=1", "[S]", "b=2", "[T]" the section S gets header 1, first 2 and last 3.
    range.found = wanted.empty(); // the lines before the first header
    std::string name;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!ParseSectionHeader(lines[i], name))
            continue;
        if (range.found) {
            range.last = i;
            return range;
        }
        // Only the first section of that name counts: the scan stops at the next header after it,
        // so later duplicates are ignored.
        if (SameText(name, wanted))
            range = {true, i, i + 1, 0};
    }
    // Reached when the section is missing or runs to the end of the file.
    range.last = lines.size();
    return range;
}

std::size_t TIniFile::FindKey(const StringList& lines, const SectionRange& range, const std::string& ident)
{
    if (!range.found)
        return npos;
    std::string name;
    std::string value;
    for (std::size_t i = range.first; i < range.last; ++i)
        if (SplitKeyLine(lines[i], name, value) && SameText(name, Trim(ident)))
            return i;
    return npos;
}

StringList TIniFile::SectionLines(const StringList& lines, const SectionRange& range, SectionView view)
{
    StringList values;
    if (!range.found)
        return values;
    std::string name;
    std::string value;
    for (std::size_t i = range.first; i < range.last; ++i) {
        const std::string line = JoinedAroundEquals(lines[i]);
        // Blank lines and comments are skipped in both views.
        if (line.empty() || line.front() == ';')
            continue;
        // AsWritten keeps the line itself; the other view gives name=value with the value unquoted
        // and shortened as a read returns it.
        if (view == SectionView::AsWritten)
            values.push_back(line);
        else if (SplitKeyLine(line, name, value))
            values.push_back(name + "=" + ValueRead(value));
    }
    return values;
}

std::string TIniFile::ReadString(const std::string& section, const std::string& ident,
                                 const std::string& defaultValue)
{
    const StringList lines = Load().lines;
    const std::size_t line = FindKey(lines, FindSection(lines, section), ident);
    if (line == npos)
        return defaultValue;
    std::string name;
    std::string value;
    // Cannot fail here, since FindKey accepted the same line with the same split.
    SplitKeyLine(lines[line], name, value);
    return ValueRead(value);
}

void TIniFile::WriteString(const std::string& section, const std::string& ident, const std::string& value)
{
    const std::string newValue = Trim(value);
    Modify([&](StringList& lines) {
        const SectionRange range = FindSection(lines, section);
        if (const std::size_t line = FindKey(lines, range, ident); line != npos) {
            std::string name;
            std::string stored;
            SplitKeyLine(lines[line], name, stored);
            // Compares the trimmed stored text, still quoted if it was, with the trimmed new
            // value.
            if (stored != newValue) // an equal value leaves the line as it is, spacing and all
                lines[line] = name + "=" + newValue;
        } else if (range.found) {
            std::size_t insertAt = range.last;
            // The new key goes after the section's last non-blank line, so blank lines separating
            // it from the next section stay below it.
            while (insertAt > range.first && Trim(lines[insertAt - 1]).empty())
                --insertAt;
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), Trim(ident) + "=" + newValue);
        } else {
            // A missing section is appended at the end of the file together with its key.
            lines.push_back("[" + Trim(section) + "]");
            lines.push_back(Trim(ident) + "=" + newValue);
        }
    });
}

bool TIniFile::SectionExists(const std::string& section)
{
    const StringList lines = Load().lines;
    const SectionRange range = FindSection(lines, section);
    // The nameless section is there when it holds an entry.
    return range.header != npos || !SectionLines(lines, range, SectionView::AsWritten).empty();
}

void TIniFile::EraseSection(const std::string& section)
{
    Modify([&](StringList& lines) {
        const SectionRange range = FindSection(lines, section);
        // A missing section leaves the lines unchanged, so Modify writes nothing.
        if (range.found)
            EraseLines(lines, range.Start(), range.last);
    });
}

void TIniFile::ReplaceSection(const std::string& section, const StringList& entries)
{
    Modify([&](StringList& lines) {
        const SectionRange range = FindSection(lines, section);
        if (range.found)
            EraseLines(lines, range.Start(), range.last);
        if (entries.empty())
            return;
        SectionRange written{true, npos, 0, 0}; // the nameless section stays at the top
        if (!Trim(section).empty()) {
            written.header = lines.size();
            lines.push_back("[" + Trim(section) + "]");
            // A named section is appended at the end, its entries following the header.
            written.first = written.last = lines.size();
        }
        for (const std::string& entry : entries) {
            // A name given twice keeps its first place and its last value, as one write per key would.
            const std::string name = Trim(NamePart(entry));
            const std::string line = name + "=" + Trim(ValuePart(entry));
            // Entries "a=1", "b=2", "a=3" give the lines a=3 then b=2.
            if (const std::size_t at = FindKey(lines, written, name); at != npos)
                lines[at] = line;
            else
                lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(written.last++), line);
        }
    });
}

void TIniFile::DeleteKey(const std::string& section, const std::string& ident)
{
    // Only the Error from Modify is swallowed; other exceptions still reach the caller.
    try {
        Modify([&](StringList& lines) {
            const std::size_t line = FindKey(lines, FindSection(lines, section), ident);
            if (line != npos)
                EraseLines(lines, line, line + 1);
        });
    } catch (const Error&) {
        // The system's profile functions ignore a refused delete; so does the program.
    }
}

void TIniFile::ReadSectionValues(const std::string& section, SectionView view, StringList& values)
{
    const StringList lines = Load().lines;
    // The list is replaced, not appended to.
    values = SectionLines(lines, FindSection(lines, section), view);
}

} // namespace barvik
