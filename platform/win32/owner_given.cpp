#include "platform/win32/owner_given.h"

#include "platform/win32/this_user.h"
#include "platform/win32/wide_path.h"

#include <windows.h>
// After windows.h, whose types they use.
#include <aclapi.h>
#include <sddl.h>

namespace {

// SeRestorePrivilege enabled for as long as it lives, where the process's
// token holds it; as it was before, after.
class RestorePrivilege {
public:
    RestorePrivilege() {
        TOKEN_PRIVILEGES wanted{};
        wanted.PrivilegeCount = 1;
        wanted.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY,
                              &token_) ||
            !LookupPrivilegeValueW(nullptr, L"SeRestorePrivilege", &wanted.Privileges[0].Luid)) {
            return;
        }
        DWORD size = sizeof before_;
        // It succeeds without the privilege too, telling so only by the
        // last error.
        held_ = AdjustTokenPrivileges(token_, FALSE, &wanted, sizeof before_, &before_, &size) &&
                GetLastError() == ERROR_SUCCESS;
    }
    ~RestorePrivilege() {
        if (held_) {
            AdjustTokenPrivileges(token_, FALSE, &before_, 0, nullptr, nullptr);
        }
        if (token_ != nullptr) {
            CloseHandle(token_);
        }
    }
    RestorePrivilege(const RestorePrivilege&) = delete;
    RestorePrivilege& operator=(const RestorePrivilege&) = delete;

    bool IsHeld() const { return held_; }

private:
    HANDLE token_ = nullptr;
    TOKEN_PRIVILEGES before_{};
    bool held_ = false;
};

bool IsOwnedBy(const std::wstring& path, PSID wanted) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner,
                              nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
        return false;
    }
    const bool owned = owner != nullptr && EqualSid(owner, wanted);
    LocalFree(descriptor);
    return owned;
}

} // namespace

std::optional<std::string> GiveOwnerWhenRead(const std::string& name, const FileWriters& whenRead) {
    PSID owner = nullptr;
    if (whenRead.ownerNumbers.empty() ||
        !ConvertStringSidToSidA(whenRead.ownerNumbers.c_str(), &owner)) {
        return std::nullopt;
    }
    std::optional<std::string> problem;
    if (!IsThisUsersOwner(owner)) {
        const RestorePrivilege privilege;
        std::wstring path = WidePath(name);
        // Told rather than made the Administrators', should the owner not
        // hold where the privilege let it be given.
        if (privilege.IsHeld() &&
            (SetNamedSecurityInfoW(path.data(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, owner,
                                   nullptr, nullptr, nullptr) != ERROR_SUCCESS ||
             !IsOwnedBy(path, owner))) {
            problem = "its owner could not be kept";
        }
    }
    LocalFree(owner);
    return problem;
}
