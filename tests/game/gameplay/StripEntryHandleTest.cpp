// A completed entry leaves the strip while its item's sprite stays on the map;
// the sprite must then read no entry rather than the freed one.
#include "game/gameplay/StoryScreenTestSupport.h"

#include "game/core/SearchableObject.h"
#include "game/gameplay/HudPanel.h"
#include "game/gameplay/StoryModeScreen.h"
#include "game/widgets/HudPanelEntry.h"
#include "game/widgets/SearchableSprite.h"

#include <gtest/gtest.h>

namespace {

class StripEntryHandleTest : public testing::Test, protected storytest::StoryScreenLevel<StoryModeScreen>
{
};

TEST_F(StripEntryHandleTest, ASpriteWhoseEntryLeftTheStripReadsNoEntry)
{
    start({6});
    StoryModeScreen& s = screen();
    for (int i = 0; i < 200 && s.getTaskSprites()->empty(); ++i)
        s.update(16);
    ASSERT_FALSE(s.getTaskSprites()->empty());
    HudPanel* panel = s.hudPanel();
    ASSERT_NE(panel, nullptr);
    FRefT<SearchableSprite> sprite = s.getTaskSprites()->front();
    SearchableObject* item = sprite->item();
    ASSERT_NE(item, nullptr);
    ASSERT_NE(sprite->panelEntry(), nullptr);
    EXPECT_EQ(sprite->panelEntry(), panel->findEntryByKey(item));
    const int32_t entries = panel->entryCount();

    // Every item of the entry found: the strip drops the entry on a later
    // frame.
    for (SearchableObject* grouped : std::deque<SearchableObject*>(sprite->panelEntry()->items()))
        grouped->setState(SearchableObject::k_stateFound);
    for (int i = 0; i < 50 && panel->entryCount() == entries; ++i)
        s.update(16);
    ASSERT_EQ(panel->entryCount(), entries - 1);
    EXPECT_EQ(panel->findEntryByKey(item), nullptr);

    // The sprite is still on the map; the hint and the click paths read its
    // entry through this and must not reach the freed one.
    ASSERT_NE(sprite.get(), nullptr);
    HudPanelEntry* left = sprite->panelEntry();
    EXPECT_EQ(left, nullptr);
    if (left != nullptr) {
        EXPECT_FALSE(left->isActive());
    }
}

} // namespace
