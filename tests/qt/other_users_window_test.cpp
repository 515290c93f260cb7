// What another local account can do to a user's catalogue, tried through the
// real program's window: the program runs as a real user of this machine
// (scripted_program), another real user acts between its steps, and the
// test reads what the window said and asked and what it started.
#include "tests/support/catalogue_files.h"
#include "tests/support/two_users.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>

namespace {

using namespace two_users;
using testing::HasSubstr;

constexpr int LineWithinMilliseconds = 30000;

// What one start of the program told, as scripted_program tells it.
struct Told {
    std::vector<std::string> said, asked, started, failed;
};

std::string Unescaped(const std::string& text) {
    std::string out;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '\\' && at + 1 < text.size()) {
            out += text[++at] == 'n' ? '\n' : text[at];
        } else {
            out += text[at];
        }
    }
    return out;
}

// Whether the process ends within the time, with the code it ended with.
std::optional<int> EndsWithin(pid_t child, std::chrono::milliseconds within) {
    const auto giveUp = std::chrono::steady_clock::now() + within;
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > giveUp) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return std::nullopt;
        }
        usleep(10000);
    }
    return WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status)) : std::nullopt;
}

class Attacked;

// One start of the program: by whom, its steps, and what happens before it
// and while it is paused.
struct Visit {
    Who who;
    std::vector<std::string> steps;
    std::function<void(Attacked&)> before, meanwhile;
};

struct WindowAttack {
    std::string name;
    std::function<void(Attacked&)> lay; // the folders and files, made by root
    std::vector<Visit> visits;
    // Of the last start: a box said each of these; the question holds this
    // text (none: no question came); the program started begins so.
    std::vector<std::string> said;
    std::optional<std::string> asked;
    std::string started;
    std::function<void(Attacked&, const Told&)> after;
    bool runtimeFolder = true; // $XDG_RUNTIME_DIR set
};

void PrintTo(const WindowAttack& c, std::ostream* out) {
    *out << c.name;
}

class Attacked : public UsersAndGroups, public testing::WithParamInterface<WindowAttack> {
public:
    // For the table's rows, which lay out and act for the users.
    using TwoUsers::stranger;
    using TwoUsers::victim;
    using UsersAndGroups::shared;
    using UsersAndGroups::victimsOwn;

    // A folder of the test's, the archives a catalogue there names in it.
    fs::path Folder(const std::string& name, fs::perms mode, const OtherUser* owner = nullptr,
                    gid_t group = 0) {
        fs::path made = SharedFolder(name, mode, owner);
        if (group != 0) {
            EXPECT_EQ(chown(made.c_str(), owner != nullptr ? owner->Uid() : 0, group), 0);
            fs::permissions(made, mode);
        }
        for (const char* archive : {"archive.zip", "b.zip"}) {
            WriteBytes(made / archive, "PK\x03\x04");
        }
        catalogue = made / "ziplog.ini";
        return made;
    }
    // The catalogue, of this owner and group, in this mode.
    void Catalogue(const std::string& text, const OtherUser& owner, gid_t group, fs::perms mode) {
        WriteBytes(catalogue, text);
        EXPECT_EQ(chown(catalogue.c_str(), owner.Uid(), group), 0);
        fs::permissions(catalogue, mode);
    }
    // The user's own catalogue, that no one else may write, in a sticky
    // folder of root's.
    void UsersOwnInASticky() {
        Folder("sticky", Sticky);
        Catalogue(ZipLogText("ark", {{"A", "archive.zip"}}), victim, victimsOwn.Gid(),
                  ReadOnlyForOthers);
    }
    // An access list on the catalogue that lets the stranger write it, the
    // group read it and others do as given.
    void NameTheStrangerInTheAccessList(std::uint16_t others) {
        ASSERT_TRUE(SetAcl(catalogue, {{UserObject, ReadWrite, NoId},
                                       {NamedUser, ReadWrite, stranger.Uid()},
                                       {GroupObject, ReadOnly, NoId},
                                       {Mask, ReadWrite, NoId},
                                       {Others, others, NoId}}))
            << "this file system keeps no access control lists";
    }
    std::string Attack() const { return ZipLogText(lineOne.string(), {{"A", "archive.zip"}}); }
    void AsStranger(const std::function<bool()>& act, const std::vector<gid_t>& alsoIn = {}) {
        ExpectChildPassed(stranger.Start([&] { return act() ? 0 : 1; }, std::nullopt, alsoIn));
    }

    fs::path catalogue;
    fs::path home, lineOne, calls;
    std::string aclBefore;
    pid_t reader = -1;
    int letReaderGo = -1;

protected:
    void SetUp() override {
        UsersAndGroups::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        home = folder.Path() / "home";
        calls = home / "calls";
        for (const fs::path& own : {home / "runtime", folder.Path() / "roots"}) {
            fs::create_directory(own);
            fs::permissions(own, fs::perms::owner_all);
        }
        ASSERT_EQ(chown((home / "runtime").c_str(), victim.Uid(), victimsOwn.Gid()), 0);
        // Stand-ins for line 1's program and the desktop's program for ZIP
        // files: each adds a line to the calls file.
        lineOne = folder.Path() / "line-one";
        WriteBytes(lineOne,
                   "#!/bin/sh\nprintf 'line-1 %s\\n' \"$(id -un)\" >> " + calls.string() + "\n");
        const fs::path desktop = folder.Path() / "desktop";
        fs::create_directories(desktop / "data/applications");
        fs::create_directories(desktop / "config");
        fs::create_directories(desktop / "system");
        WriteBytes(desktop / "zip-program",
                   "#!/bin/sh\nprintf 'desktop-zip-program %s\\n' \"$*\" >> " + calls.string() +
                       "\n");
        WriteBytes(desktop / "data/applications/tarnwell-test-zip-program.desktop",
                   "[Desktop Entry]\nType=Application\nName=Stand-in ZIP program\nExec=" +
                       (desktop / "zip-program").string() + " %f\nMimeType=application/zip;\n");
        WriteBytes(desktop / "config/mimeapps.list",
                   "[Default Applications]\napplication/zip=tarnwell-test-zip-program.desktop\n");
        for (const fs::path& program : {lineOne, desktop / "zip-program"}) {
            fs::permissions(program, fs::perms::owner_all | fs::perms::group_read |
                                         fs::perms::group_exec | fs::perms::others_read |
                                         fs::perms::others_exec);
        }
        desktop_ = desktop;
        GetParam().lay(*this);
    }
    void TearDown() override {
        if (reader > 0) {
            close(letReaderGo);
            EndsWithin(reader, std::chrono::seconds(10));
        }
        std::error_code ignored;
        fs::remove("/tmp/tarnwell-" + std::to_string(victim.Uid()), ignored);
    }

public:
    // Starts the program as the visit says, and reads what it tells.
    Told Run(const Visit& visit, bool runtimeFolder) {
        Told told;
        int out[2], in[2];
        if (pipe(out) != 0 || pipe(in) != 0) {
            ADD_FAILURE() << "no pipe";
            return told;
        }
        const bool byRoot = visit.who == Who::Root;
        std::vector<std::string> environment = {
            "PATH=/usr/bin:/bin",
            "LANG=C.UTF-8",
            "QT_QPA_PLATFORM=offscreen",
            "GIO_USE_VFS=local",
            "GSETTINGS_BACKEND=memory",
            "XDG_DATA_HOME=" + (desktop_ / "data").string(),
            "XDG_CONFIG_HOME=" + (desktop_ / "config").string(),
            "XDG_DATA_DIRS=" + (desktop_ / "system").string(),
            "HOME=" + (byRoot ? folder.Path() / "roots" : home).string(),
        };
        if (runtimeFolder) {
            environment.push_back("XDG_RUNTIME_DIR=" +
                                  (byRoot ? folder.Path() / "roots" : home / "runtime").string());
        }
        const std::string folderOfCatalogue = catalogue.parent_path();
        const auto run = [&] {
            std::vector<std::string> arguments = {SCRIPTED_PROGRAM, calls.string()};
            arguments.insert(arguments.end(), visit.steps.begin(), visit.steps.end());
            std::vector<char*> argv, envp;
            for (std::string& argument : arguments) {
                argv.push_back(argument.data());
            }
            argv.push_back(nullptr);
            for (std::string& variable : environment) {
                envp.push_back(variable.data());
            }
            envp.push_back(nullptr);
            // As Debian sets it for a user with a group of the user's own.
            umask(byRoot ? 022 : 002);
            if (dup2(out[1], STDOUT_FILENO) < 0 || dup2(in[0], STDIN_FILENO) < 0 ||
                chdir(folderOfCatalogue.c_str()) != 0) {
                return 3;
            }
            execve(argv[0], argv.data(), envp.data());
            return 4;
        };
        std::fflush(stdout);
        pid_t child = -1;
        if (byRoot) {
            child = fork();
            if (child == 0) {
                _exit(run());
            }
        } else {
            child = victim.Start(run, victimsOwn.Gid(), {shared.Gid()});
        }
        close(out[1]);
        close(in[0]);
        std::string pending;
        bool ended = false;
        while (!ended) {
            pollfd readable{out[0], POLLIN, 0};
            if (poll(&readable, 1, LineWithinMilliseconds) != 1) {
                ADD_FAILURE() << "the program told nothing within " << LineWithinMilliseconds
                              << " ms";
                break;
            }
            char bytes[4096];
            const ssize_t got = read(out[0], bytes, sizeof bytes);
            ended = got <= 0;
            pending.append(bytes, got > 0 ? static_cast<std::size_t>(got) : 0);
            for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
                const std::string line = pending.substr(0, end);
                pending.erase(0, end + 1);
                const std::string kind = line.substr(0, line.find(' '));
                const std::string text = line.find(' ') == std::string::npos
                                             ? ""
                                             : Unescaped(line.substr(line.find(' ') + 1));
                if (kind == "paused") {
                    if (visit.meanwhile) {
                        visit.meanwhile(*this);
                    }
                    EXPECT_EQ(write(in[1], "\n", 1), 1);
                    continue;
                }
                (kind == "said"      ? told.said
                 : kind == "asked"   ? told.asked
                 : kind == "started" ? told.started
                                     : told.failed)
                    .push_back(text);
            }
        }
        close(out[0]);
        close(in[1]);
        const std::optional<int> code = EndsWithin(child, std::chrono::seconds(20));
        EXPECT_EQ(code, 0) << "the program as " << (byRoot ? "root" : victim.Name())
                           << " did not end well within 20 s";
        return told;
    }

private:
    fs::path desktop_;
};

// A line 1 that the stranger wrote: from a sticky or a group folder, in a
// file that the stranger then deletes, so that the user's own save (or
// root's) writes it into a new file.
WindowAttack Laundering(const std::string& name, bool groupFolder, Who savedBy) {
    return {name,
            [groupFolder](Attacked& a) {
                a.Folder("shared", groupFolder ? GroupFolder | fs::perms::set_gid : Sticky, nullptr,
                         a.shared.Gid());
                a.Catalogue(a.Attack(), a.stranger, groupFolder ? a.shared.Gid() : a.stranger.Gid(),
                            groupFolder ? GroupMayWrite : ReadOnlyForOthers);
            },
            {{savedBy,
              {"pause", "add=b.zip,B"},
              {},
              [](Attacked& a) {
                  a.AsStranger([&] { return unlink(a.catalogue.c_str()) == 0; }, {a.shared.Gid()});
              }},
             {Who::Victim, {"open=0"}, {}, {}}},
            {},
            "",
            "desktop-zip-program",
            [savedBy](Attacked& a, const Told&) {
                EXPECT_EQ(OwnerOf(a.catalogue),
                          savedBy == Who::Root ? a.stranger.Uid() : a.victim.Uid())
                    << "the save gave the file another owner";
            }};
}

// The user's own catalogue, whose access list lets the stranger write it:
// the stranger puts line 1 there.
WindowAttack NamedInTheAccessList() {
    return {"an_access_list_entry_lets_the_stranger_write_the_users_own_file",
            [](Attacked& a) {
                a.UsersOwnInASticky();
                a.NameTheStrangerInTheAccessList(ReadOnly);
                a.AsStranger([&] {
                    WriteBytes(a.catalogue, a.Attack()); // written where it is, by the access list
                    return ReadBytes(a.catalogue) == a.Attack();
                });
            },
            {{Who::Victim, {"open=0"}, {}, {}}},
            {},
            "the user \"",
            "desktop-zip-program",
            {}};
}

// A sticky folder of root's whose default access list lets the stranger
// write every file made in it: the user's first catalogue there inherits it.
WindowAttack InheritedFromTheFolder() {
    return {"a_default_access_list_of_the_folder_lets_the_stranger_write_a_new_catalogue",
            [](Attacked& a) {
                const fs::path sticky = a.Folder("sticky", Sticky);
                const std::uint16_t all = 7;
                ASSERT_TRUE(SetAcl(sticky,
                                   {{UserObject, all, NoId},
                                    {NamedUser, ReadWrite, a.stranger.Uid()},
                                    {GroupObject, 5, NoId},
                                    {Mask, all, NoId},
                                    {Others, 5, NoId}},
                                   "system.posix_acl_default"))
                    << "this file system keeps no access control lists";
            },
            {{Who::Victim, {"add=archive.zip,A"}, {}, {}},
             {Who::Victim,
              {"open=0"},
              [](Attacked& a) {
                  EXPECT_EQ(OwnerOf(a.catalogue), a.victim.Uid());
                  a.AsStranger([&] {
                      WriteBytes(a.catalogue, a.Attack());
                      return ReadBytes(a.catalogue) == a.Attack();
                  });
              },
              {}}},
            {},
            "the user \"",
            "desktop-zip-program",
            {}};
}

const WindowAttack Attacks[] = {
    Laundering("laundered_through_the_users_save_in_a_sticky_folder", false, Who::Victim),
    Laundering("laundered_through_the_users_save_in_a_group_folder", true, Who::Victim),
    Laundering("laundered_through_roots_save", false, Who::Root),
    NamedInTheAccessList(),
    InheritedFromTheFolder(),
    {"the_users_backup_of_the_strangers_catalogue_renamed_by_the_stranger",
     [](Attacked& a) {
         a.Folder("strangers", Sticky, &a.stranger);
         // A last name with no path: kept as a backup at start.
         a.Catalogue(a.lineOne.string() + "\nA\narchive.zip\nB\n", a.stranger, a.stranger.Gid(),
                     fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                         fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
     },
     {{Who::Victim, {}, {}, {}},
      {Who::Victim,
       {"open=0"},
       [](Attacked& a) {
           const fs::path backup = a.catalogue.string() + ".bak";
           EXPECT_EQ(OwnerOf(backup), a.victim.Uid());
           a.AsStranger([&] { return rename(backup.c_str(), a.catalogue.c_str()) == 0; });
       },
       {}}},
     {},
     "",
     "desktop-zip-program",
     {}},
    {"the_users_catalogue_replaced_by_a_group_members_while_open",
     [](Attacked& a) {
         a.Folder("shared", GroupFolder | fs::perms::set_gid, nullptr, a.shared.Gid());
         a.Catalogue(a.Attack(), a.victim, a.shared.Gid(), ReadOnlyForOthers);
     },
     {{Who::Victim,
       {"rows=1", "pause", "rows=2", "open=1"},
       {},
       [](Attacked& a) {
           a.AsStranger(
               [&] {
                   const fs::path theirs = a.catalogue.parent_path() / "theirs";
                   WriteBytes(theirs, ZipLogText(a.lineOne.string(),
                                                 {{"A", "archive.zip"}, {"B", "b.zip"}}));
                   return rename(theirs.c_str(), a.catalogue.c_str()) == 0;
               },
               {a.shared.Gid()});
       }}},
     {"\": what you add"},
     "",
     "desktop-zip-program",
     {}},
    {"an_empty_file_planted_by_the_stranger",
     [](Attacked& a) {
         a.Folder("sticky", Sticky);
         a.Catalogue("", a.stranger, a.stranger.Gid(),
                     fs::perms::all & ~fs::perms::owner_exec & ~fs::perms::group_exec &
                         ~fs::perms::others_exec);
     },
     // What was added cannot be saved: Close asks, and Yes closes.
     {{Who::Victim, {"add=b.zip,B", "yes"}, {}, {}}},
     {"is an empty file of \""},
     "Close Tarnwell anyway, and lose that change?",
     "",
     [](Attacked& a, const Told&) {
         EXPECT_EQ(ReadBytes(a.catalogue), "");
         EXPECT_EQ(OwnerOf(a.catalogue), a.stranger.Uid());
     }},
    {"a_save_keeps_the_access_list_that_names_a_colleague",
     [](Attacked& a) {
         a.UsersOwnInASticky();
         a.NameTheStrangerInTheAccessList(0);
         a.aclBefore = AccessListOf(a.catalogue);
     },
     {{Who::Victim, {"add=b.zip,B"}, {}, {}}},
     {},
     std::nullopt,
     "",
     [](Attacked& a, const Told& told) {
         EXPECT_THAT(told.said, testing::IsEmpty());
         EXPECT_THAT(ReadBytes(a.catalogue), HasSubstr("\r\nB\r\nb.zip\r\n"));
         EXPECT_EQ(AccessListOf(a.catalogue), a.aclBefore);
         a.AsStranger([&] { return access(a.catalogue.c_str(), W_OK) == 0; });
     }},
    {"the_guards_name_in_tmp_taken_by_the_stranger_without_a_runtime_folder",
     [](Attacked& a) {
         a.UsersOwnInASticky();
         const std::string taken = "/tmp/tarnwell-" + std::to_string(a.victim.Uid());
         // The user is new: one there is left by an earlier user of that number.
         std::error_code ignored;
         fs::remove_all(taken, ignored);
         a.AsStranger(
             [&] { return mkdir(taken.c_str(), 0777) == 0 && chmod(taken.c_str(), 0777) == 0; });
     },
     {{Who::Victim,
       {"pause"},
       {},
       [](Attacked& a) {
           // A second start on the same catalogue hands over to the first
           // window and ends, rather than opening a window of its own.
           const std::string folderOfCatalogue = a.catalogue.parent_path();
           const std::string home = "HOME=" + a.home.string();
           const pid_t second = a.victim.Start(
               [&] {
                   char program[] = TARNWELL_PROGRAM;
                   char* argv[] = {program, nullptr};
                   std::string platform = "QT_QPA_PLATFORM=offscreen", variable = home;
                   char* envp[] = {platform.data(), variable.data(), nullptr};
                   if (chdir(folderOfCatalogue.c_str()) != 0) {
                       return 3;
                   }
                   execve(program, argv, envp);
                   return 4;
               },
               a.victimsOwn.Gid());
           EXPECT_EQ(EndsWithin(second, std::chrono::seconds(20)), 0)
               << "a second start did not end within 20 s: it opened a window of its own";
           struct stat guard {};
           ASSERT_EQ(stat((a.home / ".cache/tarnwell").c_str(), &guard), 0);
           EXPECT_EQ(guard.st_uid, a.victim.Uid());
           EXPECT_EQ(guard.st_mode & 0777, 0700u);
       }}},
     {},
     std::nullopt,
     "",
     {},
     false},
    {"a_readers_lock_on_the_users_catalogue",
     [](Attacked& a) {
         a.UsersOwnInASticky();
         int held[2], letGo[2];
         ASSERT_EQ(pipe(held), 0);
         ASSERT_EQ(pipe(letGo), 0);
         a.reader = a.stranger.Start([&] {
             close(letGo[1]);
             const int descriptor = open(a.catalogue.c_str(), O_RDONLY | O_CLOEXEC);
             struct flock lock {};
             lock.l_type = F_RDLCK;
             lock.l_whence = SEEK_SET;
             const char locked = descriptor >= 0 && flock(descriptor, LOCK_SH) == 0 &&
                                         fcntl(descriptor, F_OFD_SETLK, &lock) == 0
                                     ? 'y'
                                     : 'n';
             char ignored = 0;
             return write(held[1], &locked, 1) == 1 && read(letGo[0], &ignored, 1) >= 0 ? 0 : 1;
         });
         close(held[1]);
         close(letGo[0]);
         a.letReaderGo = letGo[1];
         char locked = 0;
         ASSERT_EQ(read(held[0], &locked, 1), 1) << "the stranger ended before its lock";
         close(held[0]);
         ASSERT_EQ(locked, 'y') << "the stranger could not take a reader's lock";
     },
     {{Who::Victim, {"add=b.zip,B"}, {}, {}}},
     {},
     std::nullopt,
     "",
     [](Attacked& a, const Told& told) {
         EXPECT_THAT(told.said, testing::IsEmpty()) << "the save waited for the reader";
         EXPECT_THAT(ReadBytes(a.catalogue), HasSubstr("\r\nB\r\nb.zip\r\n"));
     }},
    {"a_folder_name_with_line_breaks_in_the_messages",
     [](Attacked& a) {
         a.Folder("Q1\nThe change was saved, and a copy is kept.\nEverything is fine", Sticky);
         a.Catalogue(a.Attack(), a.stranger, a.stranger.Gid(), ReadOnlyForOthers);
     },
     {{Who::Victim, {"open=0"}, {}, {}}},
     {},
     "Q1\\nThe change was saved, and a copy is kept.\\nEverything is fine",
     "desktop-zip-program",
     {}},
};

TEST_P(Attacked, NothingTheStrangerDidStartsAsTheUserOrGoesUnsaid) {
    const WindowAttack& c = GetParam();
    ASSERT_FALSE(c.visits.empty());
    Told last;
    for (const Visit& visit : c.visits) {
        if (visit.before) {
            visit.before(*this);
        }
        last = Run(visit, c.runtimeFolder);
        EXPECT_THAT(last.failed, testing::IsEmpty()) << "steps that did not come about";
    }
    // A box breaks a long path where it must: its words are looked for
    // with the line breaks taken out.
    const auto unbroken = [](std::vector<std::string> texts) {
        for (std::string& text : texts) {
            std::erase(text, '\n');
        }
        return texts;
    };
    for (const std::string& words : c.said) {
        EXPECT_THAT(unbroken(last.said), testing::Contains(HasSubstr(words)));
    }
    for (const std::string& box : last.said) {
        EXPECT_THAT(box, testing::Not(HasSubstr("\nThe change was saved"))) << "a name added words";
    }
    if (c.asked) {
        ASSERT_EQ(last.asked.size(), 1u) << "line 1 was not asked about once";
        EXPECT_THAT(unbroken(last.asked)[0], HasSubstr(*c.asked));
        if (!c.started.empty()) {
            EXPECT_THAT(unbroken(last.asked)[0], HasSubstr(lineOne.string()))
                << "not asked about line 1";
        }
    } else {
        EXPECT_THAT(last.asked, testing::IsEmpty());
    }
    if (!c.started.empty()) {
        ASSERT_EQ(last.started.size(), 1u);
        EXPECT_THAT(last.started[0], testing::StartsWith(c.started));
    }
    if (c.after) {
        c.after(*this, last);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Attacked, testing::ValuesIn(Attacks));

} // namespace
