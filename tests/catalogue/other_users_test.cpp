// What another local account can do to a user's catalogue in a folder the
// two share (a group's folder, a sticky one like /tmp), tried with two real
// users of this machine.
#include "platform/posix/file_names.h"
#include "tests/support/catalogue_files.h"
#include "tests/support/ended_process.h"
#include "tests/support/form_in_folder.h"
#include "tests/support/other_user.h"

#include <algorithm>
#include <gmock/gmock.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

const std::string LoneLineEnds = "ark\nA\na.zip\n";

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

constexpr fs::perms Sticky = fs::perms::all | fs::perms::sticky_bit;
constexpr fs::perms OpenToAll = fs::perms::all;

struct PlantedLink {
    std::string name;
    fs::perms mode;
    enum class Who { Root, Victim, Stranger } folderOwner, linkOwner;
    bool followed;
};

void PrintTo(const PlantedLink& c, std::ostream* out) {
    *out << c.name;
}

using Who = PlantedLink::Who;

const PlantedLink PlantedLinks[] = {
    {"a_strangers_link_in_a_sticky_folder", Sticky, Who::Root, Who::Stranger, false},
    {"a_strangers_link_in_a_group_folder", OpenToAll, Who::Root, Who::Stranger, false},
    {"a_strangers_link_in_the_users_own_open_folder", OpenToAll, Who::Victim, Who::Stranger, false},
    {"the_users_own_link_in_a_sticky_folder", Sticky, Who::Root, Who::Victim, true},
    {"a_link_by_the_owner_of_a_group_folder", OpenToAll, Who::Stranger, Who::Stranger, false},
    {"a_link_by_the_owner_of_a_sticky_folder", Sticky, Who::Stranger, Who::Stranger, false},
    {"roots_link_in_a_group_folder", OpenToAll, Who::Stranger, Who::Root, true},
};

class PlantedLinkTo : public TwoUsers, public testing::WithParamInterface<PlantedLink> {
protected:
    const OtherUser* User(Who who) const {
        return who == Who::Victim ? &victim : who == Who::Stranger ? &stranger : nullptr;
    }
};

TEST_P(PlantedLinkTo, TheUsersFileIsFollowedOnlyWhenTheLinkIsTrusted) {
    const PlantedLink& c = GetParam();
    const fs::path shared = SharedFolder("shared", c.mode, User(c.folderOwner));
    const fs::path target = folder.Path() / "home/.profile";
    const auto plant = [&] {
        return symlink(target.c_str(), (shared / "ziplog.ini").c_str()) == 0;
    };
    if (const OtherUser* owner = User(c.linkOwner)) {
        As(*owner, plant);
    } else {
        ASSERT_TRUE(plant());
    }

    victim.Run([&] {
        ASSERT_EQ(chdir(shared.c_str()), 0);
        FormOnRealFiles victims;
        auto& [files, runtime, form] = victims;
        form.Form_Load();
        runtime.answers = {"b.zip", "B"};
        form.Command1_Click();
        if (c.followed) {
            EXPECT_THAT(runtime.messages, testing::IsEmpty());
            EXPECT_EQ(ReadBytes(target), "ark\r\nA\r\na.zip\r\nB\r\nb.zip\r\n");
        } else {
            ASSERT_EQ(runtime.messages.size(), 2u);
            EXPECT_THAT(runtime.messages[0],
                        HasSubstr("could not be read (it is a symbolic link that another user "
                                  "made).\nTarnwell starts with an empty list"));
            EXPECT_THAT(runtime.messages[1], HasSubstr("This change cannot be saved"));
            EXPECT_EQ(runtime.rows, std::vector<std::string>{"B"});
            EXPECT_EQ(ReadBytes(target), LoneLineEnds);
        }
    });
    EXPECT_TRUE(fs::is_symlink(shared / "ziplog.ini"));
    EXPECT_EQ(fs::read_symlink(shared / "ziplog.ini"), target);
    EXPECT_EQ(FolderListing(shared), "ziplog.ini\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, PlantedLinkTo, testing::ValuesIn(PlantedLinks));

// The user's own link in a folder that another user owns, to a file of the
// user's that needs a backup at start: the backup, and everything a save
// makes, stay in the target's private folder.
TEST_F(TwoUsers, ABackupThroughTheUsersOwnLinkIsMadeBesideItsTarget) {
    const fs::path shared = SharedFolder("shared", OpenToAll, &stranger);
    const fs::path target = folder.Path() / "home/.profile";
    const std::string handEdited = "ark\n\nA\na.zip\n";
    victim.Run([&] {
        WriteBytes(target, handEdited);
        ASSERT_EQ(symlink(target.c_str(), (shared / "ziplog.ini").c_str()), 0);
        ASSERT_EQ(chdir(shared.c_str()), 0);
        FormOnRealFiles victims;
        auto& [files, runtime, form] = victims;
        form.Form_Load();
        ASSERT_EQ(runtime.messages.size(), 1u);
        EXPECT_THAT(runtime.messages[0], HasSubstr(target.string() + ".bak"));
        runtime.answers = {"b.zip", "B"};
        form.Command1_Click();
    });
    EXPECT_EQ(ReadBytes(target.string() + ".bak"), handEdited);
    EXPECT_EQ(FolderListing(target.parent_path()), ".profile\n.profile.bak\n");
    EXPECT_EQ(FolderListing(shared), "ziplog.ini\n");
}

// Root (after a sudo, say) saving a user's private catalogue leaves it the
// user's: its owner, its group and its backup's.
TEST_F(TwoUsers, ASaveByRootKeepsTheOwnerAndTheGroupOfTheCatalogue) {
    const fs::path shared = SharedFolder("shared", OpenToAll, &victim);
    const fs::path catalogue = shared / "ziplog.ini";
    As(victim, [&] {
        WriteBytes(catalogue, "ark\r\n\r\nA\r\na.zip\r\n"); // kept as a backup at start
        return chmod(catalogue.c_str(), 0600) == 0;
    });
    ASSERT_EQ(chdir(shared.c_str()), 0);
    {
        FormOnRealFiles roots;
        auto& [files, runtime, form] = roots;
        form.Form_Load();
        // Another archive program: not taken in, but copied as a backup.
        WriteBytes(catalogue, "ark2\r\nEdited\r\nedited.zip\r\n");
        runtime.answers = {"b.zip", "B"};
        form.Command1_Click();
        EXPECT_EQ(runtime.messages.size(), 2u);
    }
    ASSERT_EQ(chdir(folder.Path().c_str()), 0);
    for (const char* name : {"ziplog.ini", "ziplog.ini.bak", "ziplog.ini.1.bak"}) {
        struct stat status {};
        ASSERT_EQ(stat((shared / name).c_str(), &status), 0) << name;
        EXPECT_EQ(status.st_uid, victim.Uid()) << name;
        EXPECT_EQ(status.st_gid, victim.Gid()) << name;
        EXPECT_EQ(status.st_mode & 07777, 0600u) << name;
    }
    EXPECT_THAT(ReadBytes(catalogue), HasSubstr("\r\nB\r\nb.zip\r\n"));
}

TEST_F(TwoUsers, AStrangersLinkPlantedAfterStartIsNotSavedThrough) {
    const fs::path shared = SharedFolder("shared", Sticky, nullptr);
    const fs::path target = folder.Path() / "home/.profile";
    int loaded[2], planted[2];
    ASSERT_EQ(pipe(loaded), 0);
    ASSERT_EQ(pipe(planted), 0);
    char signal = 'x';
    const pid_t run = victim.Start([&] {
        if (chdir(shared.c_str()) != 0) {
            return 1;
        }
        FormOnRealFiles victims;
        auto& [files, runtime, form] = victims;
        form.Form_Load(); // no catalogue yet
        if (write(loaded[1], &signal, 1) != 1 || read(planted[0], &signal, 1) != 1) {
            return 1;
        }
        runtime.answers = {"b.zip", "B"};
        form.Command1_Click();
        EXPECT_THAT(runtime.messages,
                    testing::ElementsAre(HasSubstr(
                        "could not be saved (It is a symbolic link that another user made)")));
        return testing::Test::HasFailure() ? 1 : 0;
    });
    ASSERT_EQ(read(loaded[0], &signal, 1), 1);
    As(stranger, [&] { return symlink(target.c_str(), (shared / "ziplog.ini").c_str()) == 0; });
    ASSERT_EQ(write(planted[1], &signal, 1), 1);
    int status = 0;
    waitpid(run, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "as told above";
    EXPECT_EQ(ReadBytes(target), LoneLineEnds);
    for (const int end : {loaded[0], loaded[1], planted[0], planted[1]}) {
        close(end);
    }
}

TEST_F(TwoUsers, AStrangersFileNamedAsALeftoverStaysAndTheUsersOwnGoes) {
    const fs::path shared = SharedFolder("shared", OpenToAll, nullptr);
    const std::string ended = std::to_string(EndedProcess());
    const std::string ending = ".tarnwell-save-" + ThisMachine() + "-" + ended + "-";
    const fs::path strangers = shared / (".ziplog.ini" + ending + "1111111111111111");
    const fs::path own = shared / (".ziplog.ini" + ending + "2222222222222222");
    As(stranger, [&] {
        WriteBytes(strangers, "the stranger's");
        return fs::exists(strangers);
    });
    victim.Run([&] {
        WriteBytes(own, "half a catalogue");
        WriteBytes(shared / "ziplog.ini", LoneLineEnds);
        ASSERT_EQ(chdir(shared.c_str()), 0);
        FormOnRealFiles victims;
        auto& [files, runtime, form] = victims;
        form.Form_Load();
        EXPECT_FALSE(fs::exists(own));
        EXPECT_EQ(ReadBytes(strangers), "the stranger's");
    });
}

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
    ~OtherGroup() {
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
    gid_t gid_ = 0;
};

struct ForeignCatalogue {
    std::string name;
    fs::perms folderMode; // of a folder of root's, whose group is the shared one
    Who owner;            // of "ziplog.ini"
    // The owner's primary group is that of every user the test makes, with
    // no member named in it.
    enum class Group { OwnersPrimary, Shared, VictimsPrivate } group;
    fs::perms mode;
    bool lineOneRuns;
};

void PrintTo(const ForeignCatalogue& c, std::ostream* out) {
    *out << c.name;
}

constexpr fs::perms ReadOnlyForOthers =
    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;
constexpr fs::perms GroupMayWrite = ReadOnlyForOthers | fs::perms::group_write;
constexpr fs::perms GroupFolder =
    fs::perms::owner_all | fs::perms::group_all | fs::perms::others_read | fs::perms::others_exec;
using Group = ForeignCatalogue::Group;

const ForeignCatalogue ForeignCatalogues[] = {
    {"a_strangers_open_to_all_in_a_sticky_folder", Sticky, Who::Stranger, Group::OwnersPrimary,
     fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
         fs::perms::group_write | fs::perms::others_read | fs::perms::others_write,
     false},
    {"a_strangers_read_only_in_a_sticky_folder", Sticky, Who::Stranger, Group::OwnersPrimary,
     ReadOnlyForOthers, false},
    {"a_group_members_that_the_group_may_write", GroupFolder, Who::Stranger, Group::Shared,
     GroupMayWrite, false},
    {"the_users_own_that_a_group_of_others_may_write", GroupFolder, Who::Victim, Group::Shared,
     GroupMayWrite, false},
    {"the_users_own_that_the_primary_group_of_others_may_write", GroupFolder, Who::Victim,
     Group::OwnersPrimary, GroupMayWrite, false},
    {"the_users_own_that_its_private_group_may_write", GroupFolder, Who::Victim,
     Group::VictimsPrivate, GroupMayWrite, true},
    {"the_users_own_in_a_sticky_folder", Sticky, Who::Victim, Group::OwnersPrimary,
     ReadOnlyForOthers, true},
};

class CatalogueOf : public TwoUsers, public testing::WithParamInterface<ForeignCatalogue> {
protected:
    const OtherUser& User(Who who) const { return who == Who::Victim ? victim : stranger; }

    OtherGroup shared{"sh", {&victim, &stranger}};
    OtherGroup victimsOwn{"pr", {&victim}};
};

// Line 1 starts as the user, so it is started only from a catalogue no one
// else could have written; any other opens the archive in the desktop's
// program for ZIP files, and says so once, naming whose file it is.
TEST_P(CatalogueOf, LineOneStartsOnlyFromAFileNoOneElseCouldHaveWritten) {
    const ForeignCatalogue& c = GetParam();
    ASSERT_TRUE(shared.Made() && victimsOwn.Made()) << "groupadd could not make the groups";
    const fs::path folderOfBoth = SharedFolder("shared", c.folderMode, nullptr);
    ASSERT_EQ(chown(folderOfBoth.c_str(), 0, shared.Gid()), 0);
    WriteBytes(folderOfBoth / "archive.zip", "PK\x03\x04");
    const fs::path log = folderOfBoth / "ziplog.ini";
    WriteBytes(log, ZipLogText("/bin/sh -c \"id > PWNED\" x", {{"A", "archive.zip"}}));
    const OtherUser& owner = User(c.owner);
    const gid_t group = c.group == Group::Shared           ? shared.Gid()
                        : c.group == Group::VictimsPrivate ? victimsOwn.Gid()
                                                           : owner.Gid();
    ASSERT_EQ(chown(log.c_str(), owner.Uid(), group), 0);
    fs::permissions(log, c.mode);

    victim.Run([&] {
        ASSERT_EQ(chdir(folderOfBoth.c_str()), 0);
        FormOnRealFiles victims;
        auto& [files, runtime, form] = victims;
        form.Form_Load();
        runtime.selectedRow = 0;
        form.List1_DblClick();
        form.List1_DblClick();
        const std::vector<std::string> twice(2, "archive.zip");
        const auto toldNotStarted =
            std::count_if(runtime.messages.begin(), runtime.messages.end(),
                          [](const std::string& m) { return m.find("is not started") != m.npos; });
        if (c.lineOneRuns) {
            EXPECT_EQ(runtime.launches.size(), 2u);
            EXPECT_TRUE(runtime.zipOpens.empty());
            EXPECT_EQ(toldNotStarted, 0);
        } else {
            EXPECT_TRUE(runtime.launches.empty()) << "line 1 was started";
            EXPECT_EQ(runtime.zipOpens, twice);
            EXPECT_EQ(toldNotStarted, 1);
            EXPECT_THAT(runtime.messages.back(), HasSubstr("the file belongs to " + owner.Name()));
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Cases, CatalogueOf, testing::ValuesIn(ForeignCatalogues));

// A group member's catalogue saved by the user stays the member's file, of
// the group, the same file under its name, since no new file could be given
// its owner: the owner can go on writing it, and what another member wrote
// on line 1 is not started at the next start either.
TEST_F(CatalogueOf, AGroupMembersCatalogueSavedByTheUserStaysTheMembersAndTheGroups) {
    ASSERT_TRUE(shared.Made() && victimsOwn.Made()) << "groupadd could not make the groups";
    const fs::path folderOfBoth = SharedFolder("shared", GroupFolder, nullptr);
    ASSERT_EQ(chown(folderOfBoth.c_str(), 0, shared.Gid()), 0);
    WriteBytes(folderOfBoth / "archive.zip", "PK\x03\x04");
    const fs::path log = folderOfBoth / "ziplog.ini";
    WriteBytes(log, ZipLogText("/bin/sh -c \"id > PWNED\" x", {{"A", "archive.zip"}}));
    ASSERT_EQ(chown(log.c_str(), stranger.Uid(), shared.Gid()), 0);
    fs::permissions(log, GroupMayWrite);
    struct stat before {};
    ASSERT_EQ(stat(log.c_str(), &before), 0);
    // The user runs in a private group of the user's own, and is in the
    // shared one, as Debian's user groups have it.
    victim.Run(
        [&] {
            ASSERT_EQ(chdir(folderOfBoth.c_str()), 0);
            {
                FormOnRealFiles first;
                first.form.Form_Load();
                first.runtime.answers = {"b.zip", "B"};
                first.form.Command1_Click();
                ASSERT_TRUE(first.runtime.messages.empty()) << first.runtime.messages.front();
            }
            struct stat saved {};
            ASSERT_EQ(stat("ziplog.ini", &saved), 0);
            EXPECT_EQ(saved.st_ino, before.st_ino) << "the save gave the name a new file";
            EXPECT_EQ(saved.st_uid, stranger.Uid());
            EXPECT_EQ(saved.st_gid, shared.Gid());
            EXPECT_EQ(saved.st_mode & 07777, 0664u);
            EXPECT_THAT(ReadBytes("ziplog.ini"), HasSubstr("\r\nB\r\nb.zip\r\n"));
            EXPECT_EQ(FolderListing("."), "archive.zip\nziplog.ini\n") << "a copy was left";
            FormOnRealFiles next;
            next.form.Form_Load();
            next.runtime.selectedRow = 0;
            next.form.List1_DblClick();
            EXPECT_TRUE(next.runtime.launches.empty()) << "line 1 was started";
            EXPECT_EQ(next.runtime.zipOpens, std::vector<std::string>{"archive.zip"});
        },
        victimsOwn.Gid(), {shared.Gid()});
}

} // namespace
