// What another local account can do to a user's catalogue in a folder the
// two share (a group's folder, a sticky one like /tmp), tried with two real
// users of this machine.
#include "platform/posix/file_names.h"
#include "tests/support/ended_process.h"
#include "tests/support/form_in_folder.h"
#include "tests/support/other_user.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

// The bare \n line ends make a write visible: a save puts \r\n after each line, so the bytes would
// differ even if the entries were the same.
const std::string LoneLineEnds = "ark\nA\na.zip\n";

// Sets up two real accounts and a folder both can reach. The test process itself acts as root,
// since it gives files away with chown. What a user does runs through that user's Start or Run.
class TwoUsers : public testing::Test {
protected:
    void SetUp() override {
        // The skip comes before the first chown, and GTEST_SKIP returns from SetUp and keeps the
        // test body from running, so a machine that cannot play both users reports a reason and
        // not a failure.
        for (const OtherUser* user : {&victim, &stranger}) {
            if (!user->WhyNot().empty()) {
                GTEST_SKIP() << user->WhyNot();
            }
        }
        // Both users must pass through this folder to reach the shared one below it. Writing stays
        // with the owner.
        fs::permissions(folder.Path(), fs::perms::owner_all | fs::perms::group_read |
                                           fs::perms::group_exec | fs::perms::others_read |
                                           fs::perms::others_exec);
        // A file of the victim's own that no one else may even read.
        fs::create_directory("home");
        WriteBytes("home/.profile", LoneLineEnds);
        ASSERT_EQ(chown("home", victim.Uid(), victim.Gid()), 0);
        ASSERT_EQ(chown("home/.profile", victim.Uid(), victim.Gid()), 0);
        // With owner_all alone the stranger can still make a link that points to home/.profile,
        // because symlink does not look at its target, but cannot open the file.
        fs::permissions("home", fs::perms::owner_all);
    }

    // A folder both may write to, owned by the given user (root when none).
    fs::path SharedFolder(const std::string& name, fs::perms mode, const OtherUser* owner) {
        fs::path shared = folder.Path() / name;
        fs::create_directory(shared);
        if (owner != nullptr) {
            EXPECT_EQ(chown(shared.c_str(), owner->Uid(), owner->Gid()), 0);
        }
        // The mode that create_directory gives is cut by the umask, so the write bits for others
        // need this step of their own.
        fs::permissions(shared, mode);
        return shared;
    }

    // Does what a user does in a process of that user's own.
    static void As(const OtherUser& user, const std::function<bool()>& act) {
        // The answer crosses the process border as an exit status: true becomes 0, false becomes
        // 1.
        const pid_t child = user.Start([&] { return act() ? 0 : 1; });
        int status = 0;
        waitpid(child, &status, 0);
        // WIFEXITED comes first because WEXITSTATUS means something only for a process that ended
        // by itself. A failure here returns from As, not from the test that called it.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    OtherUser victim{"v"};
    OtherUser stranger{"s"};
    TemporaryFolder folder;
};

// In a sticky folder an entry can be removed or renamed only by its owner, the folder's owner or
// root. Without the bit, whoever may write to the folder may replace what is in it.
constexpr fs::perms Sticky = fs::perms::all | fs::perms::sticky_bit;
constexpr fs::perms OpenToAll = fs::perms::all;

struct PlantedLink {
    std::string name;
    fs::perms mode;
    // Root stands for the test process itself. PlantedLinkTo::User turns it into a null pointer.
    enum class Who { Root, Victim, Stranger } folderOwner, linkOwner;
    bool followed;
};

// GoogleTest finds this by argument lookup and prints the case's name in place of its raw bytes.
void PrintTo(const PlantedLink& c, std::ostream* out) {
    *out << c.name;
}

using Who = PlantedLink::Who;

// The link's owner decides, not the folder's: the user's own link and root's are followed, a
// stranger's is not. The sticky folder that the stranger owns matters because Linux's
// protected_symlinks rule lets a link through when link and folder have the same owner, so the
// refusal there has to come from the program.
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
    // Null means root. SharedFolder then leaves the folder's owner alone, and the test plants the
    // link in its own process.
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
    // A link belongs to whoever makes it, so it is made in a process of its intended owner.
    if (const OtherUser* owner = User(c.linkOwner)) {
        As(*owner, plant);
    } else {
        ASSERT_TRUE(plant());
    }

    victim.Run([&] {
        // The form looks for ziplog.ini in the current folder, so the chdir has to come before
        // Form_Load.
        ASSERT_EQ(chdir(shared.c_str()), 0);
        FormOnRealFiles victims;
        auto& [files, runtime, form] = victims;
        form.Form_Load();
        // The path is asked for first, then the name, while the file holds them the other way
        // round: "B", then "b.zip".
        runtime.answers = {"b.zip", "B"};
        form.Command1_Click();
        if (c.followed) {
            EXPECT_THAT(runtime.messages, testing::IsEmpty());
            EXPECT_EQ(ReadBytes(target), "ark\r\nA\r\na.zip\r\nB\r\nb.zip\r\n");
        } else {
            // One message comes from the load and one from the refused save. The list started
            // empty, so B is its one row although the target holds A.
            ASSERT_EQ(runtime.messages.size(), 2u);
            EXPECT_THAT(runtime.messages[0],
                        HasSubstr("could not be read (It is a symbolic link that another user "
                                  "made).\nTarnwell starts with an empty list"));
            EXPECT_THAT(runtime.messages[1], HasSubstr("This change cannot be saved"));
            EXPECT_EQ(runtime.rows, std::vector<std::string>{"B"});
            EXPECT_EQ(ReadBytes(target), LoneLineEnds);
        }
    });
    // The link must still be a link to the same target: a save that renamed a new file over it
    // would turn it into a plain file. The listing also shows that no half-made file stayed
    // behind.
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
    // The empty line after "ark" is what makes the load keep a backup before anything is saved.
    const std::string handEdited = "ark\n\nA\na.zip\n";
    victim.Run([&] {
        WriteBytes(target, handEdited);
        ASSERT_EQ(symlink(target.c_str(), (shared / "ziplog.ini").c_str()), 0);
        ASSERT_EQ(chdir(shared.c_str()), 0);
        FormOnRealFiles victims;
        auto& [files, runtime, form] = victims;
        form.Form_Load();
        ASSERT_EQ(runtime.messages.size(), 1u);
        // The message gives the target's full path, since a bare "ziplog.ini.bak" would point to
        // the shared folder.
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
    // This time the test's own process, root, moves into the folder and runs the form. It moves
    // back out once the form is gone.
    ASSERT_EQ(chdir(shared.c_str()), 0);
    {
        FormOnRealFiles roots;
        auto& [files, runtime, form] = roots;
        form.Form_Load();
        WriteBytes(catalogue, "ark\r\nEdited\r\nedited.zip\r\n"); // copied as a backup
        runtime.answers = {"b.zip", "B"};
        form.Command1_Click();
        // The backup at start takes ziplog.ini.bak and gives the first message. The outside edit
        // then has to go to ziplog.ini.1.bak and gives the second.
        EXPECT_EQ(runtime.messages.size(), 2u);
    }
    ASSERT_EQ(chdir(folder.Path().c_str()), 0);
    for (const char* name : {"ziplog.ini", "ziplog.ini.bak", "ziplog.ini.1.bak"}) {
        struct stat status {};
        ASSERT_EQ(stat((shared / name).c_str(), &status), 0) << name;
        EXPECT_EQ(status.st_uid, victim.Uid()) << name;
        EXPECT_EQ(status.st_gid, victim.Gid()) << name;
        // The mask drops the file type and keeps the permission, set-id and sticky bits, so a
        // wider mode on a backup would show.
        EXPECT_EQ(status.st_mode & 07777, 0600u) << name;
    }
    EXPECT_THAT(ReadBytes(catalogue), HasSubstr("\r\nB\r\nb.zip\r\n"));
}

TEST_F(TwoUsers, AStrangersLinkPlantedAfterStartIsNotSavedThrough) {
    const fs::path shared = SharedFolder("shared", Sticky, nullptr);
    const fs::path target = folder.Path() / "home/.profile";
    // Two pipes fix the order of the two processes: a byte in loaded says that the victim's form
    // has loaded, and a byte in planted says that the link is there.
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
        // The read blocks until the link has been planted, so the save is sure to meet it.
        if (write(loaded[1], &signal, 1) != 1 || read(planted[0], &signal, 1) != 1) {
            return 1;
        }
        runtime.answers = {"b.zip", "B"};
        form.Command1_Click();
        EXPECT_THAT(runtime.messages,
                    testing::ElementsAre(HasSubstr(
                        "could not be saved (It is a symbolic link that another user made)")));
        // A failed EXPECT in this child is unknown to the parent's GoogleTest, so it travels as
        // exit status 1.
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
    // The folder is not sticky, so the system would let the victim delete the stranger's file.
    // That it stays is the program's own choice.
    const fs::path shared = SharedFolder("shared", OpenToAll, nullptr);
    // The process id of an ended process marks the save as abandoned. Both names carry the same
    // machine and process, so their digits do not tell them apart but their owners do.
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
        // No change was made, so the load alone clears the user's leftover.
        EXPECT_FALSE(fs::exists(own));
        EXPECT_EQ(ReadBytes(strangers), "the stranger's");
    });
}

} // namespace
