/*
 * Tests where CascadedFrame puts a new window, given the frames already open, the wanted size, the
 * work area and the step. The parameterised cases share one work area at the screen's origin; a
 * separate test moves the area's corner, so that a restart at 0, 0 would be noticed.
 */
#include "platform/shared/other_catalogues.h"

#include <gtest/gtest.h>

namespace {

using Frames = std::vector<ScreenRect>;
constexpr ScreenRect WorkArea{0, 0, 1024, 768};
constexpr int Width = 420, Height = 490, Step = 20;

struct CascadeCase {
    std::string name;
    Frames open; // the one opened last at the end
    // The expected left and top, or nothing where no frame is to be returned.
    std::optional<std::pair<int, int>> at;
};

void PrintTo(const CascadeCase& c, std::ostream* out) {
    *out << c.name;
}

class Cascade : public testing::TestWithParam<CascadeCase> {};

// A window on another catalogue opens where no other window hides it
// exactly, inside the work area.
TEST_P(Cascade, PutsTheFrameAStepFromTheLastWindowWithinTheWorkArea) {
    const std::optional<ScreenRect> frame =
        CascadedFrame(GetParam().open, Width, Height, WorkArea, Step);
    // Must stop the test on a mismatch, since the expected place is dereferenced below whenever
    // there is a frame.
    ASSERT_EQ(frame.has_value(), GetParam().at.has_value());
    if (frame) {
        EXPECT_EQ(std::make_pair(frame->left, frame->top), *GetParam().at);
        EXPECT_EQ(frame->width, Width);
        EXPECT_EQ(frame->height, Height);
    }
}

// From 300, 160 a step leads to 320, 180, and if that is taken, to 340, 200. From 500, 270 it
// would lead to 520, 290, where the foot at 780 passes 768, so the search restarts at the corner.
INSTANTIATE_TEST_SUITE_P(
    Windows, Cascade,
    testing::Values(CascadeCase{"none_open_the_desktop_places_it", {}, std::nullopt},
                    CascadeCase{"one_open", {{300, 160, Width, Height}}, std::pair{320, 180}},
                    CascadeCase{"from_the_one_opened_last",
                                {{300, 160, Width, Height}, {100, 100, Width, Height}},
                                std::pair{120, 120}},
                    CascadeCase{"past_a_place_another_one_has",
                                {{320, 180, Width, Height}, {300, 160, Width, Height}},
                                std::pair{340, 200}},
                    CascadeCase{"at_the_foot_of_the_work_area_back_to_its_corner",
                                {{500, 270, Width, Height}},
                                std::pair{0, 0}},
                    CascadeCase{"the_corner_taken_a_step_from_it",
                                {{0, 0, Width, Height}, {500, 270, Width, Height}},
                                std::pair{20, 20}}));

// The work area need not start at the screen's corner (a panel at the top
// or at the left).
TEST(CascadeBelowAPanel, StartsAgainAtTheWorkAreasCorner) {
    // A step would give 610, 280, with the right edge at 1030 and the foot at 770, past the area's
    // limits of 1024 and 768.
    const std::optional<ScreenRect> frame =
        CascadedFrame({{590, 260, Width, Height}}, Width, Height, {30, 26, 994, 742}, Step);
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(std::make_pair(frame->left, frame->top), std::make_pair(30, 26));
}

} // namespace
