// Opens the catalogue in the current folder (or none) and adds one entry
// through the real file system, as the window does, for the tests that watch
// the system calls a save makes.
#include "tests/support/form_in_folder.h"

#include <iostream>

int main() {
    FormOnRealFiles catalogue;
    auto& [files, runtime, form] = catalogue;
    form.Form_Load();
    runtime.answers = {"added.zip", "Added"};
    form.Command1_Click();
    const bool saved =
        runtime.messages.empty() && !runtime.rows.empty() && runtime.rows.back() == "Added";
    if (saved) {
        return 0;
    }
    // On standard output, which the tests keep apart from the calls they watch.
    std::cout << "The entry was not added as expected. Messages shown:";
    for (const auto& message : runtime.messages) {
        std::cout << "\n  " << message;
    }
    std::cout << "\nRows shown:";
    for (const auto& row : runtime.rows) {
        std::cout << "\n  " << row;
    }
    std::cout << std::endl;
    return 1;
}
