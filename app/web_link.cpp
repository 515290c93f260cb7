#include "app/web_link.h"

#include "app/form1_window.h"
#include "platform/desktop_runtime.h"

#include <string>

WebLink::WebLink(DesktopRuntime& runtime) : runtime_(runtime) {}

std::string WebLink::Hint() {
    return std::string("Click here to go to ") + WebLinkAddress;
}

void WebLink::ShowHint() {
    runtime_.SetCaption(Hint());
}

void WebLink::ShowTitle() {
    runtime_.SetCaption(Form1Caption);
}

// The fixed browser exists only on old Windows; elsewhere the desktop's own
// browser opens the site. A click that opens nothing says so.
void WebLink::Follow() {
    if (runtime_.LaunchProgram(BrowserPath, WebLinkAddress).outcome !=
            ProgramStart::Outcome::Started &&
        !runtime_.OpenWebAddress(std::string("http://") + WebLinkAddress)) {
        runtime_.ShowMessage(std::string("No web browser could be started to show ") +
                             WebLinkAddress + ".");
    }
}
