/*
 * Starts the real window on two catalogue files far too big to read, and checks that one message
 * is shown, the list stays empty and the file keeps its size. The fixture makes the file first and
 * readies the answer to the message; the test body then only inspects the outcome.
 */
#include "tests/qt/modal_answers.h"
#include "tests/qt/window_fixture.h"

#include <optional>

namespace {

namespace fs = std::filesystem;

struct HugeFile {
    std::string name;
    std::function<void()> make;
};

void PrintTo(const HugeFile& file, std::ostream* out) {
    *out << file.name;
}

// A file no catalogue can be: read only as far as its first overlong line,
// so the window opens at once, told of it, with the file as it was.
class WindowOnAHugeFile : public RealWindow, public testing::WithParamInterface<HugeFile> {
protected:
    // Measures the file only once it has been made, as the test compares its final size with this
    // one. The body dereferences told without a check, so it has to be filled here.
    void PrepareFolder() override {
        GetParam().make();
        size = fs::file_size("ziplog.ini");
        told.emplace(std::vector<ModalAnswers::Answer>{ModalAnswers::Kept()});
    }

    std::uintmax_t size = 0;
    std::optional<ModalAnswers> told;
};

TEST_P(WindowOnAHugeFile, OpensWithAnEmptyListAndLeavesTheFileAsItIs) {
    ASSERT_TRUE(told->AllAnswered());
    EXPECT_TRUE(
        told->SeenDialogs()[0].text.startsWith("\"ziplog.ini\" has a line of more than 64 KiB"));
    EXPECT_TRUE(Window().isVisible());
    EXPECT_EQ(Control<QListWidget>("List1").count(), 0);
    EXPECT_EQ(fs::file_size("ziplog.ini"), size);
}

INSTANTIATE_TEST_SUITE_P(
    Files, WindowOnAHugeFile,
    testing::Values(HugeFile{.name = "a_name_of_100_megabytes",
                             .make =
                                 [] {
                                     WriteBytes("ziplog.ini", "ark\r\n" +
                                                                  std::string(100 << 20, 'n') +
                                                                  "\r\na.zip\r\n");
                                 }},
                    HugeFile{.name = "a_sparse_file_of_2_gigabytes", .make = [] {
                                 WriteBytes("ziplog.ini", "");
                                 // Growth adds zero bytes, so the file has no line break at all.
                                 // The shift is done in uintmax_t because 2 << 30 is
                                 // 2,147,483,648, one more than a 32-bit int holds.
                                 fs::resize_file("ziplog.ini", std::uintmax_t(2) << 30);
                             }}));

} // namespace
