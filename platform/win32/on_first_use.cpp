#include "platform/win32/on_first_use.h"

namespace {

// The function of a system library, loaded on the first call; null where
// the library or the function is missing.
template <typename Function> Function SystemFunction(const wchar_t* library, const char* name) {
    // A library already in the process is used without a further reference. One loaded here is
    // never freed, which keeps the stored addresses valid.
    HMODULE module = GetModuleHandleW(library);
    if (module == nullptr) {
        module = LoadLibraryExW(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    }
    return module == nullptr
               ? nullptr
               : reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

} // namespace

HRESULT SetUpComForThisThread() {
    static const auto initialize =
        SystemFunction<decltype(&CoInitializeEx)>(L"ole32.dll", "CoInitializeEx");
    // E_FAIL makes ShellOpen skip EndComForThisThread. S_FALSE, for COM already set up on the
    // thread, counts as success and still needs its own matching end.
    return initialize != nullptr
               ? initialize(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)
               : E_FAIL;
}

void EndComForThisThread() {
    static const auto uninitialize =
        SystemFunction<decltype(&CoUninitialize)>(L"ole32.dll", "CoUninitialize");
    if (uninitialize != nullptr) {
        uninitialize();
    }
}

BOOL ShellExecuteOnFirstUse(SHELLEXECUTEINFOW* execute) {
    static const auto shellExecute =
        SystemFunction<decltype(&ShellExecuteExW)>(L"shell32.dll", "ShellExecuteExW");
    if (shellExecute == nullptr) {
        SetLastError(ERROR_DLL_NOT_FOUND);
        return FALSE;
    }
    // The shell may fail without an error of its own (it gives hInstApp),
    // and an earlier call's must not pass for its reason.
    SetLastError(ERROR_SUCCESS);
    return shellExecute(execute);
}

UINT DragQueryFileOnFirstUse(HDROP drop, UINT index, wchar_t* name, UINT size) {
    static const auto query =
        SystemFunction<decltype(&DragQueryFileW)>(L"shell32.dll", "DragQueryFileW");
    return query != nullptr ? query(drop, index, name, size) : 0;
}

void DragFinishOnFirstUse(HDROP drop) {
    static const auto finish = SystemFunction<decltype(&DragFinish)>(L"shell32.dll", "DragFinish");
    if (finish != nullptr) {
        finish(drop);
    }
}

LRESULT LresultFromObjectOnFirstUse(REFIID interfaceId, WPARAM wParam, IUnknown* object) {
    static const auto fromObject =
        SystemFunction<decltype(&LresultFromObject)>(L"oleacc.dll", "LresultFromObject");
    // As the answer to WM_GETOBJECT, 0 means that no object is offered.
    return fromObject != nullptr ? fromObject(interfaceId, wParam, object) : 0;
}

HRESULT AccessibleObjectFromWindowOnFirstUse(HWND window, DWORD object, REFIID interfaceId,
                                             void** found) {
    static const auto fromWindow = SystemFunction<decltype(&AccessibleObjectFromWindow)>(
        L"oleacc.dll", "AccessibleObjectFromWindow");
    if (fromWindow == nullptr) {
        *found = nullptr;
        return E_FAIL;
    }
    return fromWindow(window, object, interfaceId, found);
}

BSTR SysAllocStringLenOnFirstUse(const wchar_t* text, UINT length) {
    static const auto allocate =
        SystemFunction<decltype(&SysAllocStringLen)>(L"oleaut32.dll", "SysAllocStringLen");
    return allocate != nullptr ? allocate(text, length) : nullptr;
}
