#pragma once

class QInputDialog;

// Alt with a letter in a prompt's field types nothing: the prompts have no
// Alt keys (OK and Cancel carry none), and Qt on X11 would type the letter
// into the path, which Enter would then save.
void IgnoreAltLetters(QInputDialog& prompt);
