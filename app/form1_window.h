#pragma once

#include "platform/window_description.h"

// The main window as the user sees it: its caption, size, icon and controls.
WindowDescription Form1Window();
