#pragma once

#include "download/SymbolData.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace barvik {

// Writes the Linear lines of records given one after another, as the Linear file's bytes
// (Windows-1252, CR LF after every line), straight into out. Consecutive scans of one person, each at
// most 60 seconds after the one before, form one line; a line is written once the next record shows
// that its group has ended, or at Finish. A barcode beginning with "2" sets group value 2 (also the
// booking kind: 777777 "LK", 888888 "LG", 999999 "AE", else "AB"), one beginning with "3" sets group
// value 3. Widths and cuts count the file's characters, one byte each.
class TLinearLineBuilder {
public:
    explicit TLinearLineBuilder(std::string& out) : out_(out) {}

    // barcode: the record's text in memory (UTF-8). True when the record begins a group: the lines
    // of all records before it are written then, and building again from it gives the same lines.
    bool Add(std::string_view barcode, std::int32_t person, const DateTimeParts& time);
    bool Add(const TSymbolData& record) { return Add(record.Barcode, record.PersonNumber, record.Time); }
    // Writes the line of the group still open.
    void Finish();
    // Lines written so far.
    std::size_t Lines() const { return lines_; }

private:
    void EndGroup();

    std::string& out_;
    bool open_ = false;
    std::int32_t person_ = 0;
    std::int32_t value2_ = 0;
    std::string value3_; // the file's bytes
    DateTimeParts date_; // of the group's first scan
    TDateTime time_ = 0; // of the last scan, 0 when it is no valid time
    std::size_t lines_ = 0;
};

// kind-dd/mm/yyyy-hh:nn-1<person>-3<value 3>-2<value 2>-00-00 and CR LF, e.g.
// AB-07/03/2024-14:05-1000042-3123400000000000-2000017-00-00; value3 in the file's bytes.
void AppendLinearLine(std::string& out, const DateTimeParts& date, std::int32_t person, std::string_view value3,
                      std::int32_t value2);

} // namespace barvik
