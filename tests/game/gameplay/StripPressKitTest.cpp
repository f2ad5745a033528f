// A player's press on the strip of a picture search from the demo kit: every
// entry in play answers a press wherever on it the press lands, also on the
// badge of a power-up riding on its item and under the marker of the
// selected entry, which both lie over the entry.
#include "engine/platform/gl/GlRenderSupport.h"
#include "game/gameplay/StoryScreenTestSupport.h"
#include "support/DemoKit.h"

#include "game/core/ActivePowerUp.h"
#include "game/core/GameSession.h"
#include "game/core/PowerUpKind.h"
#include "game/core/TaskType.h"
#include "game/gameplay/HudPanel.h"
#include "game/gameplay/PowerUpView.h"
#include "game/gameplay/StoryModeScreen.h"
#include "game/gameplay/StoryTaskList.h"
#include "game/gameplay/StoryTeller.h"
#include "game/widgets/HudPanelEntry.h"
#include "game/widgets/SearchableSprite.h"
#include "image/FJpegLoader.h"
#include "ui/FFontModule.h"
#include "ui/FImageWidget.h"
#include "video/FVideoLoaderModule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace storytest;

namespace {

constexpr int32_t k_frameMs = 50;

// The middle of the part of `over` that lies on `entry`, in screen
// coordinates; (-1, -1) when they do not meet.
FPointI middleOfOverlap(FWidget& over, FWidget& entry)
{
    const FPointI a = over.getAbsolutePosition();
    const FPointI b = entry.getAbsolutePosition();
    const int32_t left = std::max(a.x, b.x);
    const int32_t top = std::max(a.y, b.y);
    const int32_t right = std::min(a.x + over.width(), b.x + entry.width());
    const int32_t bottom = std::min(a.y + over.height(), b.y + entry.height());
    if (left >= right || top >= bottom) return {-1, -1};
    return {(left + right) / 2, (top + bottom) / 2};
}

class StripPressKitTest : public testing::Test, protected StoryScreenLevel<StoryModeScreen>
{
protected:
    void SetUp() override
    {
        if (const std::string why = demokit::missing(DEMO_KIT); !why.empty()) GTEST_SKIP() << why;
        ASSERT_NO_FATAL_FAILURE(demokit::openForDrawing(DEMO_KIT, scratch.path(), graph));
        StoryWorldFiles::leaveTheKitsTables(scratch.path());
    }

    // The first world's picture hunt of the kit's own game data, up to its
    // strip in play.
    void startThePictureHunt()
    {
        ASSERT_TRUE(loadKitQuest(0, 1));
        module.showScreen(k_storyModeScreen);
        module.take();
        StoryModeScreen& s = screen();
        module.soundNames.push_back({"click", s.hudSound(HudPanelEntry::k_clickSound).get()});
        for (int32_t t = 0; t < 8000 && !(session().getCurrentTaskType() == k_taskPictureSearch &&
                                          !s.getTaskSprites()->empty() && s.hudPanel()->selectedEntry());
             t += k_frameMs)
            s.update(k_frameMs);
        ASSERT_EQ(session().getCurrentTaskType(), k_taskPictureSearch);
        ASSERT_FALSE(s.storyTeller()->script().isRecordRunning());
    }

    // A player's click at `point`; whether an entry's click sound answered.
    bool clickAnswered(const FPointI& point)
    {
        StoryModeScreen& s = screen();
        module.take();
        s.onPointerDown(0, 8, point);
        s.update(k_frameMs);
        s.onPointerUp(0, 8, point);
        const auto calls = module.take();
        return std::find(calls.begin(), calls.end(), "sound click at 63") != calls.end();
    }

    FImageLoaderModule jpeg{k_slotJpegLoader, &FJpegLoader::load};
    FVideoLoaderModule gw{k_slotGwVideoLoader, ".gwvideo"};
    FFontModule fonts;
    glrender::TestGraph graph;
};

TEST_F(StripPressKitTest, APressOnAnEntrysBadgeOrSelectionMarkerReachesTheEntry)
{
    ASSERT_NO_FATAL_FAILURE(startThePictureHunt());
    StoryModeScreen& s = screen();
    HudPanel& strip = *s.hudPanel();
    ASSERT_GE(strip.entryCount(), 2);
    HudPanelEntry& entry = *strip.entryAt(0);
    HudPanelEntry& other = *strip.entryAt(1);
    ASSERT_TRUE(entry.isVisible());
    SearchableSprite* sprite = entry.findFindableSprite();
    ASSERT_NE(sprite, nullptr);
    // The badge of each kind, in turn, on the first entry.
    s.clearOwnedItemQueue();
    for (int32_t kind = k_powerUpThrow; kind <= k_powerUpQuake; ++kind) {
        SCOPED_TRACE("power-up kind " + std::to_string(kind));
        ActivePowerUp record(100 + kind, kind);
        record.setLinkedItem(entry.items().front());
        s.addIndividualPowerUpView(record);
        s.update(k_frameMs);
        PowerUpView* badge = s.getPowerUpViewByUniqueId(100 + kind);
        ASSERT_NE(badge, nullptr);
        ASSERT_TRUE(badge->isVisible());
        const FPointI on = middleOfOverlap(*badge, entry);
        ASSERT_NE(on.x, -1) << "the badge lies on its entry";
        s.setHintTarget(other.findFindableSprite(), 0);
        ASSERT_NE(s.getHintTarget(), sprite);
        EXPECT_TRUE(clickAnswered(on));
        EXPECT_EQ(s.getHintTarget(), sprite);
        EXPECT_EQ(strip.selectedEntry(), &entry);
        s.clearOwnedItemQueue();
    }

    // The selected entry, under the strip's marker.
    ASSERT_EQ(strip.selectedEntry(), &entry);
    FImageWidget* marker = strip.marker();
    ASSERT_NE(marker, nullptr);
    ASSERT_TRUE(marker->isVisible());
    const FPointI onMarker = middleOfOverlap(*marker, entry);
    ASSERT_NE(onMarker.x, -1) << "the marker lies on the selected entry";
    EXPECT_TRUE(clickAnswered(onMarker));
    EXPECT_EQ(s.getHintTarget(), sprite);
}

} // namespace
