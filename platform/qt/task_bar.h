#pragma once

class QWidget;

// Keeps the window out of the desktop's task bar. Must be called before the
// window is first shown.
void SkipTaskBar(QWidget& window);
