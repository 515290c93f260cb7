#pragma once

#include "platform/desktop_runtime.h"

#include <string>
#include <vector>
#include <windows.h>

// One window per catalogue on Windows: a named mutex in the session's
// namespace for each name of the catalogue tells that a start holds it, and
// a window message registered under the first name asks its window to come
// to the front. The system drops the mutexes with the process, so a crash
// leaves nothing behind.
class SingleWindow {
public:
    // What a window that answers the message gives back.
    static constexpr LRESULT BroughtToFront = 0x5457;

    SingleWindow() = default;
    ~SingleWindow();
    SingleWindow(const SingleWindow&) = delete;
    SingleWindow& operator=(const SingleWindow&) = delete;

    // keys: the names of one catalogue, most certain first; windowClass is
    // the class of the windows that may hold a catalogue.
    CatalogueClaim Claim(const std::vector<std::string>& keys, const char* windowClass);

    // The message that the holder's window answers; 0 before a claim.
    UINT ActivationMessage() const { return activationMessage_; }

private:
    void LetGo();

    std::vector<HANDLE> mutexes_;
    UINT activationMessage_ = 0;
};

// What tells one catalogue from another, most certain first: the file itself
// (its volume and file index, shared by every hard link to it) when it
// exists, then the one true name of the file a name leads to, in one letter
// case, which is all a file not yet made has.
std::vector<std::string> CatalogueIdentities(const std::string& name);
