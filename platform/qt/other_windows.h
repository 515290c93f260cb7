#pragma once

#include "platform/shared/other_catalogues.h"

#include <vector>

class QWidget;

// The program's other windows on this X display, which are on other
// catalogues (a second start on the same one opens none), as the window
// manager frames them, in X's pixels.
struct OtherWindows {
    std::vector<ScreenRect> frames; // in the order the window manager took them in
    // The frame round the last one, which a window of the program gets too.
    int frameLeft = 0, frameRight = 0, frameTop = 0, frameBottom = 0;
};

// Nothing where the display is not X (offscreen).
OtherWindows OtherWindowsOfTheProgram(QWidget& window);

// Moves the window, not yet shown, a cascade step (the other window's title
// bar) away from the program's window opened last, when one is open.
void PlaceBesideOtherWindows(QWidget& window);
