/*
 * Reads and writes language files. Bytes are decoded to text and split into fields with the CSV
 * helpers; the first two fields of a line become a key and its translation, with line breaks held
 * as markers. Writing runs these steps backwards. The last-write time that LoadLanguageFile
 * returns is what WriteLanguageFile checks before it replaces the file.
 */
#include "translation/LanguageFile.h"

#include "platform/ByteReader.h"
#include "platform/Error.h"
#include "platform/FileHelpers.h"
#include "platform/ProgramPaths.h"
#include "translation/ExportHelpLib.h"
#include "translation/TextForms.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace barvik {
namespace {

constexpr char kSeparator = ';';

void CreateEmptyFile(const std::string& path)
{
    // Only the file's existence matters here, so the descriptor is closed at once.
    close(OpenGuarded(path, O_WRONLY | O_CREAT, kNewFileMode));
}

std::string ReadValue(ByteReader& stream, bool& endOfLine, bool& endOfFile)
{
    return EncodeLineBreaks(UnquoteCsvField(ReadCsvField(stream, endOfLine, endOfFile, kSeparator)));
}

// The records of the decoded file; a record with an empty key is not one.
void ParseRecords(std::string text, StringList& keys, StringList& translations)
{
    StringByteReader stream(std::move(text));
    bool endOfLine = false;
    bool endOfFile = false;
    // A blank line yields an empty key and is skipped. Fields after the second are read and
    // dropped until the line ends. When the stream ends while a key is being read, that key gives
    // no record.
    while (!endOfFile) {
        const std::string key = ReadValue(stream, endOfLine, endOfFile);
        if (endOfFile)
            break;
        std::string translation;
        if (!endOfLine)
            translation = ReadValue(stream, endOfLine, endOfFile);
        while (!endOfLine)
            ReadCsvField(stream, endOfLine, endOfFile, kSeparator);
        if (!key.empty()) {
            keys.push_back(key);
            translations.push_back(translation);
        }
    }
}

std::size_t CountTranslations(const StringList& translations)
{
    return static_cast<std::size_t>(
        std::count_if(translations.begin(), translations.end(), [](const std::string& t) { return !t.empty(); }));
}

std::size_t TranslationsInFile(const std::string& fileName)
{
    StringList keys;
    StringList translations;
    // Reads the file as it is on disk now, not the lists loaded earlier.
    ParseLanguageFile(ReadFileBytes(fileName), keys, translations);
    return CountTranslations(translations);
}

// Round trip: "a#13#10b" becomes a, CR LF, b. QuoteCsvField drops the CR and quotes the field, so
// the file holds a quoted a, LF, b. On reading, UnquoteCsvField turns the LF back into CR LF, and
// ReadValue gives "a#13#10b" again.
std::string WrittenField(const std::string& text) { return QuoteCsvField(DecodeLineBreaks(text)); }

std::string LanguageFileText(const StringList& keys, const StringList& translations)
{
    std::string content;
    // Each record ends with CR LF; translations must be at least as long as keys.
    for (std::size_t i = 0; i < keys.size(); ++i)
        content += WrittenField(keys[i]) + kSeparator + WrittenField(translations[i]) + "\r\n";
    return content;
}

} // namespace

TextFileEncoding ParseLanguageFile(std::string_view bytes, StringList& keys, StringList& translations)
{
    DecodedTextFile file = DecodeTextFile(bytes);
    ParseRecords(std::move(file.text), keys, translations);
    return file.encoding;
}

std::string LanguageFileBytes(const StringList& keys, const StringList& translations, TextFileEncoding& encoding)
{
    return EncodeTextFile(LanguageFileText(keys, translations), encoding);
}


namespace {

// Beside the settings, named after the program: "barvik.EN".
std::string LanguageFileName(const std::string& suffix)
{
    // The suffix takes the place of the program file's extension, so "_message.EN" gives
    // "barvik_message.EN".
    return ProgramDirectory() + ChangeFileExt(ProgramFileName(), suffix);
}

} // namespace

std::string FormLanguageFileName(const std::string& code) { return LanguageFileName("." + code); }

std::string MessageLanguageFileName(const std::string& code)
{
    return LanguageFileName("_message." + code);
}

std::string ReportLanguageFileName(const std::string& code)
{
    return LanguageFileName("_report." + code);
}

void LoadLanguageFile(const std::string& fileName, bool readOnly, StringList& keys, StringList& translations,
                      std::int64_t& date, TextFileEncoding& encoding)
{
    // These are reset first, so a missing file under readOnly leaves date at 0 and the encoding at
    // Cp1252. The lists are appended to, not cleared.
    date = 0;
    encoding = TextFileEncoding::Cp1252;
    if (!FileExists(fileName)) {
        if (readOnly)
            return;
        CreateEmptyFile(fileName);
    }
    date = FileLastWriteTime(fileName);
    encoding = ParseLanguageFile(ReadFileBytes(fileName), keys, translations);
}

void WriteLanguageFile(const std::string& fileName, const StringList& keys, const StringList& translations,
                       std::int64_t date, TextFileEncoding encoding)
{
    if (FileLastWriteTime(fileName) != date)
        return;
    try {
        // Example: the file now holds 10 filled translations and the lists hold 9, because another
        // run filled one. The file is then kept as it is.
        if (CountTranslations(translations) < TranslationsInFile(fileName))
            return;
        ReplaceTextFile(fileName, LanguageFileText(keys, translations), encoding);
    } catch (const Error&) {
        // A language file that cannot be written only loses the texts recorded in this run.
    }
}

} // namespace barvik
