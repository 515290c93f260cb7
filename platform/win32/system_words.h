#pragma once

#include <string>
#include <windows.h>

// The system's own words for an error, without the closing full stop.
std::string SystemWords(DWORD error);
