// The raw device log: one file per scanner and day in Log/ next to the program, a line per scan and
// clock event: "<device ID> - dd.mm.yyyy hh:nn:ss - <entry>".
#include "download/ScannerTime.h"
#include "download/SymbolReader.h"
#include "platform/Cp1252.h"
#include "platform/Error.h"
#include "platform/FileHelpers.h"
#include "platform/ProgramPaths.h"

namespace barvik {

RawLogEntry TSymbolReader::MakeRawLogEntry(const std::string& id, const std::string& entry, DateTimeParts time)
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

// Without a device ID (a port whose scanner did not answer) there is no scanner to keep a log of.
void TSymbolReader::AppendRawLog(const std::string& id, const std::string& entry, const DateTimeParts& time,
                                 PortOutput& output)
{
    if (id.empty())
        return;
    output.Log(MakeRawLogEntry(id, entry, time));
}

// Log/ is Barvik's own: a link there, as Log/ itself or in it, would send the logs where a clerk wants.
std::string TSymbolReader::AddRawLogEntry(const RawLogEntry& entry)
{
    std::string problem;
    if (entry.fileName != RawLogFileName) {
        problem = FlushRawLog();
        RawLogFileName = entry.fileName;
        try {
            ForceRealDirectory(ExtractFileDir(RawLogFileName));
            if (FileExists(RawLogFileName))
                RawLogLines = SplitLines(DecodeCp1252(ReadFileBytes(RawLogFileName, kMaxWholeFileSize, LinkRule::Never)));
        } catch (const FileError& e) {
            rawLogProblem_ = e.what();
        }
    }
    RawLogLines.push_back(entry.line);
    return problem;
}

std::string TSymbolReader::WriteRawLogFile() const
{
    if (!rawLogProblem_.empty()) // rewriting the file without its earlier lines would lose them
        return rawLogProblem_;
    try {
        ReplaceFileAtomically(RawLogFileName, EncodeCp1252(JoinLinesCrLf(RawLogLines)), LinkRule::Never);
        return "";
    } catch (const std::exception& e) {
        return e.what();
    }
}

std::string TSymbolReader::FlushRawLog()
{
    std::string told;
    if (!RawLogFileName.empty() && !RawLogLines.empty()) {
        const std::string problem = WriteRawLogFile();
        if (!problem.empty()) {
            LogFailed = true;
            // A file that failed for a port's scans fails again for its clock: told once a run.
            if (logFailuresTold_.insert(RawLogFileName).second)
                told = texts_.logFailed + " " + problem;
        }
    }
    RawLogFileName.clear();
    RawLogLines.clear();
    rawLogProblem_.clear();
    return told;
}

// Right after the port's Linear lines are on the disk and before its scanner is cleared, so that a
// crash after the clear finds every scan in the raw log, which "Aus Dateien" reads back.
void TSymbolReader::WriteScanLog(PortVisit& visit)
{
    const auto keep = [&visit](std::string problem) {
        if (!problem.empty())
            visit.logProblems.push_back(std::move(problem));
    };
    for (const RawLogEntry& entry : visit.scanLog)
        keep(AddRawLogEntry(entry));
    keep(FlushRawLog());
    visit.scanLog.clear();
}

} // namespace barvik
