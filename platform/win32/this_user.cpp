#include "platform/win32/this_user.h"

#include <aclapi.h>
#include <vector>

namespace {

// A fact of a process's token, as the system gives it.
std::vector<unsigned char> TokenFact(HANDLE process, TOKEN_INFORMATION_CLASS kind) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token)) {
        return {};
    }
    DWORD size = 0;
    GetTokenInformation(token, kind, nullptr, 0, &size);
    std::vector<unsigned char> fact(size);
    if (size == 0 || !GetTokenInformation(token, kind, fact.data(), size, &size)) {
        fact.clear();
    }
    CloseHandle(token);
    return fact;
}

PSID UserOf(const std::vector<unsigned char>& fact) {
    return fact.empty() ? nullptr : reinterpret_cast<const TOKEN_USER*>(fact.data())->User.Sid;
}

} // namespace

bool IsThisUsersOwner(PSID owner) {
    std::vector<unsigned char> user = TokenFact(GetCurrentProcess(), TokenUser);
    std::vector<unsigned char> defaultOwner = TokenFact(GetCurrentProcess(), TokenOwner);
    return owner != nullptr &&
           ((!user.empty() && EqualSid(owner, UserOf(user))) ||
            (!defaultOwner.empty() &&
             EqualSid(owner, reinterpret_cast<TOKEN_OWNER*>(defaultOwner.data())->Owner)));
}

bool IsThisUsersObject(HANDLE object) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(object, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                        nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
        return false;
    }
    // Windows gives every object an owner, its maker's if no other; an
    // object with none is of a system that keeps no owners (Wine, where
    // every process runs as the one user of the machine's account).
    const bool ours = owner == nullptr || IsThisUsersOwner(owner);
    LocalFree(descriptor);
    return ours;
}

bool RunsAsThisUser(DWORD process) {
    HANDLE handle = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process);
    if (handle == nullptr) {
        return false; // another user's, as a rule
    }
    std::vector<unsigned char> theirs = TokenFact(handle, TokenUser);
    CloseHandle(handle);
    std::vector<unsigned char> ours = TokenFact(GetCurrentProcess(), TokenUser);
    return !theirs.empty() && !ours.empty() && EqualSid(UserOf(theirs), UserOf(ours));
}
