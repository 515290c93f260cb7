#include "platform/posix/file_writers.h"

#include "platform/shared/visible_text.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <gshadow.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

std::string InQuotes(const std::string& name) {
    std::string quoted = VisibleText(name);
    quoted.insert(quoted.begin(), '"');
    quoted += '"';
    return quoted;
}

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

// Whether anyone but the owner could be in the group, or manage it
// (gshadow's administrators may add themselves). Only a private group is
// the owner's alone: primary groups are not listed with their members, so
// one found by name and number (getpwuid, getgrnam: no enumeration of the
// user database, which directory services may not allow) is the only kind
// whose members are known. The group's name when others may be in it.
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
    std::vector<char> userBuffer(16384);
    passwd user{};
    passwd* ownerEntry = nullptr;
    const bool primary =
        getpwuid_r(owner, &user, userBuffer.data(), userBuffer.size(), &ownerEntry) == 0 &&
        ownerEntry != nullptr && ownerEntry->pw_gid == group;
    if (!primary || name != ownerName) {
        return name;
    }
    // Readable by root alone: elsewhere its administrators cannot be told.
    struct sgrp shadow {};
    struct sgrp* administered = nullptr;
    std::vector<char> shadowBuffer(65536);
    if (getsgnam_r(name.c_str(), &shadow, shadowBuffer.data(), shadowBuffer.size(),
                   &administered) == 0 &&
        administered != nullptr) {
        for (char** admin = administered->sg_adm; admin != nullptr && *admin != nullptr; ++admin) {
            if (*admin != ownerName) {
                return name;
            }
        }
    }
    return {};
}

// One entry of a POSIX access control list as Linux keeps it in the
// "system.posix_acl_access" attribute: a version word, then these.
struct AclEntry {
    std::uint16_t tag;
    std::uint16_t permissions;
    std::uint32_t id;
};

constexpr std::uint32_t AclVersion = 2;
constexpr std::uint16_t AclUser = 0x02;
constexpr std::uint16_t AclGroupObject = 0x04;
constexpr std::uint16_t AclGroup = 0x08;
constexpr std::uint16_t AclWrite = 0x02;

// The list's entries; none when the file has no list beyond its mode.
std::vector<AclEntry> AccessControlList(int descriptor, bool& unreadable) {
    std::vector<char> bytes(4096);
    const ssize_t size =
        fgetxattr(descriptor, "system.posix_acl_access", bytes.data(), bytes.size());
    std::vector<AclEntry> entries;
    if (size < 0) {
        unreadable = errno != ENODATA && errno != ENOTSUP && errno != EOPNOTSUPP;
        return entries;
    }
    std::uint32_t version = 0;
    const auto length = static_cast<std::size_t>(size);
    if (length < sizeof version || (length - sizeof version) % sizeof(AclEntry) != 0) {
        unreadable = true;
        return entries;
    }
    std::memcpy(&version, bytes.data(), sizeof version);
    if (version != AclVersion) {
        unreadable = true;
        return entries;
    }
    entries.resize((length - sizeof version) / sizeof(AclEntry));
    std::memcpy(entries.data(), bytes.data() + sizeof version, length - sizeof version);
    return entries;
}

std::string GroupName(gid_t group) {
    std::vector<char> buffer(65536);
    struct group entry {};
    struct group* found = nullptr;
    if (getgrgid_r(group, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) {
        return "number " + std::to_string(group);
    }
    return found->gr_name;
}

bool IsThisUserOrRoot(uid_t user) {
    return user == geteuid() || user == 0;
}

// Everyone but the owner that the mode and the access control list let
// write the object, in plain words.
void AddWritersBesidesOwner(int descriptor, const struct stat& status, const std::string& owner,
                            std::vector<std::string>& others) {
    bool unreadable = false;
    const std::vector<AclEntry> acl = AccessControlList(descriptor, unreadable);
    if (unreadable) {
        others.emplace_back("whoever its access control list (which Tarnwell cannot read) names");
    }
    if ((status.st_mode & S_IWOTH) != 0) {
        others.emplace_back("every user");
    }
    // With a list, the mode's group bits are the mask over every entry but
    // the owner's and "others".
    const bool maskWrites = (status.st_mode & S_IWGRP) != 0;
    bool groupObjectWrites = maskWrites;
    for (const AclEntry& entry : acl) {
        const bool writes = (entry.permissions & AclWrite) != 0 && maskWrites;
        if (entry.tag == AclGroupObject) {
            groupObjectWrites = writes;
        } else if (entry.tag == AclUser && writes && entry.id != status.st_uid) {
            others.push_back("the user " + InQuotes(UserName(entry.id)));
        } else if (entry.tag == AclGroup && writes) {
            others.push_back("the members of the group " + InQuotes(GroupName(entry.id)));
        }
    }
    if (groupObjectWrites) {
        const std::string group = GroupOfOthers(status.st_gid, status.st_uid, owner);
        if (!group.empty()) {
            others.push_back("the members of the group " + InQuotes(group));
        }
    }
}

FileWriters WritersOfObject(int descriptor, const struct stat& status) {
    FileWriters writers;
    writers.ownerIsThisUser = IsThisUserOrRoot(status.st_uid);
    writers.owner = UserName(status.st_uid);
    AddWritersBesidesOwner(descriptor, status, writers.owner, writers.others);
    return writers;
}

// Who may rename or replace a file in the folder besides the user.
void AddFolderWriters(const std::string& folder, std::vector<std::string>& others) {
    const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat status {};
    if (descriptor < 0 || fstat(descriptor, &status) != 0) {
        if (descriptor >= 0) {
            close(descriptor);
        }
        others.push_back("whoever may write its folder, which Tarnwell cannot look into");
        return;
    }
    const FileWriters writers = WritersOfObject(descriptor, status);
    close(descriptor);
    // In a sticky folder only the file's owner and the folder's may replace it.
    const bool othersReplace = (status.st_mode & S_ISVTX) == 0 && !writers.others.empty();
    if (writers.ownerIsThisUser && !othersReplace) {
        return; // no one to name: the folder's full name is not looked up
    }
    // Named by its full path: "." or a relative name tells the user nothing.
    char* full = realpath(folder.c_str(), nullptr);
    const std::string named = InQuotes(full != nullptr ? full : folder);
    std::free(full);
    if (!writers.ownerIsThisUser) {
        others.push_back(writers.owner + ", who owns its folder " + named);
    }
    if (!othersReplace) {
        return;
    }
    const std::string where = " (in the folder " + named + ")";
    for (const std::string& other : writers.others) {
        others.push_back(other + where);
    }
}

} // namespace

FileWriters WritersOf(int descriptor, const std::string& folder) {
    struct stat status {};
    if (fstat(descriptor, &status) != 0) {
        return {false, "someone Tarnwell cannot name", {"someone Tarnwell cannot name"}, {}};
    }
    return WritersOf(descriptor, status, folder);
}

FileWriters WritersOf(int descriptor, const struct stat& status, const std::string& folder) {
    FileWriters writers = WritersOfObject(descriptor, status);
    writers.ownerNumbers = std::to_string(status.st_uid) + ":" + std::to_string(status.st_gid);
    if (!folder.empty()) {
        AddFolderWriters(folder, writers.others);
    }
    return writers;
}
