#include "platform/win32/file_writers.h"

#include "platform/win32/this_user.h"

#include <aclapi.h>
#include <sddl.h>

namespace {

// The account's name as Windows shows it, "DOMAIN\name"; its SID when it
// has none.
std::string AccountName(PSID account) {
    char name[256] = {};
    char domain[256] = {};
    DWORD nameSize = sizeof name;
    DWORD domainSize = sizeof domain;
    SID_NAME_USE use{};
    if (LookupAccountSidA(nullptr, account, name, &nameSize, domain, &domainSize, &use)) {
        return domainSize > 0 ? std::string(domain) + "\\" + name : std::string(name);
    }
    char* text = nullptr;
    if (!ConvertSidToStringSidA(account, &text)) {
        return "an account Tarnwell cannot name";
    }
    std::string sid = text;
    LocalFree(text);
    return sid;
}

} // namespace

FileWriters WritersOf(HANDLE file) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                        nullptr, &descriptor) != ERROR_SUCCESS) {
        return {false, "an owner Windows does not tell", {}, false};
    }
    FileWriters writers;
    if (owner == nullptr) {
        // A disk that keeps no owners (FAT, a network share of some kinds)
        // lets anyone who reaches it write it.
        writers = {false, "no one (its disk keeps no owners)", {}, true};
    } else {
        writers.ownerIsThisUser =
            IsThisUsersOwner(owner) || IsWellKnownSid(owner, WinLocalSystemSid);
        writers.owner = AccountName(owner);
    }
    LocalFree(descriptor);
    return writers;
}
