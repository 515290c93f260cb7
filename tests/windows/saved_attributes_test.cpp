// A save gives the new catalogue the attributes that Explorer shows of the
// old one.
#include "tests/support/form_in_folder.h"

#include <gtest/gtest.h>
#include <windows.h>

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

} // namespace
