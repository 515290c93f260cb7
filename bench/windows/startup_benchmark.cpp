// Start-up of Windows programs under the same system: the time from the
// start until the program waits for input with its window shown, and its
// peak working set, over many runs taken in turn.
// Usage: startup_benchmark RUNS FOLDER PROGRAM... ; the medians and the
// ratios to the first program are printed.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <windows.h>
// After windows.h, whose types it uses.
#include <psapi.h>

namespace {

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Sample {
    double milliseconds;
    double peakKilobytes;
};

Sample RunOnce(const char* folder, const char* program) {
    std::string commandLine = std::string("\"") + program + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    const auto start = std::chrono::steady_clock::now();
    if (!CreateProcessA(program, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder,
                        &startup, &process)) {
        std::fprintf(stderr, "%s could not be started\n", program);
        std::exit(1);
    }
    // Idle for the first time: the window is made, loaded and shown.
    if (WaitForInputIdle(process.hProcess, 30000) != 0) {
        std::fprintf(stderr, "%s showed no window\n", program);
        std::exit(1);
    }
    const auto shown = std::chrono::steady_clock::now();
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    GetProcessMemoryInfo(process.hProcess, &memory, sizeof memory);
    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return {std::chrono::duration<double, std::milli>(shown - start).count(),
            static_cast<double>(memory.PeakWorkingSetSize) / 1024};
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s RUNS FOLDER PROGRAM...\n", argv[0]);
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    const char* folder = argv[2];
    const std::vector<const char*> programs(argv + 3, argv + argc);
    std::vector<std::vector<double>> times(programs.size()), memory(programs.size());
    for (int run = 0; run < runs; ++run) {
        for (std::size_t p = 0; p < programs.size(); ++p) { // in turn, so drift hits all alike
            const Sample sample = RunOnce(folder, programs[p]);
            times[p].push_back(sample.milliseconds);
            memory[p].push_back(sample.peakKilobytes);
        }
    }
    for (std::size_t p = 0; p < programs.size(); ++p) {
        std::printf("%-40s shown after %7.1f ms, peak working set %7.0f KiB (medians of %d runs)\n",
                    programs[p], Median(times[p]), Median(memory[p]), runs);
    }
    for (std::size_t p = 1; p < programs.size(); ++p) {
        std::printf("%s / %s: time %.2fx, memory %.2fx\n", programs[p], programs[0],
                    Median(times[p]) / Median(times[0]), Median(memory[p]) / Median(memory[0]));
    }
}
