#pragma once

#include "platform/DateTime.h"
#include "platform/TextUtils.h"

#include <string>

namespace barvik {

// The download info log: the messages of one run in Log/<yyyy-mm-dd_hh-nn-ss>_Downloadinfo.txt.
// A second run within the same second (another Barvik, or a quick second click) gets the same name
// with "_2", "_3" before "_Downloadinfo.txt": no run's log replaces another's. Returns the file
// written; throws FileError naming the file or Log/ when it cannot be written.
std::string WriteDownloadInfoLog(const StringList& messages, const DateTimeParts& now);

// Writes the run's download info log; one that cannot be written is a warning box naming the file,
// since the run's scans are delivered already. False then.
bool SaveDownloadInfoLog(const StringList& messages, const DateTimeParts& now);

// Keeps the program directory tidy after a run: removes the temporary files that killed writers left
// in it and in Log/, and the download info logs whose date (from their names) lies more than
// keepDays days before today; keepDays 0 keeps them all. Raw device logs are never removed: they
// are what an import recovers scans from. Problems are skipped: tidying must not fail a run.
void TidyProgramDirectory(int keepDays, const DateTimeParts& today);

} // namespace barvik
