#pragma once

#include <string>

class DesktopRuntime;

// The banner as a link to the archive program maker's site: a hint in the
// caption while the pointer is over it, the site in a browser on a click.
class WebLink {
public:
    static constexpr const char* WebLinkAddress = "www.winzip.com";
    static constexpr const char* BrowserPath = "c:\\progra~1\\intern~1\\iexplore.exe";

    // Where a click leads, as the caption says while the pointer is over it.
    static std::string Hint();

    explicit WebLink(DesktopRuntime& runtime);
    WebLink(const WebLink&) = delete;
    WebLink& operator=(const WebLink&) = delete;

    void ShowHint();
    void ShowTitle();
    void Follow();

private:
    // Set only when it changes: a pointer moving over the window sends a
    // move for every pixel, and each setting costs the desktop a redraw.
    void ShowCaption(const std::string& caption);

    DesktopRuntime& runtime_;
    std::string shownCaption_; // the window's own caption at first
};
