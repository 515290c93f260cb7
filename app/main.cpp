#include "app/form1.h"
#include "app/form1_window.h"
#include "platform/desktop_runtime.h"
#include "platform/file_system.h"

int main(int argc, char** argv) {
    std::unique_ptr<DesktopRuntime> runtime = CreateDesktopRuntime(argc, argv);
    std::unique_ptr<FileSystem> files = CreateFileSystem();
    Form1 form(*runtime, *files);
    return runtime->Run(Form1Window(), form.Events());
}
