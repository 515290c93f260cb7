#pragma once

// How wide a box must be for its title bar to show its whole title. The
// title bar may be the window manager's (Qt, and Windows under Wine), which
// draws the title in a bold face of its own, often wider than the one
// measured here, beside an icon and up to three buttons each about as wide
// as the bar is high: the title's text an eighth wider, and about ten lines'
// height more.
constexpr int TitleBarWidth(int titleTextWidth, int lineHeight) {
    return titleTextWidth + titleTextWidth / 8 + 10 * lineHeight;
}
