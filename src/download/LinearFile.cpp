// The Linear file, Barvik's output: new lines are appended under an exclusive lock and are on the
// disk before the call returns; earlier bytes are never touched.
#include "download/LinearLines.h"
#include "download/SymbolReader.h"
#include "platform/Cp1252.h"
#include "platform/Error.h"
#include "platform/FileHelpers.h"
#include "platform/TextFormat.h"

#include <memory>

namespace barvik {

void TSymbolReader::WriteLinearFile()
{
    if (LinearFileName.empty())
        throw Error("Die Linear-Datei kann nicht geöffnet werden: Es ist kein Dateiname eingestellt.");
    std::unique_ptr<ExclusiveFile> file;
    try {
        file = std::make_unique<ExclusiveFile>(LinearFileName);
    } catch (const FileError& e) {
        throw Error(FormatText("Die Linear-Datei \"%s\" kann nicht geöffnet werden. %s", {e.Path(), e.Reason()}));
    }
    const StringList lines = BuildLinearLines(Records);
    try {
        const std::string tail = file->ReadTail(1);
        if (lines.empty()) {
            if (tail.empty()) // a Linear file without any line is removed
                file->Remove();
        } else {
            // The earlier lines stay; a missing final line end is completed first, a lone CR included.
            const std::string lineEnd = tail.empty() || tail == "\n" ? "" : tail == "\r" ? "\n" : "\r\n";
            file->AppendDurably(EncodeCp1252(lineEnd + JoinLinesCrLf(lines)));
        }
    } catch (const FileError& e) {
        throw Error(FormatText("In die Linear-Datei \"%s\" kann nicht geschrieben werden. %s", {e.Path(), e.Reason()}));
    }
    FreeRecords();
}

} // namespace barvik
