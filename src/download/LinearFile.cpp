/*
 * Opens a Linear file under its exclusive lock, squares it with the journal of an unfinished
 * import, and appends built lines to it durably. The constructor checks the file name and its
 * writers, reads the size and then runs CheckImportTail, so the size it works from is taken under
 * the lock. Append keeps size_ in step with every byte it writes. AppendLinearLines joins these
 * steps: it opens the file, tells what the tail check found and builds all lines, then appends
 * them in one call or removes a file that holds nothing.
 */
#include "download/LinearFile.h"

#include "download/ImportJournal.h"
#include "download/LinearLines.h"
#include "platform/Error.h"
#include "platform/TextFormat.h"

#include <optional>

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
    : file_(OpenLinearFile(fileName, namedBy)), journalKey_(StablePath(fileName))
{
    try {
        size_ = file_.Size();
    } catch (const FileError& e) {
        ThrowWriteError(e);
    }
    CheckImportTail();
}

void TLinearFile::CheckImportTail()
{
    std::optional<ImportJournal> journal = ReadImportJournal(journalKey_);
    if (!journal || !journal->durableSize)
        return;
    // With a durable size of 1000, a file of 1200 bytes is cut back to 1000 and told as 200 bytes
    // cut; a file of 900 bytes is left as it is and told as short. Equal sizes record nothing.
    const std::uint64_t durable = *journal->durableSize;
    if (size_ != durable)
        tailCheck_ = LinearTailCheck{journal->directory, size_, durable};
    if (size_ > durable) {
        try {
            file_.TruncateDurably(durable);
        } catch (const FileError& e) {
            ThrowWriteError(e);
        }
        size_ = durable;
    }
    // Reset and rewritten even when the sizes were equal, so a later open never cuts lines that
    // appends after this one added.
    journal->durableSize.reset();
    WriteImportJournal(*journal);
}

void TLinearFile::Append(std::string_view lines)
{
    try {
        // Checked on the first append only. An empty file or one ending in LF gets nothing, a lone
        // CR gets LF, and any other last byte gets CR LF, all in the same durable write as the
        // lines.
        if (!lineEndChecked_) {
            lineEndChecked_ = true;
            const std::string tail = file_.ReadTail(1);
            const std::string_view lineEnd = tail.empty() || tail == "\n" ? "" : tail == "\r" ? "\n" : "\r\n";
            if (!lineEnd.empty()) {
                file_.AppendDurably(std::string(lineEnd).append(lines));
                size_ += lineEnd.size() + lines.size();
                return;
            }
        }
        file_.AppendDurably(lines);
        size_ += lines.size();
    } catch (const FileError& e) {
        ThrowWriteError(e);
    }
}

void TLinearFile::RemoveIfEmpty()
{
    try {
        // No last byte means the file holds no byte at all.
        if (file_.ReadTail(1).empty())
            file_.Remove();
    } catch (const FileError& e) {
        ThrowWriteError(e);
    }
}

void TellTailCheck(const TLinearFile& file, const std::string& fileName, const DownloadTexts& texts,
                   const TellText& tell)
{
    const std::optional<LinearTailCheck>& check = file.TailCheck();
    if (!check)
        return;
    const std::string found = std::to_string(check->found);
    const std::string durable = std::to_string(check->durable);
    tell(check->Cut() ? FormatText(texts.importTailCut, {fileName, check->importDirectory,
                                                         std::to_string(check->found - check->durable)})
                      : FormatText(texts.importTailShort, {fileName, found, check->importDirectory, durable}));
}

void AppendLinearLines(const std::string& fileName, const FileWriters& namedBy, const std::vector<TSymbolData>& records,
                       const DownloadTexts& texts, const TellText& tell)
{
    TLinearFile file(fileName, namedBy);
    TellTailCheck(file, fileName, texts, tell);
    std::string lines;
    TLinearLineBuilder builder(lines);
    for (const TSymbolData& record : records)
        builder.Add(record);
    builder.Finish();
    if (lines.empty())
        file.RemoveIfEmpty();
    else
        file.Append(lines);
}

} // namespace barvik
