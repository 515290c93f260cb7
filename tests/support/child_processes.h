#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

// The processes this one started that have not been collected yet, found in
// /proc by their parent.
inline std::vector<pid_t> ChildProcesses() {
    std::vector<pid_t> children;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        // "pid (name) state parent ...": the name may hold blanks and brackets.
        // Read with the C library, which says ESRCH of a process that ended
        // meanwhile by an empty read rather than by an exception.
        std::string line;
        if (std::FILE* stat = std::fopen((entry.path() / "stat").c_str(), "re")) {
            char block[1024];
            line.assign(block, std::fread(block, 1, sizeof block, stat));
            std::fclose(stat);
        }
        const std::size_t nameEnd = line.rfind(')');
        if (nameEnd == std::string::npos) {
            continue; // it ended while being read
        }
        char state = 0;
        pid_t parent = 0;
        if (std::sscanf(line.c_str() + nameEnd + 1, " %c %d", &state, &parent) == 2 &&
            parent == getpid()) {
            children.push_back(std::stoi(name));
        }
    }
    return children;
}
