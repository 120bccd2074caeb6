#include "download/RawFileImport.h"

#include "download/CommonLib.h"
#include "download/ImportJournal.h"
#include "download/LinearFile.h"
#include "download/LinearLines.h"
#include "download/ScannerTime.h"
#include "platform/Cp1252.h"
#include "platform/Error.h"
#include "platform/FileHelpers.h"
#include "platform/ReadableFile.h"
#include "platform/TerminationRequest.h"
#include "platform/TextFormat.h"
#include "settings/QuotedList.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <future>
#include <memory>
#include <optional>

namespace barvik {
namespace {

constexpr std::string_view kFieldSeparator = " - ";
constexpr std::size_t kMaxFields = 4; // more than three: the line is not taken
using Fields = std::array<std::string_view, kMaxFields>;

bool IsBarcodeNumber(std::string_view text)
{
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const std::size_t first = text.find_first_not_of('0');
    if (first == std::string_view::npos)
        return false; // 0
    constexpr std::string_view kLargest = "9223372036854775807";
    const std::string_view digits = text.substr(first);
    return digits.size() < kLargest.size() || (digits.size() == kLargest.size() && digits <= kLargest);
}

bool NeedsQuotedListRule(char c) { return c == '"' || c == '\r' || c == '\n'; }

// Eight bytes looked at together: a mark at the high bit of every byte that equals c. Marks may also
// stand above a true one, so only the lowest counts.
constexpr std::uint64_t kEveryByte = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
constexpr std::uint64_t BytesEqual(std::uint64_t word, char c)
{
    const std::uint64_t x = word ^ (kEveryByte * static_cast<unsigned char>(c));
    return (x - kEveryByte) & ~x & kHighBits;
}

// The first position from pos on where found marks a byte; end when none. The bytes are read eight
// at a time as long as there are eight.
template <typename Found>
std::size_t FindByte(const char* data, std::size_t pos, std::size_t end, Found&& found)
{
    if constexpr (std::endian::native == std::endian::little) {
        for (; pos + 8 <= end; pos += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, data + pos, 8);
            if (const std::uint64_t marks = found(word); marks != 0)
                return pos + static_cast<std::size_t>(std::countr_zero(marks)) / 8;
        }
    }
    for (; pos < end; ++pos)
        if ((found(static_cast<unsigned char>(data[pos])) & 0x80) != 0)
            return pos;
    return end;
}

bool NeedsQuotedListRule(std::string_view line)
{
    return std::any_of(line.begin(), line.end(), [](char c) { return NeedsQuotedListRule(c); });
}

// Hands field each field of a line, cut at every " - " and ";" (a final separator starts no field),
// while field returns true. At a byte that stop marks (see BytesEqual) cutting ends: false.
template <typename Stop, typename Field>
bool CutFields(std::string_view line, Stop&& stop, Field&& field)
{
    const auto notable = [&stop](std::uint64_t word) {
        return BytesEqual(word, ';') | BytesEqual(word, ' ') | stop(word);
    };
    std::size_t start = 0;
    for (std::size_t pos = 0;; ++pos) {
        pos = FindByte(line.data(), pos, line.size(), notable);
        if (pos == line.size())
            break;
        std::size_t separator = 1;
        if (line[pos] == ' ' && line.substr(pos, kFieldSeparator.size()) == kFieldSeparator)
            separator = kFieldSeparator.size();
        else if (line[pos] == ' ')
            continue;
        else if (line[pos] != ';')
            return false;
        if (!field(line.substr(start, pos - start)))
            return true;
        pos += separator - 1;
        start = pos + 1;
    }
    if (start < line.size())
        field(line.substr(start));
    return true;
}

constexpr auto kNoStop = [](std::uint64_t) -> std::uint64_t { return 0; };

// A byte that the cut in place cannot take: a quote, a line break, a byte of 0x80 and above.
constexpr auto kQuoteOrNonAscii = [](std::uint64_t word) {
    return BytesEqual(word, '"') | BytesEqual(word, '\r') | BytesEqual(word, '\n') | (word & kHighBits);
};

} // namespace

StringList SplitImportLine(std::string_view line)
{
    StringList fields;
    if (NeedsQuotedListRule(line)) {
        SplitQuotedList(ReplaceAll(std::string(line), kFieldSeparator, ";"), fields);
        return fields;
    }
    CutFields(line, kNoStop, [&](std::string_view field) {
        fields.emplace_back(field);
        return true;
    });
    return fields;
}

TImportLineParser::TImportLineParser(const StringList& deviceMapping)
    : mapping_(deviceMapping), lastPerson_(PersonOf(lastFirstField_))
{
}

std::int32_t TImportLineParser::PersonOf(std::string_view firstField) const
{
    const std::int32_t person = mapping_.Lookup(firstField);
    if (person != kNoPerson)
        return person;
    // A number the Linear file's six digits cannot hold counts as no number.
    const std::int32_t number = StrToIntDef(firstField, 0);
    return IsPersonNumber(number) ? number : 0;
}

std::optional<ImportRecord> TImportLineParser::Parse(std::string_view line)
{
    Fields fields;
    std::size_t count = 0;
    const auto take = [&](std::string_view field) {
        fields[count++] = field;
        return count < kMaxFields;
    };
    if (!CutFields(line, kQuoteOrNonAscii, take)) {
        count = 0;
        if (std::any_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
            decoded_ = DecodeCp1252(line);
            line = decoded_;
        }
        if (NeedsQuotedListRule(line)) {
            quotedFields_ = SplitImportLine(line);
            count = std::min(quotedFields_.size(), kMaxFields);
            std::copy_n(quotedFields_.begin(), count, fields.begin());
        } else {
            CutFields(line, kNoStop, take);
        }
    }
    if (count != 3)
        return std::nullopt;
    ImportRecord record;
    record.barcode = TrimView(fields[2]);
    if (!IsBarcodeNumber(record.barcode))
        return std::nullopt;
    const std::string_view first = TrimView(fields[0]);
    if (first != lastFirstField_) { // the lines of a raw log all begin with the same device ID
        lastFirstField_.assign(first);
        lastPerson_ = PersonOf(first);
    }
    record.person = lastPerson_;
    record.time = ScanTimeOf(TrimView(fields[1]));
    return record;
}

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

[[noreturn]] void ThrowUnreadable(const std::string& path, const std::string& reason)
{
    throw Error(FormatText("Datei \"%s\" kann nicht gelesen werden. %s", {path, reason}));
}

[[noreturn]] void ThrowUnreadable(const FileError& e) { ThrowUnreadable(e.Path(), e.Reason()); }

ReadableFile OpenImportFile(const std::string& path)
{
    try {
        return OpenFileForReading(path);
    } catch (const FileError& e) {
        ThrowUnreadable(e);
    }
}

FileStamp StampOf(const ReadableFile& file)
{
    try {
        return file.Stamp();
    } catch (const FileError& e) {
        ThrowUnreadable(e);
    }
}

// What is read of a file counts only while it is the file the import began with.
void CheckUnchanged(const ReadableFile& file, const FileStamp& stamp)
{
    if (StampOf(file) != stamp)
        ThrowUnreadable(file.Path(), "Sie wurde während des Imports geändert.");
}

// Hands every line of the file from the byte offset from on to visit, with the offset where it
// begins, reading it in pieces: memory holds a piece and the line that runs over its end. A UTF-8
// byte-order mark at the start is skipped. CR and LF each end a line (the empty line between the two
// of a CR LF takes no record). After every read the file must still have its stamp.
template <typename Visit>
void ForEachLineOfFile(ReadableFile& file, const FileStamp& stamp, std::uint64_t from, std::size_t piece,
                       std::string& buffer, Visit&& visit)
{
    buffer.resize(std::max(buffer.size(), piece));
    std::size_t filled = 0;
    std::uint64_t bufferOffset = from; // where buffer[0] stands in the file
    bool atStart = from == 0;
    try {
        file.Seek(from);
    } catch (const FileError& e) {
        ThrowUnreadable(e);
    }
    for (;;) {
        if (filled == buffer.size()) { // a line longer than the buffer
            // A line this long holds no scan; a huge file without line ends must not take the memory.
            if (buffer.size() >= kMaxWholeFileSize)
                ThrowUnreadable(FileError(file.Path(), EFBIG));
            buffer.resize(buffer.size() * 2);
        }
        std::size_t count = 0;
        try {
            count = file.Read(std::span<char>(buffer.data() + filled, buffer.size() - filled));
        } catch (const FileError& e) {
            ThrowUnreadable(e);
        }
        CheckUnchanged(file, stamp);
        filled += count;
        const bool atEnd = count == 0;
        std::size_t start = 0;
        if (atStart) {
            if (filled < kByteOrderMark.size() && !atEnd)
                continue;
            if (std::string_view(buffer.data(), filled).starts_with(kByteOrderMark))
                start = kByteOrderMark.size();
            atStart = false;
        }
        const char* data = buffer.data();
        const auto lineEnd = [](std::uint64_t word) { return BytesEqual(word, '\r') | BytesEqual(word, '\n'); };
        for (std::size_t pos = start; (pos = FindByte(data, pos, filled, lineEnd)) < filled; ++pos) {
            visit(std::string_view(data + start, pos - start), bufferOffset + start);
            start = pos + 1;
        }
        if (atEnd) {
            if (start < filled)
                visit(std::string_view(data + start, filled - start), bufferOffset + start);
            return;
        }
        std::copy(buffer.begin() + static_cast<std::ptrdiff_t>(start), buffer.begin() + static_cast<std::ptrdiff_t>(filled),
                  buffer.begin());
        filled -= start;
        bufferOffset += start;
    }
}

// Room beyond a piece for the line that fills it, so that a piece's buffer never grows.
constexpr std::size_t kLineRoom = 4096;

// The Linear lines of an import, written to the Linear file in pieces. A piece is written and
// flushed to the disk on a thread of its own while the next one is built; once it is on the disk
// the journal says so, with the place in the files where the lines not written yet begin.
class ImportOutput {
public:
    ImportOutput(TLinearFile& file, ImportJournal& journal, std::size_t piece)
        : file_(file), journal_(journal), piece_(piece), linesBefore_(journal.lines), builder_(lines_)
    {
        lines_.reserve(piece_ + kLineRoom);
    }

    // Adds a record read at position.
    void Add(const ImportRecord& record, const ImportPosition& position)
    {
        if (builder_.Add(record.barcode, record.person, record.time))
            openGroup_ = position;
    }
    // Hands the lines built so far to the writing thread once they fill a piece; the piece before
    // must be on the disk by then. Once termination was asked for, waits for the piece being written
    // and throws instead.
    void Commit()
    {
        if (TerminationRequested()) {
            WaitForWriting();
            throw Error("Der Import wurde auf Anforderung (SIGTERM) nach dem letzten vollständigen Teil beendet.");
        }
        if (lines_.size() >= piece_)
            StartWriting(openGroup_);
    }
    // Writes what is left and returns once everything is on the disk; end: the place after the last file.
    void Finish(const ImportPosition& end)
    {
        builder_.Finish();
        StartWriting(end);
        WaitForWriting();
    }
    // After an error: waits for a piece still being written; a piece that failed does not count.
    void Abandon() noexcept
    {
        try {
            WaitForWriting();
        } catch (...) {
        }
    }
    // Linear lines of this import on the disk, with those of earlier runs.
    std::uint64_t LinesWritten() const { return linesBefore_ + linesWritten_; }

private:
    void WaitForWriting()
    {
        if (!writing_.valid())
            return;
        writing_.get();
        linesWritten_ = linesWriting_;
    }
    void StartWriting(const ImportPosition& resume)
    {
        WaitForWriting();
        writingLines_.swap(lines_);
        lines_.clear();
        lines_.reserve(piece_ + kLineRoom);
        linesWriting_ = builder_.Lines();
        writing_ = std::async(std::launch::async, [this, resume] {
            if (!writingLines_.empty())
                file_.Append(writingLines_);
            journal_.lines = linesBefore_ + linesWriting_;
            journal_.resume = resume;
            journal_.durableSize = file_.Size();
            WriteImportJournal(journal_);
        });
    }

    TLinearFile& file_;
    ImportJournal& journal_;
    std::size_t piece_;
    std::uint64_t linesBefore_;
    std::string lines_;
    TLinearLineBuilder builder_;
    ImportPosition openGroup_; // where the group still open began
    std::string writingLines_;
    std::size_t linesWriting_ = 0;
    std::size_t linesWritten_ = 0;
    std::future<void> writing_; // declared last: waited for before the rest goes
};

// The files of an import, each opened once, so that a file that cannot be read (no permission, a
// directory or FIFO named *.txt) ends the import before anything is written.
std::vector<ImportSource> OpenEveryFile(const std::string& dir, const StringList& names)
{
    std::vector<ImportSource> sources;
    for (const std::string& name : names)
        sources.push_back({name, StampOf(OpenImportFile(dir + name))});
    return sources;
}

[[noreturn]] void ThrowChangedSinceStop(const ImportJournal& earlier, const ImportJournal& now)
{
    throw Error(FormatText(
        "Ein abgebrochener Import aus \"%s\" in die Linear-Datei \"%s\" ist nicht fertig, und \"%s\" ist seitdem "
        "nicht mehr, wie es war. Damit keine Zeile doppelt ankommt, wird nichts importiert. Führen Sie den Import "
        "mit den Dateien von damals zu Ende, oder entfernen Sie \"%s\", um neu zu beginnen (die %s Zeilen, die "
        "der abgebrochene Import geschrieben hat, bleiben in der Linear-Datei).",
        {earlier.directory, now.linearFile, earlier.ChangedSource(now), ImportJournalPath(now.linearFile),
         std::to_string(earlier.lines)}));
}

// What an import took of one file: its lines, and the person of the last.
struct FileTaken {
    std::int32_t person = 0;
    std::int32_t lines = 0;
};

// Takes the lines of the import file from the position on into the output, committing what fills a
// piece; the file must be as it was when the import began.
FileTaken ImportFile(const std::string& path, const FileStamp& stamp, ImportPosition from, std::size_t readPiece,
                     TImportLineParser& parser, ImportOutput& output, std::string& buffer)
{
    ReadableFile file = OpenImportFile(path);
    CheckUnchanged(file, stamp);
    FileTaken taken;
    ForEachLineOfFile(file, stamp, from.offset, readPiece, buffer, [&](std::string_view line, std::uint64_t offset) {
        const std::optional<ImportRecord> record = parser.Parse(line);
        if (!record)
            return;
        taken.person = record->person;
        ++taken.lines;
        output.Add(*record, {from.file, offset});
        output.Commit();
    });
    return taken;
}

} // namespace

// Every file is opened once before anything is written, so that a file that cannot be read ends the
// import with nothing written. The files are then read in pieces and their Linear lines committed in
// pieces, while the next piece is read, so memory does not grow with the files. A journal in the
// data directory keeps, from before the first piece on, how far the pieces on the disk reach: an
// import stopped by an error, a kill or SIGTERM and run again with the same files goes on there,
// and a piece a kill cut is taken off the Linear file when it is next opened.
bool ImportFromDirectory(const RunSettings& settings, const DownloadTexts& texts, const std::string& directory,
                         const TellText& tell, ImportPieces pieces)
{
    if (!DirectoryExists(directory) && !ForceDirectories(directory))
        return false;
    const std::string dir = AddTrailingBackslash(directory);
    StringList names;
    ListDirectory(names, dir + "*.txt", ListFilter::FilesOnly, true);
    if (names.empty())
        return false;
    std::optional<TLinearFile> linear;
    std::optional<ImportOutput> output;
    ImportJournal journal;
    bool found = false;
    try {
        journal.sources = OpenEveryFile(dir, names);
        journal.directory = StablePath(directory);
        linear.emplace(settings.linearFileName, settings.linearFileWriters);
        TellTailCheck(*linear, settings.linearFileName, texts, tell);
        journal.linearFile = linear->JournalKey();
        const std::optional<ImportJournal> earlier = ReadImportJournal(journal.linearFile);
        if (earlier && !earlier->CanResume(journal))
            ThrowChangedSinceStop(*earlier, journal);
        if (earlier) {
            journal.lines = earlier->lines;
            journal.resume = earlier->resume;
            found = earlier->lines > 0;
            if (found)
                tell(FormatText(texts.importResumed, {std::to_string(earlier->lines)}));
        }
        const ImportPosition start = journal.resume;
        journal.durableSize = linear->Size();
        WriteImportJournal(journal);
        output.emplace(*linear, journal, pieces.commit);
        TImportLineParser parser(settings.deviceMapping);
        std::string buffer;
        for (std::size_t index = start.file; index < names.size(); ++index) {
            const ImportPosition from{index, index == start.file ? start.offset : 0};
            const FileTaken taken =
                ImportFile(dir + names[index], journal.sources[index].stamp, from, pieces.read, parser, *output, buffer);
            // The message names the person of the last line taken, as the clerk knows it from downloads.
            if (taken.person > 0 && taken.lines > 0)
                tell(FormatText(texts.loaded, {std::to_string(taken.person), std::to_string(taken.lines)}));
            found = found || taken.lines > 0;
        }
        output->Finish({names.size(), 0});
        if (output->LinesWritten() == 0)
            linear->RemoveIfEmpty();
        RemoveImportJournal(journal.linearFile);
    } catch (...) {
        if (output)
            output->Abandon();
        const std::uint64_t written = output ? output->LinesWritten() : 0;
        tell(written == 0 ? texts.importNothingWritten
                          : FormatText(texts.importPartlyWritten, {std::to_string(written)}));
        throw;
    }
    return found;
}

} // namespace barvik
