#include "platform/win32/file_writers.h"

#include "platform/win32/this_user.h"
#include "platform/win32/wide_path.h"

#include <aclapi.h>
#include <iterator>
#include <sddl.h>

namespace {

// The account's name as Windows shows it, "DOMAIN\name"; its SID when it
// has none.
std::string AccountName(PSID account) {
    wchar_t name[256] = {};
    wchar_t domain[256] = {};
    DWORD nameSize = std::size(name);
    DWORD domainSize = std::size(domain);
    SID_NAME_USE use{};
    if (LookupAccountSidW(nullptr, account, name, &nameSize, domain, &domainSize, &use)) {
        return Bytes(domainSize > 0 ? std::wstring(domain) + L"\\" + name : std::wstring(name));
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
