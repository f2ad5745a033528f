// A level of each of the twelve worlds built headless from the demo kit: the
// world's scene with its tiles over the whole scene and the task's items,
// each with its picture from the kit, placed inside the scene.
#include "engine/platform/gl/GlRenderSupport.h"
#include "game/gameplay/StoryKitLevelChecks.h"
#include "game/gameplay/StoryScreenTestSupport.h"
#include "support/DemoKit.h"

#include "game/core/GameSession.h"
#include "game/core/ScreenKind.h"
#include "game/core/SearchListGenerator.h"
#include "game/gameplay/StoryModeScreen.h"
#include "game/widgets/MapAnimationSprite.h"
#include "game/widgets/MapView.h"
#include "game/worlds/WorldScene.h"
#include "image/FJpegLoader.h"
#include "ui/FFontModule.h"
#include "video/FVideoLoaderModule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace storytest;

namespace {

class StoryWorldsKitTest : public testing::TestWithParam<int>, protected StoryScreenLevel<StoryModeScreen>
{
protected:
    void SetUp() override
    {
        if (const std::string why = demokit::missing(DEMO_KIT); !why.empty()) GTEST_SKIP() << why;
        ASSERT_NO_FATAL_FAILURE(demokit::openForDrawing(DEMO_KIT, scratch.path(), graph));
        StoryWorldFiles::leaveTheKitsTables(scratch.path());
    }

    // Starts a level of the picture and Zibbo tasks in world `world` (0-based).
    void startInWorld(int world)
    {
        ASSERT_TRUE(loadQuest({6, 18}));
        GameDataText::QuestText quest;
        quest.tasks = {6, 18};
        std::vector<std::vector<std::string>> quests(static_cast<size_t>(world) + 1);
        quests.back().push_back(GameDataText::quest(quest));
        GameSession& game = session();
        game.loadGameStructure(xmlStream(GameDataText::gameData(quests)));
        game.setMode(0);
        game.setCurrentWorld(world, &game.structure().worlds()[static_cast<size_t>(world)]);
        game.selectQuest(1);
        module.showScreen(k_storyModeScreen);
        module.take();
    }

    FImageLoaderModule jpeg{k_slotJpegLoader, &FJpegLoader::load};
    FVideoLoaderModule gw{k_slotGwVideoLoader, ".gwvideo"};
    FFontModule fonts;
    glrender::TestGraph graph;
};

TEST_P(StoryWorldsKitTest, ALevelOfTheWorldHasItsSceneAndItems)
{
    const int world = GetParam();
    ASSERT_NO_FATAL_FAILURE(startInWorld(world));
    StoryModeScreen& s = screen();
    for (int t = 0; t < 200; t += 20)
        s.update(20);

    EXPECT_NE(s.worldScene().as<WorldScene>(), nullptr);
    // The world's own items, named after it.
    expectTheSceneAndItsItems(s, SearchListGenerator::worldSectionName(world));
}

// The world's ambient animations stand apart over the whole scene, not
// crowded into one corner of it.
TEST_P(StoryWorldsKitTest, TheWorldsAnimationsAreSpreadOverItsScene)
{
    ASSERT_NO_FATAL_FAILURE(startInWorld(GetParam()));
    StoryModeScreen& s = screen();
    s.update(20);
    MapView* map = s.mapView();
    ASSERT_NE(map, nullptr);
    std::vector<FRectI> placed;
    for (FWidget* child : map->content()->children())
        if (dynamic_cast<MapAnimationSprite*>(child) != nullptr) placed.push_back(child->rect());
    ASSERT_GT(placed.size(), 3u);
    int32_t right = 0;
    int32_t bottom = 0;
    for (const FRectI& r : placed) {
        EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= MapView::k_sceneWidth &&
                    r.bottom <= MapView::k_sceneHeight)
            << r.left << "," << r.top << " leaves the scene";
        right = std::max(right, r.right);
        bottom = std::max(bottom, r.bottom);
    }
    EXPECT_GT(right, MapView::k_sceneWidth * 3 / 4);
    EXPECT_GT(bottom, MapView::k_sceneHeight * 3 / 4);
}

INSTANTIATE_TEST_SUITE_P(TwelveWorlds, StoryWorldsKitTest, testing::Range(0, 12));

} // namespace
