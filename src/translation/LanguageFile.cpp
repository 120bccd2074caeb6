#include "translation/LanguageFile.h"

#include "platform/ByteReader.h"
#include "platform/Cp1252.h"
#include "platform/Error.h"
#include "platform/FileHelpers.h"
#include "platform/ProgramPaths.h"
#include "translation/ExportHelpLib.h"
#include "translation/TextForms.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace barvik {
namespace {

constexpr char kSeparator = ';';

void CreateEmptyFile(const std::string& path)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        throw FileError(path, errno);
    close(fd);
}

std::string ReadValue(ByteReader& stream, bool& endOfLine, bool& endOfFile)
{
    return EncodeLineBreaks(DecodeCp1252(UnquoteCsvField(ReadCsvField(stream, endOfLine, endOfFile, kSeparator))));
}

std::string WrittenField(const std::string& text) { return QuoteCsvField(DecodeLineBreaks(text)); }

} // namespace

std::string FormLanguageFileName(const std::string& code) { return ChangeFileExt(ProgramFile(), "." + code); }

std::string MessageLanguageFileName(const std::string& code)
{
    return ChangeFileExt(ProgramFile(), "_message." + code);
}

std::string ReportLanguageFileName(const std::string& code)
{
    return ChangeFileExt(ProgramFile(), "_report." + code);
}

void LoadLanguageFile(const std::string& fileName, bool readOnly, StringList& keys, StringList& translations,
                      std::int64_t& date)
{
    date = 0;
    if (!FileExists(fileName)) {
        if (readOnly)
            return;
        CreateEmptyFile(fileName);
    }
    FileByteReader stream(fileName);
    date = FileLastWriteTime(fileName);

    bool endOfLine = false;
    bool endOfFile = false;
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

void WriteLanguageFile(const std::string& fileName, const StringList& keys, const StringList& translations,
                       std::int64_t date)
{
    if (FileLastWriteTime(fileName) != date)
        return;
    std::string content;
    for (std::size_t i = 0; i < keys.size(); ++i)
        content += WrittenField(keys[i]) + kSeparator + WrittenField(translations[i]) + "\r\n";
    try {
        ReplaceFileAtomically(fileName, EncodeCp1252(content));
    } catch (const Error&) {
        // A language file that cannot be written only loses the texts recorded in this run.
    }
}

} // namespace barvik
