// Two Tarnwells changing one catalogue as fast as they can, each in a process
// of its own as on two machines, with a third program that adds an entry now
// and then under the same writers' lock: how many entries that should be
// there are lost, and how many deleted ones come back. Each Tarnwell makes
// Adds (60%) and Deletes (40%) of random rows through the same Form1 and file
// system as the window; its saves may stall a little before their renames,
// as on a slow disk.
#include "app/form1.h"
#include "catalogue/zip_log_format.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/scripted_runtime.h"
#include "tests/support/temporary_folder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <set>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using std::chrono::milliseconds;

struct Round {
    const char* name;
    int changes;          // by each Tarnwell
    milliseconds between; // pause between two changes
    milliseconds stall;   // before each rename, at most
    bool outsideWriter;   // a third writer under the lock, every 50 ms
};

// What a process did, one line each: "+NAME" added, "-NAME" deleted, "!" a box shown.
void Note(std::ofstream& log, char what, const std::string& name) {
    log << what << name << '\n';
}

void RunTarnwell(int number, const Round& round) {
    std::mt19937 random(static_cast<unsigned>(number * 7919 + 17));
    FaultyFileSystem files;
    std::uniform_int_distribution<int> stall(0, static_cast<int>(round.stall.count()));
    files.beforeReplacing = [&] { std::this_thread::sleep_for(milliseconds(stall(random))); };
    ScriptedRuntime runtime;
    Form1 form(runtime, files);
    form.Form_Load();
    std::ofstream log("log-" + std::to_string(number));
    for (int change = 0; change < round.changes; ++change) {
        const std::size_t told = runtime.messages.size();
        if (runtime.rows.empty() || random() % 10 < 6) {
            // Appended piece by piece: GCC 12 at -O3 warns, wrongly, of an
            // overlapping copy in a chain of + (-Wrestrict).
            std::string name = "T";
            name += std::to_string(number);
            name += '-';
            name += std::to_string(change);
            runtime.answers = {name + ".zip", name};
            form.Command1_Click();
            Note(log, '+', name);
        } else {
            const int row = static_cast<int>(random() % runtime.rows.size());
            const std::string name = runtime.rows[static_cast<std::size_t>(row)];
            runtime.selectedRow = row;
            form.Command2_Click();
            if (std::find(runtime.rows.begin(), runtime.rows.end(), name) == runtime.rows.end()) {
                Note(log, '-', name);
            }
        }
        for (std::size_t message = told; message < runtime.messages.size(); ++message) {
            Note(log, '!', runtime.messages[message].substr(0, 70));
        }
        std::this_thread::sleep_for(round.between);
    }
    // Close saves what is still unsaved, or asks; asked, the user says No and
    // tries again.
    for (int tried = 0; tried < 20 && !runtime.ended; ++tried) {
        form.Command4_Click();
    }
    for (const std::string& question : runtime.questions) {
        Note(log, '?', question.substr(0, 70));
    }
}

void RunOutsideWriter(const Round& round, const std::atomic<bool>& stop) {
    std::unique_ptr<FileSystem> files = CreateFileSystem();
    std::ofstream log("log-outside");
    for (int change = 0; !stop; ++change) {
        std::this_thread::sleep_for(milliseconds(50));
        const SaveLockRequest lock = files->LockForSaving("ziplog.ini", std::chrono::seconds(5));
        if (lock.outcome != SaveLockRequest::Outcome::Held) {
            continue;
        }
        std::string name = "O-";
        name += std::to_string(change);
        FileContent content = files->ReadUpTo("ziplog.ini", 1 << 20);
        content.bytes += name;
        content.bytes += "\r\n";
        content.bytes += name;
        content.bytes += ".zip\r\n";
        if (content.read && !files->ReplaceWhole("ziplog.ini", content.bytes)) {
            Note(log, '+', name);
        }
    }
    (void)round;
}

std::set<std::string> Names(const std::string& log, char what, int& count) {
    std::set<std::string> names;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] == what) {
            names.insert(line.substr(1));
            ++count;
        }
    }
    return names;
}

void Measure(const Round& round) {
    TemporaryFolder folder;
    WriteBytes("ziplog.ini", "ark\r\nSeed\r\nseed.zip\r\n");
    const auto start = std::chrono::steady_clock::now();
    std::vector<pid_t> tarnwells;
    for (int number = 1; number <= 2; ++number) {
        const pid_t child = fork();
        if (child == 0) {
            RunTarnwell(number, round);
            _exit(0);
        }
        tarnwells.push_back(child);
    }
    std::atomic<bool> stop = false;
    std::thread outside;
    if (round.outsideWriter) {
        outside = std::thread([&] { RunOutsideWriter(round, stop); });
    }
    for (const pid_t child : tarnwells) {
        waitpid(child, nullptr, 0);
    }
    stop = true;
    if (outside.joinable()) {
        outside.join();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::set<std::string> added{"Seed"};
    std::set<std::string> deleted;
    int adds = 0;
    int deletes = 0;
    int boxes = 0;
    for (const std::string log : {"log-1", "log-2", "log-outside"}) {
        const std::set<std::string> plus = Names(log, '+', adds);
        const std::set<std::string> minus = Names(log, '-', deletes);
        Names(log, '!', boxes);
        added.insert(plus.begin(), plus.end());
        deleted.insert(minus.begin(), minus.end());
    }
    const auto namesIn = [](const std::filesystem::path& file, std::set<std::string>& names) {
        Catalogue catalogue;
        ReadZipLog(ReadBytes(file), catalogue);
        catalogue.ZipEntries.ForEachEntry(
            [&](const ZipEntry& entry) { names.insert(entry.ZipName); });
    };
    std::set<std::string> final;
    namesIn("ziplog.ini", final);
    std::set<std::string> keptInBackups;
    int backups = 0;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        const std::string name = entry.path().filename().string();
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".bak") == 0) {
            ++backups;
            namesIn(entry.path(), keptInBackups);
        }
    }
    int lost = 0;
    int lostUntold = 0;
    int back = 0;
    int expected = 0;
    for (const std::string& name : added) {
        if (deleted.count(name) == 0) {
            ++expected;
            const bool gone = final.count(name) == 0;
            lost += gone ? 1 : 0;
            lostUntold += gone && keptInBackups.count(name) == 0 ? 1 : 0;
        }
    }
    for (const std::string& name : deleted) {
        back += final.count(name) != 0 ? 1 : 0;
    }
    std::printf("| %s | %d | %d | %d of %d (%d in no backup) | %d of %d | %d | %d | %.1f s |\n",
                round.name, adds, deletes, lost, expected, lostUntold, back,
                static_cast<int>(deleted.size()), boxes, backups, seconds);
}

} // namespace

int main() {
    const Round rounds[] = {
        {"no pause", 400, milliseconds(0), milliseconds(0), false},
        {"no pause, renames stalling up to 5 ms", 400, milliseconds(0), milliseconds(5), false},
        {"20 ms between changes", 200, milliseconds(20), milliseconds(0), false},
        {"100 ms, and an outside writer every 50 ms", 60, milliseconds(100), milliseconds(0), true},
    };
    std::printf(
        "| Round | Adds | Deletes | Entries lost | Deleted back | Boxes | Backups | Time |\n"
        "|---|---|---|---|---|---|---|---|\n");
    for (const Round& round : rounds) {
        Measure(round);
    }
    return 0;
}
