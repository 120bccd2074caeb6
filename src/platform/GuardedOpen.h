#pragma once

#include <cstddef>
#include <string>
#include <sys/types.h>

namespace barvik {

// Barvik's directories are shared by a group of users who may change settings but must not make each
// other write where they choose or wait for ever. So every file Barvik reads or writes is opened here:
// - a symbolic link is followed only when it belongs to the user running Barvik or to root;
// - only regular files are taken; a FIFO, a device or a socket is refused without waiting;
// - a file read whole must stay below a size that no real file of Barvik reaches.

// Files and directories Barvik makes are for the group that shares them, never for everyone; the
// umask may take more away. No file Barvik writes keeps more of its old mode than these bits.
inline constexpr mode_t kNewFileMode = 0660;
inline constexpr mode_t kNewDirectoryMode = 0770;
// kNewFileMode less what the umask takes away.
mode_t DefaultFileMode();

// Whether a symbolic link at the path may be followed at all (when it belongs to the runner or to
// root), or never, as in Barvik's own Log/, where nothing but Barvik's files belongs.
enum class LinkRule { FollowTrusted, Never };

// The largest file Barvik reads whole (settings, language files, raw device logs, import files):
// far above any real one, far below what would exhaust the memory.
inline constexpr std::size_t kMaxWholeFileSize = std::size_t{64} << 20;

// Opens path with flags (O_RDONLY, O_RDWR, O_WRONLY, with O_APPEND or O_CREAT as needed) and mode for
// a new file; returns a descriptor that closes on exec. Throws FileError naming the file: a refused
// link, a file that is not regular, or the system's reason.
int OpenGuarded(const std::string& path, int flags, mode_t mode = 0, LinkRule links = LinkRule::FollowTrusted);

// Throws FileError unless the symbolic link at path (if path is one) may be followed.
void CheckLinkMayBeFollowed(const std::string& path, LinkRule links = LinkRule::FollowTrusted);

// The directory exists as a real directory, not as a link to one; created (with missing parents,
// mode kNewDirectoryMode less the umask) when missing. Throws FileError naming it otherwise.
void ForceRealDirectory(const std::string& path);

} // namespace barvik
