/*
 * Calls the form's click and pointer-move handlers directly, then checks what the scripted desktop
 * recorded: launches, default opens, caption and messages.
 */
#include "tests/support/form_in_folder.h"

#include <gtest/gtest.h>

namespace {

using Launch = ScriptedRuntime::Launch;

class Banner : public testing::Test, protected FormInFolder {};

TEST_F(Banner, EachClickStartsTheBrowserAtTheSiteAndLeavesTheCaption) {
    runtime.caption = "as it was";
    form.Picture1_Click();
    form.Picture1_Click();
    // The same entry is expected twice, so a handler that launched only on the first click would
    // fail.
    const Launch browser{"c:\\progra~1\\intern~1\\iexplore.exe", "www.winzip.com"};
    EXPECT_EQ(runtime.launches, (std::vector<Launch>{browser, browser}));
    EXPECT_TRUE(runtime.defaultOpens.empty());
    EXPECT_EQ(runtime.caption, "as it was");
    EXPECT_TRUE(runtime.messages.empty());
}

TEST_F(Banner, WithoutThatBrowserTheDesktopsOwnOpensTheSite) {
    runtime.programStarts = false;
    runtime.defaultApplicationStarts = false; // nothing is checked or told
    form.Picture1_Click();
    EXPECT_EQ(runtime.launches.size(), 1u);
    EXPECT_EQ(runtime.defaultOpens, std::vector<std::string>{"http://www.winzip.com"});
    EXPECT_TRUE(runtime.messages.empty());
}

TEST_F(Banner, PointerMovesSetTheHintOrTheTitleEveryTime) {
    // Hint and title alternate, so each step has to change the caption left by the one before. The
    // third row repeats the first: a handler that set its hint only once would leave the title
    // there and fail.
    const std::vector<std::pair<void (Form1::*)(), std::string>> moves = {
        {&Form1::Picture1_MouseMove, "Click here to go to www.winzip.com"},
        {&Form1::List1_MouseMove, "Tarnwell By Quorrin"},
        {&Form1::Picture1_MouseMove, "Click here to go to www.winzip.com"},
        {&Form1::Form_MouseMove, "Tarnwell By Quorrin"},
    };
    for (const auto& [move, caption] : moves) {
        (form.*move)();
        EXPECT_EQ(runtime.caption, caption);
    }
}

} // namespace
