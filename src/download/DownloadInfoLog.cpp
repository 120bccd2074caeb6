#include "download/DownloadInfoLog.h"

#include "platform/Cp1252.h"
#include "platform/DateTime.h"
#include "platform/Error.h"
#include "platform/FileHelpers.h"
#include "platform/ProgramPaths.h"

namespace barvik {

void SaveDownloadInfoLog(const StringList& messages)
{
    const std::string stamp = ProgramDirectory() + "Log/" + FormatDateTime("yyyy-mm-dd_hh-nn-ss", NowParts());
    const std::string content = EncodeCp1252(JoinLinesCrLf(messages));
    try {
        ForceDirectories(ExtractFileDir(stamp));
        for (int n = 1; !CreateFileAtomically(stamp + (n == 1 ? "" : "_" + std::to_string(n)) + "_Downloadinfo.txt",
                                              content);
             ++n) {
        }
    } catch (const FileError& e) {
        throw Error("Die Downloadinfo \"" + e.Path() + "\" kann nicht geschrieben werden. " + e.Reason());
    }
}

} // namespace barvik
