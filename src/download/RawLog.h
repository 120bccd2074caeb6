#pragma once

#include "download/PortOutput.h"
#include "platform/DateTime.h"
#include "platform/TextUtils.h"

#include <functional>
#include <set>
#include <string>

namespace barvik {

// The raw device log: one file per scanner and day in Log/ next to the program, a line per scan and
// clock event: "<device ID> - dd.mm.yyyy hh:nn:ss - <entry>".

// The line and its file; time: of the scan, month 0 (no usable time stamp) takes the current time.
// Throws for a time that gives no valid date.
RawLogEntry MakeRawLogEntry(const std::string& id, const std::string& entry, DateTimeParts time);

// Adds the line to the port's output; nothing without an ID (no scanner to keep a log of).
void AppendRawLog(const std::string& id, const std::string& entry, const DateTimeParts& time, PortOutput& output);

// Writes the raw log lines of a run, one file at a time: the lines of a file are buffered with the
// file's earlier content and the whole file is replaced when the next file begins or at Flush.
class RawLogWriter {
public:
    explicit RawLogWriter(std::string logFailedText) : logFailedText_(std::move(logFailedText)) {}

    // Both give the message why the file could not be written, empty when it was or when this
    // file's failure was told before in the run.
    std::string Add(const RawLogEntry& entry);
    std::string Flush();
    // A raw log of the run could not be written.
    bool Failed() const { return failed_; }

private:
    // Empty when written; otherwise why not.
    std::string WriteFile() const;

    std::string logFailedText_;
    std::string fileName_;
    StringList lines_;    // the whole content of fileName_
    std::string problem_; // why the file could not be loaded, when it could not
    bool failed_ = false;
    std::set<std::string> failuresTold_;
};

// Hands a port's output on in the order told: its messages to tell, its raw log lines to the
// writer, whose problems are told too.
void ReplayPortOutput(const PortOutput& output, RawLogWriter& log, const std::function<void(const std::string&)>& tell);

} // namespace barvik
