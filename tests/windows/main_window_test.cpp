#include "app/form1_window.h"
#include "platform/win32/main_window.h"
#include "platform/win32/message_box.h"
#include "platform/win32/prompt_dialog.h"
#include "platform/win32/resource_ids.h"
#include "platform/win32/single_window.h"
#include "platform/win32/wide_path.h"
#include "platform/win32/win32_desktop_runtime.h"
#include "tests/support/list_box_cases.h"
#include "tests/support/list_rows_cases.h"
#include "tests/support/temporary_folder.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <iterator>
#include <oleacc.h>
#include <optional>
#include <thread>
#include <usp10.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The window of the program itself, with a handler that counts banner clicks.
class BannerWindow : public testing::Test {
protected:
    void SetUp() override {
        const WindowDescription description = Form1Window();
        // The handler holds this fixture and only counts, so a test can tell one click from two.
        window = std::make_unique<MainWindow>(
            description, EventTable{{"Picture1", WindowEvent::Click, [this] { ++clicks; }}});
        ASSERT_EQ(window->WhyNot(), "");
        // Takes the first child of class Static as the banner; another such control placed before
        // it in the window would be tested in its stead.
        banner = FindWindowExA(window->Handle(), nullptr, "Static", nullptr);
        ASSERT_NE(banner, nullptr);
    }

    std::unique_ptr<MainWindow> window;
    HWND banner = nullptr;
    int clicks = 0;
};

// One message as Windows would send it, with both its parameters.
struct Press {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// A press or release of the primary button at x, y of the banner.
Press Mouse(UINT message, int x, int y) {
    // The button is already up when its release is reported, so that message carries no
    // MK_LBUTTON. Negative positions, as beside the banner, survive as signed 16-bit halves of
    // lParam.
    return {.message = message,
            .wParam = message == WM_LBUTTONUP ? 0u : MK_LBUTTON,
            .lParam = MAKELPARAM(x, y)};
}

// Space going down (again, when held) or coming up.
Press Space(UINT message, bool heldDown = false) {
    // Bit 30 says the key was down before, bit 31 that it is coming up, and the low word counts
    // repeats. A first press is 1, a held one 0x40000001 and a release 0xC0000001.
    const LPARAM previouslyDown = heldDown || message == WM_KEYUP ? 1 << 30 : 0;
    return {.message = message,
            .wParam = VK_SPACE,
            .lParam = previouslyDown | (message == WM_KEYUP ? 1u << 31 : 0) | 1};
}

struct Gesture {
    std::string name;
    std::vector<Press> presses;
    int clicks;
};

// GoogleTest finds this by the type's namespace and names the case in its output, where it would
// otherwise print raw bytes.
void PrintTo(const Gesture& g, std::ostream* out) {
    *out << g.name;
}

// These stand above Gestures because globals of one file are initialised in the order they are
// written, and Gestures copies them.
const Press DownInside = Mouse(WM_LBUTTONDOWN, 20, 20);
const Press UpInside = Mouse(WM_LBUTTONUP, 30, 25);
// Windows sends this message in place of the second press of a double-click, to windows whose
// class asks for double-clicks.
const Press SecondPressInside = Mouse(WM_LBUTTONDBLCLK, 20, 20);
const Press SpaceDown = Space(WM_KEYDOWN);
const Press SpaceUp = Space(WM_KEYUP);

// The difference between double_click and two_clicks is the third message alone: a
// WM_LBUTTONDBLCLK starts no second click, while another WM_LBUTTONDOWN does.
const std::vector<Gesture> Gestures = {
    {.name = "click", .presses = {DownInside, UpInside}, .clicks = 1},
    {.name = "double_click",
     .presses = {DownInside, UpInside, SecondPressInside, UpInside},
     .clicks = 1},
    {.name = "two_clicks", .presses = {DownInside, UpInside, DownInside, UpInside}, .clicks = 2},
    {.name = "released_over_the_list",
     .presses = {DownInside, Mouse(WM_LBUTTONUP, 100, -200)},
     .clicks = 0},
    {.name = "released_beside_the_banner",
     .presses = {DownInside, Mouse(WM_LBUTTONUP, -3, 20)},
     .clicks = 0},
    {.name = "released_without_a_press_here", .presses = {UpInside}, .clicks = 0},
    // The keyboard reaches the banner last in the tab order.
    {.name = "space", .presses = {SpaceDown, SpaceUp}, .clicks = 1},
    {.name = "space_held_down",
     .presses = {SpaceDown, Space(WM_KEYDOWN, true), Space(WM_KEYDOWN, true), SpaceUp},
     .clicks = 1},
    {.name = "space_released_without_a_press_here", .presses = {SpaceUp}, .clicks = 0},
    {.name = "enter_and_escape",
     .presses = {{.message = WM_KEYDOWN, .wParam = VK_RETURN, .lParam = 1},
                 {.message = WM_KEYUP, .wParam = VK_RETURN, .lParam = 0xC0000001},
                 {.message = WM_KEYDOWN, .wParam = VK_ESCAPE, .lParam = 1},
                 {.message = WM_KEYUP, .wParam = VK_ESCAPE, .lParam = 0xC0000001}},
     .clicks = 0},
};

class BannerGestures : public BannerWindow, public testing::WithParamInterface<Gesture> {};

// With the press here, Windows sends the release to the banner wherever the
// pointer is, in the banner's coordinates.
TEST_P(BannerGestures, FollowTheLinkOncePerClickMadeOnTheBanner) {
    SetFocus(banner);
    // SendMessage returns after the banner has handled the message, so the presses arrive in order
    // and the count is final when the loop ends.
    for (const Press& press : GetParam().presses) {
        SendMessageA(banner, press.message, press.wParam, press.lParam);
    }
    EXPECT_EQ(clicks, GetParam().clicks);
    // Holds after gestures that count no click as well: a capture left behind would keep sending
    // the pointer's messages to the banner.
    EXPECT_EQ(GetCapture(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Gestures, BannerGestures, testing::ValuesIn(Gestures));

// Windows asks the control under the pointer which pointer to show.
TEST_F(BannerWindow, ShowsTheIconPointer) {
    const HCURSOR icon = LoadCursorA(nullptr, IDC_ICON);
    ASSERT_NE(icon, nullptr);
    // Makes sure the two pointers can be told apart, so that a hand shown in place of the icon
    // pointer would fail the test.
    ASSERT_NE(icon, LoadCursorA(nullptr, IDC_HAND));
    // Starting from the arrow shows that the pointer found at the end was set by the messages
    // below.
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    // Both the window and the banner are asked, since either may be the one that sets the pointer.
    SendMessageA(window->Handle(), WM_SETCURSOR, reinterpret_cast<WPARAM>(banner),
                 MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    SendMessageA(banner, WM_SETCURSOR, reinterpret_cast<WPARAM>(banner),
                 MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), icon);
}

// The banner's client area as the screen shows it, as 0xRRGGBB.
std::vector<COLORREF> Shown(HWND banner, const RECT& area) {
    // RDW_UPDATENOW has the banner painted before the call returns, so the pixels read below are
    // not those of an earlier state.
    RedrawWindow(banner, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    std::vector<COLORREF> pixels;
    HDC surface = GetDC(banner);
    for (int y = 0; y < area.bottom; ++y) {
        for (int x = 0; x < area.right; ++x) {
            // Pixels are stored row by row: the one at x, y has the index y * area.right + x. The
            // mask keeps the three colour bytes.
            pixels.push_back(GetPixel(surface, x, y) & 0xFFFFFF);
        }
    }
    ReleaseDC(banner, surface);
    return pixels;
}

// The mark, drawn as Windows draws focus rectangles, is every other pixel
// of the picture's edge in the inverse of the colour beneath: it shows on
// the picture's dark colours. Nothing else changes.
TEST_F(BannerWindow, ShowsAFocusMarkInverseToThePictureWhileItHasTheFocus) {
    ShowWindow(window->Handle(), SW_SHOWNORMAL);
    // Windows can hide focus marks until the keyboard is used; clearing that state lets the mark
    // show in this test.
    SendMessageA(window->Handle(), WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
    // The first picture is taken with the focus on another control, as is the last, so the two can
    // be compared whole.
    SetFocus(window->List());
    RECT area{};
    GetClientRect(banner, &area);
    const std::vector<COLORREF> before = Shown(banner, area);
    SetFocus(banner);
    const std::vector<COLORREF> marked = Shown(banner, area);
    SetFocus(window->List());
    const std::vector<COLORREF> after = Shown(banner, area);

    int inverted = 0, changedElsewhere = 0, edge = 0;
    for (int y = 0; y < area.bottom; ++y) {
        for (int x = 0; x < area.right; ++x) {
            const std::size_t i = static_cast<std::size_t>(y * area.right + x);
            const bool onEdge = x == 0 || y == 0 || x == area.right - 1 || y == area.bottom - 1;
            edge += onEdge ? 1 : 0;
            // XOR with 0xFFFFFF inverts the three colour bytes: 0x000080 becomes 0xFFFF7F. An edge
            // pixel may be inverted or unchanged; another colour there counts as a change
            // elsewhere.
            if (onEdge && marked[i] == (before[i] ^ 0xFFFFFF)) {
                ++inverted;
            } else if (marked[i] != before[i]) {
                ++changedElsewhere;
            }
        }
    }
    // Every other pixel makes about half the edge, and two are allowed for the corners. An area of
    // 368 by 60 has 2 * 368 + 2 * 58 = 852 edge pixels, of which at least 424 must be inverted.
    EXPECT_GE(inverted, edge / 2 - 2) << "of " << edge << " pixels round the edge";
    EXPECT_EQ(changedElsewhere, 0);
    EXPECT_EQ(after, before) << "the mark stayed after the focus went";
}

class ListRows : public testing::TestWithParam<RowsChange> {};

// The row that was at the top stays there; nothing is selected afterwards.
TEST_P(ListRows, AChangeLeavesTheSameRowAtTheTopAndNoneSelected) {
    const auto window = std::make_unique<MainWindow>(Form1Window(), EventTable{});
    ASSERT_EQ(window->WhyNot(), "");
    std::vector<std::string> rows = Rows(1000);
    window->ShowListRows(rows);
    // A row is selected first, so that finding none selected at the end means something. The top
    // row is set after it, because selecting scrolls the chosen row into view and would move the
    // top.
    SendMessageA(window->List(), LB_SETCURSEL, 700, 0);
    SendMessageA(window->List(), LB_SETTOPINDEX, 500, 0);
    ASSERT_EQ(SendMessageA(window->List(), LB_GETTOPINDEX, 0, 0), 500);

    rows = Changed(rows, GetParam());
    window->ShowListRows(rows);

    ASSERT_EQ(SendMessageA(window->List(), LB_GETCOUNT, 0, 0), static_cast<LRESULT>(rows.size()));
    // Samples both ends and the rows round the old top, where a change above it would show as a
    // shift. LB_GETTEXT is told no buffer size, so the rows must stay shorter than 64 characters.
    for (const int row : {0, 499, 500, 501, static_cast<int>(rows.size()) - 1}) {
        char text[64] = {};
        SendMessageA(window->List(), LB_GETTEXT, row, reinterpret_cast<LPARAM>(text));
        EXPECT_EQ(text, rows[row]) << "row " << row;
    }
    // The expected index comes with the case, since rows added or removed above the top change the
    // number of the row that stays there.
    EXPECT_EQ(SendMessageA(window->List(), LB_GETTOPINDEX, 0, 0), GetParam().topAfter);
    EXPECT_EQ(SendMessageA(window->List(), LB_GETCURSEL, 0, 0), LB_ERR);
}

INSTANTIATE_TEST_SUITE_P(Changes, ListRows, testing::ValuesIn(RowsChanges()));

// The list is drawn by the time its rows are shown: the save that follows
// may wait on a slow disk or a share, and the rows must not wait with it.
TEST(ShownRows, LeaveNothingOfTheListToDraw) {
    const auto window = std::make_unique<MainWindow>(Form1Window(), EventTable{});
    ASSERT_EQ(window->WhyNot(), "");
    window->Show();
    window->ShowListRows(Rows(40));
    EXPECT_FALSE(GetUpdateRect(window->List(), nullptr, FALSE)) << "rows are left to draw";
}

struct LeftAs {
    std::string name;
    int show; // what was done to the window before the later start
};

void PrintTo(const LeftAs& c, std::ostream* out) {
    *out << c.name;
}

class LaterStart : public testing::TestWithParam<LeftAs> {};

// A later start on the same catalogue, with the window left as it was.
TEST_P(LaterStart, BringsTheWindowBackToTheFront) {
    auto window = std::make_unique<MainWindow>(Form1Window(), EventTable{});
    ASSERT_EQ(window->WhyNot(), "");
    // The key holds the case's name, so one case does not meet a claim made under another's.
    const std::string key = "Tarnwell test later start " + GetParam().name;
    const auto noFile = [] { return std::string(); };
    // Nothing else in this test calls BringToFront: if the window comes forward, the later claim
    // has reached this callback.
    SingleWindow first(key, noFile, [&] {
        window->BringToFront();
        return true;
    });
    ASSERT_EQ(first.Claim(), CatalogueClaim::Granted);
    window->Show();
    // Puts the window into the state the case names, after Show has made it visible and before the
    // later claim.
    ShowWindow(window->Handle(), GetParam().show);

    SingleWindow later(key, noFile, [] { return true; });
    EXPECT_EQ(later.Claim(), CatalogueClaim::HandedOver);
    EXPECT_FALSE(IsIconic(window->Handle()));
    EXPECT_TRUE(IsWindowVisible(window->Handle()));
    EXPECT_EQ(GetForegroundWindow(), window->Handle());
    window.reset();
    MSG quit; // the window ended the message loop as it went
    // Left in the queue, the quit message would end the message loop of a later test on this
    // thread.
    PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, LaterStart,
    testing::Values(LeftAs{.name = "shown", .show = SW_SHOW},
                    LeftAs{.name = "minimised", .show = SW_MINIMIZE},
                    LeftAs{.name = "minimised_without_activation", .show = SW_SHOWMINNOACTIVE},
                    LeftAs{.name = "behind_other_windows", .show = SW_SHOWNA}));

class FirstRows : public testing::TestWithParam<int> {};

// The list is filled for the first time here, so unlike in ListRows there is no earlier top row to
// keep. It must not open scrolled to its end.
TEST_P(FirstRows, TheListOpensAtItsFirstRow) {
    const auto window = std::make_unique<MainWindow>(Form1Window(), EventTable{});
    ASSERT_EQ(window->WhyNot(), "");
    window->ShowListRows(Rows(GetParam()));
    EXPECT_EQ(SendMessageA(window->List(), LB_GETTOPINDEX, 0, 0), 0);
}

INSTANTIATE_TEST_SUITE_P(Entries, FirstRows, testing::Values(40, 1000));

// The list as the user's pointer and keys reach it.
class ListBoxAnswers : public testing::TestWithParam<ListBoxCase> {
protected:
    void SetUp() override {
        // Notes which row is selected at the moment the handler runs, so opened lists the rows in
        // the order they were opened.
        window = std::make_unique<MainWindow>(
            Form1Window(), EventTable{{"List1", WindowEvent::DoubleClick, [this] {
                                           opened.push_back(static_cast<int>(SelectedRow()));
                                       }}});
        ASSERT_EQ(window->WhyNot(), "");
        window->ShowListRows(Rows(ListBoxRows));
        window->Show();
        // The focus starts on a button, so that the FocusTheList step changes something.
        SetFocus(FindWindowExA(window->Handle(), nullptr, "Button", nullptr));
    }
    // A shown window ends the message loop as it goes: that end is no
    // later test's.
    void TearDown() override {
        // The window must go first: its end is what puts the quit message into the queue.
        window.reset();
        MSG quit;
        PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    }

    // LB_ERR, which is -1, when no row is selected.
    LRESULT SelectedRow() const { return SendMessageA(window->List(), LB_GETCURSEL, 0, 0); }

    void Mouse(UINT message, int row) {
        const auto height = static_cast<int>(SendMessageA(window->List(), LB_GETITEMHEIGHT, 0, 0));
        const WPARAM keys = message == WM_LBUTTONUP ? 0 : MK_LBUTTON;
        // Aims at the middle of the row, counted from the top of the list's client area. With rows
        // 13 pixels high, row 1 gives 13 + 6 = 19. This is the row's own number only while the
        // list is not scrolled.
        SendMessageA(window->List(), message, keys, MAKELPARAM(20, row * height + height / 2));
    }

    void Click(int row) {
        Mouse(WM_LBUTTONDOWN, row);
        Mouse(WM_LBUTTONUP, row);
    }

    void Key(WPARAM key) {
        SendMessageA(window->List(), WM_KEYDOWN, key, 1);
        SendMessageA(window->List(), WM_KEYUP, key, 0xC0000001);
    }

    void Perform(ListStep step) {
        // The rows end at ListBoxRows heights; this place lies two and a half heights below that,
        // where the list has no row.
        const int below = ListBoxRows + 2;
        switch (step) {
        case ListStep::ClickFirstRow:
            return Click(0);
        case ListStep::ClickSecondRow:
            return Click(1);
        case ListStep::ClickBelowTheRows:
            return Click(below);
        case ListStep::DoubleClickBelowTheRows:
            // A real double-click begins with a whole click, so the list gets press, release,
            // double-click and release in that order.
            Click(below);
            Mouse(WM_LBUTTONDBLCLK, below);
            return Mouse(WM_LBUTTONUP, below);
        case ListStep::FocusTheList:
            SetFocus(window->List());
            return;
        case ListStep::Down:
            return Key(VK_DOWN);
        case ListStep::Up:
            return Key(VK_UP);
        case ListStep::End:
            return Key(VK_END);
        }
    }

    std::unique_ptr<MainWindow> window;
    std::vector<int> opened;
};

TEST_P(ListBoxAnswers, SelectAndOpenAsTheListBoxOfWindowsDoes) {
    // The cases are shared and know no window: they play their steps and read the selection
    // through these two functions.
    PlayListBoxCase(
        GetParam(), [this](ListStep step) { Perform(step); },
        [this] { return static_cast<int>(SelectedRow()); }, opened);
}

INSTANTIATE_TEST_SUITE_P(Cases, ListBoxAnswers, testing::ValuesIn(ListBoxCases()));

// What the layout gives at a screen's DPI.
struct Layout {
    int dpi;
    SIZE client;
    RECT list; // left, top, right, bottom in the client area
    // Negative, as LOGFONT gives the height of the characters rather than of the whole line cell.
    LONG fontHeight;
    SIZE banner;
};

// The second layout is the first times 144 / 96 = 1.5. Where that leaves a half, the smaller
// number stands: the list's right edge 409 gives 613.5 and is 613, its bottom 395 gives 592.5 and
// is 592.
const Layout Layouts[] = {
    {.dpi = 96,
     .client = {418, 464},
     .list = {8, 40, 409, 395},
     .fontHeight = -11,
     .banner = {368, 60}},
    {.dpi = 144,
     .client = {627, 696},
     .list = {12, 60, 613, 592},
     .fontHeight = -16,
     .banner = {552, 90}},
};

// The list's place in the window and the picture's size.
void ExpectControls(const MainWindow& window, const Layout& layout) {
    RECT list{};
    GetWindowRect(window.List(), &list);
    // GetWindowRect answers in screen coordinates; the rectangle is turned into client coordinates
    // as two points, its upper left and lower right corners.
    MapWindowPoints(nullptr, window.Handle(), reinterpret_cast<POINT*>(&list), 2);
    EXPECT_EQ(list.left, layout.list.left);
    EXPECT_EQ(list.top, layout.list.top);
    EXPECT_EQ(list.right, layout.list.right);
    EXPECT_EQ(list.bottom, layout.list.bottom);
    HWND banner = FindWindowExA(window.Handle(), nullptr, "Static", nullptr);
    BITMAP picture{};
    // The bitmap still belongs to the control, so it is measured here and not deleted.
    GetObjectA(reinterpret_cast<HBITMAP>(SendMessageA(banner, STM_GETIMAGE, IMAGE_BITMAP, 0)),
               sizeof picture, &picture);
    EXPECT_EQ(picture.bmWidth, layout.banner.cx);
    EXPECT_EQ(picture.bmHeight, layout.banner.cy);
}

RECT ClientArea(const MainWindow& window) {
    RECT client{};
    GetClientRect(window.Handle(), &client);
    // A client area starts at 0, 0, so right and bottom are its width and height.
    return client;
}

// The test prefix's DPI is named by TARNWELL_EXPECTED_DPI; 96 unless set.
int PrefixDpi() {
    const char* named = std::getenv("TARNWELL_EXPECTED_DPI");
    // A value that is no number comes out as 0, which matches no layout, and the test that looks
    // one up then fails.
    return named != nullptr ? std::atoi(named) : 96;
}

TEST(Dpi, TheWindowItsControlsTheirFontAndThePictureGrowWithTheScreensDpi) {
    const int dpi = PrefixDpi();
    const auto layout = std::find_if(std::begin(Layouts), std::end(Layouts),
                                     [&](const Layout& l) { return l.dpi == dpi; });
    // A DPI with no layout above is a failure, not a skip: the size of the window would go
    // unchecked.
    ASSERT_NE(layout, std::end(Layouts)) << dpi;
    const auto window = std::make_unique<MainWindow>(Form1Window(), EventTable{});
    ASSERT_EQ(window->WhyNot(), "");

    EXPECT_EQ(ClientArea(*window).right, layout->client.cx);
    EXPECT_EQ(ClientArea(*window).bottom, layout->client.cy);
    ExpectControls(*window, *layout);
    LOGFONTA font{};
    // A control that was given no font answers with a null handle; the height then stays 0 and
    // fails the comparison.
    GetObjectA(reinterpret_cast<HFONT>(SendMessageA(window->List(), WM_GETFONT, 0, 0)), sizeof font,
               &font);
    EXPECT_EQ(font.lfHeight, layout->fontHeight);
}

// Moved to a screen of another DPI, as Windows tells a window that follows
// each screen's DPI. Wine has one DPI for every screen, and sizes the
// caption and the stock font by it: only the widths and the controls are
// compared.
TEST(Dpi, TheWindowIsLaidOutAgainOnAScreenOfAnotherDpi) {
    for (const Layout& layout : Layouts) {
        // A new window already has the layout of the prefix's DPI, so only the move to another one
        // shows anything.
        if (layout.dpi == PrefixDpi()) {
            continue;
        }
        SCOPED_TRACE(layout.dpi);
        const auto window = std::make_unique<MainWindow>(Form1Window(), EventTable{});
        ASSERT_EQ(window->WhyNot(), "");
        // The rectangle handed over is the window's present one. The new width can therefore come
        // only from the window's own layout, not from what Windows suggests.
        RECT suggested{};
        GetWindowRect(window->Handle(), &suggested);
        SendMessageA(window->Handle(), WM_DPICHANGED, MAKEWPARAM(layout.dpi, layout.dpi),
                     reinterpret_cast<LPARAM>(&suggested));

        EXPECT_EQ(ClientArea(*window).right, layout.client.cx);
        ExpectControls(*window, layout);
    }
}

// The program file's icon holds larger and smaller renditions for Explorer;
// the window shows the 32-pixel one in its 16 colours, not another scaled.
TEST(WindowIcon, IsTheThirtyTwoPixelSixteenColourImage) {
    const auto window = std::make_unique<MainWindow>(Form1Window(), EventTable{});
    ASSERT_EQ(window->WhyNot(), "");
    ICONINFO icon{};
    // GetIconInfo makes new bitmaps for the caller, which are deleted below before the first
    // assertion on them can leave the test.
    ASSERT_TRUE(GetIconInfo(reinterpret_cast<HICON>(GetClassLongPtrA(window->Handle(), GCLP_HICON)),
                            &icon));
    BITMAPINFO format{};
    // A height of -32 asks for the top row first. At 32 bits a pixel there is no colour table, so
    // the plain BITMAPINFO has room enough.
    format.bmiHeader = {sizeof format.bmiHeader, 32, -32, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    std::vector<RGBQUAD> colours(32 * 32), mask(32 * 32);
    HDC screen = GetDC(nullptr);
    const int colourRows =
        GetDIBits(screen, icon.hbmColor, 0, 32, colours.data(), &format, DIB_RGB_COLORS);
    const int maskRows =
        GetDIBits(screen, icon.hbmMask, 0, 32, mask.data(), &format, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    BITMAP size{};
    GetObjectA(icon.hbmColor, sizeof size, &size);
    DeleteObject(icon.hbmColor);
    DeleteObject(icon.hbmMask);
    ASSERT_EQ(size.bmWidth, 32);
    ASSERT_EQ(size.bmHeight, 32);
    ASSERT_EQ(colourRows, 32);
    ASSERT_EQ(maskRows, 32);
    const auto inPalette = [](const RGBQUAD& c) {
        // The levels found in the standard sixteen colours. Scaling from another size blends
        // neighbours into levels between them: halfway from 0 to 128 is 64, which fails.
        const auto level = [](BYTE v) { return v == 0 || v == 128 || v == 192 || v == 255; };
        return level(c.rgbRed) && level(c.rgbGreen) && level(c.rgbBlue);
    };
    int drawn = 0, outside = 0;
    for (std::size_t i = 0; i < colours.size(); ++i) {
        if (mask[i].rgbRed == 0) { // drawn, not the desktop showing through
            ++drawn;
            outside += inPalette(colours[i]) ? 0 : 1;
        }
    }
    // An icon with nothing drawn would pass the colour check below without testing it.
    EXPECT_GT(drawn, 0);
    EXPECT_EQ(outside, 0) << "of " << drawn << " drawn pixels are in no colour of the palette";
}

// The file of the library whose window procedure a control's class has.
std::string ClassLibrary(HWND control) {
    HMODULE library = nullptr;
    // Looks the module up by an address inside it and leaves its reference count alone, so there
    // is nothing to free. The W function is used because the A one may give a handle in place of
    // the address for a Unicode class.
    GetModuleHandleExA(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        reinterpret_cast<const char*>(GetClassLongPtrW(control, GCLP_WNDPROC)), &library);
    char file[MAX_PATH] = "";
    // If no module holds the address, library is null and this gives the program's own file, which
    // the caller's search does not match.
    GetModuleFileNameA(library, file, sizeof file);
    std::string lower = file;
    // The case of a path may vary, so the caller compares against lower case. The character is
    // taken as unsigned because tolower is undefined for negative values.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// Visual styles come with the common controls of version 6, which Windows
// keeps side by side with the older ones; without them the controls are
// the system's own, from user32.
TEST(VisualStyles, EveryControlIsACommonControlsSixControl) {
    const auto window = std::make_unique<MainWindow>(Form1Window(), EventTable{});
    ASSERT_EQ(window->WhyNot(), "");
    int controls = 0;
    for (HWND control = GetWindow(window->Handle(), GW_CHILD); control != nullptr;
         control = GetWindow(control, GW_HWNDNEXT), ++controls) {
        // The side-by-side folder's name carries the library's name, its key and then its version.
        // The search stops after "6.", so a later update of version 6 matches too.
        EXPECT_NE(
            ClassLibrary(control).find("microsoft.windows.common-controls_6595b64144ccf1df_6."),
            std::string::npos)
            << ClassLibrary(control);
    }
    // Shows that the loop met the controls: with no child window it would have checked nothing.
    EXPECT_EQ(controls, 6);
}

// Tab as the dialog manager takes it, from whichever control has the focus.
void PressTab(HWND window) {
    // The message is built by hand for the focused control: scan code 0x0F and a repeat count of
    // 1. The release below adds the two top bits, which mark a key coming up.
    MSG tab{GetFocus(), WM_KEYDOWN, VK_TAB, 0x000F0001, 0, {}};
    // A failed assertion here leaves only this helper, not the test that called it.
    ASSERT_TRUE(IsDialogMessageA(window, &tab));
    tab.message = WM_KEYUP;
    tab.lParam = static_cast<LPARAM>(0xC00F0001);
    IsDialogMessageA(window, &tab);
}

// Enter presses no button here, so none may look as if it would.
TEST(PushButtons, NeverShowOrHoldTheDefaultButtonFrame) {
    const auto window = std::make_unique<MainWindow>(Form1Window(), EventTable{});
    ASSERT_EQ(window->WhyNot(), "");
    // Shown without Show(), whose window ends the message loop when it goes.
    ShowWindow(window->Handle(), SW_SHOWNORMAL);
    std::vector<HWND> buttons;
    for (HWND control = GetWindow(window->Handle(), GW_CHILD); control != nullptr;
         control = GetWindow(control, GW_HWNDNEXT)) {
        char name[16] = {};
        GetClassNameA(control, name, sizeof name);
        if (std::string(name) == "Button") {
            buttons.push_back(control);
        }
    }
    // Asserted before buttons.front() and buttons[1] are used, and so that the checks below cannot
    // pass on an empty list.
    ASSERT_EQ(buttons.size(), 4u);
    const auto expectPlain = [&](const std::string& after) {
        for (HWND button : buttons) {
            // The style decides how the button is drawn, and the dialog code is what the dialog
            // manager reads to find the default button. A button could be right in one and wrong
            // in the other, so both are checked after each step.
            EXPECT_EQ(GetWindowLongA(button, GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON)
                << after << ", control " << GetDlgCtrlID(button);
            EXPECT_EQ(SendMessageA(button, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON, 0)
                << after << ", control " << GetDlgCtrlID(button);
        }
    };
    SetFocus(buttons.front());
    // Six steps for the six controls, so the focus passes each button and leaves it again.
    for (int step = 1; step <= 6; ++step) { // once round the tab order
        PressTab(window->Handle());
        expectPlain("Tab " + std::to_string(step));
    }
    SetFocus(buttons[1]); // "Delete...", then a click into the list
    SendMessageA(window->List(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
    SendMessageA(window->List(), WM_LBUTTONUP, 0, MAKELPARAM(20, 20));
    expectPlain("a click into the list");
    for (HWND button : buttons) {
        // The dialog manager sends this message to make a button the default; here it is sent
        // directly, whatever had the focus before.
        SendMessageA(button, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    }
    expectPlain("asked for the default style");
}

// The icon and picture to ask for, and the start of the reason the window must then give.
struct Unmakeable {
    std::string name;
    std::string icon;
    std::string banner;
    std::string whyNot;
};

void PrintTo(const Unmakeable& u, std::ostream* out) {
    *out << u.name;
}

class UnmakeableWindow : public testing::TestWithParam<Unmakeable> {};

TEST_P(UnmakeableWindow, IsNotMadeAndSaysWhy) {
    WindowDescription description = Form1Window();
    description.icon = GetParam().icon;
    // The banner is the last control of the description; a control added after it would receive
    // this picture instead.
    description.controls.back().image = GetParam().banner;
    const MainWindow window(description, {});
    // Only the start is compared, since more may follow the reason. A shorter text is no problem
    // for substr and simply does not match.
    EXPECT_EQ(window.WhyNot().substr(0, GetParam().whyNot.size()), GetParam().whyNot)
        << window.WhyNot();
}

// One part is missing in each case while the other keeps a name that exists, so the reason can
// come from that part alone.
INSTANTIATE_TEST_SUITE_P(
    Parts, UnmakeableWindow,
    testing::Values(Unmakeable{.name = "icon",
                               .icon = "missing",
                               .banner = "banner.bmp",
                               .whyNot = "The icon MISSING could not be made"},
                    Unmakeable{.name = "banner",
                               .icon = "tarnwell",
                               .banner = "missing.bmp",
                               .whyNot = "The picture MISSING_BMP could not be made"}));

// The text of the first message box titled Tarnwell, once it opens; the box
// is then closed with its OK button.
std::string TextOfMessageBox() {
    // 400 tries, 25 milliseconds apart, give the box about ten seconds to open.
    for (int waited = 0; waited < 400; ++waited) {
        if (HWND box = FindWindowA("#32770", "Tarnwell")) {
            char text[512] = {};
            // 0xFFFF is the number a message box gives the control that holds its text.
            GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
            // Posted rather than sent, so this thread does not wait for the box to deal with it.
            PostMessageA(box, WM_COMMAND, IDOK, 0);
            return text;
        }
        Sleep(25);
    }
    // Handed back as the text, so that the comparison in the test fails and shows what happened.
    return "no message box opened";
}

TEST(WindowThatCannotBeMade, EndsTheProgramWithABoxThatSaysWhyAndAnErrorStatus) {
    WindowDescription description = Form1Window();
    description.icon = "missing";
    Win32DesktopRuntime runtime;
    runtime.SetApplicationTitle("Tarnwell");
    std::string told;
    // Started before Run, which does not return while its box is open; the reader is the one who
    // closes it.
    std::thread reader([&] { told = TextOfMessageBox(); });

    EXPECT_EQ(runtime.Run(description, {}), 1);

    // told is a plain string written by the other thread, so it may be read only after the join.
    reader.join();
    const std::string why = "Tarnwell cannot open its window.\nThe icon MISSING could not be made";
    EXPECT_EQ(told.substr(0, why.size()), why);
}

struct ShownBox {
    std::wstring text; // without the line breaks the box added
    int width = 0;
    int screenWidth = 0;
};

// The first message box titled Tarnwell, once it opens, as it is shown; the
// box is then closed with its OK button.
ShownBox MeasuredMessageBox() {
    for (int waited = 0; waited < 400; ++waited) {
        if (HWND box = FindWindowW(L"#32770", L"Tarnwell")) {
            ShownBox shown;
            wchar_t text[2048] = {};
            GetDlgItemTextW(box, 0xFFFF, text, 2048);
            for (const wchar_t* c = text; *c != L'\0'; ++c) {
                // The box may break a long value into lines. Leaving out the breaks lets the test
                // compare the text with the message as it was given.
                if (*c != L'\n' && *c != L'\r') {
                    shown.text += *c;
                }
            }
            RECT frame{};
            GetWindowRect(box, &frame);
            shown.width = frame.right - frame.left;
            MONITORINFO monitor{};
            monitor.cbSize = sizeof monitor;
            GetMonitorInfoW(MonitorFromWindow(box, MONITOR_DEFAULTTONEAREST), &monitor);
            // The width of the work area on the box's own screen, which leaves out a taskbar at
            // the side.
            shown.screenWidth = monitor.rcWork.right - monitor.rcWork.left;
            PostMessageW(box, WM_COMMAND, IDOK, 0);
            return shown;
        }
        Sleep(25);
    }
    return {L"no message box opened", 0, 0};
}

// value is what the program is given, in bytes; shown is what the box must display, in wide
// characters.
struct LongValueCase {
    std::string name;
    std::string value;
    std::wstring shown;
};

void PrintTo(const LongValueCase& c, std::ostream* out) {
    *out << c.name;
}

class LongValue : public testing::TestWithParam<LongValueCase> {};

// A line 1 of hundreds of characters, with no blank where the box could
// break it, in a message.
TEST_P(LongValue, IsShownWhole) {
    Win32DesktopRuntime runtime;
    runtime.SetApplicationTitle("Tarnwell");
    ShownBox shown;
    std::thread reader([&] { shown = MeasuredMessageBox(); });
    runtime.ShowMessage("Line 1 \"" + GetParam().value + "\" could not be started.");
    reader.join();

    // The whole text must be there and the box must still fit the screen: cutting the value would
    // fail the first check, widening the box without limit the second.
    EXPECT_EQ(shown.text, L"Line 1 \"" + GetParam().shown + L"\" could not be started.");
    EXPECT_LE(shown.width, shown.screenWidth);
}

INSTANTIATE_TEST_SUITE_P(
    Values, LongValue,
    testing::Values(LongValueCase{.name = "a_long_path",
                                  .value = "C:\\" + std::string(290, 'p') + ".exe",
                                  .shown = L"C:\\" + std::wstring(290, L'p') + L".exe"},
                    LongValueCase{.name = "long_folders",
                                  .value = "D:\\tools\\" + std::string(120, 'a') + "\\" +
                                           std::string(120, 'b') + "\\unzip.exe",
                                  .shown = L"D:\\tools\\" + std::wstring(120, L'a') + L"\\" +
                                           std::wstring(120, L'b') + L"\\unzip.exe"},
                    LongValueCase{.name = "chinese_in_utf8",
                                  .value =
                                      [] {
                                          std::string value;
                                          for (int i = 0; i < 150; ++i) {
                                              // Three bytes make one character in UTF-8, so 150
                                              // rounds give 450 bytes and must be shown as 150
                                              // characters. A break between the bytes of one
                                              // character would spoil it.
                                              value += "\xe4\xb8\xad";
                                          }
                                          return value;
                                      }(),
                                  .shown = std::wstring(150, L'\u4e2d')}));

// A box of the test's, once it opens: what its title bar and its text need
// and what they were given; the box is then closed with its first button.
struct FittedBox {
    int width = 0;
    int titleNeeds = 0;           // the title in the title bars' font, an icon and three buttons
    int buttonOffMiddle = 0;      // how far its button's middle is from the box's
    std::wstring text;            // as the box shows it
    bool softBreakInWord = false; // a line may end inside "read-only"
    bool missingGlyph = false;    // a character of the text has none in the box's font
    bool fixedPitch = false;      // the text's font gives every character one width
    bool textFits = false;        // the text takes no more room in its font than it has
};

FittedBox MeasuredBox(const wchar_t* title) {
    for (int waited = 0; waited < 400; ++waited) {
        HWND box = FindWindowW(L"#32770", title);
        if (box == nullptr || !IsWindowVisible(box)) { // shown once it is laid out
            Sleep(25);
            continue;
        }
        FittedBox fitted;
        RECT frame{};
        GetWindowRect(box, &frame);
        fitted.width = frame.right - frame.left;
        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = sizeof metrics;
        SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
        HDC screen = GetDC(nullptr);
        HFONT captionFont = CreateFontIndirectW(&metrics.lfCaptionFont);
        HGDIOBJ before = SelectObject(screen, captionFont);
        SIZE titleSize{};
        GetTextExtentPoint32W(screen, title, static_cast<int>(wcslen(title)), &titleSize);
        fitted.titleNeeds =
            titleSize.cx + GetSystemMetrics(SM_CXSMICON) + 3 * GetSystemMetrics(SM_CXSIZE);
        wchar_t text[2048] = {};
        GetDlgItemTextW(box, 0xFFFF, text, 2048);
        fitted.text = text;
        SelectObject(screen,
                     reinterpret_cast<HFONT>(SendDlgItemMessageW(box, 0xFFFF, WM_GETFONT, 0, 0)));
        TEXTMETRICW textMetrics{};
        GetTextMetricsW(screen, &textMetrics);
        fitted.fixedPitch = !(textMetrics.tmPitchAndFamily & TMPF_FIXED_PITCH); // so named
        RECT textAt{};
        GetClientRect(GetDlgItem(box, 0xFFFF), &textAt);
        RECT needed = textAt;
        DrawTextW(screen, fitted.text.c_str(), -1, &needed,
                  DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
        fitted.textFits = needed.bottom <= textAt.bottom && needed.right <= textAt.right;
        std::wstring printed; // the line ends have no glyph of their own
        std::copy_if(fitted.text.begin(), fitted.text.end(), std::back_inserter(printed),
                     [](wchar_t c) { return c >= L' '; });
        std::vector<WORD> glyphs(printed.size());
        GetGlyphIndicesW(screen, printed.c_str(), static_cast<int>(printed.size()), glyphs.data(),
                         GGI_MARK_NONEXISTING_GLYPHS);
        fitted.missingGlyph = std::count(glyphs.begin(), glyphs.end(), WORD{0xFFFF}) > 0;
        SelectObject(screen, before);
        DeleteObject(captionFont);
        ReleaseDC(nullptr, screen);
        if (const std::size_t word = fitted.text.find(L"read"); word != std::wstring::npos) {
            std::vector<SCRIPT_LOGATTR> breaks(fitted.text.size());
            SCRIPT_ANALYSIS analysis{};
            ScriptBreak(fitted.text.c_str(), static_cast<int>(fitted.text.size()), &analysis,
                        breaks.data());
            for (std::size_t at = word + 1; at < word + 9 && at < breaks.size(); ++at) {
                fitted.softBreakInWord = fitted.softBreakInWord || breaks[at].fSoftBreak;
            }
        }
        HWND button =
            GetDlgItem(box, IDOK) != nullptr ? GetDlgItem(box, IDOK) : GetDlgItem(box, IDNO);
        RECT client{};
        GetClientRect(box, &client);
        RECT at{};
        GetWindowRect(button, &at);
        MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&at), 2);
        if (GetDlgItem(box, IDOK) != nullptr) {
            // Centred in the client area, or (Wine) in the width of the frame.
            const long middle = (at.left + at.right) / 2;
            fitted.buttonOffMiddle = static_cast<int>(
                std::min(std::abs(middle - client.right / 2), std::abs(middle - fitted.width / 2)));
        }
        PostMessageW(box, WM_COMMAND, GetDlgItem(box, IDOK) != nullptr ? IDOK : IDNO, 0);
        return fitted;
    }
    return {};
}

struct BoxCase {
    std::string name;
    std::string title;
    std::string text;
    UINT type;
    bool inColumns = false;
};

void PrintTo(const BoxCase& c, std::ostream* out) {
    *out << c.name;
}

class Box : public testing::TestWithParam<BoxCase> {};

// A box is wide enough for its whole title, its button still in its middle;
// a word with a hyphen in it stays on one line, with every character shown.
TEST_P(Box, ShowsItsWholeTitleAndKeepsHyphenatedWordsWhole) {
    FittedBox fitted;
    const std::wstring title = Wide(GetParam().title);
    std::thread reader([&] { fitted = MeasuredBox(title.c_str()); });
    ShowBox(nullptr, GetParam().text, GetParam().title, GetParam().type, GetParam().inColumns);
    reader.join();

    ASSERT_GT(fitted.width, 0) << "no box opened";
    EXPECT_GE(fitted.width, fitted.titleNeeds);
    EXPECT_LE(fitted.buttonOffMiddle, 1);
    EXPECT_FALSE(fitted.softBreakInWord) << "a line may end inside \"read-only\"";
    EXPECT_FALSE(fitted.missingGlyph) << "a character has no glyph in the box's font";
    EXPECT_EQ(fitted.fixedPitch, GetParam().inColumns);
    EXPECT_TRUE(fitted.textFits) << "the box's text does not fit in it as it is";
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, Box,
    testing::Values(BoxCase{.name = "a_short_message_with_a_long_title",
                            .title = "Tarnwell By Quorrin, a title longer than its text",
                            .text = "File doesn't exist!",
                            .type = MB_OK},
                    BoxCase{.name = "read_only_in_a_long_message",
                            .title = "Tarnwell",
                            .text = "ziplog.ini is read-only, so Tarnwell leaves it as it is: "
                                    "changes made now cannot be saved, and the list shows them "
                                    "until Tarnwell is closed.",
                            .type = MB_OK},
                    BoxCase{.name = "a_question",
                            .title = "Tarnwell By Quorrin, a title longer than its text",
                            .text = "Save?",
                            .type = MB_YESNO | MB_DEFBUTTON2},
                    BoxCase{.name = "options_in_columns",
                            .title = "Tarnwell",
                            .text = "Usage: tarnwell [--help | --version]\n"
                                    "Shows the catalogue of ZIP archives kept in the ziplog.ini of "
                                    "the current folder;\na double-click on a name opens the "
                                    "archive in the archive program.\n\n"
                                    "  --help     show this help and exit\n"
                                    "  --version  show the version and exit\n",
                            .type = MB_OK | MB_ICONINFORMATION,
                            .inColumns = true}));

struct PromptCase {
    std::string name;
    int button;                       // IDOK or IDCANCEL
    // No value leaves the default in the field, while an empty string clears it; default_kept and
    // emptied differ in this alone.
    std::optional<std::string> typed; // replaces the default before the button
    std::string returned;
    bool forPath = false; // asked as a path, not as a text
};

void PrintTo(const PromptCase& c, std::ostream* out) {
    *out << c.name;
}

class Prompt : public testing::TestWithParam<PromptCase> {};

// Answered from another thread, as a user would, once the prompt is open.
TEST_P(Prompt, GivesBackWhatWasAcceptedAndNothingWhenCancelled) {
    std::atomic<bool> answered = false;
    std::thread user([&] {
        for (int waited = 0; waited < 400; ++waited) {
            if (HWND prompt = FindWindowA("#32770", "ZIP File Entry")) {
                if (GetParam().typed) {
                    // Setting the text waits until the prompt's thread has taken it, so the answer
                    // is in place before the button is posted.
                    SetDlgItemTextA(prompt, TARNWELL_PROMPT_ANSWER, GetParam().typed->c_str());
                }
                PostMessageA(prompt, WM_COMMAND, GetParam().button, 0);
                answered = true;
                return;
            }
            Sleep(25);
        }
    });
    Win32DesktopRuntime runtime;
    // Both kinds of prompt get the same title and default, so the difference in the results comes
    // from how the answer is treated.
    const std::string returned =
        GetParam().forPath
            ? runtime.PromptPath("Enter zip file path", "ZIP File Entry", "c:\\old.zip")
            : runtime.PromptText("Enter zip file path", "ZIP File Entry", "c:\\old.zip");
    user.join();
    // Tells a prompt that was found and answered from one that returned by itself; an empty result
    // alone would not show it.
    EXPECT_TRUE(answered);
    EXPECT_EQ(returned, GetParam().returned);
}

// A line break at the end goes, one inside stays. A pair of quotes round the whole goes only when
// a path is asked for: "C:\a" "b.zip" also begins and ends with a quote, but holds two paths and
// comes back as it was.
INSTANTIATE_TEST_SUITE_P(
    Answers, Prompt,
    testing::Values(
        PromptCase{.name = "cancelled", .button = IDCANCEL, .typed = std::nullopt, .returned = ""},
        PromptCase{.name = "cancelled_after_typing",
                   .button = IDCANCEL,
                   .typed = "d:\\new.zip",
                   .returned = ""},
        PromptCase{.name = "default_kept",
                   .button = IDOK,
                   .typed = std::nullopt,
                   .returned = "c:\\old.zip"},
        PromptCase{
            .name = "typed", .button = IDOK, .typed = "d:\\new.zip", .returned = "d:\\new.zip"},
        PromptCase{.name = "emptied", .button = IDOK, .typed = "", .returned = ""},
        // A path copied from a terminal ends with a line break.
        PromptCase{.name = "a_line_break_at_the_end",
                   .button = IDOK,
                   .typed = "d:\\new.zip\r\n",
                   .returned = "d:\\new.zip"},
        PromptCase{.name = "a_line_break_inside_stays",
                   .button = IDOK,
                   .typed = "d:\\a\r\nb.zip\n",
                   .returned = "d:\\a\r\nb.zip"},
        // As Explorer's "Copy as path" gives it, with a line break when
        // copied from a terminal.
        PromptCase{.name = "a_path_in_quotes",
                   .button = IDOK,
                   .typed = "\"C:\\t2\\a b.zip\"\r\n",
                   .returned = "C:\\t2\\a b.zip",
                   .forPath = true},
        PromptCase{.name = "a_quote_at_one_end_of_a_path_stays",
                   .button = IDOK,
                   .typed = "\"C:\\t2\\a b.zip",
                   .returned = "\"C:\\t2\\a b.zip",
                   .forPath = true},
        PromptCase{.name = "two_quoted_paths_are_not_one",
                   .button = IDOK,
                   .typed = "\"C:\\a\" \"b.zip\"",
                   .returned = "\"C:\\a\" \"b.zip\"",
                   .forPath = true},
        PromptCase{.name = "a_name_in_quotes_keeps_them",
                   .button = IDOK,
                   .typed = "\"Tax papers\"",
                   .returned = "\"Tax papers\""}));

struct CloseBox {
    std::string name;
    bool handled; // a handler is bound to the close box
    bool windowStays;
};

void PrintTo(const CloseBox& c, std::ostream* out) {
    *out << c.name;
}

class WindowCloseBox : public testing::TestWithParam<CloseBox> {};

// The handler decides; the window stays until it ends the program.
TEST_P(WindowCloseBox, ReachesItsHandlerOrClosesTheWindowWhenThereIsNone) {
    int asked = 0;
    EventTable events;
    // Without a handler the table stays empty, and closing falls to the window itself.
    if (GetParam().handled) {
        events.push_back({"Form1", WindowEvent::CloseRequest, [&] { ++asked; }});
    }
    const auto window = std::make_unique<MainWindow>(Form1Window(), events);
    ASSERT_EQ(window->WhyNot(), "");

    SendMessageA(window->Handle(), WM_CLOSE, 0, 0);

    // The handler here only counts and closes nothing, so a window that still exists shows that
    // the request went to the handler and no further.
    EXPECT_EQ(IsWindow(window->Handle()) != FALSE, GetParam().windowStays);
    EXPECT_EQ(asked, GetParam().handled ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Bindings, WindowCloseBox,
    testing::Values(CloseBox{.name = "handled", .handled = true, .windowStays = true},
                    CloseBox{.name = "not_handled", .handled = false, .windowStays = false}));

struct YesOrNo {
    std::string name;
    int button; // clicked, or else
    WPARAM key; // pressed
    bool yes;
    bool withAlt = false; // the key pressed with Alt, as a button's letter
};

void PrintTo(const YesOrNo& c, std::ostream* out) {
    *out << c.name;
}

// What the user at a Yes/No box titled "Tarnwell" saw, once it answered.
struct SeenInBox {
    std::string text;
    bool noIsTheDefault = false;
    bool stayedOpen = false; // for ten seconds after the answer
};

// Waits (ten seconds at most) for the box, then answers it as the case
// says, from another thread while the box runs. A box still open ten
// seconds after is closed with the other answer.
std::thread AnswerTheBox(const YesOrNo& answer, SeenInBox& seen) {
    return std::thread([answer, &seen] {
        for (int waited = 0; waited < 400; ++waited) {
            if (HWND box = FindWindowA("#32770", "Tarnwell")) {
                char text[512] = {};
                GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
                seen.text = text;
                seen.noIsTheDefault =
                    (GetWindowLongA(GetDlgItem(box, IDNO), GWL_STYLE) & BS_DEFPUSHBUTTON) != 0;
                if (answer.withAlt) {
                    // Bit 29: Alt is down.
                    PostMessageA(GetDlgItem(box, IDNO), WM_SYSCHAR, answer.key, 1 << 29);
                } else if (answer.key != 0) {
                    PostMessageA(GetDlgItem(box, IDNO), WM_KEYDOWN, answer.key, 0);
                } else {
                    PostMessageA(box, WM_COMMAND, answer.button, 0);
                }
                for (int closing = 0; closing < 400 && IsWindow(box); ++closing) {
                    Sleep(25);
                }
                if (IsWindow(box)) {
                    seen.stayedOpen = true;
                    PostMessageA(box, WM_COMMAND, answer.yes ? IDNO : IDYES, 0);
                }
                return;
            }
            Sleep(25);
        }
    });
}

class Question : public testing::TestWithParam<YesOrNo> {};

// No is the button Enter presses, and Escape answers No: a hasty key loses
// nothing.
TEST_P(Question, AsksWithYesAndNoAndNoAsTheDefault) {
    Win32DesktopRuntime runtime;
    runtime.SetApplicationTitle("Tarnwell");
    ASSERT_EQ(runtime.ClaimCatalogue("Tarnwell", "ziplog.ini"), CatalogueClaim::Granted);
    SeenInBox seen;
    std::thread user = AnswerTheBox(GetParam(), seen);
    const bool answer = runtime.AskYesOrNo("Close Tarnwell anyway?");
    user.join();
    EXPECT_EQ(answer, GetParam().yes);
    EXPECT_FALSE(seen.stayedOpen) << "the box stayed open after the answer";
    EXPECT_EQ(seen.text, "Close Tarnwell anyway?");
    EXPECT_TRUE(seen.noIsTheDefault);
}

// The box itself closes with the button answered: Escape as No, where
// Windows's own Yes/No box would ignore it and stay open.
TEST_P(Question, BoxClosesWithTheButtonAnswered) {
    SeenInBox seen;
    std::thread user = AnswerTheBox(GetParam(), seen);
    const int button =
        ShowBox(nullptr, "Close Tarnwell anyway?", "Tarnwell", MB_YESNO | MB_DEFBUTTON2);
    user.join();
    EXPECT_FALSE(seen.stayedOpen) << "the box stayed open after the answer";
    EXPECT_EQ(button, GetParam().yes ? IDYES : IDNO);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, Question,
    testing::Values(YesOrNo{.name = "yes", .button = IDYES, .key = 0, .yes = true},
                    YesOrNo{.name = "no", .button = IDNO, .key = 0, .yes = false},
                    YesOrNo{.name = "enter", .button = 0, .key = VK_RETURN, .yes = false},
                    YesOrNo{.name = "escape", .button = 0, .key = VK_ESCAPE, .yes = false},
                    YesOrNo{
                        .name = "alt_y", .button = 0, .key = 'y', .yes = true, .withAlt = true}));

} // namespace

namespace {

// Delivers what is waiting for this thread's windows.
void DeliverMessages() {
    MSG message;
    // Returns as soon as the queue is empty and does not wait for messages still to come.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessageW(&message);
    }
}

// A screen reader's "Open" on a row is a double-click on it, and so is
// refused while a prompt or a message box is open over the window, which a
// box shows by disabling the window it stands over.
TEST(AccessibleRow, OpensOnlyWhileTheWindowTakesInput) {
    int opened = 0;
    MainWindow window(Form1Window(),
                      EventTable{{"List1", WindowEvent::DoubleClick, [&] { ++opened; }}});
    ASSERT_EQ(window.WhyNot(), "");
    window.ShowListRows({"Tax papers", "Holiday photos"});
    // COM must be started on this thread before the list's accessible object is asked for, and is
    // ended again at the bottom of the test.
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    IAccessible* list = nullptr;
    ASSERT_EQ(AccessibleObjectFromWindow(window.List(), static_cast<DWORD>(OBJID_CLIENT),
                                         __uuidof(IAccessible), reinterpret_cast<void**>(&list)),
              S_OK);
    VARIANT secondRow{};
    secondRow.vt = VT_I4;
    // Accessible children are counted from 1, so 2 is the second row, which the list box itself
    // calls row 1 in the check further down.
    secondRow.lVal = 2;

    EnableWindow(window.Handle(), FALSE); // as a box over it does
    EXPECT_EQ(list->accDoDefaultAction(secondRow), E_FAIL) << "the screen reader is not told";
    // The row may be opened by a message still waiting in the queue. Delivering it first makes a
    // count of 0 mean that nothing was opened, not that nothing has arrived yet.
    DeliverMessages();
    EXPECT_EQ(opened, 0) << "opened while a box was open";

    EnableWindow(window.Handle(), TRUE); // the box closed
    EXPECT_EQ(list->accDoDefaultAction(secondRow), S_OK);
    DeliverMessages();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(SendMessageW(window.List(), LB_GETCURSEL, 0, 0), 1);
    // The test holds a reference to the object and gives it back while COM is still running.
    list->Release();
    CoUninitialize();
}

} // namespace
