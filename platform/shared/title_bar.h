#pragma once

// How wide a box must be for its title bar to show its whole title: the
// title's text as the title bar draws it, and about six lines' height more
// for an icon, up to three buttons and the margins between them.
constexpr int TitleBarWidth(int titleTextWidth, int lineHeight) {
    return titleTextWidth + 6 * lineHeight;
}
