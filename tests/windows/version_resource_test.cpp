/*
 * Checks the version resource and the manifest built into the running test executable against the
 * macros of app/version.h. The first test reads the executable's file on disk, the second its
 * loaded module. One list of four numbers serves both, packed in pairs for the resource and as
 * dotted text for the manifest.
 */
#include "app/version.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <windows.h>

namespace {

// The four numbers Windows shows for the program: 1.00 is 1.0.0.0.
const WORD VersionNumbers[] = {TARNWELL_WINDOWS_VERSION_NUMBERS};

std::string DottedVersion() {
    std::string dotted;
    for (const WORD number : VersionNumbers)
        dotted += (dotted.empty() ? "" : ".") + std::to_string(number);
    return dotted;
}

// Empty on any failure, so that the caller has one thing to check: a file with no version resource
// gives a size of 0 and so an empty vector.
std::vector<char> OwnVersionInfo() {
    wchar_t path[MAX_PATH];
    if (GetModuleFileNameW(nullptr, path, MAX_PATH) == 0)
        return {};
    std::vector<char> info(GetFileVersionInfoSizeW(path, nullptr));
    if (info.empty() || !GetFileVersionInfoW(path, 0, static_cast<DWORD>(info.size()), info.data()))
        return {};
    return info;
}

// Windows points value into info rather than copying the text, so the string is copied out while
// info still lives. Text under another language block than the key's comes back empty.
std::wstring VersionString(std::vector<char>& info, const wchar_t* name) {
    void* value = nullptr;
    UINT length = 0;
    const std::wstring key = std::wstring(L"\\StringFileInfo\\040904E4\\") + name;
    if (!VerQueryValueW(info.data(), key.c_str(), &value, &length) || length == 0)
        return {};
    return static_cast<const wchar_t*>(value);
}

// The Properties box of Explorer and the installed-programs list read the
// version here: the same as the one the program prints.
TEST(VersionResource, NamesTheProgramsVersionInTextAndInNumbers) {
    std::vector<char> info = OwnVersionInfo();
    ASSERT_FALSE(info.empty()) << "no version resource";
    const std::string text = TARNWELL_VERSION;
    const std::wstring expected(text.begin(), text.end());
    EXPECT_EQ(VersionString(info, L"FileVersion"), expected);
    EXPECT_EQ(VersionString(info, L"ProductVersion"), expected);

    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", &value, &length));
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    // MAKELONG takes the low half first, so each pair goes in reversed: 1 and 0 give 0x00010000.
    const DWORD high = MAKELONG(VersionNumbers[1], VersionNumbers[0]);
    const DWORD low = MAKELONG(VersionNumbers[3], VersionNumbers[2]);
    EXPECT_EQ(fixed->dwFileVersionMS, high);
    EXPECT_EQ(fixed->dwFileVersionLS, low);
    EXPECT_EQ(fixed->dwProductVersionMS, high);
    EXPECT_EQ(fixed->dwProductVersionLS, low);
}

// Windows refuses to start a program whose manifest names a version that is
// not four numbers, such as 1.00.
TEST(VersionResource, TheManifestNamesTheVersionAsFourNumbers) {
    HRSRC found = FindResource(nullptr, CREATEPROCESS_MANIFEST_RESOURCE_ID, RT_MANIFEST);
    ASSERT_NE(found, nullptr) << "no manifest";
    const char* bytes = static_cast<const char*>(LockResource(LoadResource(nullptr, found)));
    // A resource need not end in a zero, so its length comes from SizeofResource.
    const std::string manifest(bytes, SizeofResource(nullptr, found));
    EXPECT_NE(manifest.find("name=\"Quorrin.Tarnwell\" version=\"" + DottedVersion() + "\""),
              std::string::npos)
        << manifest;
}

} // namespace
