#include "platform/win32/file_writers.h"

#include "platform/win32/this_user.h"
#include "platform/win32/wide_path.h"

#include <aclapi.h>
#include <iterator>
#include <sddl.h>

namespace {

// The account's SID as text ("S-1-5-21-..."), empty where it has none.
std::string SidText(PSID account) {
    char* text = nullptr;
    if (!ConvertSidToStringSidA(account, &text)) {
        return {};
    }
    std::string sid = text;
    LocalFree(text);
    return sid;
}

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
    const std::string sid = SidText(account);
    return sid.empty() ? "an account Tarnwell cannot name" : sid;
}

// The rights that let an account change the file's bytes, or its rules.
constexpr ACCESS_MASK WriteRights = FILE_WRITE_DATA | FILE_APPEND_DATA | WRITE_DAC | WRITE_OWNER |
                                    GENERIC_WRITE | GENERIC_ALL | DELETE;

bool IsNoOneElse(PSID account) {
    return IsThisUsersOwner(account) || IsWellKnownSid(account, WinLocalSystemSid) ||
           IsWellKnownSid(account, WinBuiltinAdministratorsSid) ||
           IsWellKnownSid(account, WinCreatorOwnerSid);
}

// The rights on a folder that let an account delete, and so rename or
// replace, any file in it whatever the file's own rules say, or give itself
// that right. Adding files lets it replace only a file whose own rules let
// it delete that file, which the file's rules already count.
constexpr ACCESS_MASK ReplaceRights = FILE_DELETE_CHILD | WRITE_DAC | WRITE_OWNER | GENERIC_ALL;

// Every other account that an allow entry lets do what rights grant, each
// named with what follows it.
void AddAccountsByRules(PACL rules, ACCESS_MASK rights, const std::string& where,
                        std::vector<std::string>& others) {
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
        if ((allowed->Mask & rights) != 0 && !IsNoOneElse(account)) {
            others.push_back("the account \"" + AccountName(account) + "\"" + where);
        }
    }
}

// Every other account that may rename or replace a file in the folder: its
// owner, who may always change its rules, and those its rules let.
void AddFolderWriters(const std::string& folder, std::vector<std::string>& others) {
    PSID owner = nullptr;
    PACL rules = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(WidePath(folder).c_str(), SE_FILE_OBJECT,
                              OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                              nullptr, &rules, nullptr, &descriptor) != ERROR_SUCCESS) {
        others.emplace_back("whoever may write its folder, which Tarnwell cannot look into");
        return;
    }
    // A disk that keeps no owners is told by the file's own owner.
    if (owner != nullptr) {
        const std::string where = " (in the folder \"" + folder + "\")";
        if (!IsNoOneElse(owner)) {
            others.push_back(AccountName(owner) + ", who owns its folder \"" + folder + "\"");
        }
        if (rules == nullptr) {
            others.push_back("every user" + where);
        } else {
            AddAccountsByRules(rules, ReplaceRights, where, others);
        }
    }
    LocalFree(descriptor);
}

// The rights that let an account change a folder's files: adding and
// deleting them, besides what changes any file.
constexpr ACCESS_MASK FolderWriteRights = WriteRights | FILE_DELETE_CHILD;

// Who the owner and the access rules let change the object; false when no
// owner could be read, and then the writers say so.
bool ReadOwnWriters(HANDLE object, ACCESS_MASK rights, FileWriters& writers) {
    PSID owner = nullptr;
    PACL rules = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(object, SE_FILE_OBJECT,
                        OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr,
                        &rules, nullptr, &descriptor) != ERROR_SUCCESS) {
        writers = {false, "an owner Windows does not tell", {"someone Windows does not tell"}, {}};
        return false;
    }
    const bool hasOwner = owner != nullptr;
    if (!hasOwner) {
        // A disk that keeps no owners (FAT, a network share of some kinds)
        // lets anyone who reaches it write it.
        writers = {false, "no one (its disk keeps no owners)", {"anyone who reaches its disk"}, {}};
    } else {
        writers.ownerIsThisUser =
            IsThisUsersOwner(owner) || IsWellKnownSid(owner, WinLocalSystemSid);
        writers.owner = AccountName(owner);
        writers.ownerNumbers = SidText(owner);
        if (rules == nullptr) {
            writers.others.emplace_back("every user (it has no access rules)");
        } else {
            AddAccountsByRules(rules, rights, "", writers.others);
        }
    }
    LocalFree(descriptor);
    return hasOwner;
}

} // namespace

FileWriters WritersOf(HANDLE file, const std::string& folder) {
    FileWriters writers;
    if (ReadOwnWriters(file, WriteRights, writers)) {
        AddFolderWriters(folder, writers.others);
    }
    return writers;
}

FileWriters OwnWritersOf(HANDLE object, bool isFolder) {
    FileWriters writers;
    ReadOwnWriters(object, isFolder ? FolderWriteRights : WriteRights, writers);
    return writers;
}
