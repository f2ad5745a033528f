// A level of the demo kit's first world played headless on the story screen
// from its first task to its end, with a fake clock only: the player presses
// each item it finds in the live widget tree of the map, each find pops and
// is committed, the search ends, the awards end, and the screen asks for the
// next screen.
#include "engine/platform/gl/GlRenderSupport.h"
#include "game/gameplay/StoryKitPlay.h"
#include "game/gameplay/StoryScreenTestSupport.h"
#include "support/DemoKit.h"

#include "game/core/LevelTimer.h"
#include "game/core/SearchableObject.h"
#include "game/core/TaskType.h"
#include "game/gameplay/StoryModeScreen.h"
#include "game/widgets/HudPanelEntry.h"
#include "game/widgets/MapView.h"
#include "game/widgets/SearchableSprite.h"
#include "image/FJpegLoader.h"
#include "ui/FFontModule.h"
#include "video/FVideoLoaderModule.h"

#include <gtest/gtest.h>

#include <vector>

using namespace storytest;

namespace {

class StoryLevelEndKitTest : public testing::Test, protected StoryScreenLevel<StoryModeScreen>
{
protected:
    void SetUp() override
    {
        if (const std::string why = demokit::missing(DEMO_KIT); !why.empty()) GTEST_SKIP() << why;
        // The kit's own world, screens and media over the test's files.
        ASSERT_NO_FATAL_FAILURE(demokit::openForDrawing(DEMO_KIT, scratch.path(), graph));
    }

    template <class Done> bool runUntil(Done done, int32_t frames = 400, int32_t ms = 16)
    {
        for (int32_t i = 0; i < frames && !done(); ++i)
            screen().update(ms);
        return done();
    }

    // The items a player could press now.
    std::vector<SearchableSprite*> itemsOnTheMap() { return listedSpritesOnTheMap(screen()); }

    FImageLoaderModule jpeg{k_slotJpegLoader, &FJpegLoader::load};
    FVideoLoaderModule gw{k_slotGwVideoLoader, ".gwvideo"};
    FFontModule fonts;
    glrender::TestGraph graph;
};

TEST_F(StoryLevelEndKitTest, TheFirstLevelPlaysFromItsFirstFindToTheWorldMapRequest)
{
    start({k_taskPictureSearch, k_taskAwards});
    StoryModeScreen& s = screen();
    ASSERT_TRUE(runUntil([&] { return session().getCurrentTaskType() == k_taskPictureSearch; }, 20));
    ASSERT_TRUE(runUntil([&] { return !itemsOnTheMap().empty(); }, 20));
    const std::size_t listed = itemsOnTheMap().size();

    // One press at a time, at the middle of the item, released 100 ms later;
    // the next item is looked up again once the last find has popped.
    std::size_t found = 0;
    for (std::size_t round = 0; round < listed + 5; ++round) {
        const std::vector<SearchableSprite*> left = itemsOnTheMap();
        if (left.empty()) break;
        SearchableSprite& sprite = *left.front();
        SearchableObject* item = sprite.item();
        pressSprite(sprite);
        ASSERT_TRUE(runUntil([&] { return item->state() == SearchableObject::k_stateFound; }, 200))
            << "find " << found << " never committed";
        ++found;
    }
    EXPECT_EQ(found, listed);

    ASSERT_TRUE(runUntil([&] { return session().getCurrentTaskType() == k_taskAwards; }));
    ASSERT_TRUE(runUntil([&] { return s.m_awardsViewport->isVisible(); }, 3));
    module.screens.clear();
    s.endTask();
    EXPECT_TRUE(s.m_endImage->isVisible());
    ASSERT_TRUE(runUntil([&] { return !module.screens.empty(); }, 80, 25));
    // The level's end shows the loading screen, which leads to the world map.
    EXPECT_EQ(module.screens, (std::vector<int32_t>{k_loadingScreen}));
    EXPECT_EQ(module.pendingScreen(), k_worldMapScreen);
}

} // namespace
