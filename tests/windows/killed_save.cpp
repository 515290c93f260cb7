// Opens the catalogue in the current folder and makes one change, ending
// itself at a kill point of the write over the file: "killed_save POINT
// CHANGE", POINT 0 to 2 as Win32KillPoint counts them, CHANGE "add" or
// "delete" (of the first entry). Exits with 0 when the save was never
// killed, 2 when asked wrongly.
#include "tests/support/form_in_folder.h"
#include "tests/windows/win32_faults.h"

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        return 2;
    }
    const int point = std::atoi(argv[1]);
    const std::string change = argv[2];
    if (point < 0 || point > 2 || (change != "add" && change != "delete")) {
        return 2;
    }
    FormOnRealFiles tarnwell;
    tarnwell.form.Form_Load();
    KillWin32At(static_cast<Win32KillPoint>(point), "ziplog.ini");
    if (change == "add") {
        tarnwell.runtime.answers = {"c.zip", "C"};
        tarnwell.form.Command1_Click();
    } else {
        tarnwell.runtime.selectedRow = 0;
        tarnwell.form.Command2_Click();
    }
    DisarmWin32Faults();
    return 0;
}
