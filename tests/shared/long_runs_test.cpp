/*
 * Tests that WithLongRunsBroken puts line breaks into stretches without a blank that exceed the
 * given length, and leaves other text as it is.
 */
#include "platform/shared/long_runs.h"

#include <gtest/gtest.h>
#include <string>

namespace {

struct RunCase {
    std::string name;
    std::u16string text;
    std::u16string shown; // with lines of at most 10 characters without a blank
};

void PrintTo(const RunCase& c, std::ostream* out) {
    *out << c.name;
}

class LongRuns : public testing::TestWithParam<RunCase> {};

TEST_P(LongRuns, AreBrokenIntoLinesThatFit) {
    EXPECT_EQ(WithLongRunsBroken(GetParam().text, 10), GetParam().shown);
}

// "C:\tools\" has 9 characters, so the break comes after its backslash and not at 10. In
// "C:\abcdefghijkl" the last backslash is the third character, too early, so the line is filled to
// 10. The emoji counts as one character though it takes two units.
INSTANTIATE_TEST_SUITE_P(
    Texts, LongRuns,
    testing::Values(
        RunCase{"words_that_fit_stay", u"Line 1 \"c:\\z.exe\" did not start.",
                u"Line 1 \"c:\\z.exe\" did not start."},
        RunCase{"at_the_length", u"abcdefghijklmnopqrstuvwxyz", u"abcdefghij\nklmnopqrst\nuvwxyz"},
        RunCase{"after_a_separator", u"C:\\tools\\unzip32.exe", u"C:\\tools\\\nunzip32.ex\ne"},
        RunCase{"not_after_a_separator_too_early", u"C:\\abcdefghijkl", u"C:\\abcdefg\nhijkl"},
        RunCase{"a_blank_starts_a_new_run", u"abcdefghij klmnopqrst", u"abcdefghij klmnopqrst"},
        RunCase{"a_line_break_too", u"abcdefghij\nklmnopqrst", u"abcdefghij\nklmnopqrst"},
        RunCase{"never_inside_a_character_of_two_units", u"abcdefghi\U0001F600abcdefgh",
                u"abcdefghi\U0001F600\nabcdefgh"}));

} // namespace
