#pragma once

#include <algorithm>
#include <string>
#include <vector>

// What a desktop runtime needs to build the main window: plain data, so each
// runtime lays out the same window from the same figures. Positions and sizes
// are in twips from the top-left corner of the client area.

enum class ControlKind { PushButton, ListBox, PictureBox };

struct TwipsRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

struct ControlDescription {
    std::string name; // also the control's identity in the event table
    ControlKind kind = ControlKind::PushButton;
    std::string caption; // empty for controls that show none
    TwipsRect bounds;
    int tabIndex = 0;
    std::string image; // picture boxes: the resource shown at its natural size
    // What a screen reader calls a control that shows no caption of its own.
    std::string accessibleName;
};

struct WindowDescription {
    std::string name;             // the form's identity in the event table
    std::string applicationTitle; // titles every message box
    std::string version;
    std::string description;
    std::string caption; // the caption the window starts with
    int clientWidthTwips = 0;
    int clientHeightTwips = 0;
    std::string icon; // the window icon, each desktop keeping it in its own format
    std::vector<ControlDescription> controls;
};

// The controls in the order Tab walks them; controls of equal index keep
// their order in the description. Their places are sorted, not the controls:
// a stable sort of whole descriptions is tens of KiB of code run at start.
inline std::vector<ControlDescription> ControlsInTabOrder(const WindowDescription& window) {
    std::vector<const ControlDescription*> places;
    for (const ControlDescription& control : window.controls) {
        places.push_back(&control);
    }
    std::stable_sort(places.begin(), places.end(),
                     [](const auto* a, const auto* b) { return a->tabIndex < b->tabIndex; });
    std::vector<ControlDescription> inTabOrder;
    inTabOrder.reserve(places.size());
    for (const ControlDescription* control : places) {
        inTabOrder.push_back(*control);
    }
    return inTabOrder;
}
