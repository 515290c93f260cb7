#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

// Two windows on two catalogues look alike, caption and all: what tells
// them apart, on both desktops.

// A window's frame on the screen, in the desktop's pixels.
struct ScreenRect {
    int left = 0, top = 0, width = 0, height = 0;
};

// What a screen reader says of the window beside its caption: the folder
// of its catalogue.
inline std::string CatalogueFolderDescription(const std::string& folder) {
    return "ziplog.ini in " + folder;
}

// Where the frame of a window of this size opens while the program's
// windows on other catalogues are open (open: their frames, the one opened
// or brought forward last at the end), as cascading windows open: a step
// right and down of that one, and a step further while that place is
// another one's; back at the work area's top-left corner when the frame
// would leave the work area. None with no other window open: the desktop
// puts it where it puts any window.
inline std::optional<ScreenRect> CascadedFrame(const std::vector<ScreenRect>& open, int width,
                                               int height, const ScreenRect& workArea, int step) {
    if (open.empty()) {
        return std::nullopt;
    }
    ScreenRect frame{open.back().left, open.back().top, width, height};
    const auto taken = [&open](const ScreenRect& place) {
        return std::any_of(open.begin(), open.end(), [&place](const ScreenRect& other) {
            return other.left == place.left && other.top == place.top;
        });
    };
    const auto fits = [&workArea](const ScreenRect& place) {
        return place.left >= workArea.left && place.top >= workArea.top &&
               place.left + place.width <= workArea.left + workArea.width &&
               place.top + place.height <= workArea.top + workArea.height;
    };
    // At most one place per window open is taken: the loop ends.
    for (std::size_t tries = 0; tries <= open.size(); ++tries) {
        frame.left += step;
        frame.top += step;
        if (!fits(frame)) {
            frame.left = workArea.left;
            frame.top = workArea.top;
        }
        if (!taken(frame)) {
            return frame;
        }
    }
    return frame;
}
