// The scrolling arithmetic: margin, limits, glide steps and the coasting's
// decay.
#include "game/worldmap/WorldMapScroll.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// The margin is 15/32 of the width: 640 x 15 / 32 = 300, 800 gives 375 and 1024 gives 480, so a
// zero width has no margin.
TEST(WorldMapScrollTest, MarginGrowsWithTheWidth)
{
    EXPECT_EQ(WorldMapScroll::margin(640), 300);
    EXPECT_EQ(WorldMapScroll::margin(800), 375);
    EXPECT_EQ(WorldMapScroll::margin(1024), 480);
    EXPECT_EQ(WorldMapScroll::margin(0), 0);
}

TEST(WorldMapScrollTest, ClampKeepsTheWindowOnTheMapPicture)
{
    // The 800 x 600 map grown by its 375-pixel margin: the window's left edge
    // may reach the picture's left edge (-375) and its right edge the
    // picture's right edge (1175 - 800 = 375); likewise in y (975 - 600).
    const FRectI picture{-375, -375, 1175, 975};
    struct Case
    {
        FPointI in;
        FPointF zoom;
        FPointI out;
    };
    // Each limit is the picture's edge times the zoom, less the window's size on the far side. At
    // zoom 2 that is -375 x 2 = -750 and 1175 x 2 - 800 = 1550 across. At zoom 0.25 the near edge
    // is -375 x 0.25 = -93.75, which comes out as -93.
    const Case cases[] = {
        {{0, 0}, {1.0f, 1.0f}, {0, 0}},
        {{-400, 10}, {1.0f, 1.0f}, {-375, 10}},
        {{10, -1000}, {1.0f, 1.0f}, {10, -375}},
        {{2000, 2000}, {1.0f, 1.0f}, {375, 375}},
        {{375, -375}, {1.0f, 1.0f}, {375, -375}},
        {{376, 376}, {1.0f, 1.0f}, {375, 375}},
        // Zoomed in twice, the offset counts zoomed pixels: [-750, 1550] x [-750, 1350].
        {{-5000, 5000}, {2.0f, 2.0f}, {-750, 1350}},
        {{5000, -5000}, {2.0f, 2.0f}, {1550, -750}},
        // Zoomed out so far that the picture is narrower than the window: its
        // near edge stays on the window's.
        {{300, -300}, {0.25f, 0.25f}, {-93, -93}},
    };
    for (const Case& c : cases) {
        const FPointI got = WorldMapScroll::clampOffset(c.in, {800, 600}, picture, c.zoom);
        EXPECT_EQ(got.x, c.out.x) << c.in.x << " at zoom " << c.zoom.x;
        EXPECT_EQ(got.y, c.out.y) << c.in.y << " at zoom " << c.zoom.y;
    }
}

// The offset gains the pointer's way divided by the scale, with no clamping: {-375, 200} moved by
// {0, -400} ends at -200 in y.
TEST(WorldMapScrollTest, ADragMovesTheOffsetByThePointersWayOverTheScale)
{
    struct Case
    {
        FPointI offset;
        FPointI moved;
        FPointF scale;
        FPointI out;
    };
    // The quotient drops its fraction toward zero: 7 / 2 gives 3 and -7 / 2 gives -3, so {10, 10}
    // moves to {13, 7}. Scales below one enlarge the way: 100 / 0.5 = 200 and 50 / 0.25 = 200.
    const Case cases[] = {
        {{0, 0}, {400, 0}, {1.0f, 1.0f}, {400, 0}},     {{-375, 200}, {0, -400}, {1.0f, 1.0f}, {-375, -200}},
        {{10, 10}, {7, -7}, {2.0f, 2.0f}, {13, 7}},     {{10, 10}, {-7, 7}, {2.0f, 2.0f}, {7, 13}},
        {{0, 0}, {100, 50}, {0.5f, 0.25f}, {200, 200}}, {{5, 5}, {0, 0}, {1.25f, 1.25f}, {5, 5}},
    };
    for (const Case& c : cases) {
        const FPointI got = WorldMapScroll::dragOffset(c.offset, c.moved, c.scale);
        EXPECT_EQ(got.x, c.out.x) << c.moved.x << " at scale " << c.scale.x;
        EXPECT_EQ(got.y, c.out.y) << c.moved.y << " at scale " << c.scale.y;
    }
}

// Each step covers 40% of what is left: 1000 x 0.4 = 400, then 600 x 0.4 = 240, then 360 x 0.4 =
// 144.
TEST(WorldMapScrollTest, AGlideOfAThousandPixelsTakesFortyPercentEachStep)
{
    FPointI scroll{0, 0};
    const FPointI target{1000, 0};
    std::vector<int32_t> moves;
    while (true) {
        const FPointI next = WorldMapScroll::glideStep(scroll, target);
        // The glide has ended once a step no longer moves the scroll.
        if (next.x == scroll.x) break;
        moves.push_back(next.x - scroll.x);
        scroll = next;
    }
    ASSERT_GE(moves.size(), 3u);
    EXPECT_EQ(moves[0], 400);
    EXPECT_EQ(moves[1], 240);
    EXPECT_EQ(moves[2], 144);
    // The steps stop within 2 px of the target.
    EXPECT_LE(target.x - scroll.x, 2);
    EXPECT_GE(target.x - scroll.x, 0);
}

// The target is the point times the zoom less half the window. At zoom 1, 500 - 400 = 100 and 400
// - 300 = 100. At zoom {2, 0.5}, 1000 - 801 / 2 = 600 with the half cut to 400, and 200 - 300 =
// -100.
TEST(WorldMapScrollTest, GlideTargetCentresTheMapPoint)
{
    EXPECT_EQ(WorldMapScroll::glideTarget({500, 400}, {1.0f, 1.0f}, {0, 0, 800, 600}).x, 100);
    EXPECT_EQ(WorldMapScroll::glideTarget({500, 400}, {1.0f, 1.0f}, {0, 0, 800, 600}).y, 100);
    EXPECT_EQ(WorldMapScroll::glideTarget({500, 400}, {2.0f, 0.5f}, {0, 0, 801, 601}).x, 600);
    EXPECT_EQ(WorldMapScroll::glideTarget({500, 400}, {2.0f, 0.5f}, {0, 0, 801, 601}).y, -100);
}

// Halving rounds away from zero, and any result under 3 becomes 0: 5 gives 3, 3 gives 2 and so 0,
// 4 gives 2 and so 0. Negative speeds decay the same way.
TEST(WorldMapScrollTest, CoastingHalvesUntilBelowThree)
{
    const std::vector<int32_t> expected{40, 20, 10, 5, 3, 0};
    int32_t v = 40;
    for (std::size_t i = 1; i < expected.size(); ++i) {
        v = WorldMapScroll::decayVelocity(v);
        EXPECT_EQ(v, expected[i]) << i;
    }
    int32_t w = -40;
    for (std::size_t i = 1; i < expected.size(); ++i) {
        w = WorldMapScroll::decayVelocity(w);
        EXPECT_EQ(w, -expected[i]) << i;
    }
    EXPECT_EQ(WorldMapScroll::decayVelocity(0), 0);
    EXPECT_EQ(WorldMapScroll::decayVelocity(5), 3);
    EXPECT_EQ(WorldMapScroll::decayVelocity(4), 0);
}

TEST(WorldMapScrollTest, EveryGlideEndsInsideTheLimits)
{
    // A fixed seed repeats the same 500 runs each time. Each step is clamped as the map clamps it,
    // and a run ends when neither axis moves or after 100 steps.
    std::mt19937 random(14);
    std::uniform_int_distribution<int32_t> coordinate(-5000, 5000);
    const FPointI screen{800, 600};
    const FRectI picture{-375, -375, 1175, 975};
    const FPointF zoom{1.0f, 1.0f};
    for (int run = 0; run < 500; ++run) {
        FPointI scroll =
            WorldMapScroll::clampOffset({coordinate(random), coordinate(random)}, screen, picture, zoom);
        const FPointI target{coordinate(random), coordinate(random)};
        for (int step = 0; step < 100; ++step) {
            const FPointI next =
                WorldMapScroll::clampOffset(WorldMapScroll::glideStep(scroll, target), screen, picture, zoom);
            if (next.x == scroll.x && next.y == scroll.y) break;
            scroll = next;
        }
        EXPECT_GE(scroll.x, -375);
        EXPECT_LE(scroll.x, 375);
        EXPECT_GE(scroll.y, -375);
        EXPECT_LE(scroll.y, 375);
    }
}

} // namespace
