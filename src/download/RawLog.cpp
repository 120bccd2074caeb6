#include "download/RawLog.h"

#include "download/ScannerTime.h"
#include "platform/Cp1252.h"
#include "platform/Error.h"
#include "platform/FileHelpers.h"
#include "platform/ProgramPaths.h"

namespace barvik {

RawLogEntry MakeRawLogEntry(const std::string& id, const std::string& entry, DateTimeParts time)
{
    if (time.month == 0) // no usable time stamp: clock events and error entries
        time = NowParts();
    time.millisecond = 0;
    RawLogEntry result;
    result.fileName = ProgramDirectory() + "Log/" + std::to_string(time.year) + "_" + std::to_string(time.month) +
                      "_" + std::to_string(time.day) + "-" + id + ".txt";
    EncodeDateTime(time); // raises for month 13, day 0 and the like
    result.line.reserve(id.size() + entry.size() + 25);
    result.line += id;
    result.line += " - ";
    AppendLogTime(result.line, time);
    result.line += " - ";
    const std::size_t entryStart = result.line.size();
    result.line += entry;
    BlankControlBytes(result.line, entryStart); // a barcode's CR LF would forge lines for the import
    return result;
}

void AppendRawLog(const std::string& id, const std::string& entry, const DateTimeParts& time, PortOutput& output)
{
    if (id.empty())
        return;
    output.Log(MakeRawLogEntry(id, entry, time));
}

// Log/ is Barvik's own: a link there, as Log/ itself or in it, would send the logs where a clerk wants.
std::string RawLogWriter::Add(const RawLogEntry& entry)
{
    std::string problem;
    if (entry.fileName != fileName_) {
        problem = Flush();
        fileName_ = entry.fileName;
        try {
            ForceRealDirectory(ExtractFileDir(fileName_));
            if (FileExists(fileName_))
                lines_ = SplitLines(DecodeCp1252(ReadFileBytes(fileName_, kMaxWholeFileSize, LinkRule::Never)));
        } catch (const FileError& e) {
            problem_ = e.what();
        }
    }
    lines_.push_back(entry.line);
    return problem;
}

std::string RawLogWriter::WriteFile() const
{
    if (!problem_.empty()) // rewriting the file without its earlier lines would lose them
        return problem_;
    try {
        ReplaceFileAtomically(fileName_, EncodeCp1252(JoinLinesCrLf(lines_)), LinkRule::Never);
        return "";
    } catch (const std::exception& e) {
        return e.what();
    }
}

std::string RawLogWriter::Flush()
{
    std::string told;
    if (!fileName_.empty() && !lines_.empty()) {
        const std::string problem = WriteFile();
        if (!problem.empty()) {
            failed_ = true;
            // A file that failed for a port's scans fails again for its clock: told once a run.
            if (failuresTold_.insert(fileName_).second)
                told = logFailedText_ + " " + problem;
        }
    }
    fileName_.clear();
    lines_.clear();
    problem_.clear();
    return told;
}

void ReplayPortOutput(const PortOutput& output, RawLogWriter& log, const std::function<void(const std::string&)>& tell)
{
    for (const PortOutput::Item& item : output.Items()) {
        std::string problem;
        switch (item.kind) {
        case PortOutput::Kind::Message:
            tell(item.message);
            break;
        case PortOutput::Kind::RawLogLine:
            problem = log.Add(item.entry);
            break;
        case PortOutput::Kind::RawLogEnd:
            problem = log.Flush();
            break;
        }
        if (!problem.empty())
            tell(problem);
    }
}

} // namespace barvik
