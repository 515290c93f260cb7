#pragma once

#include <windows.h>
// After windows.h, whose types they use.
#include <oleacc.h>
#include <shellapi.h>

// The calls into the libraries that only a screen reader or a launch needs
// (ole32, oleaut32, oleacc, shell32, and all they bring): each library is
// loaded at the first call, from the system's own folder and never from the
// folder Tarnwell starts in, so that start-up waits for none of them. Where
// the system lacks one, the call fails as the system's own would.

// COM for this thread, single-threaded, as a window's thread has it.
HRESULT SetUpComForThisThread();
void EndComForThisThread();

BOOL ShellExecuteOnFirstUse(SHELLEXECUTEINFOW* execute);

// A drop's files, asked only once something was dropped.
UINT DragQueryFileOnFirstUse(HDROP drop, UINT index, wchar_t* name, UINT size);
void DragFinishOnFirstUse(HDROP drop);

LRESULT LresultFromObjectOnFirstUse(REFIID interfaceId, WPARAM wParam, IUnknown* object);
HRESULT AccessibleObjectFromWindowOnFirstUse(HWND window, DWORD object, REFIID interfaceId,
                                             void** found);
BSTR SysAllocStringLenOnFirstUse(const wchar_t* text, UINT length);
