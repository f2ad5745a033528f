// A level of each of the twelve worlds built headless from the demo kit: the
// world's scene with its tiles over the whole scene and the task's items,
// each with its picture from the kit, placed inside the scene.
#include "engine/platform/gl/GlRenderSupport.h"
#include "game/gameplay/StoryScreenTestSupport.h"
#include "support/DemoKit.h"

#include "game/core/GameSession.h"
#include "game/core/ScreenKind.h"
#include "game/core/SearchListGenerator.h"
#include "game/gameplay/StoryModeScreen.h"
#include "game/widgets/MapTileSprite.h"
#include "game/widgets/MapView.h"
#include "game/widgets/SearchableSprite.h"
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
    MapView* map = s.mapView();
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->tiles().size(), 96u);
    int32_t right = 0;
    int32_t bottom = 0;
    for (const FRefT<MapTileSprite>& tile : map->tiles()) {
        right = std::max(right, tile->rect().right);
        bottom = std::max(bottom, tile->rect().bottom);
    }
    EXPECT_EQ(right, MapView::k_sceneWidth);
    EXPECT_EQ(bottom, MapView::k_sceneHeight);

    ASSERT_NE(s.getTaskSprites(), nullptr);
    ASSERT_FALSE(s.getTaskSprites()->empty());
    for (const FRefT<SearchableSprite>& sprite : *s.getTaskSprites()) {
        const std::string name = sprite->item() != nullptr ? sprite->item()->fileName() : "?";
        // The world's own items, named after it.
        EXPECT_EQ(name.rfind(SearchListGenerator::worldSectionName(world), 0), 0u) << name;
        ASSERT_NE(sprite->getImage().get(), nullptr) << name << " has no picture in the kit";
        const FRectI at = sprite->mapRect();
        EXPECT_LT(at.left, at.right) << name;
        EXPECT_LT(at.top, at.bottom) << name;
        EXPECT_GE(at.left, 0) << name;
        EXPECT_GE(at.top, 0) << name;
        EXPECT_LE(at.right, MapView::k_sceneWidth) << name;
        EXPECT_LE(at.bottom, MapView::k_sceneHeight) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(TwelveWorlds, StoryWorldsKitTest, testing::Range(0, 12));

} // namespace
