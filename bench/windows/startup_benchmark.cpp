// Start-up of Windows programs under the same system: the time from the
// start until the program waits for input with its window shown, and its
// peak working set, over many runs taken in turn.
// Usage: startup_benchmark RUNS FOLDER PROGRAM... ; the medians and the
// ratios to the first program are printed.
#include "bench/startup_report.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <windows.h>
// After windows.h, whose types it uses.
#include <psapi.h>

namespace {

StartUpSample RunOnce(const char* folder, const char* program) {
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
    const std::optional<StartUpArguments> arguments = ReadStartUpArguments(argc, argv);
    if (!arguments) {
        return 2;
    }
    ReportStartUps(
        arguments->runs, arguments->programs,
        [&](const char* program) { return RunOnce(arguments->folder, program); },
        "peak working set");
}
