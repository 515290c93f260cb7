#pragma once

#include "platform/desktop_runtime.h"

#include <string>
#include <windows.h>

// One window per catalogue on Windows: a named mutex in the session's
// namespace tells that a start holds the catalogue, and a window message
// registered under the same name asks its window to come to the front. The
// system drops the mutex with the process, so a crash leaves nothing behind.
class SingleWindow {
public:
    // What a window that answers the message gives back.
    static constexpr LRESULT BroughtToFront = 0x5457;

    SingleWindow() = default;
    ~SingleWindow();
    SingleWindow(const SingleWindow&) = delete;
    SingleWindow& operator=(const SingleWindow&) = delete;

    // windowClass is the class of the windows that may hold a catalogue.
    CatalogueClaim Claim(const std::string& key, const char* windowClass);

    // The message that the holder's window answers; 0 before a claim.
    UINT ActivationMessage() const { return activationMessage_; }

private:
    HANDLE mutex_ = nullptr;
    UINT activationMessage_ = 0;
};

// The one true name of the file a name leads to, in one letter case, whether
// or not the file exists yet.
std::string CanonicalFileName(const std::string& name);
