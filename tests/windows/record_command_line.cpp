// A stand-in archive program for the tests of starting programs on Windows:
// keeps its command line and the name it was started under (the first word
// as the C runtime reads it) in "command line.txt" in its current folder.
#include <cstdio>
#include <windows.h>

int main(int, char** argv) {
    // Written under another name first, so a reader never sees half of it.
    std::FILE* record = std::fopen("command line.part", "wb");
    if (record == nullptr) {
        return 1;
    }
    std::fprintf(record, "%s\n%s\n", GetCommandLineA(), argv[0]);
    std::fclose(record);
    return MoveFileA("command line.part", "command line.txt") ? 0 : 1;
}
