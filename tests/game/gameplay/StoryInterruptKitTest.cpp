// A quest whose game data in the demo kit asks for the Drabb's interrupt,
// played headless on the story screen with a fake clock: two finds in the
// picture search open the overlay; when its clip has played, the line and
// the click-to-continue cover come in the worlds that speak one, and the
// bonus item as the strip's only entry with the dial once the line closes
// (at once in the worlds that speak none); then the
// player finds the bonus item in time, or lets the dial run out, and in both
// cases the search goes on to its end.
#include "engine/platform/gl/GlRenderSupport.h"
#include "game/gameplay/StoryKitPlay.h"
#include "game/gameplay/StoryScreenTestSupport.h"
#include "support/DemoKit.h"

#include "game/core/GameSession.h"
#include "game/core/Quest.h"
#include "game/core/SearchableObject.h"
#include "game/core/StoryEvent.h"
#include "game/core/TaskType.h"
#include "game/gameplay/HudPanel.h"
#include "game/gameplay/StoryModeScreen.h"
#include "game/gameplay/StoryTaskList.h"
#include "game/gameplay/StoryTeller.h"
#include "game/widgets/HudPanelEntry.h"
#include "game/widgets/MapView.h"
#include "game/widgets/SearchableSprite.h"
#include "game/widgets/VideoSprite.h"
#include "image/FJpegLoader.h"
#include "ui/FFontModule.h"
#include "ui/FImageWidget.h"
#include "ui/FLabel.h"
#include "video/FVideoLoaderModule.h"

#include <gtest/gtest.h>

#include "game/core/SearchListGenerator.h"
#include <deque>
#include <iostream>
#include <string>
#include <vector>

using namespace storytest;

namespace {

struct InterruptCase
{
    int32_t world;
    // The quest's type in the kit's game data.
    int32_t questType;
    // Whether the world speaks a line when the interrupt begins.
    bool line;
    bool foundInTime;
};

class InterruptKitTest : public testing::TestWithParam<InterruptCase>,
                         protected StoryScreenLevel<StoryModeScreen>
{
protected:
    static constexpr int32_t k_frameMs = 50;
    static constexpr FPointI k_field{300, 200};

    void SetUp() override
    {
        if (const std::string why = demokit::missing(DEMO_KIT); !why.empty()) GTEST_SKIP() << why;
        ASSERT_NO_FATAL_FAILURE(demokit::openForDrawing(DEMO_KIT, scratch.path(), graph));
        StoryWorldFiles::leaveTheKitsTables(scratch.path());
    }

    // The kit's own game data, the case's world and quest.
    void startTheQuest()
    {
        const InterruptCase& c = GetParam();
        ASSERT_TRUE(loadKitQuest(c.world, c.questType));
        ASSERT_TRUE(session().currentQuest()->hasInterruption());
        module.showScreen(k_storyModeScreen);
        module.take();
    }

    StoryTaskList& script() { return screen().storyTeller()->script(); }
    int32_t step() { return screen().m_listener != nullptr ? screen().m_listener->step : -9; }

    // Runs frames until `done`, at most `ms`; a story step that may be
    // closed is pressed away on the field as a player would.
    template <class Done> bool runUntil(Done done, int32_t ms)
    {
        for (int32_t t = 0; t < ms && !done(); t += k_frameMs) {
            screen().update(k_frameMs);
            m_clockMs += k_frameMs;
            if (script().isRecordRunning() && screen().m_closeAllowed) pressTheField();
        }
        return done();
    }

    void pressTheField()
    {
        screen().onPointerDown(0, 8, k_field);
        screen().onPointerUp(0, 8, k_field);
    }

    // The task's items a player could press now (the level's hint items
    // are no part of the search).
    std::vector<SearchableSprite*> itemsOnTheMap()
    {
        std::vector<SearchableSprite*> out;
        MapView* map = screen().mapView();
        if (map == nullptr || map->content() == nullptr) return out;
        for (const FRefT<SearchableSprite>& sprite : *screen().getTaskSprites()) {
            if (sprite->isVisible() && !sprite->isHitTestDisabled() && sprite->item() != nullptr &&
                sprite->item()->state() == SearchableObject::k_stateListed)
                out.push_back(sprite.get());
        }
        return out;
    }

    // Presses the sprite at its middle and waits until its find committed.
    bool find(SearchableSprite& sprite)
    {
        SearchableObject* item = sprite.item();
        pressSprite(sprite);
        return runUntil([&] { return item->state() == SearchableObject::k_stateFound; }, 3000);
    }

    int32_t visibleEntries()
    {
        HudPanel& strip = *screen().hudPanel();
        int32_t n = 0;
        for (int32_t k = 0; k < strip.entryCount(); ++k)
            n += strip.entryAt(k)->isVisible() ? 1 : 0;
        return n;
    }

    FImageLoaderModule jpeg{k_slotJpegLoader, &FJpegLoader::load};
    FVideoLoaderModule gw{k_slotGwVideoLoader, ".gwvideo"};
    FFontModule fonts;
    glrender::TestGraph graph;
    int32_t m_clockMs = 0;
};

TEST_P(InterruptKitTest, TheInterruptRunsAndTheSearchGoesOnToItsEnd)
{
    const InterruptCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(startTheQuest());
    StoryModeScreen& s = screen();
    ASSERT_TRUE(runUntil([&] { return session().getCurrentTaskType() == k_taskPictureSearch; }, 5000));
    ASSERT_TRUE(runUntil([&] { return !itemsOnTheMap().empty(); }, 2000));

    // The second find opens the overlay with its clip.
    for (int32_t i = 0; i < 2; ++i)
        ASSERT_TRUE(find(*itemsOnTheMap().front())) << "find " << i;
    ASSERT_TRUE(runUntil([&] { return step() == 1; }, 1000));
    EXPECT_TRUE(s.m_overlayContainer->isVisible());
    auto* overlay = dynamic_cast<VideoSprite*>(static_cast<FWidget*>(s.m_overlayVideo.get()));
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->video().get(), s.m_drabbFoundClip.get());

    // The clip's end: in a world whose story speaks a line, the cover and the
    // line wait for the player's press; where none speaks, nothing waits
    // and the bonus item comes at once.
    ASSERT_TRUE(runUntil([&] { return step() == 3; }, 20000)) << "the overlay's clip never ended";
    EXPECT_FALSE(s.m_overlayContainer->isVisible());
    EXPECT_EQ(s.m_clickCover->isVisible(), c.line);
    EXPECT_EQ(s.isInterruptRunning(), !c.line);
    s.update(k_frameMs);
    EXPECT_EQ(script().isRecordRunning(), c.line);
    if (c.line) {
        EXPECT_EQ(script().runningRecord()->m_trigger, k_eventInterruptBegins);
        pressTheField();
    } else {
        EXPECT_FALSE(s.m_continueLabel->isVisible()) << "a prompt with nothing behind it";
    }
    ASSERT_TRUE(runUntil([&] { return s.isInterruptRunning(); }, 3000)) << "no bonus item came";
    EXPECT_FALSE(s.m_clickCover->isVisible());
    const FRefT<SearchableSprite> bonus = s.getTaskSprites()->back();
    ASSERT_NE(bonus->item(), nullptr);
    ASSERT_TRUE(bonus->item()->isInterruptItem());
    EXPECT_NE(bonus->getImage().get(), nullptr) << "the bonus item has no picture in the kit";
    HudPanel& strip = *s.hudPanel();
    const FRefT<HudPanelEntry> bonusEntry = strip.entryAt(strip.entryCount() - 1);
    EXPECT_EQ(bonusEntry.get(), bonus->panelEntry());
    EXPECT_EQ(visibleEntries(), 1);
    EXPECT_TRUE(bonusEntry->isVisible());
    EXPECT_TRUE(s.m_dialFirstFrame->isVisible());
    EXPECT_EQ(itemsOnTheMap().size(), 1u) << "only the bonus item takes presses";

    if (c.foundInTime) {
        ASSERT_TRUE(find(*bonus));
        ASSERT_TRUE(runUntil([&] { return step() == 0; }, 20000));
        EXPECT_TRUE(s.isInterruptSuccess());
        EXPECT_NE(bonus->item()->state(), SearchableObject::k_stateListed);
        EXPECT_FALSE(bonus->isVisible());
    } else {
        // The dial runs out (60 s in the quest's game data).
        ASSERT_TRUE(runUntil([&] { return !s.isInterruptRunning(); }, 61000));
        EXPECT_FALSE(s.isInterruptSuccess());
        ASSERT_TRUE(runUntil([&] { return step() == 0; }, 20000));
        // The strip shows the search's entries again; the bonus item is
        // retired from the search list.
        EXPECT_GT(visibleEntries(), 1);
        EXPECT_FALSE(bonusEntry->isVisible());
        EXPECT_FALSE(bonus->isVisible());
        EXPECT_EQ(bonus->item()->state(), SearchableObject::k_stateMarked);
    }
    EXPECT_FALSE(s.isInterruptSequenceActive());
    EXPECT_FALSE(s.m_dialFirstFrame->isVisible());

    // The search goes on: every item still listed is found and the task ends.
    for (int32_t round = 0; round < 80 && session().getCurrentTaskType() == k_taskPictureSearch; ++round) {
        const std::vector<SearchableSprite*> left = itemsOnTheMap();
        if (left.empty()) {
            runUntil([] { return false; }, 200);
            continue;
        }
        ASSERT_TRUE(find(*left.front())) << "find " << round << " after the interrupt";
    }
    EXPECT_NE(session().getCurrentTaskType(), k_taskPictureSearch) << "the search never ended";
}

INSTANTIATE_TEST_SUITE_P(KitQuests, InterruptKitTest,
                         testing::Values(InterruptCase{0, 1, false, true}, InterruptCase{0, 1, false, false},
                                         InterruptCase{5, 1, true, true}, InterruptCase{5, 1, true, false}),
                         [](const testing::TestParamInfo<InterruptCase>& info) {
                             return "World" + std::to_string(info.param.world + 1) +
                                    (info.param.foundInTime ? "FoundInTime" : "TimedOut");
                         });

} // namespace
