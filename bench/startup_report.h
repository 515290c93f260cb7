#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

// What a start-up benchmark is told: RUNS FOLDER PROGRAM...; the programs
// are started in FOLDER.
struct StartUpArguments {
    int runs;
    const char* folder;
    std::vector<const char*> programs;
};

// None, with the usage told, when the arguments are short.
inline std::optional<StartUpArguments> ReadStartUpArguments(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s RUNS FOLDER PROGRAM...\n", argv[0]);
        return std::nullopt;
    }
    return StartUpArguments{std::atoi(argv[1]), argv[2], {argv + 3, argv + argc}};
}

// One start of a program: until its window was shown, and its peak memory.
struct StartUpSample {
    double milliseconds;
    double peakKilobytes;
};

// Starts each program in turn, runs times over, so that any drift of the
// machine hits all alike; prints the medians, and the ratios of each to the
// first program.
template <typename StartOnce>
void ReportStartUps(int runs, const std::vector<const char*>& programs, StartOnce startOnce,
                    const char* memoryName) {
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    std::vector<std::vector<double>> times(programs.size()), memory(programs.size());
    for (int run = 0; run < runs; ++run) {
        for (std::size_t p = 0; p < programs.size(); ++p) {
            const StartUpSample sample = startOnce(programs[p]);
            times[p].push_back(sample.milliseconds);
            memory[p].push_back(sample.peakKilobytes);
        }
    }
    for (std::size_t p = 0; p < programs.size(); ++p) {
        std::printf("%-40s shown after %7.1f ms, %s %7.0f KiB (medians of %d runs)\n", programs[p],
                    median(times[p]), memoryName, median(memory[p]), runs);
    }
    for (std::size_t p = 1; p < programs.size(); ++p) {
        std::printf("%s / %s: time %.2fx, memory %.2fx\n", programs[p], programs[0],
                    median(times[p]) / median(times[0]), median(memory[p]) / median(memory[0]));
    }
}
