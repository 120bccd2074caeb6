#pragma once

#include "platform/DateTime.h"

#include <string>

namespace barvik {

// The two text forms of a scan time. The scanner time text is what the driver gives:
// "hh:mm:ss AM mm/dd/yy" (12-hour clock, year from 2000). The log time text is "dd.mm.yyyy hh:nn:ss"
// with the format settings' time separator.

// Cuts the scanner time text into its pieces; a piece that is no integer counts as 0. An empty text
// gives year 2000 and 0 for everything else.
DateTimeParts ParseScannerTime(const std::string& text);

// 19 characters with "." as the 3rd and 6th.
bool IsLogTimeText(const std::string& text);
std::string FormatLogTime(const DateTimeParts& time);

// Either form; 0 when the parts form no valid date and time.
TDateTime TimeStampToDateTime(const std::string& text);
// A log time text becomes a scanner time text; any other text stays as it is.
std::string ToScannerTimeText(const std::string& text);
// "dd/mm/yyyy-hh:nn" of a scanner time text, for the Linear file.
std::string FormatLinearDate(const std::string& scannerTimeText);

} // namespace barvik
