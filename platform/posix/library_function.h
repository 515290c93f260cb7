#pragma once

#include <dlfcn.h>

// Looks up a function of a library opened with dlopen, as the type it is
// declared with; false when the library has no function of that name.
template <typename Function>
bool FindFunction(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}
