#include "app/form1.h"
#include "app/form1_window.h"
#include "platform/desktop_runtime.h"

int main(int argc, char** argv) {
    std::unique_ptr<DesktopRuntime> runtime = CreateDesktopRuntime(argc, argv);
    Form1 form(*runtime);
    return runtime->Run(Form1Window(), form.Events());
}
