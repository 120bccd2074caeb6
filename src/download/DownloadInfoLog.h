#pragma once

#include "platform/TextUtils.h"

namespace barvik {

// Saves the messages of a download or import run as Log/<yyyy-mm-dd_hh-nn-ss>_Downloadinfo.txt in
// the program directory, one per line. A second run within the same second (another Barvik, or a
// quick second click) gets the same name with "_2", "_3" before "_Downloadinfo.txt": no run's log
// replaces another's. Throws Error naming the file.
void SaveDownloadInfoLog(const StringList& messages);

} // namespace barvik
