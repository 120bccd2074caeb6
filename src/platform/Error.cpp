/*
 * Builds the user-facing German text of file errors: FileError joins the path with the reason from
 * SystemErrorText, which has German texts for common errno values and for Barvik's own refusal
 * codes and falls back to strerror.
 */
#include "platform/Error.h"

#include <cerrno>
#include <cstring>

namespace barvik {

// The base is built before the members, so path is still whole when the message is made and is
// moved into path_ only afterwards.
FileError::FileError(std::string path, int errorNumber)
    : Error("Datei \"" + path + "\": " + SystemErrorText(errorNumber)),
      path_(std::move(path)),
      reason_(SystemErrorText(errorNumber)),
      errorNumber_(errorNumber)
{
}

std::string SystemErrorText(int errorNumber)
{
    switch (errorNumber) {
    case ENOENT: return "Die Datei oder der Pfad wurde nicht gefunden.";
    case EACCES:
    case EPERM: return "Zugriff verweigert.";
    case EROFS: return "Das Dateisystem ist schreibgeschützt.";
    case ENOSPC: return "Auf dem Datenträger ist nicht genügend Speicherplatz verfügbar.";
    case EDQUOT: return "Das Speicherkontingent ist erschöpft.";
    // ExclusiveFile reports a lock it could not get in time with this value.
    case EWOULDBLOCK: return "Die Datei wird von einem anderen Prozess verwendet.";
    case EISDIR: return "Der Pfad ist ein Verzeichnis.";
    case ENOTDIR: return "Ein Teil des Pfades ist kein Verzeichnis.";
    case EIO: return "Ein-/Ausgabefehler.";
    case EBUSY: return "Das Gerät oder die Ressource ist belegt.";
    case EFBIG: return "Die Datei ist zu groß.";
    case ELOOP: return "Zu viele symbolische Verweise.";
    case kErrorForeignLink:
        return "Der Pfad ist ein symbolischer Verweis eines anderen Benutzers; Barvik folgt ihm nicht.";
    case kErrorLinkedDirectory:
        return "Das Verzeichnis ist ein symbolischer Verweis; Barvik schreibt nur in ein echtes Verzeichnis.";
    case kErrorLinkNotFollowed:
        return "Der Pfad ist ein symbolischer Verweis in einem Verzeichnis, in dem Barvik keinem Verweis folgt.";
    case kErrorNotRegularFile: return "Der Pfad ist keine gewöhnliche Datei (sondern z. B. eine FIFO oder ein Gerät).";
    // Any other value, unknown ones included, gets the C library's own text.
    default: return std::strerror(errorNumber);
    }
}

} // namespace barvik
