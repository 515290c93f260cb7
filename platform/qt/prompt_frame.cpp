/*
 * Readies a dialog to open over the window: hints for the window manager, then size and place.
 */
#include "platform/qt/prompt_frame.h"

#include "platform/qt/window_manager_hints.h"

#include <QDialog>
#include <QScreen>
#include <algorithm>

void FrameAsPrompt(QDialog& prompt) {
    SkipTaskBar(prompt);
    OfferNoResizing(prompt);
}

void PlaceOver(QDialog& prompt, const QWidget& window) {
    prompt.adjustSize();
    QRect place({}, prompt.size());
    place.moveCenter(window.geometry().center());
    if (const QScreen* screen = window.screen()) {
        const QRect area = screen->availableGeometry();
        // The left edge is bounded last, so a prompt wider than the work area still starts inside
        // it.
        place.moveLeft(std::max(area.left(), std::min(place.left(), area.right() - place.width())));
        place.moveTop(std::max(area.top(), std::min(place.top(), area.bottom() - place.height())));
    }
    prompt.setGeometry(place);
}
