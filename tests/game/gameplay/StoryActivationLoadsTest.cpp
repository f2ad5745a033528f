// The level's activation and the game module's background loads: what the
// menus queued before the level is dropped, the lines the level's own set-up
// queues load ahead as before.
#include "game/gameplay/StoryScreenTestSupport.h"

#include "asset/FAsset.h"
#include "game/core/GameSession.h"
#include "game/core/ScreenKind.h"
#include "game/gameplay/StoryModeScreen.h"
#include "game/gameplay/StoryModeScreenHelpers.h"
#include "game/worlds/NamedRefMap.h"
#include "game/worlds/WorldScene.h"
#include "ui/FImageWidget.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// A menu's asset whose load is noted.
class MenuQueuedAsset : public FAsset
{
public:
    MenuQueuedAsset(int32_t id, std::vector<int32_t>& loaded) : m_loaded(loaded) { setId(id); }
    // The loads run one at a time on the worker and the test reads the list
    // only once none runs.
    void loadContent() override { m_loaded.push_back(id()); }

private:
    std::vector<int32_t>& m_loaded;
};

class StoryActivationLoadsTest : public testing::Test, protected storytest::StoryScreenLevel<StoryModeScreen>
{
};

TEST_F(StoryActivationLoadsTest, TheLevelDropsTheMenusQueuedLoadsAndKeepsItsOwn)
{
    // The tutorial's steps come with lines that the set-up loads ahead.
    ASSERT_TRUE(loadQuest({0}));
    session().setSpecialQuest(true);
    std::vector<int32_t> loaded;
    std::vector<FRef> menuAssets;
    for (int32_t id = 0; id < 3; ++id) {
        menuAssets.push_back(FAsset::handleFor(engineNew<MenuQueuedAsset>(k_memObject, 9000 + id, loaded)));
        module.queueAssetLoad(menuAssets.back());
    }
    ASSERT_EQ(module.queuedAssetLoads(), 3u);

    module.showScreen(k_storyModeScreen);
    ASSERT_TRUE(screen().isLevelSetUp());
    // What waits now is the level's own.
    const std::size_t own = module.queuedAssetLoads();
    EXPECT_GT(own, 0u);

    for (int frame = 0; frame < 200 && (module.queuedAssetLoads() > 0 || module.isAssetLoadRunning());
         ++frame) {
        module.tick(20);
        for (int spin = 0; spin < 10000 && module.isAssetLoadRunning(); ++spin)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    EXPECT_EQ(module.queuedAssetLoads(), 0u);
    EXPECT_TRUE(loaded.empty());
    for (const FRef& asset : menuAssets)
        EXPECT_FALSE(asset.as<FAsset>()->isLoaded());
}

} // namespace

// The world's background tiles are decoded while the level is built (a
// loading screen builds it on a worker), so that the set-up on the UI thread
// finds them ready; a difference quest, which lays out no tiles, leaves them
// as they were.
TEST_F(StoryActivationLoadsTest, TheBackgroundTilesAreDecodedWhenTheLevelIsBuilt)
{
    struct Case
    {
        int questType;
        bool decoded;
    };
    const Case cases[] = {{1, true}, {StoryModeScreenHelpers::k_storyDifferenceQuest, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.questType);
        ASSERT_TRUE(loadQuest({0}, c.questType));
        const FRefT<FScreen> built = module.buildScreen(k_storyModeScreen);
        auto* level = dynamic_cast<StoryModeScreen*>(built.get());
        ASSERT_NE(level, nullptr);
        const auto* scene = level->worldScene().as<WorldScene>();
        ASSERT_NE(scene, nullptr);
        ASSERT_NE(scene->getBackgroundTiles(), nullptr);
        ASSERT_GT(scene->getBackgroundTiles()->size(), 0u);
        for (const auto& [name, tile] : scene->getBackgroundTiles()->entries()) {
            const auto* asset = static_cast<const FAsset*>(tile.get());
            ASSERT_NE(asset, nullptr) << name;
            EXPECT_EQ(asset->isCompleted(), c.decoded) << name;
        }
    }
}

// The pause backdrop, which the set-up's dimmer shows, is decoded while the
// level is built, for every kind of quest; the backdrop widget holds it
// hidden.
TEST_F(StoryActivationLoadsTest, ThePauseBackdropIsDecodedWhenTheLevelIsBuilt)
{
    for (int questType : {1, StoryModeScreenHelpers::k_storyDifferenceQuest}) {
        SCOPED_TRACE(questType);
        ASSERT_TRUE(loadQuest({0}, questType));
        const FRefT<FScreen> built = module.buildScreen(k_storyModeScreen);
        auto* level = dynamic_cast<StoryModeScreen*>(built.get());
        ASSERT_NE(level, nullptr);
        const auto* picture = level->m_pauseBackdropImage.as<FAsset>();
        ASSERT_NE(picture, nullptr);
        EXPECT_TRUE(picture->isCompleted());
        ASSERT_NE(level->pauseBackdrop(), nullptr);
        EXPECT_EQ(level->pauseBackdrop()->getImage().get(), level->m_pauseBackdropImage.get());
        EXPECT_FALSE(level->pauseBackdrop()->isVisible());
        EXPECT_EQ(picture->users(), 0);
    }
}
