#include "platform/posix/file_writers.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A user's name, or the number when the system has no name for it.
std::string UserName(uid_t user) {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
        return found->pw_name;
    }
    return "the user number " + std::to_string(user);
}

// Whether anyone but the owner is in the group: named in it, or having it
// as the primary group. The group's name when so.
std::string GroupOfOthers(gid_t group, uid_t owner, const std::string& ownerName) {
    std::vector<char> buffer(65536);
    struct group entry {};
    struct group* found = nullptr;
    if (getgrgid_r(group, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) {
        return "number " + std::to_string(group); // no one can say who is in it
    }
    std::string name = found->gr_name;
    for (char** member = found->gr_mem; *member != nullptr; ++member) {
        if (*member != ownerName) {
            return name;
        }
    }
    bool others = false;
    setpwent();
    while (const passwd* user = getpwent()) {
        if (user->pw_gid == group && user->pw_uid != owner) {
            others = true;
            break;
        }
    }
    endpwent();
    return others ? name : std::string();
}

} // namespace

FileWriters WritersOf(int descriptor) {
    struct stat status {};
    if (fstat(descriptor, &status) != 0) {
        return {false, "someone Tarnwell cannot name", {}, true};
    }
    FileWriters writers;
    writers.ownerIsThisUser = status.st_uid == geteuid() || status.st_uid == 0;
    writers.owner = UserName(status.st_uid);
    writers.everyone = (status.st_mode & S_IWOTH) != 0;
    if ((status.st_mode & S_IWGRP) != 0) {
        writers.sharedGroup = GroupOfOthers(status.st_gid, status.st_uid, writers.owner);
    }
    return writers;
}
