// What another local account can do to a user's catalogue in a folder the
// two share (a group's folder, a sticky one like /tmp), tried with two real
// users of this machine.
#include "platform/posix/file_names.h"
#include "tests/support/catalogue_files.h"
#include "tests/support/ended_process.h"
#include "tests/support/form_in_folder.h"
#include "tests/support/other_user.h"
#include "tests/support/two_users.h"

#include <algorithm>
#include <cstring>
#include <gmock/gmock.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

using namespace two_users;

struct PlantedLink {
    std::string name;
    fs::perms mode;
    Who folderOwner, linkOwner;
    bool followed;
};

void PrintTo(const PlantedLink& c, std::ostream* out) {
    *out << c.name;
}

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
        // Not in Tarnwell's form: not taken in, but copied as a backup.
        WriteBytes(catalogue, "ark\r\n\r\nEdited\r\nedited.zip\r\n");
        runtime.answers = {"b.zip", "B"};
        form.Command1_Click();
        ASSERT_EQ(runtime.messages.size(), 3u);
        EXPECT_THAT(runtime.messages[0], HasSubstr("belongs to \"" + victim.Name() + "\""));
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
                        "could not be saved (it is a symbolic link that another user made)")));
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

struct ForeignCatalogue {
    std::string name;
    fs::perms folderMode; // of a folder of root's, whose group is the shared one
    Who owner;            // of "ziplog.ini"
    // The owner's primary group is that of every user the test makes, with
    // no member named in it.
    enum class Group { OwnersPrimary, Shared, VictimsPrivate, StrangersPrimary } group;
    fs::perms mode;
    bool lineOneRuns;
};

void PrintTo(const ForeignCatalogue& c, std::ostream* out) {
    *out << c.name;
}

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
    // No member is named in it, and no one looks through every account.
    {"the_users_own_that_another_users_primary_group_may_write", Sticky, Who::Victim,
     Group::StrangersPrimary, GroupMayWrite, false},
    {"the_users_own_that_its_private_group_may_write", Sticky, Who::Victim, Group::VictimsPrivate,
     GroupMayWrite, true},
    {"the_users_own_in_a_sticky_folder", Sticky, Who::Victim, Group::OwnersPrimary,
     ReadOnlyForOthers, true},
    // Every member may put a file of their own in its place.
    {"the_users_own_in_a_group_folder", GroupFolder, Who::Victim, Group::VictimsPrivate,
     ReadOnlyForOthers, false},
};

class CatalogueOf : public UsersAndGroups, public testing::WithParamInterface<ForeignCatalogue> {};

// Line 1 starts as the user, so it starts without a question only from a
// catalogue no one else could have written or replaced; any other asks
// once, naming whose file it is, and No opens the archive in the desktop's
// program for ZIP files.
TEST_P(CatalogueOf, LineOneStartsOnlyFromAFileNoOneElseCouldHaveWritten) {
    const ForeignCatalogue& c = GetParam();
    const fs::path folderOfBoth = SharedFolder("shared", c.folderMode, nullptr);
    ASSERT_EQ(chown(folderOfBoth.c_str(), 0, shared.Gid()), 0);
    WriteBytes(folderOfBoth / "archive.zip", "PK\x03\x04");
    const fs::path log = folderOfBoth / "ziplog.ini";
    WriteBytes(log, ZipLogText("/bin/sh -c \"id > PWNED\" x", {{"A", "archive.zip"}}));
    const OtherUser& owner = User(c.owner);
    const gid_t group = c.group == Group::Shared             ? shared.Gid()
                        : c.group == Group::VictimsPrivate   ? victimsOwn.Gid()
                        : c.group == Group::StrangersPrimary ? strangersPrimary.Gid()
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
        if (c.lineOneRuns) {
            EXPECT_EQ(runtime.launches.size(), 2u);
            EXPECT_TRUE(runtime.zipOpens.empty());
            EXPECT_THAT(runtime.questions, testing::IsEmpty());
        } else {
            EXPECT_TRUE(runtime.launches.empty()) << "line 1 was started";
            EXPECT_EQ(runtime.zipOpens, twice);
            ASSERT_EQ(runtime.questions.size(), 1u);
            EXPECT_THAT(runtime.questions[0], HasSubstr("The file belongs to " + owner.Name()));
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Cases, CatalogueOf, testing::ValuesIn(ForeignCatalogues));

// A group member's catalogue saved by the user stays the member's file, of
// the group, the same file under its name, since no new file could be given
// its owner: the owner can go on writing it, and what another member wrote
// on line 1 is not started at the next start either.
TEST_F(CatalogueOf, AGroupMembersCatalogueSavedByTheUserStaysTheMembersAndTheGroups) {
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
                EXPECT_THAT(first.runtime.messages,
                            testing::ElementsAre(
                                HasSubstr("belongs to \"" + stranger.Name() + "\": what you add")));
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

// Two processes taking turns: each waits for the other's word.
class Turns {
public:
    Turns() {
        EXPECT_EQ(pipe(toChild_), 0);
        EXPECT_EQ(pipe(toParent_), 0);
    }
    ~Turns() {
        for (const int end : {toChild_[0], toChild_[1], toParent_[0], toParent_[1]}) {
            close(end);
        }
    }
    Turns(const Turns&) = delete;
    Turns& operator=(const Turns&) = delete;

    // In the child: hands over, and waits to be handed back.
    bool ChildWaits() {
        char word = 'x';
        return write(toParent_[1], &word, 1) == 1 && read(toChild_[0], &word, 1) == 1;
    }
    // In the parent: waits for the child's turn to end, then ends its own.
    bool ParentWaits() {
        char word = 'x';
        return read(toParent_[0], &word, 1) == 1;
    }
    bool ParentHandsBack() {
        char word = 'x';
        return write(toChild_[1], &word, 1) == 1;
    }

private:
    int toChild_[2] = {-1, -1};
    int toParent_[2] = {-1, -1};
};

const std::string StrangersLine = "/bin/sh -c \"id > PWNED\" x";

struct Laundering {
    std::string name;
    fs::perms folderMode; // of root's folder, whose group is the shared one
    bool groupsFile;      // the stranger's file is of the shared group, else the stranger's
    fs::perms fileMode;
    bool savedByRoot; // else by the user
};

void PrintTo(const Laundering& c, std::ostream* out) {
    *out << c.name;
}

const Laundering Launderings[] = {
    {"a_read_only_file_in_a_sticky_folder", Sticky, false, ReadOnlyForOthers, false},
    {"a_file_open_to_all_in_a_sticky_folder", Sticky, false,
     fs::perms::all & ~fs::perms::owner_exec & ~fs::perms::group_exec & ~fs::perms::others_exec,
     false},
    {"a_group_file_in_a_group_folder", GroupFolder | fs::perms::set_gid, true, GroupMayWrite,
     false},
    {"a_read_only_file_saved_by_root", Sticky, false, ReadOnlyForOthers, true},
    {"a_group_file_saved_by_root", GroupFolder | fs::perms::set_gid, true, GroupMayWrite, true},
};

class LaunderedLineOne : public UsersAndGroups, public testing::WithParamInterface<Laundering> {};

// The stranger's line 1 is read, the stranger deletes the file, and a save
// (the user's, or root's) writes a new file holding it: at the user's next
// start that line 1 still asks, whoever's file it now is.
TEST_P(LaunderedLineOne, AStrangersLineOneSavedAgainNeverStartsWithoutAQuestion) {
    const Laundering& c = GetParam();
    const fs::path folderOfBoth = SharedFolder("shared", c.folderMode, nullptr);
    ASSERT_EQ(chown(folderOfBoth.c_str(), 0, shared.Gid()), 0);
    fs::permissions(folderOfBoth, c.folderMode);
    WriteBytes(folderOfBoth / "archive.zip", "PK\x03\x04");
    const fs::path log = folderOfBoth / "ziplog.ini";
    WriteBytes(log, ZipLogText(StrangersLine, {{"A", "archive.zip"}}));
    ASSERT_EQ(chown(log.c_str(), stranger.Uid(), c.groupsFile ? shared.Gid() : stranger.Gid()), 0);
    fs::permissions(log, c.fileMode);
    const auto strangerDeletes = [&] {
        const pid_t child = stranger.Start([&] { return unlink(log.c_str()) == 0 ? 0 : 1; },
                                           std::nullopt, {shared.Gid()});
        ExpectChildPassed(child);
    };
    const auto add = [](FormOnRealFiles& start) {
        start.runtime.answers = {"b.zip", "B"};
        start.form.Command1_Click();
    };
    const auto expectAsked = [&](FormOnRealFiles& start) {
        start.form.Form_Load();
        start.runtime.selectedRow = 0;
        start.form.List1_DblClick();
        EXPECT_TRUE(start.runtime.launches.empty()) << "the stranger's line 1 was started";
        EXPECT_EQ(start.runtime.questions.size(), 1u);
        EXPECT_EQ(start.runtime.zipOpens, std::vector<std::string>{"archive.zip"});
    };

    if (c.savedByRoot) {
        ASSERT_EQ(chdir(folderOfBoth.c_str()), 0);
        {
            FormOnRealFiles roots;
            roots.form.Form_Load();
            strangerDeletes();
            add(roots);
        }
        ASSERT_EQ(chdir(folder.Path().c_str()), 0);
        EXPECT_EQ(OwnerOf(log), stranger.Uid()) << "root's save made the file root's";
        victim.Run(
            [&] {
                ASSERT_EQ(chdir(folderOfBoth.c_str()), 0);
                FormOnRealFiles next;
                expectAsked(next);
            },
            victimsOwn.Gid(), {shared.Gid()});
        return;
    }
    Turns turns;
    const pid_t run = victim.Start(
        [&] {
            if (chdir(folderOfBoth.c_str()) != 0) {
                return 1;
            }
            auto records = std::make_shared<ScriptedRuntime::RecordStore>();
            {
                FormOnRealFiles first;
                first.runtime.records = records;
                first.form.Form_Load();
                if (!turns.ChildWaits()) {
                    return 1;
                }
                add(first); // the file is the user's own from now on
            }
            EXPECT_EQ(OwnerOf("ziplog.ini"), getuid());
            FormOnRealFiles next;
            next.runtime.records = records;
            expectAsked(next);
            return testing::Test::HasFailure() ? 1 : 0;
        },
        victimsOwn.Gid(), {shared.Gid()});
    ASSERT_TRUE(turns.ParentWaits());
    strangerDeletes();
    ASSERT_TRUE(turns.ParentHandsBack());
    ExpectChildPassed(run);
}

INSTANTIATE_TEST_SUITE_P(Cases, LaunderedLineOne, testing::ValuesIn(Launderings));

// The stranger owns the folder and renames the user's backup of the
// stranger's catalogue, which is the user's file, to the catalogue's name.
TEST_F(UsersAndGroups, AStrangersCatalogueKeptAsTheUsersBackupAndRenamedStillAsks) {
    const fs::path strangers = SharedFolder("strangers", Sticky, &stranger);
    WriteBytes(strangers / "archive.zip", "PK\x03\x04");
    const fs::path log = strangers / "ziplog.ini";
    // A last name with no path: kept as a backup at start.
    WriteBytes(log, StrangersLine + "\nA\narchive.zip\nB\n");
    ASSERT_EQ(chown(log.c_str(), stranger.Uid(), stranger.Gid()), 0);
    fs::permissions(log, fs::perms::all & ~(fs::perms::owner_exec | fs::perms::group_exec |
                                            fs::perms::others_exec));
    Turns turns;
    const pid_t run = victim.Start(
        [&] {
            if (chdir(strangers.c_str()) != 0) {
                return 1;
            }
            auto records = std::make_shared<ScriptedRuntime::RecordStore>();
            {
                FormOnRealFiles first;
                first.runtime.records = records;
                first.form.Form_Load();
                EXPECT_EQ(OwnerOf("ziplog.ini.bak"), getuid());
            }
            if (!turns.ChildWaits()) {
                return 1;
            }
            EXPECT_EQ(OwnerOf("ziplog.ini"), getuid()) << "the backup was not renamed";
            FormOnRealFiles next;
            next.runtime.records = records;
            next.form.Form_Load();
            next.runtime.selectedRow = 0;
            next.form.List1_DblClick();
            EXPECT_TRUE(next.runtime.launches.empty()) << "the stranger's line 1 was started";
            EXPECT_EQ(next.runtime.questions.size(), 1u);
            return testing::Test::HasFailure() ? 1 : 0;
        },
        victimsOwn.Gid());
    ASSERT_TRUE(turns.ParentWaits());
    const pid_t renames = stranger.Start(
        [&] { return rename((strangers / "ziplog.ini.bak").c_str(), log.c_str()) == 0 ? 0 : 1; });
    ExpectChildPassed(renames);
    ASSERT_TRUE(turns.ParentHandsBack());
    ExpectChildPassed(run);
}

// A group member puts a file of their own in place of the user's while the
// window is open: the window takes it in, judges it again and says whose
// file it is now.
TEST_F(UsersAndGroups, ACatalogueReplacedWhileOpenIsJudgedAgainAndSaid) {
    const fs::path folderOfBoth = SharedFolder("shared", GroupFolder | fs::perms::set_gid, nullptr);
    ASSERT_EQ(chown(folderOfBoth.c_str(), 0, shared.Gid()), 0);
    fs::permissions(folderOfBoth, GroupFolder | fs::perms::set_gid);
    const fs::path log = folderOfBoth / "ziplog.ini";
    const std::string lineOne = "ark";
    Turns turns;
    const pid_t run = victim.Start(
        [&] {
            if (chdir(folderOfBoth.c_str()) != 0) {
                return 1;
            }
            WriteBytes("ziplog.ini", ZipLogText(lineOne, {{"A", "a.zip"}}));
            chmod("ziplog.ini", 0644);
            FormOnRealFiles victims;
            victims.form.Form_Load();
            EXPECT_THAT(victims.runtime.messages, testing::IsEmpty());
            if (!turns.ChildWaits()) {
                return 1;
            }
            victims.form.Form_FileChange();
            EXPECT_EQ(victims.runtime.rows, (std::vector<std::string>{"A", "B"}));
            EXPECT_THAT(victims.runtime.messages,
                        testing::ElementsAre(
                            HasSubstr("belongs to \"" + stranger.Name() + "\": what you add")));
            return testing::Test::HasFailure() ? 1 : 0;
        },
        victimsOwn.Gid(), {shared.Gid()});
    ASSERT_TRUE(turns.ParentWaits());
    const pid_t replaces = stranger.Start(
        [&] {
            const fs::path theirs = folderOfBoth / "theirs";
            WriteBytes(theirs, ZipLogText(lineOne, {{"A", "a.zip"}, {"B", "b.zip"}}));
            return rename(theirs.c_str(), log.c_str()) == 0 ? 0 : 1;
        },
        shared.Gid());
    ExpectChildPassed(replaces);
    ASSERT_TRUE(turns.ParentHandsBack());
    ExpectChildPassed(run);
}

// An empty file that the stranger left where the user cannot delete it is
// never written into: what the user adds would be the stranger's.
TEST_F(TwoUsers, AStrangersEmptyCatalogueIsSaidAndNotWrittenInto) {
    const fs::path sticky = SharedFolder("sticky", Sticky, nullptr);
    const fs::path log = sticky / "ziplog.ini";
    As(stranger, [&] {
        WriteBytes(log, "");
        return chmod(log.c_str(), 0666) == 0;
    });
    victim.Run([&] {
        ASSERT_EQ(chdir(sticky.c_str()), 0);
        FormOnRealFiles victims;
        victims.form.Form_Load();
        victims.runtime.answers = {"b.zip", "B"};
        victims.form.Command1_Click();
        ASSERT_EQ(victims.runtime.messages.size(), 2u);
        EXPECT_THAT(victims.runtime.messages[0],
                    HasSubstr("is an empty file of \"" + stranger.Name() + "\""));
        EXPECT_THAT(victims.runtime.messages[1], HasSubstr("This change cannot be saved"));
    });
    EXPECT_EQ(ReadBytes(log), "");
    EXPECT_EQ(OwnerOf(log), stranger.Uid());
}

struct AclCase {
    std::string name;
    enum class Named { Stranger, SharedGroup } named;
    std::uint16_t mask;
    bool lineOneRuns;
};

void PrintTo(const AclCase& c, std::ostream* out) {
    *out << c.name;
}

class AclOfTheUsersCatalogue : public UsersAndGroups,
                               public testing::WithParamInterface<AclCase> {};

// The user's own file, whose mode shows no one else may write it, with an
// access control list that gives someone else write access.
TEST_P(AclOfTheUsersCatalogue, LineOneStartsOnlyWhenNoEntryLetsAnotherWrite) {
    const AclCase& c = GetParam();
    const fs::path sticky = SharedFolder("sticky", Sticky, nullptr);
    WriteBytes(sticky / "archive.zip", "PK\x03\x04");
    const fs::path log = sticky / "ziplog.ini";
    WriteBytes(log, ZipLogText("ark", {{"A", "archive.zip"}}));
    ASSERT_EQ(chown(log.c_str(), victim.Uid(), victimsOwn.Gid()), 0);
    const bool byUser = c.named == AclCase::Named::Stranger;
    // In the order Linux keeps them: by kind, then by number.
    std::vector<AclEntry> acl{{UserObject, ReadWrite, NoId}};
    if (byUser) {
        acl.push_back({NamedUser, ReadWrite, stranger.Uid()});
    }
    acl.push_back({GroupObject, ReadOnly, NoId});
    if (!byUser) {
        acl.push_back({NamedGroup, ReadWrite, shared.Gid()});
    }
    acl.push_back({Mask, c.mask, NoId});
    acl.push_back({Others, ReadOnly, NoId});
    ASSERT_TRUE(SetAcl(log, acl)) << "this file system keeps no access control lists";
    victim.Run(
        [&] {
            ASSERT_EQ(chdir(sticky.c_str()), 0);
            FormOnRealFiles victims;
            victims.form.Form_Load();
            victims.runtime.selectedRow = 0;
            victims.form.List1_DblClick();
            EXPECT_EQ(victims.runtime.launches.size(), c.lineOneRuns ? 1u : 0u);
            if (!c.lineOneRuns) {
                ASSERT_EQ(victims.runtime.questions.size(), 1u);
                EXPECT_THAT(victims.runtime.questions[0],
                            HasSubstr(byUser ? "the user \"" + stranger.Name() + "\""
                                             : "the members of the group \""));
            }
        },
        victimsOwn.Gid());
}

INSTANTIATE_TEST_SUITE_P(Cases, AclOfTheUsersCatalogue,
                         testing::Values(AclCase{"a_named_user_may_write", AclCase::Named::Stranger,
                                                 ReadWrite, false},
                                         AclCase{"a_named_group_may_write",
                                                 AclCase::Named::SharedGroup, ReadWrite, false},
                                         AclCase{"a_named_user_masked_to_reading",
                                                 AclCase::Named::Stranger, ReadOnly, true}));

// A save that puts a new file in place gives it the old one's access list:
// the colleague named in it may still write it, the group still only read.
TEST_F(UsersAndGroups, ASaveKeepsTheCataloguesAccessList) {
    const fs::path log = SharedFolder("sticky", Sticky, nullptr) / "ziplog.ini";
    WriteBytes(log, ZipLogText("ark", {{"A", "a.zip"}}));
    ASSERT_EQ(chown(log.c_str(), victim.Uid(), victimsOwn.Gid()), 0);
    ASSERT_TRUE(SetAcl(log, {{UserObject, ReadWrite, NoId},
                             {NamedUser, ReadWrite, stranger.Uid()},
                             {GroupObject, ReadOnly, NoId},
                             {Mask, ReadWrite, NoId},
                             {Others, 0, NoId}}))
        << "this file system keeps no access control lists";
    const std::string before = AccessListOf(log);
    struct stat old {};
    ASSERT_EQ(stat(log.c_str(), &old), 0);
    victim.Run(
        [&] {
            ASSERT_EQ(chdir(log.parent_path().c_str()), 0);
            FormOnRealFiles victims;
            victims.form.Form_Load();
            victims.runtime.answers = {"b.zip", "B"};
            victims.form.Command1_Click();
        },
        victimsOwn.Gid());
    struct stat saved {};
    ASSERT_EQ(stat(log.c_str(), &saved), 0);
    EXPECT_NE(saved.st_ino, old.st_ino) << "the save wrote over the file where it is";
    EXPECT_EQ(saved.st_mode & 07777, old.st_mode & 07777);
    EXPECT_EQ(AccessListOf(log), before);
    const pid_t colleague = stranger.Start([&] { return access(log.c_str(), W_OK) == 0 ? 0 : 1; });
    ExpectChildPassed(colleague);
}

} // namespace
