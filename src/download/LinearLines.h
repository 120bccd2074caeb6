#pragma once

#include "download/SymbolData.h"
#include "platform/TextUtils.h"

#include <vector>

namespace barvik {

// Consecutive scans of one person, each at most 60 seconds after the one before, form one Linear
// line. A barcode beginning with "2" sets group value 2 (also the booking kind: 777777 "LK", 888888
// "LG", 999999 "AE", else "AB"), one beginning with "3" sets group value 3.
StringList BuildLinearLines(const std::vector<TSymbolData>& records);

// kind-dd/mm/yyyy-hh:nn-1<person>-3<value 3>-2<value 2>-00-00, e.g.
// AB-07/03/2024-14:05-1000042-3123400000000000-2000017-00-00
std::string BuildLinearLine(const std::string& scannerTimeText, std::int32_t person, std::string value3,
                            std::int32_t value2);

} // namespace barvik
