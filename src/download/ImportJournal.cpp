/*
 * Keeps how far an import into a Linear file got, as a small text file in the program directory.
 * The file is named after a hash of the Linear file's stable path, so reading, writing and
 * removing all find it from that one key. FormatImportJournal writes a version line and then
 * key=value lines, with Weiter after every Datei line and Bytes last. ParseImportJournal takes
 * back only that version line, the known keys and lines that end in a newline. CanResume compares
 * a stored journal, file by file up to where reading stopped, with one built for the new import.
 */
#include "download/ImportJournal.h"

#include "platform/Error.h"
#include "platform/FileHelpers.h"
#include "platform/ProgramPaths.h"
#include "platform/TextFormat.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <map>

namespace barvik {
namespace {

constexpr std::string_view kFirstLine = "Barvik-Import 1";

// Keeps each path or name on one line: a control byte, DEL or "%" becomes "%" and two upper-case
// hex digits, so a tab gives "%09" and "%" gives "%25"; every other byte, UTF-8 included, is
// copied unchanged.
std::string Escaped(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '%') {
            char code[4];
            std::snprintf(code, sizeof code, "%%%02X", byte);
            out += code;
        } else {
            out += c;
        }
    }
    return out;
}

// True only when the whole text is the number: "12" passes, while "12x", "" or a value too large
// for Number fails.
template <typename Number>
bool ParseNumber(std::string_view text, Number& number)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size();
}

// Reverses Escaped; a "%" needs two hex digits after it, in either case, so "%4" at the end or
// "%zz" makes the line count as damaged.
bool Unescape(std::string_view text, std::string& out)
{
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        unsigned byte = 0;
        if (i + 3 > text.size() || std::from_chars(text.data() + i + 1, text.data() + i + 3, byte, 16).ptr != text.data() + i + 3)
            return false;
        out += static_cast<char>(byte);
        i += 2;
    }
    return true;
}

// "a b rest": two numbers and what follows the second blank.
template <typename First, typename Second>
bool ParsePair(std::string_view text, First& first, Second& second, std::string_view* rest = nullptr)
{
    const std::size_t blank = text.find(' ');
    if (blank == std::string_view::npos || !ParseNumber(text.substr(0, blank), first))
        return false;
    text.remove_prefix(blank + 1);
    // Without rest the second number runs to the end of the text, so "3 120" gives 3 and 120; with
    // rest it stops at the next blank, and the name after it may itself hold blanks.
    const std::size_t next = rest != nullptr ? text.find(' ') : text.size();
    if (next == std::string_view::npos || !ParseNumber(text.substr(0, next), second))
        return false;
    if (rest != nullptr)
        *rest = text.substr(next + 1);
    return true;
}

// An unknown key fails the line. A repeated Verzeichnis, Linear-Datei, Zeilen, Weiter or Bytes
// line keeps the last value, while each Datei line adds one source, in file order.
bool ParseLine(std::string_view key, std::string_view value, ImportJournal& journal)
{
    if (key == "Verzeichnis")
        return Unescape(value, journal.directory);
    if (key == "Linear-Datei")
        return Unescape(value, journal.linearFile);
    if (key == "Datei") {
        ImportSource source;
        std::string_view name;
        if (!ParsePair(value, source.stamp.size, source.stamp.modified, &name) || !Unescape(name, source.name))
            return false;
        journal.sources.push_back(std::move(source));
        return true;
    }
    if (key == "Zeilen")
        return ParseNumber(value, journal.lines);
    if (key == "Weiter")
        return ParsePair(value, journal.resume.file, journal.resume.offset);
    if (key == "Bytes")
        return ParseNumber(value, journal.durableSize.emplace());
    return false;
}

// 64-bit FNV-1a over the key's bytes: each byte is xored in and the result multiplied, wrapping
// modulo 2^64.
std::uint64_t Fnv1a(std::string_view text)
{
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char c : text)
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    return hash;
}

} // namespace

bool ImportJournal::CanResume(const ImportJournal& now) const { return ChangedSource(now).empty(); }

std::string ImportJournal::ChangedSource(const ImportJournal& now) const
{
    if (directory != now.directory || linearFile != now.linearFile)
        return directory;
    // Only the files up to the resume file have been read, so with resume.file 2 just the first
    // three are compared; when resume.file is past the last file, all are compared.
    const std::size_t read = std::min(resume.file + 1, sources.size());
    for (std::size_t i = 0; i < read; ++i)
        if (i >= now.sources.size() || sources[i] != now.sources[i])
            return directory + "/" + sources[i].name;
    return {};
}

std::string FormatImportJournal(const ImportJournal& journal)
{
    std::string out(kFirstLine);
    out += "\nVerzeichnis=" + Escaped(journal.directory) + "\nLinear-Datei=" + Escaped(journal.linearFile) + "\n";
    for (const ImportSource& source : journal.sources)
        out += "Datei=" + std::to_string(source.stamp.size) + " " + std::to_string(source.stamp.modified) + " " +
               Escaped(source.name) + "\n";
    out += "Zeilen=" + std::to_string(journal.lines) + "\nWeiter=" + std::to_string(journal.resume.file) + " " +
           std::to_string(journal.resume.offset) + "\n";
    if (journal.durableSize)
        out += "Bytes=" + std::to_string(*journal.durableSize) + "\n";
    return out;
}

ImportJournal ParseImportJournal(const std::string& bytes, const std::string& path)
{
    ImportJournal journal;
    std::string_view rest = bytes;
    bool first = true;
    bool complete = false;
    // Every line but the first must end with a newline, so a journal cut off inside its last line
    // is reported as damaged rather than read as shorter; empty bytes fail as incomplete.
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        const std::size_t equals = line.find('=');
        const bool taken = first ? line == kFirstLine
                                 : end != std::string_view::npos && equals != std::string_view::npos &&
                                       ParseLine(line.substr(0, equals), line.substr(equals + 1), journal);
        if (!taken)
            throw Error(FormatText("Die Datei \"%s\" mit dem Stand eines Imports ist beschädigt (Zeile \"%s\"). Sie "
                                   "wird nicht angerührt; entfernen Sie sie, wenn kein Import mehr fortgesetzt werden "
                                   "soll.",
                                   {path, std::string(line)}));
        // The Weiter line makes the journal complete, since FormatImportJournal writes it after
        // every source; a file that stops before it is refused.
        complete = complete || line.starts_with("Weiter=");
        first = false;
    }
    if (!complete || journal.linearFile.empty())
        throw Error(FormatText("Die Datei \"%s\" mit dem Stand eines Imports ist unvollständig. Sie wird nicht "
                               "angerührt; entfernen Sie sie, wenn kein Import mehr fortgesetzt werden soll.",
                               {path}));
    return journal;
}

std::string StablePath(const std::string& path)
{
    std::error_code error;
    // When resolving links fails, the lexically normal absolute path is returned instead of an
    // error.
    const std::filesystem::path absolute = std::filesystem::absolute(path, error).lexically_normal();
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(absolute, error);
    return (error ? absolute : canonical).string();
}

std::string ImportJournalPath(const std::string& linearKey)
{
    char name[40];
    std::snprintf(name, sizeof name, "Importstand-%016llx", static_cast<unsigned long long>(Fnv1a(linearKey)));
    return ProgramDirectory() + name;
}

std::optional<ImportJournal> ReadImportJournal(const std::string& linearKey)
{
    const std::string path = ImportJournalPath(linearKey);
    std::string bytes;
    try {
        bytes = ReadFileBytes(path);
    } catch (const FileError& e) {
        // A missing file means no journal; every other read failure is thrown with the path.
        if (e.ErrorNumber() == ENOENT)
            return std::nullopt;
        throw Error(FormatText("Der Stand eines Imports in \"%s\" kann nicht gelesen werden. %s", {path, e.Reason()}));
    }
    ImportJournal journal = ParseImportJournal(bytes, path);
    if (journal.linearFile != linearKey)
        return std::nullopt; // another Linear file's, under the same name
    return journal;
}

void WriteImportJournal(const ImportJournal& journal)
{
    // The path comes from journal.linearFile, so that field must hold the same stable key that
    // ReadImportJournal and RemoveImportJournal are given.
    const std::string path = ImportJournalPath(journal.linearFile);
    try {
        ReplaceFileAtomically(path, FormatImportJournal(journal));
    } catch (const FileError& e) {
        throw Error(FormatText("Der Stand des Imports kann nicht in \"%s\" geschrieben werden. %s", {path, e.Reason()}));
    }
}

void RemoveImportJournal(const std::string& linearKey)
{
    const std::string path = ImportJournalPath(linearKey);
    // A journal that is already gone counts as removed.
    if (!DeleteFile(path) && errno != ENOENT)
        throw Error(FormatText("Die Datei \"%s\" mit dem Stand des Imports kann nicht entfernt werden. %s",
                               {path, SystemErrorText(errno)}));
}

} // namespace barvik
