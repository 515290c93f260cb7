#pragma once

class QDialog;
class QWidget;

// A prompt or box over the window as the window manager sees it, set each
// time before it opens (Qt makes its X window anew): no task-bar entry of
// its own, which icewm gives dialogs otherwise, and a frame that offers no
// resizing and so no maximising, nor minimising on icewm. Openbox offers to
// minimise every window; it minimises the window with its prompt, and the
// window comes back with it (MainWindow::changeEvent).
void FrameAsPrompt(QDialog& prompt);

// Centres the prompt's client area over the window's, within the screen's
// work area. Qt centres a dialog's frame once the window manager has told
// it the frame's size, and its client area before then: a dialog used again
// opened a frame's width away from where it first did.
void PlaceOver(QDialog& prompt, const QWidget& window);
