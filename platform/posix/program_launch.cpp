#include "platform/posix/program_launch.h"

#include "platform/shared/program_line.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

// posix_spawn does only async-signal-safe work between its fork and its
// exec, which matters in a process that runs other threads.
class SpawnSettings {
public:
    SpawnSettings() {
        posix_spawnattr_init(&attributes_);
        sigset_t none;
        sigemptyset(&none);
        sigset_t handled;
        sigfillset(&handled);
        // Its own session, so a signal sent to ours does not reach it; no
        // signal mask or handler of ours carries over.
        posix_spawnattr_setsigmask(&attributes_, &none);
        posix_spawnattr_setsigdefault(&attributes_, &handled);
        posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK |
                                                   POSIX_SPAWN_SETSIGDEF);
        // Libraries of ours may hold descriptors that are not close-on-exec;
        // the program gets none of them, only the standard three.
        posix_spawn_file_actions_init(&actions_);
        posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1);
    }
    ~SpawnSettings() {
        posix_spawn_file_actions_destroy(&actions_);
        posix_spawnattr_destroy(&attributes_);
    }
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;

    const posix_spawnattr_t* Attributes() const { return &attributes_; }
    const posix_spawn_file_actions_t* Actions() const { return &actions_; }

private:
    posix_spawnattr_t attributes_;
    posix_spawn_file_actions_t actions_;
};

// Collects the program once it ends, so it never lingers as a zombie, and
// never makes the window wait for it. Waiting for this one pid only leaves
// every other child of the process to whoever started it.
void ReapWhenEnded(pid_t pid) {
    try {
        std::thread([pid] {
            while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the program is collected when Tarnwell ends,
        // which is better than ending Tarnwell now.
    }
}

// Why execution failed, in the program's own words.
std::string WhyNotStarted(const std::string& program, int error) {
    struct stat status {};
    switch (error) {
    case EACCES:
        if (stat(program.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
            return ProgramLine::IsAFolder;
        }
        return "It may not be run: it is not marked as a program, or a folder on its way may "
               "not be entered";
    case ENOEXEC:
        return "It is not a program that this system can run";
    case ENAMETOOLONG:
        return "Its name is too long";
    case ELOOP:
        return "Its path holds too many symbolic links";
    case ETXTBSY:
        return "It is being written just now, and cannot be run";
    default:
        return std::string("It could not be run (") + std::strerror(error) + ")";
    }
}

// The program a name without a slash stands for: the first executable file
// of that name in an absolute folder of PATH.
std::optional<std::string> FoundOnPath(const std::string& name) {
    const char* variable = std::getenv("PATH");
    std::string path;
    if (variable != nullptr) {
        path = variable;
    } else { // the system's own default, as the exec functions use
        path.resize(confstr(_CS_PATH, nullptr, 0));
        confstr(_CS_PATH, path.data(), path.size());
        path.resize(std::strlen(path.c_str()));
    }
    const std::vector<std::string> folders =
        ProgramLine::AbsoluteFolders(path, ':', [](const std::string& entry) {
            return entry.starts_with('/') ? std::optional<std::string>(entry) : std::nullopt;
        });
    return ProgramLine::FindInFolders(folders, name, '/', [](const std::string& candidate) {
        struct stat status {};
        return stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
               access(candidate.c_str(), X_OK) == 0;
    });
}

} // namespace

ProgramStart StartProgram(const std::string& program, const std::vector<std::string>& arguments) {
    if (program.empty()) {
        return {ProgramStart::Outcome::NotFound, ProgramLine::NamesNoProgram};
    }
    const std::optional<std::string> found =
        program.find('/') == std::string::npos ? FoundOnPath(program) : program;
    if (!found) {
        return {ProgramStart::Outcome::NotFound, ProgramLine::NotOnSearchPath};
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    const SpawnSettings settings;
    pid_t pid = 0;
    const int error = posix_spawn(&pid, found->c_str(), settings.Actions(), settings.Attributes(),
                                  argv.data(), environ);
    if (error == ENOENT) {
        return {ProgramStart::Outcome::NotFound, "No file has that name"};
    }
    if (error == ENOTDIR) {
        return {ProgramStart::Outcome::NotFound, "A part of its path is not a folder"};
    }
    if (error != 0) {
        return {ProgramStart::Outcome::NotStarted, WhyNotStarted(*found, error)};
    }
    ReapWhenEnded(pid);
    return {ProgramStart::Outcome::Started, {}};
}

std::vector<std::string> CommandWords(const std::string& line) {
    std::vector<std::string> words;
    bool inWord = false;
    bool quoted = false;
    for (const char c : line) {
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            inWord = false;
            continue;
        }
        if (!inWord) {
            words.emplace_back();
            inWord = true;
        }
        if (c != '"') {
            words.back() += c;
        }
    }
    return words;
}

std::string NeverAnOption(const std::string& path) {
    return ProgramLine::NeverAnOption(path, '/');
}

ProgramStart LaunchProgramLine(const std::string& programLine, const std::string& path) {
    struct stat status {};
    using Words = std::vector<std::string>;
    std::optional<Words> words = ProgramLine::Read<Words>(
        programLine, stat(programLine.c_str(), &status) == 0,
        [](const std::string& whole) { return Words{whole}; }, CommandWords,
        [](const Words& parts) { return parts.empty() ? std::string() : parts.front(); });
    if (!words) {
        return {ProgramStart::Outcome::NotFound, ProgramLine::NamesNoProgram};
    }
    const std::string program = words->front();
    words->erase(words->begin());
    words->push_back(NeverAnOption(path));
    return StartProgram(program, *words);
}
