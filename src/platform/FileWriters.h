#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace barvik {

// Who can change a file: its owner, the owner of its directory (who can replace it), and the group
// of either, or everyone, where that one is writable for them. A sticky directory lets nobody but
// its owner and a file's owner replace the file. For a link, the directory of its target counts too.
// Whatever Barvik writes or opens because a file names it, each of these must be able to write
// themselves: otherwise the file would lend them the rights of whoever runs Barvik.
struct FileWriters {
    std::vector<uid_t> users;
    std::vector<gid_t> groups;
    bool anyone = false;
    std::string file; // the file they can change, as named; empty: nobody but the runner named the path

    // Nobody but the runner (or root) can change the file.
    bool OnlyRunnerOrRoot() const;
};

// The writers of the file at path; none when it cannot be looked at.
FileWriters WritersOf(const std::string& path);

// Empty when every writer could write the file at path, or, where it does not exist, create it in
// its directory; otherwise why not, in German, naming the writer and the file they can change.
std::string WhyNotWritableByAllWriters(const FileWriters& writers, const std::string& path);

// The groups a user belongs to, from the user database (the runner's own from the process). Tests
// play users that no database knows by setting this.
extern std::vector<gid_t> (*GroupsOfUserHook)(uid_t user);

} // namespace barvik
