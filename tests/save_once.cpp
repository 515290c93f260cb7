// Opens the catalogue in the current folder (or none) and adds one entry
// through the real file system, as the window does, for the tests that watch
// the system calls a save makes.
#include "tests/support/form_in_folder.h"

int main() {
    FormOnRealFiles catalogue;
    auto& [files, runtime, form] = catalogue;
    form.Form_Load();
    runtime.answers = {"added.zip", "Added"};
    form.Command1_Click();
    const bool saved =
        runtime.messages.empty() && !runtime.rows.empty() && runtime.rows.back() == "Added";
    return saved ? 0 : 1;
}
