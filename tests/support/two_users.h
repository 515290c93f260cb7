#pragma once

// Two real users of this machine and the groups they share, for the tests
// of what another local account can do to a user's catalogue.
#include "tests/support/other_user.h"
#include "tests/support/temporary_folder.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <vector>

namespace two_users {

namespace fs = std::filesystem;

enum class Who { Root, Victim, Stranger };

// A catalogue not in Tarnwell's form: a start rewrites it.
inline const std::string LoneLineEnds = "ark\nA\na.zip\n";

constexpr fs::perms Sticky = fs::perms::all | fs::perms::sticky_bit;
constexpr fs::perms OpenToAll = fs::perms::all;

constexpr fs::perms ReadOnlyForOthers =
    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;
constexpr fs::perms GroupMayWrite = ReadOnlyForOthers | fs::perms::group_write;
constexpr fs::perms GroupFolder =
    fs::perms::owner_all | fs::perms::group_all | fs::perms::others_read | fs::perms::others_exec;

// A group of this machine, made with groupadd for a test and removed with
// groupdel after it; made only where its members could be.
class OtherGroup {
public:
    OtherGroup(const std::string& role, const std::vector<const OtherUser*>& members) {
        std::string names;
        for (const OtherUser* member : members) {
            names += (names.empty() ? "" : ",") + member->Name();
        }
        name_ = "twg" + role + std::to_string(getpid());
        made_ = ChangeAccounts("groupadd -U '" + names + "' " + name_);
        const group* entry = made_ ? getgrnam(name_.c_str()) : nullptr;
        gid_ = entry != nullptr ? entry->gr_gid : 0;
    }
    // The primary group of a user, with no member named in it: named after
    // the user, it is the user's private group, as Debian makes one.
    OtherGroup(const std::string& name, const OtherUser& primaryOf)
        : name_(name), primaryOf_(&primaryOf) {
        made_ = !primaryOf.Name().empty() && ChangeAccounts("groupadd " + name_);
        const group* entry = made_ ? getgrnam(name_.c_str()) : nullptr;
        gid_ = entry != nullptr && ChangeAccounts("usermod -g " + name_ + " " + primaryOf.Name())
                   ? entry->gr_gid
                   : 0;
    }
    ~OtherGroup() {
        if (primaryOf_ != nullptr && gid_ != 0) {
            ChangeAccounts("usermod -g " + std::to_string(primaryOf_->Gid()) + " " +
                           primaryOf_->Name());
        }
        if (made_) {
            ChangeAccounts("groupdel " + name_);
        }
    }
    OtherGroup(const OtherGroup&) = delete;
    OtherGroup& operator=(const OtherGroup&) = delete;

    bool Made() const { return gid_ != 0; }
    gid_t Gid() const { return gid_; }

private:
    bool made_ = false;
    std::string name_;
    const OtherUser* primaryOf_ = nullptr;
    gid_t gid_ = 0;
};

class TwoUsers : public testing::Test {
protected:
    void SetUp() override {
        for (const OtherUser* user : {&victim, &stranger}) {
            if (!user->WhyNot().empty()) {
                GTEST_SKIP() << user->WhyNot();
            }
        }
        fs::permissions(folder.Path(), fs::perms::owner_all | fs::perms::group_read |
                                           fs::perms::group_exec | fs::perms::others_read |
                                           fs::perms::others_exec);
        // A file of the victim's own that no one else may even read.
        fs::create_directory("home");
        WriteBytes("home/.profile", LoneLineEnds);
        ASSERT_EQ(chown("home", victim.Uid(), victim.Gid()), 0);
        ASSERT_EQ(chown("home/.profile", victim.Uid(), victim.Gid()), 0);
        fs::permissions("home", fs::perms::owner_all);
    }

    // A folder both may write to, owned by the given user (root when none).
    fs::path SharedFolder(const std::string& name, fs::perms mode, const OtherUser* owner) {
        fs::path shared = folder.Path() / name;
        fs::create_directory(shared);
        if (owner != nullptr) {
            EXPECT_EQ(chown(shared.c_str(), owner->Uid(), owner->Gid()), 0);
        }
        fs::permissions(shared, mode);
        return shared;
    }

    // Does what a user does in a process of that user's own.
    static void As(const OtherUser& user, const std::function<bool()>& act) {
        const pid_t child = user.Start([&] { return act() ? 0 : 1; });
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    OtherUser victim{"v"};
    OtherUser stranger{"s"};
    TemporaryFolder folder;
};

class UsersAndGroups : public TwoUsers {
protected:
    void SetUp() override {
        TwoUsers::SetUp();
        if (!IsSkipped()) {
            ASSERT_TRUE(shared.Made() && victimsOwn.Made() && strangersPrimary.Made())
                << "groupadd could not make the groups";
        }
    }
    const OtherUser& User(Who who) const { return who == Who::Victim ? victim : stranger; }

    OtherGroup shared{"sh", {&victim, &stranger}};
    OtherGroup victimsOwn{victim.Name(), victim};
    OtherGroup strangersPrimary{"twgop" + std::to_string(getpid()), stranger};
};

inline void ExpectChildPassed(pid_t child) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "as told above";
}

inline uid_t OwnerOf(const fs::path& file) {
    struct stat status {};
    return stat(file.c_str(), &status) == 0 ? status.st_uid : static_cast<uid_t>(-1);
}

// A POSIX access control list of the file's, as Linux keeps it.
struct AclEntry {
    std::uint16_t tag, permissions;
    std::uint32_t id;
};

// Sets the file's access list, or a folder's default one that every file
// made in it inherits.
inline bool SetAcl(const fs::path& file, const std::vector<AclEntry>& entries,
                   const char* kind = "system.posix_acl_access") {
    std::string bytes(4, '\0');
    const std::uint32_t version = 2;
    std::memcpy(bytes.data(), &version, sizeof version);
    for (const AclEntry& entry : entries) {
        bytes.append(reinterpret_cast<const char*>(&entry), sizeof entry);
    }
    return setxattr(file.c_str(), kind, bytes.data(), bytes.size(), 0) == 0;
}

constexpr std::uint16_t UserObject = 0x01, NamedUser = 0x02, GroupObject = 0x04, NamedGroup = 0x08,
                        Mask = 0x10, Others = 0x20;
constexpr std::uint16_t ReadWrite = 6, ReadOnly = 4;
constexpr std::uint32_t NoId = static_cast<std::uint32_t>(-1);

inline std::string AccessListOf(const fs::path& file) {
    std::string list(4096, '\0');
    const ssize_t size =
        getxattr(file.c_str(), "system.posix_acl_access", list.data(), list.size());
    return size < 0 ? std::string() : list.substr(0, static_cast<std::size_t>(size));
}

} // namespace two_users
