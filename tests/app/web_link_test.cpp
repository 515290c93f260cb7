/*
 * Calls the form's handlers directly and reads what they did from the scripted runtime. One half
 * clicks the picture and follows the fallback from a fixed browser path to the desktop's browser
 * and then to a message. The other half moves the pointer between controls and follows the
 * window's caption. The runtime keeps its records across calls, so the order of the calls within a
 * test matters.
 */
#include "tests/support/form_in_folder.h"

#include <gtest/gtest.h>

namespace {

using Launch = ScriptedRuntime::Launch;

class Banner : public testing::Test, protected FormInFolder {};

struct BrowserCase {
    std::string name;
    bool fixedBrowserStarts;
    bool desktopBrowserStarts;
    // Empty when the fixed browser starts, as the desktop is then not asked.
    std::vector<std::string> desktopOpens;  // per click
    std::vector<std::string> messages = {}; // per click
};

void PrintTo(const BrowserCase& c, std::ostream* out) {
    *out << c.name;
}

// Banner already brings in testing::Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class BannerClicks : public Banner, public testing::WithParamInterface<BrowserCase> {};

// Each click tries the fixed browser first, and the caption stays; only a
// click that starts no browser at all is told.
TEST_P(BannerClicks, EachStartsTheFixedBrowserOrElseTheDesktopsOwnAtTheSite) {
    // Only the failing outcome is scripted; otherwise the runtime keeps the one it was made with.
    if (!GetParam().fixedBrowserStarts) {
        runtime.programStart = {ProgramStart::Outcome::NotFound, "No file has that name"};
    }
    runtime.webBrowserStarts = GetParam().desktopBrowserStarts;
    // A text that no handler sets, so any change to the caption by a click would show.
    runtime.caption = "as it was";
    // The second click shows that a failure is not remembered: it must go through the same
    // attempts as the first.
    form.Picture1_Click();
    form.Picture1_Click();
    // Expected in every row, because the fixed browser is tried whether or not it starts.
    const Launch browser{"c:\\progra~1\\intern~1\\iexplore.exe", "www.winzip.com"};
    EXPECT_EQ(runtime.launches, (std::vector<Launch>{browser, browser}));
    // Turns the record of one click into that of two: one address becomes the same address twice,
    // and an empty list stays empty.
    const auto twice = [](std::vector<std::string> once) {
        std::vector<std::string> both = once;
        both.insert(both.end(), once.begin(), once.end());
        return both;
    };
    EXPECT_EQ(runtime.webOpens, twice(GetParam().desktopOpens));
    EXPECT_EQ(runtime.caption, "as it was");
    EXPECT_EQ(runtime.messages, twice(GetParam().messages));
}

// In the first row the desktop's browser could start too, which shows that it is left alone when
// the fixed one works. In the last row the address is still passed to the desktop, and the message
// follows only because that fails as well.
INSTANTIATE_TEST_SUITE_P(
    Browsers, BannerClicks,
    testing::Values(BrowserCase{.name = "fixed_browser",
                                .fixedBrowserStarts = true,
                                .desktopBrowserStarts = true,
                                .desktopOpens = {}},
                    BrowserCase{.name = "desktop_browser",
                                .fixedBrowserStarts = false,
                                .desktopBrowserStarts = true,
                                .desktopOpens = {"http://www.winzip.com"}},
                    BrowserCase{
                        .name = "no_browser",
                        .fixedBrowserStarts = false,
                        .desktopBrowserStarts = false,
                        .desktopOpens = {"http://www.winzip.com"},
                        .messages = {"No web browser could be started to show www.winzip.com."}}));

// The caption is set again only when it changes: a pointer moving over the
// window sends a move for every pixel.
TEST_F(Banner, PointerMovesShowTheHintOrTheTitleSettingTheCaptionOnlyWhenItChanges) {
    struct Move {
        void (Form1::*handler)();
        std::string caption;
        // Whether this move must set the caption, given the one left by the move before.
        bool set;
    };
    const std::string hint = "Click here to go to www.winzip.com";
    const std::string title = "Tarnwell By Quorrin";
    // The moves form one walk. The first two find the title already there and set nothing, the
    // third sets the hint, and the fourth finds it in place. The list and the window's own surface
    // each restore the title once after a hint, so both handlers are tested for it.
    const std::vector<Move> moves = {
        {&Form1::Form_MouseMove, title, false},   {&Form1::List1_MouseMove, title, false},
        {&Form1::Picture1_MouseMove, hint, true}, {&Form1::Picture1_MouseMove, hint, false},
        {&Form1::List1_MouseMove, title, true},   {&Form1::Form_MouseMove, title, false},
        {&Form1::Picture1_MouseMove, hint, true}, {&Form1::Form_MouseMove, title, true},
    };
    runtime.caption = title; // as the window is made
    for (std::size_t at = 0; at < moves.size(); ++at) {
        // The counter runs on through the walk, so each move is judged by the difference it makes,
        // 0 or 1.
        const int setBefore = runtime.captionsSet;
        (form.*moves[at].handler)();
        EXPECT_EQ(runtime.caption, moves[at].caption) << "move " << at;
        EXPECT_EQ(runtime.captionsSet - setBefore, moves[at].set ? 1 : 0) << "move " << at;
    }
}

} // namespace
