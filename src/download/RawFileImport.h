#pragma once

#include "download/DeviceMapping.h"
#include "download/DownloadTexts.h"
#include "download/RunSettings.h"
#include "platform/DateTime.h"
#include "platform/TextUtils.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace barvik {

// The fields of an import line: every " - " and ";" separates, as the quoted-list rule has it once
// each " - " has become ";" (a field in double quotes may hold both).
StringList SplitImportLine(std::string_view line);

// A line of an import file, taken.
struct ImportRecord {
    std::string_view barcode; // into the line, or into the parser
    std::int32_t person = 0;
    DateTimeParts time;
};

// Reads the lines of import files, "first field - dd.mm.yyyy hh:nn:ss - barcode". A line is taken
// only with exactly three fields and a barcode that is a whole number from 1 to the largest 64-bit
// value. The first field is a device ID when the device mapping knows it (a raw device log that
// Barvik wrote), and then gives the person mapped to it; otherwise it is the person number itself
// (0 when it is no integer). Blanks around the fields do not count. Lines of plain ASCII without
// quotes are cut in place; others take the whole quoted-list rule.
class TImportLineParser {
public:
    explicit TImportLineParser(const StringList& deviceMapping);

    // line: as read from the file (Windows-1252), without its line end. The barcode's view holds
    // until the next call.
    std::optional<ImportRecord> Parse(std::string_view line);

private:
    std::int32_t PersonOf(std::string_view firstField) const;

    DeviceMappingIndex mapping_;
    std::string lastFirstField_; // and the person it gave
    std::int32_t lastPerson_ = 0;
    std::string decoded_;
    StringList quotedFields_;
};

// The pieces in which an import reads its files and commits its Linear lines, in bytes: memory
// holds about one read piece and two commit pieces (one of them being written), whatever the size
// of the files (a line longer than a read piece takes its own length).
struct ImportPieces {
    std::size_t read = std::size_t(1) << 20;
    std::size_t commit = std::size_t(8) << 20;
};

// "Aus Dateien": reads every "*.txt" file of the directory (created when missing), in the order
// ListDirectory gives, with one message per file through tell, and appends their Linear lines to
// the settings' Linear file, the device mapping giving the persons. True when a line was taken. A
// file that cannot be opened throws Error naming it before anything is written; every error is told
// in a message saying what is in the Linear file. The lines go out in whole pieces; a journal of how
// far they reach (ImportJournal.h) lets the same import, run again after an error, a kill or
// SIGTERM, append only the lines still missing.
bool ImportFromDirectory(const RunSettings& settings, const DownloadTexts& texts, const std::string& directory,
                         const TellText& tell, ImportPieces pieces = {});

} // namespace barvik
