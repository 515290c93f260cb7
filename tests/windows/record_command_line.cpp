// A stand-in archive program for the tests of starting programs on Windows:
// keeps its command line and then each argument as the C runtime splits it,
// its own name first, a line each, in "command line.txt" in its current
// folder. Both are read in UTF-16, as the system gives them, and kept in
// UTF-8, so that a test sees every character exactly as it arrived.
#include <cstdio>
#include <string>
#include <windows.h>

namespace {

std::string Utf8(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes.data(), size, nullptr, nullptr);
    bytes.pop_back(); // the terminating zero
    return bytes;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    // Written under another name first, so a reader never sees half of it.
    std::FILE* record = std::fopen("command line.part", "wb");
    if (record == nullptr) {
        return 1;
    }
    std::fprintf(record, "%s\n", Utf8(GetCommandLineW()).c_str());
    for (int argument = 0; argument < argc; ++argument) {
        std::fprintf(record, "%s\n", Utf8(argv[argument]).c_str());
    }
    std::fclose(record);
    return MoveFileA("command line.part", "command line.txt") ? 0 : 1;
}
