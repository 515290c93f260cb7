#pragma once

#include <string>
#include <windows.h>

// Shows a message box of this type over owner (none before the window is
// on the screen) and returns the button that closed it. The box is wide
// enough for its title; its text is broken where it would make the box
// wider than the screen, and a hyphen between letters never ends a line;
// one with no owner stands in the middle of the screen with the program's
// icon. A text in columns (lined up with blanks) is shown in a font of
// fixed pitch, where they line up.
int ShowBox(HWND owner, const std::string& text, const std::string& title, UINT type,
            bool inColumns = false);
