#pragma once

#include <string>
#include <string_view>

namespace barvik {

// Whether a file that exists can only be rewritten in place: its directory takes no new file from
// this user, or the file belongs to another user, whose file a rename would hand to this one.
bool NeedsRewriteInPlace(const std::string& path);

// Overwrites an existing regular file with bytes and cuts it to their length, keeping the file, its
// owner and its permissions; the bytes are on the disk when it returns. The caller holds the file's
// lock. A symbolic link, a FIFO or a device is refused. Throws FileError.
void RewriteFileInPlace(const std::string& path, std::string_view bytes);

} // namespace barvik
