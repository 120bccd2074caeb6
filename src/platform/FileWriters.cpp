/*
 * Works out who besides the runner can change a file, and whether each of them could also write a
 * second path. WritersOf collects users, groups and the anyone flag from the file's own mode bits,
 * from its directory and, for a symbolic link, from the target's directory.
 * WhyNotWritableByAllWriters tests each collected group, the anyone flag and each user against the
 * second path's mode, or its directory's mode when the path does not exist. It returns the first
 * failure as a German sentence. GroupsOfUserHook replaces the user-database lookup in GroupsOf.
 */
#include "platform/FileWriters.h"

#include "platform/ProgramPaths.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace barvik {

std::vector<gid_t> (*GroupsOfUserHook)(uid_t user) = nullptr;

namespace {

template <typename T>
void AddOnce(std::vector<T>& list, T value)
{
    if (std::find(list.begin(), list.end(), value) == list.end())
        list.push_back(value);
}

void AddFileWriters(const struct stat& file, FileWriters& writers)
{
    // The owner counts even without S_IWUSR, because an owner can chmod the file.
    AddOnce(writers.users, file.st_uid);
    if (file.st_mode & S_IWGRP)
        AddOnce(writers.groups, file.st_gid);
    writers.anyone = writers.anyone || (file.st_mode & S_IWOTH) != 0;
}

// Whoever may write a directory may put another file under the name, unless the directory is sticky.
void AddDirectoryWriters(const std::string& dir, FileWriters& writers)
{
    struct stat info{};
    if (stat(dir.c_str(), &info) != 0)
        return;
    AddOnce(writers.users, info.st_uid);
    // In a sticky directory only owners may remove or rename other people's entries, so its group
    // and other write bits add nobody.
    if (info.st_mode & S_ISVTX)
        return;
    if (info.st_mode & S_IWGRP)
        AddOnce(writers.groups, info.st_gid);
    writers.anyone = writers.anyone || (info.st_mode & S_IWOTH) != 0;
}

std::vector<gid_t> GroupsOf(uid_t user)
{
    if (GroupsOfUserHook != nullptr)
        return GroupsOfUserHook(user);
    std::vector<gid_t> groups;
    if (user == geteuid()) {
        // getgroups(0, nullptr) returns the count, and the second call fills the list. A negative
        // result becomes an empty list. The effective gid is appended because the supplementary
        // list need not contain it.
        groups.resize(static_cast<std::size_t>(std::max(getgroups(0, nullptr), 0)));
        groups.resize(static_cast<std::size_t>(std::max(getgroups(static_cast<int>(groups.size()), groups.data()), 0)));
        groups.push_back(getegid());
        return groups;
    }
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
        return groups; // a user nobody knows is in no group
    int count = 64;
    // When the buffer is too small, getgrouplist sets count to the size it needs, so the next
    // attempt resizes to that. After four failures only the primary group is assumed.
    for (int attempt = 0; attempt < 4; ++attempt) {
        groups.resize(static_cast<std::size_t>(count));
        if (getgrouplist(entry.pw_name, entry.pw_gid, groups.data(), &count) >= 0) {
            groups.resize(static_cast<std::size_t>(count));
            return groups;
        }
    }
    return {entry.pw_gid};
}

std::string UserName(uid_t user)
{
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
        return entry.pw_name;
    return std::to_string(user);
}

std::string GroupName(gid_t group)
{
    struct group entry{};
    struct group* found = nullptr;
    std::vector<char> buffer(65536);
    if (getgrgid_r(group, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
        return entry.gr_name;
    return std::to_string(group);
}

bool UserMayWrite(uid_t user, const struct stat& target)
{
    if (user == 0)
        return true;
    // As in the kernel's check, the owner class decides on its own: an owner without S_IWUSR is
    // refused even when the group or other bits would allow writing.
    if (target.st_uid == user)
        return (target.st_mode & S_IWUSR) != 0;
    const std::vector<gid_t> groups = GroupsOf(user);
    if (std::find(groups.begin(), groups.end(), target.st_gid) != groups.end())
        return (target.st_mode & S_IWGRP) != 0;
    return (target.st_mode & S_IWOTH) != 0;
}

bool GroupMayWrite(gid_t group, const struct stat& target)
{
    // Any group other than the file's own gets only the other bits. For example, with mode 0664
    // and file group 100, group 100 may write and group 200 may not.
    return (target.st_mode & (target.st_gid == group ? S_IWGRP : S_IWOTH)) != 0;
}

} // namespace

bool FileWriters::OnlyRunnerOrRoot() const
{
    return groups.empty() && !anyone &&
           std::all_of(users.begin(), users.end(), [](uid_t user) { return user == 0 || user == geteuid(); });
}

FileWriters WritersOf(const std::string& path)
{
    FileWriters writers;
    writers.file = path;
    struct stat file{};
    // A file that cannot be examined leaves users, groups and anyone empty, so OnlyRunnerOrRoot is
    // true for it.
    if (stat(path.c_str(), &file) != 0)
        return writers;
    AddFileWriters(file, writers);
    AddDirectoryWriters(DirectoryOf(path), writers);
    struct stat link{};
    char target[PATH_MAX];
    if (lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode) && realpath(path.c_str(), target) != nullptr)
        AddDirectoryWriters(DirectoryOf(target), writers);
    return writers;
}

std::string WhyNotWritableByAllWriters(const FileWriters& writers, const std::string& path)
{
    struct stat target{};
    const bool exists = stat(path.c_str(), &target) == 0;
    const std::string dir = DirectoryOf(path);
    // For a missing path, target holds the directory's stat, so every later check asks whether
    // that writer could create an entry there.
    if (!exists && stat(dir.c_str(), &target) != 0)
        return ""; // nothing to write into: opening it fails and says so
    const std::string settings = "\"" + writers.file + "\"";
    const std::string what = exists ? "den Pfad aber nicht schreiben" : "im Verzeichnis \"" + dir + "\" aber keine Datei anlegen";
    // Groups are checked first, then the anyone flag, then the users; only the first failure is
    // reported.
    for (const gid_t group : writers.groups) {
        if (!GroupMayWrite(group, target)) {
            const std::string name = GroupName(group);
            return "die Gruppe " + name + " darf " + settings + " ändern, " + what +
                   (exists ? " (er gehört nicht der Gruppe " + name + " oder ist für sie schreibgeschützt)" : "");
        }
    }
    if (writers.anyone && (target.st_mode & S_IWOTH) == 0)
        return "jeder darf " + settings + " ändern, " + what;
    for (const uid_t user : writers.users)
        if (!UserMayWrite(user, target))
            return "der Benutzer " + UserName(user) + " darf " + settings + " ändern, " + what;
    return "";
}

} // namespace barvik
