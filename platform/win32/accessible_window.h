#pragma once

#include "platform/window_description.h"

#include <memory>
#include <string>
#include <vector>
#include <windows.h>

// What screen readers read of the window through MSAA, which UI Automation
// reads too: the window and each of its controls answer WM_GETOBJECT with an
// object of their own, with the names, roles and default actions that the
// window's description gives. The stock objects would show a nameless
// picture and an unnamed list, and under Wine every control as a nameless
// client with no action.
struct AccessibleTree {
    struct Control {
        HWND handle;
        ControlKind kind;
        std::string name; // empty: the control's caption
    };
    HWND window = nullptr;
    // Posted to the window for a default action, with the control's index
    // in wParam and, for a row of the list, the row plus 1 in lParam: the
    // action returns to the screen reader before the handler opens a box.
    UINT actionMessage = 0;
    std::vector<Control> controls; // in tab order
    std::string description;       // of the window: its catalogue's folder
};

// The answer to WM_GETOBJECT for the window (control -1) or one of its
// controls; 0 for the objects the system answers for.
LRESULT AnswerAccessibleObject(const std::shared_ptr<const AccessibleTree>& tree, int control,
                               WPARAM wParam, LPARAM lParam);
