/*
 * Answers a help, version or faulty command line and exits; otherwise creates the runtime and the
 * file system and lends both to RunProgram, whose result becomes the exit code.
 */
#include "app/command_line.h"
#include "app/form1_window.h"
#include "app/program.h"
#include "platform/desktop_runtime.h"
#include "platform/file_system.h"

int main(int argc, char** argv) {
    // Before the runtime: an answer needs neither a display nor a file.
    const WindowDescription window = Form1Window();
    if (const auto answer = AnswerCommandLine(window, argc, argv)) {
        ShowStartText(window.applicationTitle, answer->text, answer->isFault);
        return answer->exitCode;
    }
    std::unique_ptr<DesktopRuntime> runtime = CreateDesktopRuntime(argc, argv);
    std::unique_ptr<FileSystem> files = CreateFileSystem();
    return RunProgram(*runtime, *files);
}
