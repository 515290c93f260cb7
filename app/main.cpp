#include "app/program.h"
#include "platform/desktop_runtime.h"
#include "platform/file_system.h"

int main(int argc, char** argv) {
    std::unique_ptr<DesktopRuntime> runtime = CreateDesktopRuntime(argc, argv);
    std::unique_ptr<FileSystem> files = CreateFileSystem();
    return RunProgram(*runtime, *files);
}
