// The world the map glides to when the phases hand it over points at the
// quest to play next: its tag turns into the looping selected clip with the
// quest type's icon over it, and a press on that icon opens the quest as a
// press on the world does. Drawn from the demo kit (offscreen OpenGL); the
// frame is written beside the PNG that ZIBBO_WORLDMAP_PNG names.
#include "game/worldmap/WorldMapRenderSupport.h"

#include "game/core/Quest.h"
#include "game/widgets/ImageRectFlipped.h"
#include "game/widgets/VideoSprite.h"
#include "image/FImage.h"
#include "ui/FImageWidget.h"
#include "video/FVideo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

// The icons of quest types 0..3.
constexpr int32_t k_selectedTagIcons[4] = {0x10B3, 0x10B4, 0x10B5, 0x10B2};

// A visit of the map whose phases end on one world.
struct SelectedTagCase
{
    const char* name;
    std::vector<int32_t> worlds;
    std::vector<std::pair<int32_t, int32_t>> results;
    // Quests the profile lists as new (presented in the reminder phase).
    std::vector<int32_t> newQuests;
    int32_t shownWorld;
    int32_t questType;
};

const std::vector<SelectedTagCase>& selectedTagCases()
{
    static const std::vector<SelectedTagCase> cases = {
        // A returning player: the orchard's three open quests are restored,
        // the last of them (a type-2 quest) is the one its tag names.
        {"restored", {0, 1}, {{0, 5}, {1, 4}, {2, 3}}, {}, 1, 2},
        // The orchard's type-1 quest is new: it is presented last.
        {"reminder", {0, 1}, {{0, 5}, {1, 4}, {2, 3}}, {4}, 1, 1},
        // The harbour still has a quest open, but the market town's new
        // quest is the one presented: the market town is shown.
        {"two worlds", {0, 1, 2}, {{0, 5}, {1, 5}, {3, 4}, {4, 4}, {5, 4}}, {6}, 2, 0},
    };
    return cases;
}

class WorldMapSelectedTagTest : public WorldMapRenderTest
{
protected:
    // The map of `player` set up as in `c`, entered from the profile menu;
    // its phases have run and the map is handed over.
    WorldMapScreen& enterCase(RenderPlayer& player, const SelectedTagCase& c)
    {
        player.progress(c.worlds, c.results);
        player.profile().setFlag(PlayerProfile::k_receivedGift, true);
        player.profile().newQuests() = c.newQuests;
        WorldMapScreen& map = enter(player, k_profileMenuScreen);
        EXPECT_TRUE(runUntil(map, [&] { return map.mode() == WorldMapScreen::k_modeBrowse; }));
        return map;
    }
};

bool showsSelectedClip(WorldMapScreen& map, const WorldMapNode& node)
{
    return node.m_tag.get() != nullptr &&
           node.m_tag->video().get() == map.asset(WorldMapNode::k_selectedTagClip).get();
}

std::ptrdiff_t childIndexOf(const FWidget& widget)
{
    const std::vector<FWidget*>& children = widget.parent()->children();
    return std::find(children.begin(), children.end(), &widget) - children.begin();
}

FRectI intersectionOf(const FRectI& a, const FRectI& b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

TEST_F(WorldMapSelectedTagTest, TheWorldTheMapGlidesToShowsTheSelectedTagWithItsQuestIcon)
{
    int32_t slot = 0;
    for (const SelectedTagCase& c : selectedTagCases()) {
        SCOPED_TRACE(c.name);
        RenderPlayer player(slot++);
        WorldMapScreen& map = enterCase(player, c);
        ASSERT_EQ(map.mode(), WorldMapScreen::k_modeBrowse);
        frames(map, 2000);

        ASSERT_EQ(map.shownNode(), map.worldNodes()[c.shownWorld].get());
        for (const FRefT<WorldMapNode>& node : map.worldNodes()) {
            const bool shown = node->m_index == c.shownWorld;
            EXPECT_EQ(showsSelectedClip(map, *node), shown) << "world " << node->m_index;
            EXPECT_EQ(node->m_questIcon->isVisible(), shown) << "world " << node->m_index;
        }
        const WorldMapNode& shown = *map.shownNode();
        VideoSprite& tag = *shown.m_tag;
        FImageWidget& icon = *shown.m_questIcon;
        EXPECT_EQ(shown.m_reminderQuest, c.questType);
        EXPECT_EQ(icon.getImage().get(), map.asset(k_selectedTagIcons[c.questType]).get());
        EXPECT_NE(icon.getImage().get(), nullptr);
        EXPECT_TRUE(tag.isVisible());
        EXPECT_EQ(tag.loops(), -1);
        EXPECT_EQ(icon.getWidgetCenter(), tag.getWidgetCenter());
        // The clip lies directly under its icon, over everything else.
        ASSERT_EQ(tag.parent(), icon.parent());
        EXPECT_EQ(childIndexOf(icon), childIndexOf(tag) + 1);

        // The clip keeps playing, frame after frame, for as long as the
        // player browses.
        std::vector<int32_t> seen;
        for (int32_t t = 0; t < 1000; t += 20) {
            frame(map, 20);
            seen.push_back(tag.currentFrame());
        }
        std::sort(seen.begin(), seen.end());
        EXPECT_GT(std::unique(seen.begin(), seen.end()) - seen.begin(), 8);
        EXPECT_TRUE(tag.isPlaying());
        EXPECT_TRUE(showsSelectedClip(map, shown));
    }
}

TEST_F(WorldMapSelectedTagTest, APressOnTheSelectedTagsIconOpensTheScrollOfItsQuest)
{
    const SelectedTagCase& c = selectedTagCases()[2];
    RenderPlayer player(0);
    WorldMapScreen& map = enterCase(player, c);
    // The hand-over's glide ends: a press while it runs is dropped.
    ASSERT_TRUE(runUntil(map, [&] { return !map.isGliding(); }));
    const WorldMapNode& shown = *map.shownNode();
    ASSERT_EQ(shown.m_index, c.shownWorld);

    // A point of the drawn icon that also lies in the icon's press area (its
    // picture's stored part placed at the tag's corner) and above the
    // world's box, so only the icon can take the press.
    const FImageWidget& icon = *shown.m_questIcon;
    const FRectI stored = getImageRectFlipped(icon.getImage().get());
    const FRectI at = shown.m_tag->rect();
    const FRectI pressArea{stored.left + at.left, stored.top + at.top, stored.right + at.left,
                           stored.bottom + at.top};
    FRectI area = intersectionOf(icon.rect(), pressArea);
    area.bottom = std::min(area.bottom, shown.m_box.top);
    ASSERT_LT(area.top, area.bottom) << "the icon does not reach above its world";
    ASSERT_LT(area.left, area.right);
    const FPointI press = windowPointIn(map, area, 1);
    ASSERT_GE(press.x, 0) << "the icon is not on the screen";
    const FPointI local = map.mapContainerWidget()->toChildSpace(press, &map);
    for (const FRefT<WorldMapNode>& node : map.worldNodes())
        ASSERT_FALSE(node->containsPoint(local.x, local.y)) << "world " << node->m_index;

    // The same place at the harbour, whose tag is a plain one, opens nothing.
    const WorldMapNode& harbour = *map.worldNodes()[0];
    ASSERT_TRUE(harbour.m_hasQuestReminder);
    const FRectI plain{harbour.m_tag->rect().left + (area.left - at.left),
                       harbour.m_tag->rect().top + (area.top - at.top),
                       harbour.m_tag->rect().left + (area.right - at.left),
                       std::min(harbour.m_tag->rect().top + (area.bottom - at.top), harbour.m_box.top)};
    const FPointI elsewhere = windowPointIn(map, plain, 1);
    ASSERT_GE(elsewhere.x, 0) << "the harbour's tag is not on the screen";
    map.onPointerMove(0, elsewhere);
    map.onPointerDown(0, 8, elsewhere);
    frame(map, 20);
    map.onPointerUp(0, 8, elsewhere);
    frames(map, 200);
    EXPECT_EQ(map.mode(), WorldMapScreen::k_modeBrowse);

    map.onPointerMove(0, press);
    map.onPointerDown(0, 8, press);
    frame(map, 20);
    map.onPointerUp(0, 8, press);
    EXPECT_EQ(map.mode(), WorldMapScreen::k_modeQuestScroll);
    EXPECT_EQ(player.session.currentWorldIndex(), c.shownWorld);
    EXPECT_EQ(player.session.currentQuestType(), c.questType);
    ASSERT_NE(player.session.currentQuest(), nullptr);
    EXPECT_EQ(player.session.currentQuest()->questId(), 3 * c.shownWorld + c.questType);
    frames(map, 1000);
    EXPECT_TRUE(map.questScrollShown());
}

TEST_F(WorldMapSelectedTagTest, TheSelectedTagDrawsOverItsWorld)
{
    const SelectedTagCase& c = selectedTagCases()[2];
    RenderPlayer player(0);
    WorldMapScreen& map = enterCase(player, c);
    // The hand-over's glide ends: a press while it runs is dropped.
    ASSERT_TRUE(runUntil(map, [&] { return !map.isGliding(); }));
    frames(map, 500);
    drawWorldMapFrame(graph, readBack, map, "selected");
    const std::vector<uint8_t> withIcon = readBack.pixels;

    // Without the icon the pixels under it change: nothing covers it. (The
    // icon's figure leaves a clear margin, so not all of them.)
    FImageWidget& icon = *map.shownNode()->m_questIcon;
    icon.setVisible(false);
    drawWorldMapFrame(graph, readBack, map, "selected-noicon");
    icon.setVisible(true);
    const FPointI offset = map.mapOffset();
    const FRectI r = icon.rect();
    int32_t changed = 0;
    int32_t inside = 0;
    for (int32_t y = std::max(r.top - offset.y, 0); y < std::min(r.bottom - offset.y, 600); ++y)
        for (int32_t x = std::max(r.left - offset.x, 0); x < std::min(r.right - offset.x, 800); ++x) {
            const std::size_t at = (static_cast<std::size_t>(y) * 800 + static_cast<std::size_t>(x)) * 4;
            ++inside;
            if (!std::equal(withIcon.begin() + static_cast<std::ptrdiff_t>(at),
                            withIcon.begin() + static_cast<std::ptrdiff_t>(at) + 3,
                            readBack.pixels.begin() + static_cast<std::ptrdiff_t>(at)))
                ++changed;
        }
    ASSERT_GT(inside, 0) << "the icon is off the screen";
    EXPECT_GT(changed, inside / 5) << changed << " of " << inside << " pixels";
}

} // namespace
