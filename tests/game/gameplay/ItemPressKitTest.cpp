// A player's press on a hidden item of a demo-kit level lands where the item
// is drawn: through the screen's own pointer routing (the map view's zoom and
// scroll, the content's transform, the item's picture and its alpha), a press
// at the heart of the pixels the frame shows of an item finds that item, and
// a press on the scene well away from every item finds nothing. Played on
// the picture hunts of three worlds, at the regular zoom and at the Kids',
// over the places the level's own scrolls take the map to.
#include "engine/platform/gl/GlRenderSupport.h"
#include "game/gameplay/StoryKitPlay.h"
#include "game/gameplay/StoryScreenTestSupport.h"
#include "support/DemoKit.h"

#include "game/core/GameRandom.h"
#include "game/core/GameSession.h"
#include "game/core/SearchableObject.h"
#include "game/core/TaskType.h"
#include "game/gameplay/HudPanel.h"
#include "game/gameplay/StoryModeScreen.h"
#include "game/gameplay/StoryTaskList.h"
#include "game/gameplay/StoryTeller.h"
#include "game/widgets/MapView.h"
#include "game/widgets/SearchableSprite.h"
#include "graphics/FDrawContext.h"
#include "image/FJpegLoader.h"
#include "ui/FFontModule.h"
#include "video/FVideoLoaderModule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

using namespace storytest;

namespace {

constexpr int32_t k_frameMs = 50;
// How deep inside an item's drawn pixels its heart lies: every pixel within
// this distance is drawn by the item too (not an antialiased edge).
constexpr int32_t k_heartDepth = 3;
// How long the map stands still, with no story step up, before a press: the
// dimmer of a step that closed has faded away by then.
constexpr int32_t k_settleMs = 1000;
// How far from every item's rectangle a press "well away" lands.
constexpr int32_t k_awayMargin = 40;

// The drawn pixel of `ink` nearest the middle of its pixels whose
// neighbourhood the item draws too; (-1, -1) when there is none.
FPointI heartOf(const glrender::Ink& ink)
{
    std::vector<bool> inked(800u * 600u, false);
    double cx = 0, cy = 0;
    for (std::size_t i : ink.pixels) {
        inked[i / 4] = true;
        cx += static_cast<double>(i / 4 % 800);
        cy += static_cast<double>(i / 4 / 800);
    }
    if (ink.pixels.empty()) return {-1, -1};
    cx /= static_cast<double>(ink.pixels.size());
    cy /= static_cast<double>(ink.pixels.size());
    const auto deep = [&inked](int32_t x, int32_t y) {
        for (int32_t dy = -k_heartDepth; dy <= k_heartDepth; ++dy)
            for (int32_t dx = -k_heartDepth; dx <= k_heartDepth; ++dx) {
                const int32_t px = x + dx, py = y + dy;
                if (px < 0 || py < 0 || px >= 800 || py >= 600 || !inked[py * 800 + px]) return false;
            }
        return true;
    };
    FPointI best{-1, -1};
    double bestDistance = -1;
    for (std::size_t i : ink.pixels) {
        const auto x = static_cast<int32_t>(i / 4 % 800), y = static_cast<int32_t>(i / 4 / 800);
        const double d = std::hypot(x - cx, y - cy);
        if ((bestDistance < 0 || d < bestDistance) && deep(x, y)) {
            bestDistance = d;
            best = {x, y};
        }
    }
    return best;
}

// (world index, zoom)
class ItemPressKitTest : public testing::TestWithParam<std::tuple<int, float>>,
                         protected StoryScreenLevel<StoryModeScreen>
{
protected:
    void SetUp() override
    {
        if (const std::string why = demokit::missing(DEMO_KIT); !why.empty()) GTEST_SKIP() << why;
        ASSERT_NO_FATAL_FAILURE(demokit::openForDrawing(DEMO_KIT, scratch.path(), graph));
        StoryWorldFiles::leaveTheKitsTables(scratch.path());
    }

    // The world's picture hunt of the kit's own game data, up to its strip
    // in play.
    void startThePictureHunt(int world)
    {
        ASSERT_TRUE(loadKitQuest(world, 1));
        module.showScreen(k_storyModeScreen);
        module.take();
        StoryModeScreen& s = screen();
        // The game's parameters end a penalty after its birds (DizzyBirdMax
        // = 3); the test module reads no parameters.
        s.setPenaltyAutoEnd(3);
        for (int32_t t = 0; t < 8000 && !(session().getCurrentTaskType() == k_taskPictureSearch &&
                                          !s.getTaskSprites()->empty() && s.hudPanel()->selectedEntry());
             t += k_frameMs)
            s.update(k_frameMs);
        ASSERT_EQ(session().getCurrentTaskType(), k_taskPictureSearch);
    }

    void run(int32_t ms)
    {
        for (int32_t t = 0; t < ms; t += k_frameMs)
            screen().update(k_frameMs);
    }

    // A player's quick click at the window point: pressed and released
    // before the next frame, on the map as the frame shows it.
    void click(FPointI at)
    {
        StoryModeScreen& s = screen();
        s.onPointerDown(0, 8, at);
        s.onPointerUp(0, 8, at);
        s.update(k_frameMs);
    }

    // Every item sprite of the map (the hunt's and the hint items).
    std::vector<SearchableSprite*> itemSprites()
    {
        std::vector<SearchableSprite*> out;
        for (FWidget* child : screen().mapView()->content()->children())
            if (auto* sprite = dynamic_cast<SearchableSprite*>(child)) out.push_back(sprite);
        return out;
    }

    // An item's rectangle on the window, through the content's transform.
    FRectI onWindow(const SearchableSprite& sprite)
    {
        FContainer& content = *screen().mapView()->content();
        const FRectI r = sprite.mapRect();
        const FPointF scale = content.scale();
        const FPointI at = content.getAbsolutePosition();
        return {at.x + static_cast<int32_t>(static_cast<float>(r.left) * scale.x),
                at.y + static_cast<int32_t>(static_cast<float>(r.top) * scale.y),
                at.x + static_cast<int32_t>(std::ceil(static_cast<float>(r.right) * scale.x)),
                at.y + static_cast<int32_t>(std::ceil(static_cast<float>(r.bottom) * scale.y))};
    }

    // A point of the map view, clear of the screen's own buttons, the
    // farthest from every visible item; (-1, -1) when none lies k_awayMargin
    // away from them all.
    FPointI wellAway()
    {
        const FRectI view = screen().mapView()->rect();
        std::vector<FRectI> items;
        for (SearchableSprite* sprite : itemSprites())
            if (sprite->isVisible()) items.push_back(onWindow(*sprite));
        FPointI best{-1, -1};
        int32_t bestDistance = k_awayMargin;
        for (int32_t y = view.top + 60; y < view.bottom - 60; y += 8)
            for (int32_t x = view.left + 120; x < view.right - 120; x += 8) {
                int32_t nearest = 1 << 20;
                for (const FRectI& r : items) {
                    const int32_t dx = std::max({r.left - x, 0, x - r.right});
                    const int32_t dy = std::max({r.top - y, 0, y - r.bottom});
                    nearest = std::min(nearest, std::max(dx, dy));
                }
                if (nearest > bestDistance) {
                    bestDistance = nearest;
                    best = {x, y};
                }
            }
        return best;
    }

    int32_t foundCount()
    {
        int32_t found = 0;
        for (SearchableSprite* sprite : itemSprites())
            found += sprite->isFound() ? 1 : 0;
        return found;
    }

    FImageLoaderModule jpeg{k_slotJpegLoader, &FJpegLoader::load};
    FVideoLoaderModule gw{k_slotGwVideoLoader, ".gwvideo"};
    FFontModule fonts;
    glrender::TestGraph graph;
    glrender::ReadBack readBack{application.serviceSlot(k_slotInvalidation), graph};
};

TEST_P(ItemPressKitTest, APressWhereAnItemIsDrawnFindsItAndOneWellAwayFindsNothing)
{
    const auto [world, zoom] = GetParam();
    // The same search list and effects whatever ran before.
    GameRandom::srand(static_cast<uint32_t>(world + 1));
    ASSERT_NO_FATAL_FAILURE(startThePictureHunt(world));
    StoryModeScreen& s = screen();
    MapView& map = *s.mapView();
    map.setZoom(zoom);
    const auto draw = [&s](FDrawContext& context) { s.draw(context); };
    const auto storyStepUp = [&s] { return s.storyTeller()->script().isRecordRunning(); };
    std::vector<uint8_t> with, without;
    int32_t presses = 0;
    for (int32_t round = 0; round < 30 && presses < 6; ++round) {
        // The map comes to rest where the level's own scrolls take it (to
        // the item of the strip's selected entry, after each find), and the
        // story's steps are over (pressed away, as a player does).
        int32_t still = 0;
        for (int32_t t = 0; t < 20000 && still < k_settleMs; t += k_frameMs) {
            s.update(k_frameMs);
            still = map.isAutoScrolling() || storyStepUp() ? 0 : still + k_frameMs;
            // A step whose line is not heard waits for the player's press.
            if (storyStepUp() && t % 1500 == 0)
                if (const FPointI away = wellAway(); away.x >= 0) click(away);
        }
        if (still < k_settleMs) continue;
        const FPointI content = map.content()->getAbsolutePosition();
        SCOPED_TRACE("zoom " + std::to_string(map.content()->scale().x) + ", content at " +
                     std::to_string(content.x) + ", " + std::to_string(content.y));

        if (const FPointI away = wellAway(); away.x >= 0) {
            const int32_t before = foundCount();
            click(away);
            EXPECT_EQ(foundCount(), before) << "a press at " << away.x << ", " << away.y << " found an item";
        }

        SearchableSprite* offered = nullptr;
        bool pressed = false;
        for (SearchableSprite* sprite : listedSpritesOnTheMap(s)) {
            // Only the items the level offers now (an interrupt holds back
            // all but its own).
            if (sprite->isHitTestDisabled()) continue;
            if (offered == nullptr) offered = sprite;
            const glrender::Ink ink = glrender::inkOf(graph, readBack, *sprite, draw, with, without);
            const FPointI heart = heartOf(ink);
            if (heart.x < 0 || !map.containsAbsolutePoint(heart)) continue;
            pressed = true;
            const std::string name = sprite->item()->fileName();
            EXPECT_EQ(s.topmostChildAt(heart), &map) << "something over the map takes the press on " << name;
            const int32_t before = foundCount();
            click(heart);
            ++presses;
            EXPECT_TRUE(sprite->isFound())
                << name << " drawn at " << ink.left << ", " << ink.top << " - " << ink.right << ", "
                << ink.bottom << ", pressed at " << heart.x << ", " << heart.y;
            EXPECT_EQ(foundCount(), before + 1) << "the press on " << name << " found something else";
            break;
        }
        // None shows: the map goes to one, as a press on its strip entry
        // takes it there.
        if (!pressed && offered != nullptr) s.setHintTarget(offered, 0);
    }
    EXPECT_EQ(presses, 6) << "the level showed too few items to press";
}

INSTANTIATE_TEST_SUITE_P(PictureHunts, ItemPressKitTest,
                         testing::Combine(testing::Values(0, 5, 8), testing::Values(0.75f, 1.0f)));

} // namespace
