#pragma once

#include "app/form1.h"

// Form1Probe: the window's table and line 1 as they stand, for checks that
// the list and the file alone cannot tell (a path trimmed by a double-click
// before any save, say).
struct Form1Probe {
    static const Catalogue& CatalogueOf(const Form1& form) { return form.catalogue_; }
};
