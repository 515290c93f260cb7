#pragma once

// Another account's hold on a file or folder, as a test gives it: its
// owner, or an access rule that lets every user in.
#include "platform/win32/this_user.h"

#include <optional>
#include <string>
#include <windows.h>
// After windows.h, whose types it uses.
#include <aclapi.h>

inline bool IsOwnedByThisUser(const std::string& name) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoA(name.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner,
                              nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
        return true;
    }
    const bool owned = IsThisUsersOwner(owner);
    LocalFree(descriptor);
    return owned;
}

// Gives the file to another account. Under Wine the owner is the Unix
// file's, which a test run as root changes with chown. Why not, where that
// cannot be done.
inline std::optional<std::string> GiveToAnotherAccount(const std::string& name) {
    using UnixName = char*(CDECL*)(const wchar_t*);
    const auto unixName = reinterpret_cast<UnixName>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (unixName == nullptr) {
        return "only under Wine can a test give a file to another account";
    }
    const std::wstring wide(name.begin(), name.end());
    char* file = unixName(wide.c_str());
    if (file == nullptr) {
        return "Wine gives no Unix name for the file";
    }
    std::string command = std::string("chown 65534 \"") + file + "\"";
    HeapFree(GetProcessHeap(), 0, file);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA("Z:\\bin\\chown", command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
        return "chown could not be started";
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // Wine gives no exit status of a Unix program: the owner tells.
    for (int waited = 0; waited < 200; ++waited) {
        if (!IsOwnedByThisUser(name)) {
            return std::nullopt;
        }
        Sleep(50);
    }
    return "chown did not give the file to another user within ten seconds (only root may)";
}

// Gives every user these rights on the file or folder, by an allow entry
// added to its access rules, and none of those in without. Why not, where
// the file system cannot keep that rule: Wine keeps only what a Unix mode
// says, so that every user who may add files there may delete them too.
inline std::optional<std::string> GrantEveryone(const std::string& name, ACCESS_MASK rights,
                                                ACCESS_MASK without = 0) {
    PACL before = nullptr;
    PSECURITY_DESCRIPTOR beforeDescriptor = nullptr;
    if (GetNamedSecurityInfoA(name.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, &before, nullptr, &beforeDescriptor) != ERROR_SUCCESS) {
        return "the access rules cannot be read";
    }
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID everyone = nullptr;
    if (!AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone)) {
        LocalFree(beforeDescriptor);
        return "no SID for every user";
    }
    EXPLICIT_ACCESSA access{};
    access.grfAccessPermissions = rights;
    access.grfAccessMode = GRANT_ACCESS;
    access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    access.Trustee.ptstrName = static_cast<LPSTR>(everyone);
    PACL rules = nullptr;
    DWORD made = SetEntriesInAclA(1, &access, before, &rules);
    if (made == ERROR_SUCCESS) {
        made = SetNamedSecurityInfoA(const_cast<char*>(name.c_str()), SE_FILE_OBJECT,
                                     DACL_SECURITY_INFORMATION, nullptr, nullptr, rules, nullptr);
    }
    LocalFree(rules);
    LocalFree(beforeDescriptor);
    FreeSid(everyone);
    if (made != ERROR_SUCCESS) {
        return "the access rules could not be set (error " + std::to_string(made) + ")";
    }
    // Read back: a file system that keeps no rules gives others.
    PACL kept = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoA(name.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, &kept, nullptr, &descriptor) != ERROR_SUCCESS) {
        return "the access rules cannot be read back";
    }
    bool everyoneHasThem = false;
    for (DWORD index = 0; kept != nullptr && index < kept->AceCount; ++index) {
        void* entry = nullptr;
        if (GetAce(kept, index, &entry) &&
            static_cast<ACE_HEADER*>(entry)->AceType == ACCESS_ALLOWED_ACE_TYPE) {
            auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
            everyoneHasThem = everyoneHasThem || (IsWellKnownSid(&allowed->SidStart, WinWorldSid) &&
                                                  (allowed->Mask & rights) == rights &&
                                                  (allowed->Mask & without & ~rights) == 0);
        }
    }
    LocalFree(descriptor);
    return everyoneHasThem
               ? std::nullopt
               : std::optional<std::string>("the file system does not keep this rule as given");
}
