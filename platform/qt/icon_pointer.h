#pragma once

#include <QCursor>
#include <optional>

// The pointer shaped as an icon (a small square inside a square) that the
// X cursor theme holds under the name "icon"; none where the theme has no
// such pointer, the X cursor library is missing or the desktop is not X.
// Qt offers no shape of this kind, so the theme's picture is read with the
// X cursor library, which is loaded the first time it is asked for.
std::optional<QCursor> ThemeIconPointer();
