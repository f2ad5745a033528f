// A completed entry leaves the strip while its item's sprite stays on the map;
// the sprite must then read no entry rather than the freed one. The other
// way round, a task's sprites are freed while its entries still slide out:
// the entries must then keep no pointer to them.
#include "game/gameplay/StoryScreenTestSupport.h"

#include "game/core/SearchableObject.h"
#include "game/gameplay/HudPanel.h"
#include "game/gameplay/StoryModeScreen.h"
#include "game/widgets/HudPanelEntry.h"
#include "game/widgets/SearchableSprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

class StripEntryHandleTest : public testing::Test, protected storytest::StoryScreenLevel<StoryModeScreen>
{
protected:
    // Starts the level and runs frames until its first task has placed its
    // sprites; null (with a failure) when it did not, or has no strip.
    HudPanel* startTaskWithSprites(std::vector<int> tasks)
    {
        start(std::move(tasks));
        for (int i = 0; i < 200 && screen().getTaskSprites()->empty(); ++i)
            screen().update(16);
        EXPECT_FALSE(screen().getTaskSprites()->empty());
        HudPanel* panel = screen().hudPanel();
        EXPECT_NE(panel, nullptr);
        return screen().getTaskSprites()->empty() ? nullptr : panel;
    }
};

TEST_F(StripEntryHandleTest, ASpriteWhoseEntryLeftTheStripReadsNoEntry)
{
    HudPanel* panel = startTaskWithSprites({6});
    ASSERT_NE(panel, nullptr);
    StoryModeScreen& s = screen();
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

// A task that ends while its entries are still on the strip frees its
// sprites; the next task's start asked those entries for a sprite to
// deselect, reading freed memory (the address checker runs this).
TEST_F(StripEntryHandleTest, ATasksFreedSpritesAreForgottenByTheEntriesStillOnTheStrip)
{
    HudPanel* panel = startTaskWithSprites({6, 6});
    ASSERT_NE(panel, nullptr);
    StoryModeScreen& s = screen();
    // Only weak handles and addresses: nothing here keeps a sprite alive.
    std::vector<FRefT<SearchableSprite>> gone;
    std::vector<const SearchableSprite*> addresses;
    for (const FRefT<SearchableSprite>& sprite : *s.getTaskSprites()) {
        gone.push_back(sprite->weakHandle());
        addresses.push_back(sprite.get());
    }
    ASSERT_GT(panel->entryCount(), 0);

    s.endTask();
    for (const FRefT<SearchableSprite>& sprite : gone)
        ASSERT_EQ(sprite.get(), nullptr) << "a sprite of the ended task is still alive";
    ASSERT_GT(panel->entryCount(), 0) << "no entry is left on the strip";
    for (int32_t i = 0; i < panel->entryCount(); ++i) {
        for (const SearchableSprite* held : panel->entryAt(i)->sprites())
            EXPECT_EQ(std::find(addresses.begin(), addresses.end(), held), addresses.end())
                << "entry " << i << " still points at a freed sprite";
    }
    // What the next task's start does with the entries.
    panel->deselectPictureEntries();
    for (int i = 0; i < 50; ++i)
        s.update(16);
}

} // namespace
