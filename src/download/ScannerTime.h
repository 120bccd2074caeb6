#pragma once

#include "platform/DateTime.h"

#include <string>
#include <string_view>

namespace barvik {

// The two text forms of a scan time. The scanner time text is what the driver gives:
// "hh:mm:ss AM mm/dd/yy" (12-hour clock, year from 2000). The log time text is "dd.mm.yyyy hh:nn:ss"
// with the format settings' time separator. A record keeps its time as numbers, read once from
// either text; the Linear file and the raw log are written from those numbers.

// Cuts the scanner time text into its pieces; a piece that is no integer counts as 0. An empty text
// gives year 2000 and 0 for everything else.
DateTimeParts ParseScannerTime(std::string_view text);

// 19 characters with "." as the 3rd and 6th.
bool IsLogTimeText(std::string_view text);

// The time of a scan as its Linear line sees it, from either form. A log time text counts as the
// scanner time text it converts to ("hh:mm:ss AM/PM mm/dd/yyyy", hours from 12 on as PM), read back:
// its numbers stay, except that an hour of 24 or more comes back 12 less.
DateTimeParts ScanTimeOf(std::string_view timeStamp);

// Either form, each read directly; 0 when the parts form no valid date and time.
TDateTime TimeStampToDateTime(std::string_view text);

// "dd.mm.yyyy hh:nn:ss", the raw log's form of a valid time.
std::string FormatLogTime(const DateTimeParts& time);
void AppendLogTime(std::string& out, const DateTimeParts& time);
// "dd/mm/yyyy-hh:nn", the Linear line's date; numbers out of range stand as they are ("07/00/2024").
void AppendLinearDate(std::string& out, const DateTimeParts& time);

} // namespace barvik
