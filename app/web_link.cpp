#include "app/web_link.h"

#include "app/form1_window.h"
#include "platform/desktop_runtime.h"

#include <string>

WebLink::WebLink(DesktopRuntime& runtime) : runtime_(runtime), shownCaption_(Form1Caption) {}

std::string WebLink::Hint() {
    return std::string("Click here to go to ") + WebLinkAddress;
}

void WebLink::ShowHint() {
    ShowCaption(Hint());
}

void WebLink::ShowTitle() {
    ShowCaption(Form1Caption);
}

void WebLink::ShowCaption(const std::string& caption) {
    if (shownCaption_ != caption) {
        runtime_.SetCaption(caption);
        shownCaption_ = caption;
    }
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
