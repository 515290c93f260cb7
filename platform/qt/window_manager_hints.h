#pragma once

class QWidget;

// What the window manager is told of the window on X11, before the window is
// first shown: it reads these when the window is mapped. Elsewhere
// (offscreen) they do nothing.

// Keeps the window out of the desktop's task bar.
void SkipTaskBar(QWidget& window);

// A fixed window: the frame offers no resizing, and so no maximising.
void OfferNoResizing(QWidget& window);
