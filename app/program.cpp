#include "app/program.h"

#include "app/form1.h"
#include "app/form1_window.h"
#include "catalogue/catalogue.h"
#include "platform/desktop_runtime.h"

// RunProgram: one window per catalogue. Two windows on one file would each
// take in the other's saves only after the fact, and a user could not tell
// which shows what; so a second start only brings the first window forward,
// and reads, writes and shows nothing itself.
int RunProgram(DesktopRuntime& runtime, FileSystem& files) {
    const WindowDescription window = Form1Window();
    runtime.SetApplicationTitle(window.applicationTitle);
    switch (runtime.ClaimCatalogue(window.applicationTitle, Catalogue::FileName)) {
    case CatalogueClaim::Granted:
        break;
    case CatalogueClaim::HandedOver:
        return 0;
    case CatalogueClaim::Unanswered:
        runtime.ShowMessage(std::string("Tarnwell is already open on the ") + Catalogue::FileName +
                            " of this folder, but its window does not answer.\nClose that "
                            "Tarnwell, then start it again.");
        return 1;
    case CatalogueClaim::OpenOnAnotherDisplay:
        runtime.ShowMessage(std::string("Tarnwell is already open on the ") + Catalogue::FileName +
                            " of this folder, on another display.\nClose that Tarnwell, then "
                            "start it again here.");
        return 1;
    }
    Form1 form(runtime, files);
    return runtime.Run(window, form.Events());
}
