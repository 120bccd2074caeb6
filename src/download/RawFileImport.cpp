#include "download/RawFileImport.h"

#include "download/CommonLib.h"
#include "download/SymbolReader.h"
#include "platform/Cp1252.h"
#include "platform/Error.h"
#include "platform/FileHelpers.h"
#include "platform/TextFormat.h"
#include "settings/QuotedList.h"

#include <algorithm>

namespace barvik {
namespace {

constexpr std::string_view kFieldSeparator = " - ";

bool IsBarcodeNumber(std::string_view text)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    const std::size_t first = text.find_first_not_of('0');
    if (first == std::string_view::npos)
        return false; // 0
    constexpr std::string_view kLargest = "9223372036854775807";
    const std::string_view digits = text.substr(first);
    return digits.size() < kLargest.size() || (digits.size() == kLargest.size() && digits <= kLargest);
}

} // namespace

StringList SplitImportLine(std::string_view line)
{
    StringList fields;
    if (line.find_first_of("\"\r\n") != std::string_view::npos) {
        SplitQuotedList(ReplaceAll(std::string(line), kFieldSeparator, ";"), fields);
        return fields;
    }
    std::size_t start = 0;
    std::size_t pos = 0;
    while (pos < line.size()) {
        std::size_t separator = 0;
        if (line[pos] == ';')
            separator = 1;
        else if (line.substr(pos, kFieldSeparator.size()) == kFieldSeparator)
            separator = kFieldSeparator.size();
        if (separator == 0) {
            ++pos;
            continue;
        }
        fields.emplace_back(line.substr(start, pos - start));
        pos += separator;
        start = pos;
    }
    if (start < line.size())
        fields.emplace_back(line.substr(start)); // a final separator starts no field
    return fields;
}

namespace {

// Import files may be far larger than Barvik's own files: months of scans gathered in one file.
constexpr std::size_t kMaxImportFileSize = std::size_t{1} << 30;

std::string ReadImportFile(const std::string& path)
{
    try {
        return ReadFileBytes(path, kMaxImportFileSize);
    } catch (const FileError& e) {
        throw Error(FormatText("Datei \"%s\" kann nicht gelesen werden. %s", {e.Path(), e.Reason()}));
    }
}

bool IsAscii(std::string_view bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

std::optional<TSymbolData> ParseImportLine(std::string_view line, const DeviceMappingIndex& deviceMapping)
{
    const StringList fields = SplitImportLine(line);
    if (fields.size() != 3)
        return std::nullopt;
    TSymbolData record;
    record.Barcode = Trim(fields[2]);
    if (!IsBarcodeNumber(record.Barcode))
        return std::nullopt;
    const std::string first = Trim(fields[0]);
    record.PersonNumber = deviceMapping.Lookup(first);
    if (record.PersonNumber == kNoPerson)
        record.PersonNumber = StrToIntDef(first, 0);
    record.TimeStamp = Trim(fields[1]);
    return record;
}

// A file that cannot be read ends the import with none of its records kept, so that the clerk can
// run it again once the file is readable without getting the other files' scans twice.
bool TSymbolReader::ImportFromDirectory(const std::string& directory)
{
    const std::size_t before = Records.size();
    try {
        ImportFiles(directory);
    } catch (...) {
        Records.resize(before);
        throw;
    }
    return !Records.empty();
}

void TSymbolReader::ImportFiles(const std::string& directory)
{
    if (!DirectoryExists(directory) && !ForceDirectories(directory))
        return;
    const std::string dir = AddTrailingBackslash(directory);
    StringList names;
    ListDirectory(names, dir + "*.txt", ListFilter::FilesOnly, true);
    const DeviceMappingIndex mapping(DeviceMapping);
    for (const std::string& name : names) {
        std::int32_t person = 0;
        std::int32_t taken = 0;
        const std::string bytes = ReadImportFile(dir + name);
        ForEachLine(bytes, [&](std::string_view line) {
            std::optional<TSymbolData> record =
                IsAscii(line) ? ParseImportLine(line, mapping) : ParseImportLine(DecodeCp1252(line), mapping);
            if (!record)
                return;
            person = record->PersonNumber;
            Records.push_back(std::move(*record));
            ++taken;
        });
        // The message names the person of the last line taken, as the clerk knows it from downloads.
        if (person > 0 && taken > 0)
            Notify(FormatText(msgLoaded_, {std::to_string(person), std::to_string(taken)}));
    }
}

} // namespace barvik
