#include "download/RawFileImport.h"

#include "download/CommonLib.h"
#include "download/DeviceMapping.h"
#include "download/SymbolReader.h"
#include "platform/Cp1252.h"
#include "platform/Error.h"
#include "platform/FileHelpers.h"
#include "platform/TextFormat.h"
#include "settings/QuotedList.h"

#include <limits>

namespace barvik {
namespace {

bool IsBarcodeNumber(const std::string& text)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const std::size_t first = text.find_first_not_of('0');
    if (first == std::string::npos)
        return false; // 0
    const std::string digits = text.substr(first);
    const std::string largest = std::to_string(std::numeric_limits<std::int64_t>::max());
    return digits.size() < largest.size() || (digits.size() == largest.size() && digits <= largest);
}

StringList ReadImportFile(const std::string& path)
{
    try {
        return SplitLines(DecodeCp1252(ReadFileBytes(path)));
    } catch (const FileError& e) {
        throw Error(FormatText("Datei \"%s\" kann nicht gelesen werden. %s", {e.Path(), e.Reason()}));
    }
}

} // namespace

std::optional<TSymbolData> ParseImportLine(const std::string& line, const StringList& deviceMapping)
{
    StringList fields;
    SplitQuotedList(ReplaceAll(line, " - ", ";"), fields);
    if (fields.size() != 3)
        return std::nullopt;
    TSymbolData record;
    record.Barcode = Trim(fields[2]);
    if (!IsBarcodeNumber(record.Barcode))
        return std::nullopt;
    const std::string first = Trim(fields[0]);
    record.PersonNumber = LookupPerson(deviceMapping, first);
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
    if (DirectoryExists(directory) || ForceDirectories(directory)) {
        const std::string dir = AddTrailingBackslash(directory);
        StringList names;
        ListDirectory(names, dir + "*.txt", ListFilter::FilesOnly, true);
        for (const std::string& name : names) {
            std::int32_t person = 0;
            std::int32_t taken = 0;
            for (const std::string& line : ReadImportFile(dir + name)) {
                std::optional<TSymbolData> record = ParseImportLine(line, DeviceMapping);
                if (!record)
                    continue;
                person = record->PersonNumber;
                Records.push_back(std::move(*record));
                ++taken;
            }
            // The message names the person of the last line taken, as the clerk knows it from downloads.
            if (person > 0 && taken > 0)
                Notify(FormatText(msgLoaded_, {std::to_string(person), std::to_string(taken)}));
        }
    }
}

} // namespace barvik
