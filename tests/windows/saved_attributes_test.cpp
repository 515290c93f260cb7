// A save gives the new catalogue the attributes that Explorer shows of the
// old one, and its access rules.
#include "tests/support/form_in_folder.h"

#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, whose types they use.
#include <aclapi.h>
#include <sddl.h>

namespace {

struct KeptAttribute {
    std::string name;
    DWORD attribute;
};

void PrintTo(const KeptAttribute& c, std::ostream* out) {
    *out << c.name;
}

class SavedCatalogue : public testing::TestWithParam<KeptAttribute>, protected FormInFolder {};

TEST_P(SavedCatalogue, KeepsTheAttributeOfTheOldOne) {
    WriteBytes("ziplog.ini", "ark\r\nA\r\na.zip\r\n");
    ASSERT_TRUE(SetFileAttributesA("ziplog.ini", GetParam().attribute));
    if ((GetFileAttributesA("ziplog.ini") & GetParam().attribute) == 0) {
        GTEST_SKIP() << "the file system here keeps no such attribute";
    }
    form.Form_Load();
    runtime.answers = {"b.zip", "B"};
    form.Command1_Click();

    EXPECT_TRUE(runtime.messages.empty());
    EXPECT_EQ(ReadBytes("ziplog.ini"), "ark\r\nA\r\na.zip\r\nB\r\nb.zip\r\n");
    EXPECT_NE(GetFileAttributesA("ziplog.ini") & GetParam().attribute, 0u);
}

INSTANTIATE_TEST_SUITE_P(Attributes, SavedCatalogue,
                         testing::Values(KeptAttribute{"hidden", FILE_ATTRIBUTE_HIDDEN},
                                         KeptAttribute{"not_indexed",
                                                       FILE_ATTRIBUTE_NOT_CONTENT_INDEXED}));

// The file's access rules in the system's own notation, those given to the
// file itself (not taken from its folder), or why they cannot be read.
std::string OwnAccessRules(const char* name) {
    PACL rules = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoA(name, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                              &rules, nullptr, &descriptor) != ERROR_SUCCESS) {
        return "unreadable";
    }
    char* text = nullptr;
    std::string rulesText = "unwritable";
    if (ConvertSecurityDescriptorToStringSecurityDescriptorA(
            descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr)) {
        rulesText = text;
        LocalFree(text);
    }
    LocalFree(descriptor);
    return rulesText;
}

// Shared with one more account through the file's Security tab, say.
TEST(SavedCatalogue, KeepsTheAccessRulesGivenToTheOldOne) {
    FormInFolder window;
    WriteBytes("ziplog.ini", "ark\r\nA\r\na.zip\r\n");
    // Protected, so the folder's rules do not mix in: the owner alone may
    // open it, where a new file would let everyone read it.
    PSECURITY_DESCRIPTOR given = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA(
        "D:P(A;;FA;;;OW)", SDDL_REVISION_1, &given, nullptr));
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL rules = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorDacl(given, &present, &rules, &defaulted));
    const DWORD set =
        SetNamedSecurityInfoA(const_cast<char*>("ziplog.ini"), SE_FILE_OBJECT,
                              DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                              nullptr, nullptr, rules, nullptr);
    LocalFree(given);
    const std::string before = OwnAccessRules("ziplog.ini");
    if (set != ERROR_SUCCESS || before.find(";WD)") != std::string::npos) {
        GTEST_SKIP() << "the file system here keeps no access rules of a file (" << before << ")";
    }
    window.form.Form_Load();
    window.runtime.answers = {"b.zip", "B"};
    window.form.Command1_Click();

    EXPECT_TRUE(window.runtime.messages.empty());
    EXPECT_EQ(ReadBytes("ziplog.ini"), "ark\r\nA\r\na.zip\r\nB\r\nb.zip\r\n");
    EXPECT_EQ(OwnAccessRules("ziplog.ini"), before);
}

} // namespace
