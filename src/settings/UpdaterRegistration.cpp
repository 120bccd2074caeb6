/*
 * Keeps the program's own name=directory line in a shared registration file. A first read without
 * the lock skips writing when the line already matches. Otherwise the file is locked and reread,
 * then edited through SetRegistration and written back in its original encoding with CRLF line
 * ends. FindLine serves both the check and the edit.
 */
#include "settings/UpdaterRegistration.h"

#include "platform/Error.h"
#include "platform/FileHelpers.h"
#include "platform/InPlaceRewrite.h"
#include "platform/ProgramPaths.h"
#include "platform/SystemDirectory.h"
#include "platform/TextCompare.h"
#include "platform/TextFileEncoding.h"
#include "platform/UserInterface.h"

#include <chrono>

namespace barvik {
namespace {

// KVU and other programs hold the file for one read or write; a holder that keeps it longer has hung.
constexpr std::chrono::milliseconds kRegistrationLockWait{2000};

// The index of the first line named name, or lines.size().
std::size_t FindLine(const StringList& lines, const std::string& name)
{
    std::size_t index = 0;
    for (; index < lines.size(); ++index) {
        // A line without "=" never matches; "Prog.exe=/a/" matches the name "prog.exe" because
        // only the text before the first "=" is compared, ignoring case.
        const std::size_t equals = lines[index].find('=');
        if (equals != std::string::npos && SameText(std::string_view(lines[index]).substr(0, equals), name))
            break;
    }
    return index;
}

} // namespace

std::string RegistrationFilePath()
{
    const std::string dir = SystemDirectory();
    return dir.empty() ? std::string() : dir + "KorvanaUpdates.ini";
}

bool IsRegistered(const StringList& lines, const std::string& name, const std::string& directory)
{
    const std::size_t index = FindLine(lines, name);
    // The found line is known to hold "=", so find cannot miss here; the directory must match
    // exactly, case and trailing "/" included.
    return index < lines.size() && lines[index].substr(lines[index].find('=') + 1) == directory;
}

void SetRegistration(StringList& lines, const std::string& name, const std::string& directory)
{
    const std::size_t index = FindLine(lines, name);
    // With duplicate names only the first line is updated; later ones stay untouched.
    if (index == lines.size())
        lines.push_back(name + "=" + directory);
    else
        lines[index] = name + "=" + directory;
}

void RegisterProgramLocation(const std::string& programFile)
{
    const std::string name = ExtractFileName(programFile);
    // "/opt/app/prog" gives name "prog" and directory "/opt/app/", the form the check compares
    // against.
    const std::string directory = ExtractFileDir(programFile) + "/";
    const std::string path = RegistrationFilePath();
    if (path.empty()) // a user without a home of their own: nowhere to register
        return;
    try {
        // A FileError here only means the quick check failed; the locked path below then decides.
        if (IsRegistered(SplitLines(DecodeTextFile(ReadFileBytes(path)).text), name, directory))
            return;
    } catch (const FileError&) {
        // missing or unreadable: write
    }
    try {
        // Creates the file's directory before the file is opened.
        ForceDirectories(ExtractFileDir(path));
        ExclusiveFile file(path, kRegistrationLockWait);
        // Rereading under the lock keeps lines that other programs wrote between the quick check
        // and the lock.
        DecodedTextFile content = DecodeTextFile(file.ReadAll());
        StringList lines = SplitLines(content.text);
        SetRegistration(lines, name, directory);
        const std::string bytes = EncodeTextFile(JoinLinesCrLf(lines), content.encoding);
        if (NeedsRewriteInPlace(path))
            RewriteFileInPlace(path, bytes);
        else
            ReplaceFileAtomically(path, bytes);
    } catch (const FileError& e) {
        // Only FileError is turned into a box; other exceptions reach the caller.
        CurrentUserInterface().ShowError(std::string("Auf die KVU-Konfigurationsdatei konnte nicht zugegriffen werden. ") +
                                         e.what());
    }
}

} // namespace barvik
