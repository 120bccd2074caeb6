#pragma once

#include "download/DeviceMapping.h"
#include "platform/DateTime.h"
#include "platform/TextUtils.h"

#include <array>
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

} // namespace barvik
