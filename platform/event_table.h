#pragma once

#include <functional>
#include <string>
#include <vector>

// Which handler answers which event of which control. The runtime looks up
// the events it sees here and calls the handler; events not listed are not
// handled at all.

enum class WindowEvent {
    Load,        // once, after the window exists and before it is first shown
    Click,       // a button pressed, a picture clicked
    DoubleClick, // a double-click anywhere inside a list
    PointerMove, // the pointer moved over the control's own surface
};

struct EventBinding {
    std::string control; // a control's name, or the window's own name
    WindowEvent event;
    std::function<void()> handler;
};

using EventTable = std::vector<EventBinding>;

// Runs the handlers bound to this event of this control, if any.
inline void FireEvent(const EventTable& events, const std::string& control, WindowEvent event) {
    for (const EventBinding& binding : events) {
        if (binding.control == control && binding.event == event) {
            binding.handler();
        }
    }
}
