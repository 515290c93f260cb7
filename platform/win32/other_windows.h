#pragma once

#include <string>
#include <windows.h>

// The program's window, made and not yet shown, is moved a cascade step (a
// title bar) away from the front one of its windows on other catalogues,
// when one is open: a second start on the same catalogue opens none.
void PlaceBesideOtherWindows(HWND window, const wchar_t* windowClass);

// The folder the program runs in, which holds its catalogue, as the
// program's bytes.
std::string CatalogueFolder();
