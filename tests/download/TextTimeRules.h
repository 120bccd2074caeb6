#pragma once

// The rules of the scan time texts and the Linear lines as they read, step by step on texts: a
// record's time stamp is a text (scanner or log time text); the Linear date comes from the log time
// text's scanner time text, read back. The program computes the same from numbers read once;
// the tests hold the two against each other.
#include "platform/TextUtils.h"

#include <cstdint>
#include <string>
#include <vector>

namespace barvik::test {

struct TextRecord {
    std::string barcode;
    std::int32_t person = 0;
    std::string timeStamp;
};

// A log time text becomes "hh:mm:ss AM mm/dd/yyyy" (PM from 12 on, hour less 12); others stay.
std::string ToScannerTimeText(const std::string& text);
// "dd/mm/yyyy-hh:nn" of the scanner time text, as ParseScannerTime reads it.
std::string FormatLinearDate(const std::string& scannerTimeText);
// The Linear lines of the records, each without its line end, as text in memory.
StringList TextLinearLines(const std::vector<TextRecord>& records);

} // namespace barvik::test
