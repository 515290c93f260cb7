#pragma once

#include "platform/desktop_runtime.h"

#include <functional>
#include <string>
#include <windows.h>

// One window per catalogue on Windows: a named mutex in the session's
// namespace, named after the catalogue's name, tells that a start holds the
// catalogue, and a window message registered under the same name asks its
// window to come to the front. The same file reached by another name (a hard
// link from another folder) is found by a mark named after the file itself,
// which holds that name; a save puts a new file in place, and the mark
// follows it. The system drops both with the process, so a crash leaves
// nothing behind.
class SingleWindow {
public:
    // What a window that answers the message gives back.
    static constexpr LRESULT BroughtToFront = 0x5457;

    SingleWindow() = default;
    ~SingleWindow();
    SingleWindow(const SingleWindow&) = delete;
    SingleWindow& operator=(const SingleWindow&) = delete;

    // key: the name of the catalogue; fileKey: the name of its file as it
    // is now, empty while there is none; windowClass: the class of the
    // windows that may hold a catalogue.
    CatalogueClaim Claim(const std::string& key, std::function<std::string()> fileKey,
                         const char* windowClass);

    // Marks the file the catalogue has now, and no longer the one it had;
    // for after a save, once a claim was granted.
    void FollowCatalogue();

    // The message that the holder's window answers; 0 before a claim.
    UINT ActivationMessage() const { return activationMessage_; }

private:
    HANDLE mutex_ = nullptr;
    UINT activationMessage_ = 0;
    std::string key_;
    std::function<std::string()> fileKey_;
    std::string markedFileKey_;
    HANDLE fileMark_ = nullptr;
};

// The one true name of the file a name leads to, in one letter case, whether
// or not the file exists yet.
std::string CanonicalFileName(const std::string& name);

// The identity of an existing file, whatever name reaches it: its volume and
// file index; empty when there is no such file.
std::string FileIdentity(const std::string& name);
