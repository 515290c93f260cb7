// Start-up of a desktop program: the time from its start until its first
// window is mapped on the X display, and its peak memory, over many runs.
// Usage: startup_benchmark RUNS FOLDER PROGRAM... ; the programs run in
// turn, each in FOLDER, and the medians and ratios to the first are printed.
#include "bench/startup_report.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace {

// Waits for a top-level window to be mapped: the program has shown itself.
// Gives up when the program ends first, or the display goes away.
bool WaitForMap(xcb_connection_t* connection, pid_t program) {
    pollfd display{xcb_get_file_descriptor(connection), POLLIN, 0};
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
            std::free(event);
            if (mapped) {
                return true;
            }
        }
        if (xcb_connection_has_error(connection) || waitpid(program, nullptr, WNOHANG) != 0) {
            return false;
        }
        poll(&display, 1, 100);
    }
}

StartUpSample RunOnce(xcb_connection_t* connection, const char* folder, const char* program) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(folder) != 0) {
            _exit(126);
        }
        execl(program, program, static_cast<char*>(nullptr));
        _exit(127);
    }
    if (!WaitForMap(connection, child)) {
        std::fprintf(stderr, "%s showed no window\n", program);
        std::exit(1);
    }
    const auto shown = std::chrono::steady_clock::now();
    kill(child, SIGTERM);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    return {std::chrono::duration<double, std::milli>(shown - start).count(),
            static_cast<double>(usage.ru_maxrss)};
}

} // namespace

int main(int argc, char** argv) {
    const std::optional<StartUpArguments> arguments = ReadStartUpArguments(argc, argv);
    if (!arguments) {
        return 2;
    }
    const auto& [runs, folder, programs] = *arguments;

    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);

    ReportStartUps(
        runs, programs,
        // A binding of the declaration above is named anew, as clang's tools need.
        [&, &catalogueFolder = folder](const char* program) {
            return RunOnce(connection, catalogueFolder, program);
        },
        "peak memory");
    xcb_disconnect(connection);
}
