#pragma once

#include <QSize>

class QScreen;

// The screen a window opens on: the one under the pointer, where window
// managers put a new window, else the primary one; none offscreen without
// screens.
QScreen* OpeningScreen();

// The scale, at most 1, at which a window of this size fits, with its
// frame, in the work area of the screen it opens on (the screen less its
// panels): a large scale factor on a small screen would leave its lower
// part out of reach. 1 when it fits, or when there is no screen to ask.
double ScaleToFitWorkArea(QSize window);
