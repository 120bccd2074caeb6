// The raw device log: one file per scanner and day in Log/ next to the program, a line per scan and
// clock event: "<device ID> - dd.mm.yyyy hh:nn:ss - <entry>".
#include "download/ScannerTime.h"
#include "download/SymbolReader.h"
#include "platform/Cp1252.h"
#include "platform/Error.h"
#include "platform/FileHelpers.h"
#include "platform/ProgramPaths.h"

namespace barvik {

TSymbolReader::RawLogEntry TSymbolReader::MakeRawLogEntry(const std::string& id, const std::string& entry,
                                                          DateTimeParts time)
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
    result.line += entry;
    return result;
}

// Without a device ID (a port whose scanner did not answer) there is no scanner to keep a log of.
void TSymbolReader::AppendRawLog(const std::string& id, const std::string& entry, const DateTimeParts& time)
{
    if (id.empty())
        return;
    AddRawLogEntry(MakeRawLogEntry(id, entry, time));
}

void TSymbolReader::AddRawLogEntry(const RawLogEntry& entry)
{
    if (entry.fileName != RawLogFileName) {
        FlushRawLog();
        RawLogFileName = entry.fileName;
        if (FileExists(RawLogFileName)) {
            try {
                RawLogLines = SplitLines(DecodeCp1252(ReadFileBytes(RawLogFileName)));
            } catch (const FileError&) {
                rawLogUnreadable_ = true;
            }
        }
    }
    RawLogLines.push_back(entry.line);
}

bool TSymbolReader::WriteRawLogFile() const
{
    if (rawLogUnreadable_) // rewriting the file without its earlier lines would lose them
        return false;
    try {
        ForceDirectories(ExtractFileDir(RawLogFileName));
        ReplaceFileAtomically(RawLogFileName, EncodeCp1252(JoinLinesCrLf(RawLogLines)));
        return true;
    } catch (const Error&) {
        return false;
    }
}

void TSymbolReader::FlushRawLog()
{
    if (!RawLogFileName.empty() && !RawLogLines.empty() && !WriteRawLogFile())
        Notify(msgLogFailed_);
    RawLogFileName.clear();
    RawLogLines.clear();
    rawLogUnreadable_ = false;
}

} // namespace barvik
