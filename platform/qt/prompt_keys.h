#pragma once

class QInputDialog;

// Alt with a letter in a prompt's field types nothing: Qt on X11 would type
// the letter into the path, which Enter would then save. Where the desktop's
// theme gives OK and Cancel Alt keys, those still work: a shortcut is taken
// before the field sees the key.
void IgnoreAltLetters(QInputDialog& prompt);
