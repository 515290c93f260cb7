// Opens the catalogue in the current folder (or none) and adds one entry
// through the real file system, as the window does, for the tests that watch
// the system calls a save makes.
#include "app/form1.h"
#include "platform/file_system.h"
#include "tests/support/scripted_runtime.h"

int main() {
    std::unique_ptr<FileSystem> files = CreateFileSystem();
    ScriptedRuntime runtime;
    Form1 form(runtime, *files);
    form.Form_Load();
    runtime.answers = {"added.zip", "Added"};
    form.Command1_Click();
    const bool saved =
        runtime.messages.empty() && !runtime.rows.empty() && runtime.rows.back() == "Added";
    return saved ? 0 : 1;
}
