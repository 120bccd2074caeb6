#include "download/LinearFile.h"

#include "download/LinearLines.h"
#include "download/SymbolReader.h"
#include "platform/Error.h"
#include "platform/TextFormat.h"

namespace barvik {
namespace {

ExclusiveFile OpenLinearFile(const std::string& fileName, const FileWriters& namedBy)
{
    if (fileName.empty())
        throw Error("Die Linear-Datei kann nicht geöffnet werden: Es ist kein Dateiname eingestellt.");
    const std::string distrust = WhyNotWritableByAllWriters(namedBy, fileName);
    if (!distrust.empty())
        throw Error(FormatText("Die Linear-Datei \"%s\" wird nicht benutzt: %s.", {fileName, distrust}));
    try {
        return ExclusiveFile(fileName);
    } catch (const FileError& e) {
        throw Error(FormatText("Die Linear-Datei \"%s\" kann nicht geöffnet werden. %s", {e.Path(), e.Reason()}));
    }
}

[[noreturn]] void ThrowWriteError(const FileError& e)
{
    throw Error(FormatText("In die Linear-Datei \"%s\" kann nicht geschrieben werden. %s", {e.Path(), e.Reason()}));
}

} // namespace

TLinearFile::TLinearFile(const std::string& fileName, const FileWriters& namedBy)
    : file_(OpenLinearFile(fileName, namedBy))
{
}

void TLinearFile::Append(std::string_view lines)
{
    try {
        if (!lineEndChecked_) {
            lineEndChecked_ = true;
            const std::string tail = file_.ReadTail(1);
            const std::string_view lineEnd = tail.empty() || tail == "\n" ? "" : tail == "\r" ? "\n" : "\r\n";
            if (!lineEnd.empty()) {
                file_.AppendDurably(std::string(lineEnd).append(lines));
                return;
            }
        }
        file_.AppendDurably(lines);
    } catch (const FileError& e) {
        ThrowWriteError(e);
    }
}

void TLinearFile::RemoveIfEmpty()
{
    try {
        if (file_.ReadTail(1).empty())
            file_.Remove();
    } catch (const FileError& e) {
        ThrowWriteError(e);
    }
}

// The Linear lines of all records; the records are freed once their lines are on the disk.
void TSymbolReader::WriteLinearFile()
{
    TLinearFile file(LinearFileName, LinearFileWriters);
    std::string lines;
    TLinearLineBuilder builder(lines);
    for (const TSymbolData& record : Records)
        builder.Add(record);
    builder.Finish();
    if (lines.empty())
        file.RemoveIfEmpty();
    else
        file.Append(lines);
    FreeRecords();
}

} // namespace barvik
