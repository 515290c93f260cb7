#pragma once

#include <windows.h>

// Whether the tests run under Wine, whose ntdll says so.
inline bool UnderWine() {
    return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}
