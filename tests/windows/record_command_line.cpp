// A stand-in archive program for the tests of starting programs on Windows:
// keeps its command line and then each argument as the C runtime splits it,
// its own name first, a line each, in "command line.txt" in its current
// folder.
#include <cstdio>
#include <windows.h>

int main(int argc, char** argv) {
    // Written under another name first, so a reader never sees half of it.
    std::FILE* record = std::fopen("command line.part", "wb");
    if (record == nullptr) {
        return 1;
    }
    std::fprintf(record, "%s\n", GetCommandLineA());
    for (int argument = 0; argument < argc; ++argument) {
        std::fprintf(record, "%s\n", argv[argument]);
    }
    std::fclose(record);
    return MoveFileA("command line.part", "command line.txt") ? 0 : 1;
}
