// Loading and refreshing a full catalogue, each beside the least that its
// work could cost: reading the same file into lines, and reading what is
// there and writing the same bytes durably.
#include "app/form1.h"
#include "app/zip_log_window.h"
#include "catalogue/entry_merge.h"
#include "catalogue/zip_log_format.h"
#include "launch/line_one_record.h"
#include "platform/file_system.h"
#include "platform/posix/user_records.h"
#include "tests/support/catalogue_files.h"
#include "tests/support/form1_probe.h"
#include "tests/support/outside_writer.h"
#include "tests/support/scripted_runtime.h"
#include "tests/support/temporary_folder.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void Fill(Catalogue& catalogue, int entries) {
    for (int slot = 0; slot < entries; ++slot) {
        catalogue.ZipEntries[slot] = {"Archive number " + std::to_string(slot),
                                      "/home/user/archives/2026/archive-" + std::to_string(slot) +
                                          ".zip"};
    }
}

std::string FullLog() {
    Catalogue catalogue;
    Fill(catalogue, ZipEntryTable::Capacity);
    return *WriteZipLog(catalogue);
}

void LoadZipLog(benchmark::State& state) {
    TemporaryFolder folder;
    WriteBytes("ziplog.ini", FullLog());
    std::unique_ptr<FileSystem> files = CreateFileSystem();
    ScriptedRuntime runtime;
    for (auto _ : state) {
        auto catalogue = std::make_unique<Catalogue>();
        benchmark::DoNotOptimize(ZipLogWindow(*catalogue, *files, runtime).LoadZipLog());
    }
}
BENCHMARK(LoadZipLog);

void ReadLinesFloor(benchmark::State& state) {
    TemporaryFolder folder;
    WriteBytes("ziplog.ini", FullLog());
    for (auto _ : state) {
        std::ifstream in("ziplog.ini", std::ios::binary);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            lines.push_back(std::move(line));
        }
        benchmark::DoNotOptimize(lines.data());
    }
}
BENCHMARK(ReadLinesFloor);

// An Edit of the first entry, name and name again, each shown and saved: a
// refresh after which the file holds other bytes, as after every change.
void List1_Reshow(benchmark::State& state) {
    TemporaryFolder folder;
    WriteBytes("ziplog.ini", FullLog());
    std::unique_ptr<FileSystem> files = CreateFileSystem();
    ScriptedRuntime runtime;
    Form1 form(runtime, *files);
    form.Form_Load();
    const std::string path = Form1Probe::CatalogueOf(form).ZipEntries[0].ZipPath;
    bool renamed = false;
    for (auto _ : state) {
        renamed = !renamed;
        runtime.selectedRow = 0;
        runtime.answers = {path, renamed ? "Archive number 0, renamed" : "Archive number 0"};
        form.Command3_Click();
    }
}
BENCHMARK(List1_Reshow);

// An Add that fills a catalogue of 999 entries, its path and name typed
// into the prompts; the Delete of it again is not timed. With
// changedOutside, another Tarnwell renames an entry in the middle and saves
// while the first prompt is open, so the Add's save merges both changes.
void AddToFullCatalogue(benchmark::State& state, bool changedOutside) {
    TemporaryFolder folder;
    const int before = ZipEntryTable::Capacity - 1;
    Catalogue other;
    Fill(other, before);
    const ZipEntry middle = other.ZipEntries[before / 2];
    WriteBytes("ziplog.ini", *WriteZipLog(other));
    std::unique_ptr<FileSystem> files = CreateFileSystem();
    ScriptedRuntime runtime;
    Form1 form(runtime, *files);
    form.Form_Load();
    bool renamed = false;
    for (auto _ : state) {
        runtime.whilePrompting = [&] {
            state.PauseTiming();
            if (changedOutside) {
                renamed = !renamed;
                other.ZipEntries[before / 2].ZipName =
                    middle.ZipName + (renamed ? ", renamed" : "");
                SaveAsAnotherProgram(Writer::ByRename, *WriteZipLog(other));
            }
            state.ResumeTiming();
        };
        runtime.answers = {"/home/user/archives/new.zip", "New archive"};
        form.Command1_Click();
        state.PauseTiming();
        const ZipEntryTable& entries = Form1Probe::CatalogueOf(form).ZipEntries;
        if (entries[before].ZipName != "New archive" ||
            entries[before / 2] != other.ZipEntries[before / 2]) {
            state.SkipWithError("the Add did not keep both changes");
            break;
        }
        runtime.selectedRow = before;
        form.Command2_Click();
        state.ResumeTiming();
    }
}

void AddAfterOutsideSave(benchmark::State& state) {
    AddToFullCatalogue(state, true);
}
BENCHMARK(AddAfterOutsideSave);

void AddFloor(benchmark::State& state) {
    AddToFullCatalogue(state, false);
}
BENCHMARK(AddFloor);

// The merge alone in that Add: the three versions as lists of entries.
void MergeEntriesAlone(benchmark::State& state) {
    Catalogue catalogue;
    Fill(catalogue, ZipEntryTable::Capacity - 1);
    const EntryList common = EntriesOf(catalogue.ZipEntries);
    EntryList theirs = common;
    theirs[theirs.size() / 2].ZipName += ", renamed";
    EntryList mine = common;
    mine.push_back({"New archive", "/home/user/archives/new.zip"});
    for (auto _ : state) {
        benchmark::DoNotOptimize(MergeEntries(common, theirs, mine));
    }
}
BENCHMARK(MergeEntriesAlone);

// The merge of a catalogue of 999 equal entries, which a side's list cannot
// tell apart: with 0, they edited every other one and I deleted one; with
// 1, they deleted every twentieth and I added one.
void MergeOfEqualEntries(benchmark::State& state) {
    const EntryList common(ZipEntryTable::Capacity - 1, {"Archive", "/home/user/archive.zip"});
    EntryList theirs;
    EntryList mine = common;
    for (std::size_t at = 0; at < common.size(); ++at) {
        if (state.range(0) == 0) {
            theirs.push_back(at % 2 == 0
                                 ? ZipEntry{"Edited " + std::to_string(at), common[at].ZipPath}
                                 : common[at]);
        } else if (at % 20 != 0) {
            theirs.push_back(common[at]);
        }
    }
    if (state.range(0) == 0) {
        mine.pop_back();
    } else {
        mine.push_back({"New archive", "/home/user/archives/new.zip"});
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(MergeEntries(common, theirs, mine));
    }
}
BENCHMARK(MergeOfEqualEntries)->Arg(0)->Arg(1);

// A save first reads what the file holds, to keep what someone else wrote
// there; then it writes the new bytes, flushes them, renames them into place
// and flushes the folder.
void DurableWriteFloor(benchmark::State& state) {
    TemporaryFolder folder;
    const std::string bytes = FullLog();
    WriteBytes("ziplog.ini", bytes);
    std::string current(bytes.size() + 1, '\0');
    for (auto _ : state) {
        const int existing = open("ziplog.ini", O_RDONLY);
        benchmark::DoNotOptimize(read(existing, current.data(), current.size()));
        close(existing);
        const int descriptor = open("ziplog.ini.new", O_WRONLY | O_CREAT | O_TRUNC, 0666);
        benchmark::DoNotOptimize(write(descriptor, bytes.data(), bytes.size()));
        fsync(descriptor);
        close(descriptor);
        std::rename("ziplog.ini.new", "ziplog.ini");
        const int directory = open(".", O_RDONLY | O_DIRECTORY);
        fsync(directory);
        close(directory);
    }
}
BENCHMARK(DurableWriteFloor);

// The user's record of line 1 answers in a state folder of the benchmark's
// own, read and written as the program does.
class RuntimeWithRecords : public ScriptedRuntime {
public:
    UserRecord ReadUserRecord(const std::string& name) override { return ::ReadUserRecord(name); }
    std::optional<std::string> WriteUserRecord(const std::string& name,
                                               const std::string& bytes) override {
        return ::WriteUserRecord(name, bytes);
    }
};

// A double-click on the first entry of the user's own catalogue, whose line
// 1 is agreed to, with a record of as many agreed values (each for another
// catalogue) and four times as many read from others' files: the full
// record (1000 and 4000) beside one that holds this catalogue's alone.
void DoubleClickWithRecord(benchmark::State& state) {
    TemporaryFolder folder;
    setenv("XDG_STATE_HOME", (folder.Path() / "state").c_str(), 1);
    WriteBytes("a.zip", "PK\x03\x04");
    WriteBytes("ziplog.ini", ZipLogText("/usr/bin/file-roller", {{"A", "a.zip"}}));
    std::unique_ptr<FileSystem> files = CreateFileSystem();
    LineOneRecord record;
    for (int value = 0; value < state.range(0); ++value) {
        const std::string number = std::to_string(value);
        record.Agree("/home/user/catalogue-" + number + "/ziplog.ini",
                     "/usr/bin/archive-program-" + number);
        for (int seen = 0; seen < 4; ++seen) {
            record.NoteForeign("/tmp/shared-" + number + "-" + std::to_string(seen) + "/unzip");
        }
    }
    record.Agree(files->FullName("ziplog.ini"), "/usr/bin/file-roller");
    WriteUserRecord(LineOneRecord::Name, record.Text());
    RuntimeWithRecords runtime;
    Form1 form(runtime, *files);
    form.Form_Load();
    runtime.selectedRow = 0;
    for (auto _ : state) {
        form.List1_DblClick();
        runtime.launches.clear();
    }
    if (!runtime.questions.empty()) {
        state.SkipWithError("the double-click asked");
    }
    unsetenv("XDG_STATE_HOME");
}
BENCHMARK(DoubleClickWithRecord)->Arg(0)->Arg(1000);

// What a double-click that starts line 1 does besides: a program started
// (the least of one, /bin/true), and waited for here so none is left.
void ProgramStartFloor(benchmark::State& state) {
    char program[] = "/bin/true";
    char* arguments[] = {program, nullptr};
    for (auto _ : state) {
        pid_t child = 0;
        if (posix_spawn(&child, program, nullptr, nullptr, arguments, environ) == 0) {
            waitpid(child, nullptr, 0);
        }
    }
}
BENCHMARK(ProgramStartFloor);

// Keeps each benchmark's median time and CPU time per run, to print the
// ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.aggregate_name == "median") {
                const std::string name = run.run_name.function_name +
                                         (run.run_name.args.empty() ? "" : "/" + run.run_name.args);
                times[name] = run.GetAdjustedRealTime();
                cpuTimes[name] = run.GetAdjustedCPUTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
    std::map<std::string, double> cpuTimes;
};

void PrintRatio(const std::map<std::string, double>& times, const std::string& measured,
                const std::string& floor, double goal, const char* what) {
    const auto m = times.find(measured);
    const auto f = times.find(floor);
    if (m != times.end() && f != times.end()) {
        std::printf("%s / %s = %.2fx %s (goal <= %.1fx)\n", measured.c_str(), floor.c_str(),
                    m->second / f->second, what, goal);
    }
}

} // namespace

int main(int argc, char** argv) {
    // Medians over repetitions: a disk flush varies from one call to the next.
    std::vector<char*> arguments(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=15";
    std::string aggregatesOnly = "--benchmark_report_aggregates_only=true";
    arguments.insert(arguments.begin() + 1, {repetitions.data(), aggregatesOnly.data()});
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintRatio(reporter.times, "LoadZipLog", "ReadLinesFloor", 2.0, "time");
    PrintRatio(reporter.times, "List1_Reshow", "DurableWriteFloor", 1.5, "time");
    PrintRatio(reporter.cpuTimes, "AddAfterOutsideSave", "AddFloor", 1.5, "CPU");
    // A full record's look-up beside the start it comes before.
    PrintRatio(reporter.times, "DoubleClickWithRecord/1000", "ProgramStartFloor", 1.0, "time");
    benchmark::Shutdown();
}
