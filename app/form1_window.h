#pragma once

#include "platform/window_description.h"

// The names that tie the window and its controls to Form1's handlers,
// spelled once here so that a misspelt one does not compile.
namespace Form1Names {
constexpr const char* Form1 = "Form1";
constexpr const char* Command1 = "Command1"; // Add...
constexpr const char* Command2 = "Command2"; // Delete...
constexpr const char* Command3 = "Command3"; // Edit...
constexpr const char* Command4 = "Command4"; // Close
constexpr const char* List1 = "List1";
constexpr const char* Picture1 = "Picture1";
} // namespace Form1Names

// The caption the window starts with, and shows again after a hint.
constexpr const char* Form1Caption = "Tarnwell By Quorrin";

// The main window as the user sees it: its caption, size, icon and controls.
WindowDescription Form1Window();
