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

// The rights that let an account change the file's bytes, or its rules.
constexpr ACCESS_MASK WriteRights = FILE_WRITE_DATA | FILE_APPEND_DATA | WRITE_DAC | WRITE_OWNER |
                                    GENERIC_WRITE | GENERIC_ALL | DELETE;

bool IsNoOneElse(PSID account) {
    return IsThisUsersOwner(account) || IsWellKnownSid(account, WinLocalSystemSid) ||
           IsWellKnownSid(account, WinBuiltinAdministratorsSid) ||
           IsWellKnownSid(account, WinCreatorOwnerSid);
}

// Every other account that an allow entry lets write the file.
void AddWritersByRules(PACL rules, std::vector<std::string>& others) {
    if (rules == nullptr) {
        others.emplace_back("every user (it has no access rules)");
        return;
    }
    for (DWORD index = 0; index < rules->AceCount; ++index) {
        void* entry = nullptr;
        if (!GetAce(rules, index, &entry)) {
            continue;
        }
        const auto* header = static_cast<const ACE_HEADER*>(entry);
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE)) {
            continue;
        }
        auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
        const PSID account = &allowed->SidStart;
        if ((allowed->Mask & WriteRights) != 0 && !IsNoOneElse(account)) {
            others.push_back("the account \"" + AccountName(account) + "\"");
        }
    }
}

} // namespace

FileWriters WritersOf(HANDLE file) {
    PSID owner = nullptr;
    PACL rules = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(file, SE_FILE_OBJECT,
                        OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr,
                        &rules, nullptr, &descriptor) != ERROR_SUCCESS) {
        return {false, "an owner Windows does not tell", {"someone Windows does not tell"}, {}};
    }
    FileWriters writers;
    if (owner == nullptr) {
        // A disk that keeps no owners (FAT, a network share of some kinds)
        // lets anyone who reaches it write it.
        writers = {false, "no one (its disk keeps no owners)", {"anyone who reaches its disk"}, {}};
    } else {
        writers.ownerIsThisUser =
            IsThisUsersOwner(owner) || IsWellKnownSid(owner, WinLocalSystemSid);
        writers.owner = AccountName(owner);
        AddWritersByRules(rules, writers.others);
    }
    LocalFree(descriptor);
    return writers;
}
