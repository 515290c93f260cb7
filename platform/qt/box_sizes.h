#pragma once

class QInputDialog;
class QMessageBox;
class QString;

// A message box sizes itself to its text, so a short text gives a box whose
// title the window manager cuts ("Ta...ell"): this widens it to show the
// title with room for the title bar's icon and buttons.
void WidenForTitle(QMessageBox& box);

// Gives the box its text with the runs too long for the screen without a
// blank (a long path) broken into lines that fit the box on the screen it
// opens on, each line shown whole.
void SetTextWithinTheScreen(QMessageBox& box, const QString& text);

// Widens the prompt's text field to show a path of about 60 characters
// without scrolling.
void WidenForPaths(QInputDialog& prompt);

// Lets the prompt's text field hold a value of any length, as the catalogue
// does: a line edit cuts what it is given to 32767 characters unless told
// otherwise. Called before the field is given its text.
void HoldAnyLength(QInputDialog& prompt);
