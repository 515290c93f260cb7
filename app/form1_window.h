#pragma once

#include "platform/window_description.h"

// The caption the window starts with, and shows again after a hint.
constexpr const char* Form1Caption = "Tarnwell By Quorrin";

// The main window as the user sees it: its caption, size, icon and controls.
WindowDescription Form1Window();
