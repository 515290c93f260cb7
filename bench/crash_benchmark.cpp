// Kills saves with SIGKILL and counts the catalogues they leave torn: at
// random instants during saves on each path (plain, hard-linked, a group
// member's, root saving another user's), and at each kill point of one
// write over the file (through the fault shim). Each kill is followed by a
// next start, which must find the old list or the new, whole, and leave no
// leftover of the killed save. "crash_benchmark [KILLS]", 500 by default.
// The paths that need other accounts run only as root.
#include "catalogue/zip_log_format.h"
#include "tests/support/form_in_folder.h"
#include "tests/support/kill_points.h"
#include "tests/support/nobody.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <grp.h>
#include <pwd.h>
#include <random>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr uid_t Daemon = 1;

// The catalogue of the entries numbered from first up to end.
std::string ListOf(int first, int end) {
    Catalogue catalogue;
    catalogue.ZipProgram = "ark";
    for (int number = first; number < end; ++number) {
        catalogue.ZipEntries[number - first] = {"Archive number " + std::to_string(number),
                                                "/home/user/archives/archive-" +
                                                    std::to_string(number) + ".zip"};
    }
    return *WriteZipLog(catalogue);
}
const int Entries = 300;
const std::string Before = ListOf(0, Entries);
// A random kill's save flips between Before and After: an Add of one entry,
// then its Delete.
const std::string After = ListOf(0, Entries + 1);
// A kill point's save is the Add, which the reservation makes room for,
// or, where the write is under way, a Delete of the first entry: shorter,
// and changed from its first line on.
const std::string FirstDeleted = ListOf(1, Entries);

struct SavePath {
    const char* name;
    bool needsRoot;
    bool asGroupMember; // the saver is "nobody", a member of the file's group
    std::function<void()> setUp;
};

const SavePath Paths[] = {
    {"plain", false, false, [] { WriteBytes("ziplog.ini", Before); }},
    {"hard-linked", false, false,
     [] {
         WriteBytes("ziplog.ini", Before);
         fs::create_directory("other");
         fs::create_hard_link("ziplog.ini", "other/ziplog.ini");
     }},
    {"a group member's", true, true,
     [] {
         const Nobody nobody;
         WriteBytes("ziplog.ini", Before);
         if (chown(".", nobody.user, nobody.group) != 0 ||
             chown("ziplog.ini", Daemon, nobody.group) != 0 || chmod("ziplog.ini", 0664) != 0) {
             std::perror("chown");
         }
     }},
    {"root saving another's", true, false,
     [] {
         WriteBytes("ziplog.ini", Before);
         if (chown("ziplog.ini", Daemon, Daemon) != 0) {
             std::perror("chown");
         }
     }},
};

// Runs body in a child process, as the saver of that path; its wait status.
int InChild(const SavePath& path, const std::function<void()>& body) {
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        const Nobody nobody;
        if (path.asGroupMember &&
            (setgroups(0, nullptr) != 0 || setgid(nobody.group) != 0 || setuid(nobody.user) != 0)) {
            _exit(90);
        }
        body();
        _exit(0);
    }
    return child;
}

int Wait(pid_t child) {
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

void Add(FormOnRealFiles& tarnwell) {
    tarnwell.runtime.answers = {"/home/user/archives/archive-" + std::to_string(Entries) + ".zip",
                                "Archive number " + std::to_string(Entries)};
    tarnwell.form.Command1_Click();
}

void Delete(FormOnRealFiles& tarnwell, int row) {
    tarnwell.runtime.selectedRow = row;
    tarnwell.form.Command2_Click();
}

// A Tarnwell that adds an entry and deletes it again, over and over.
void SaveForEver() {
    FormOnRealFiles tarnwell;
    tarnwell.form.Form_Load();
    for (;;) {
        Add(tarnwell);
        Delete(tarnwell, Entries);
    }
}

struct Count {
    int kills = 0;
    int tornWhenKilled = 0; // neither list, before the next start
    int torn = 0;           // neither list after the next start
    int told = 0;           // next starts that said something (a list put back)
    int leftovers = 0;      // names of a save left in the folder after the next start
};

// The next start after a kill, and what it found: the file must hold one
// of the whole lists.
void NextStart(const SavePath& path, const std::set<std::string>& whole, Count& count) {
    count.tornWhenKilled += whole.count(ReadBytes("ziplog.ini")) == 0 ? 1 : 0;
    const int status = Wait(InChild(path, [] {
        FormOnRealFiles next;
        next.form.Form_Load();
        _exit(next.runtime.messages.empty() ? 0 : 1);
    }));
    count.told += WIFEXITED(status) && WEXITSTATUS(status) == 1 ? 1 : 0;
    count.torn += whole.count(ReadBytes("ziplog.ini")) == 0 ? 1 : 0;
    for (const auto& entry : fs::directory_iterator(".")) {
        count.leftovers +=
            entry.path().filename().string().find(".tarnwell-") != std::string::npos ? 1 : 0;
    }
}

void Report(const std::string& what, const Count& count) {
    std::printf("%-46s %6d %13d %6d %14d %10d\n", what.c_str(), count.kills, count.tornWhenKilled,
                count.torn, count.told, count.leftovers);
}

// Fresh folder, file as the path has it, for each kill.
template <typename Body>
void EachKill(const SavePath& path, int kills, const std::set<std::string>& whole, Count& count,
              Body body) {
    for (int kill = 0; kill < kills; ++kill) {
        TemporaryFolder folder;
        path.setUp();
        body();
        ++count.kills;
        NextStart(path, whole, count);
    }
}

} // namespace

int main(int argc, char** argv) {
    const int kills = argc > 1 ? std::atoi(argv[1]) : 500;
    std::mt19937 random(20270104);
    std::uniform_int_distribution<int> microseconds(0, 20000);
    std::printf("%-46s %6s %13s %6s %14s %10s\n", "", "kills", "torn at kill", "torn",
                "told at start", "leftovers");
    for (const SavePath& path : Paths) {
        if (path.needsRoot && geteuid() != 0) {
            std::printf("%-46s skipped: only root makes another account's file\n", path.name);
            continue;
        }
        Count count;
        EachKill(path, kills, {Before, After}, count, [&] {
            const pid_t saver = InChild(path, SaveForEver);
            usleep(static_cast<useconds_t>(microseconds(random)));
            kill(saver, SIGKILL);
            Wait(saver);
        });
        Report(std::string("random kills, ") + path.name, count);
        if (std::string(path.name) != "hard-linked" &&
            std::string(path.name) != "a group member's") {
            continue;
        }
        for (const KillPoint point :
             {KillPoint::AfterReservation, KillPoint::HalfwayThroughWrite, KillPoint::BeforeCut}) {
            Count atPoint;
            int notKilled = 0;
            const bool adds = point == KillPoint::AfterReservation;
            EachKill(path, kills, {Before, adds ? After : FirstDeleted}, atPoint, [&] {
                const int status = Wait(InChild(path, [&] {
                    FormOnRealFiles tarnwell;
                    tarnwell.form.Form_Load();
                    KillAt(point, "ziplog.ini");
                    if (adds) {
                        Add(tarnwell);
                    } else {
                        Delete(tarnwell, 0);
                    }
                }));
                notKilled += WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL ? 0 : 1;
            });
            Report(std::string(NameOf(point)) + ", " + path.name, atPoint);
            if (notKilled > 0) {
                std::printf("  %d saves were not killed at that point\n", notKilled);
            }
        }
    }
    return 0;
}
