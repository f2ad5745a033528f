// The world map drawn from the demo kit through the OpenGL device (offscreen,
// llvmpipe) in each state a player meets: every frame is a picture, and is
// written beside the PNG that ZIBBO_WORLDMAP_PNG names, for people to look at.
#include "engine/platform/gl/GlRenderSupport.h"
#include "support/DemoKit.h"
#include "support/FramePng.h"
#include "support/LabelFit.h"
#include "support/ScratchFileModules.h"

#include "game/GameDataTestSupport.h"
#include "game/worldmap/WorldMapKitSupport.h"
#include "game/worldmap/WorldMapRenderSupport.h"

#include "asset/FAsset.h"
#include "asset/FScreenModule.h"
#include "core/FLocalizedMessages.h"
#include "game/core/GameParams.h"
#include "game/core/GameSession.h"
#include "game/core/PlayerProfile.h"
#include "game/core/ProfileManager.h"
#include "game/core/SaveManager.h"
#include "game/core/ScreenKind.h"
#include "game/factories/GameWidgetFactory.h"
#include "game/factories/ScreenFactory.h"
#include "game/widgets/VideoSprite.h"
#include "game/worldmap/WorldMapNode.h"
#include "game/worldmap/WorldMapScreen.h"
#include "game/worldmap/WorldMapServices.h"
#include "graphics/FDrawContext.h"
#include "image/FImageLoaderModule.h"
#include "image/FJpegLoader.h"
#include "image/FPngLoader.h"
#include "tools/imagewriters/PngWriter.h"
#include "ui/FAssetKinds.h"
#include "ui/FContainer.h"
#include "ui/FFontModule.h"
#include "ui/FLabel.h"
#include "video/FVideoLoaderModule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace GameDataText;

// Whether `a` is drawn after (over) `b`: below the nearest parent they share,
// a's branch comes later among the children, or `b` is a's parent.
bool drawnAbove(const FWidget& a, const FWidget& b)
{
    const auto path = [](const FWidget& w) {
        std::vector<const FWidget*> up;
        for (const FWidget* at = &w; at != nullptr; at = at->parent())
            up.insert(up.begin(), at);
        return up;
    };
    const std::vector<const FWidget*> pa = path(a), pb = path(b);
    std::size_t shared = 0;
    while (shared < pa.size() && shared < pb.size() && pa[shared] == pb[shared])
        ++shared;
    if (shared == 0 || shared == pa.size()) return false;
    if (shared == pb.size()) return true;
    const auto* parent = dynamic_cast<const FContainer*>(pa[shared - 1]);
    if (parent == nullptr) return false;
    const std::vector<FWidget*>& siblings = parent->children();
    const auto at = [&siblings](const FWidget* w) { return std::find(siblings.begin(), siblings.end(), w); };
    return at(pa[shared]) > at(pb[shared]);
}

TEST_F(WorldMapRenderTest, TheMapHandedToThePlayerDrawsWithItsChooserAndScroll)
{
    RenderPlayer player(0);
    // Five worlds open, pieces earned in the first three.
    player.progress({0, 1, 2, 3, 4}, {{0, 5}, {1, 5}, {2, 5}, {3, 5}, {4, 5}, {6, 5}, {5, 2}});
    WorldMapScreen& map = enter(player, k_profileMenuScreen);
    ASSERT_TRUE(runUntil(map, [&] { return map.mode() == WorldMapScreen::k_modeBrowse; }));
    frames(map, 2000);
    drawWorldMapFrame(graph, readBack, map, "");

    // The player points at the market town.
    map.setMapOffset(0, 0);
    const FPointI c = map.worldNodes()[2]->boxCentre();
    map.onPointerMove(0, c);
    frames(map, 1200);
    drawWorldMapFrame(graph, readBack, map, "hover");

    // The chooser of the orchard (all its quests finished), then the scroll.
    map.selectWorld(1);
    ASSERT_TRUE(runUntil(map, [&] { return map.mode() == WorldMapScreen::k_modeQuestChooser; }));
    frames(map, 600);
    drawWorldMapFrame(graph, readBack, map, "chooser");
    map.pickQuest(0);
    // Half unrolled: the rollers part from the middle.
    frames(map, 280);
    drawWorldMapFrame(graph, readBack, map, "unrolling");
    frames(map, 520);
    EXPECT_TRUE(map.questScrollShown());
    drawWorldMapFrame(graph, readBack, map, "scroll");
    // On the open scroll the two buttons stand clear of each other, of the
    // title and the description above them and of both rollers.
    const auto onScreen = [](FWidget& widget) {
        const FPointI at = widget.getAbsolutePosition();
        return FRectI{at.x, at.y, at.x + widget.width(), at.y + widget.height()};
    };
    const auto meet = [](const FRectI& a, const FRectI& b) {
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    };
    const std::pair<const char*, FWidget*> buttons[] = {{"play", map.m_playButton.get()},
                                                        {"close", map.m_closeScrollButton.get()}};
    const std::pair<const char*, FWidget*> others[] = {{"roller A", map.m_scrollRollerA.get()},
                                                       {"roller B", map.m_scrollRollerB.get()},
                                                       {"title", map.m_scrollTitle.get()},
                                                       {"description", map.m_scrollDescription.get()},
                                                       {"close", map.m_closeScrollButton.get()}};
    for (const auto& [button, widget] : buttons) {
        for (const auto& [other, otherWidget] : others) {
            if (widget == otherWidget) continue;
            EXPECT_FALSE(meet(onScreen(*widget), onScreen(*otherWidget))) << button << " meets " << other;
        }
    }
    // Every quest's description of every world, wrapped in the scroll's
    // label, keeps its lines inside the label, and its first line stands
    // whole below the title plate: the line's box (the font's full height,
    // on the screen) starts no higher than the plate's drawn bottom.
    FLabel& description = *map.m_scrollDescription;
    const FString shown = description.text();
    const int32_t plateBottom = onScreen(*map.m_scrollTitle).bottom;
    const FPointI labelAt = description.getAbsolutePosition();
    for (std::size_t quest = 0; quest < map.questDescriptions().size(); ++quest)
        for (const FRef& text : map.questDescriptions()[quest]) {
            ASSERT_NE(text.as<FString>(), nullptr);
            description.setText(*text.as<FString>());
            for (const std::string& fault : labelfit::faults(description, true))
                ADD_FAILURE() << "quest " << quest << ": " << fault;
            ASSERT_FALSE(description.runs().empty())
                << "quest " << quest << ": the description is not laid out";
            const int32_t firstLineTop = labelAt.y + description.caretRect(0).top - description.rect().top;
            EXPECT_GE(firstLineTop, plateBottom)
                << "quest " << quest << ": \"" << description.getLine(0).toUtf8() << "\" starts at "
                << firstLineTop << ", under the title plate that ends at " << plateBottom;
        }
    description.setText(shown);

    // The menu button leaves for the main menu through the loading screen.
    map.onCloseScrollClicked(*map.m_closeScrollButton);
    ASSERT_TRUE(runUntil(map, [&] { return map.mode() == WorldMapScreen::k_modeQuestChooser; }));
    map.closeQuestChooser();
    ASSERT_TRUE(runUntil(map, [&] { return map.mode() == WorldMapScreen::k_modeBrowse; }));
    map.onBackToMenuClicked(*map.m_menuButton);
    EXPECT_TRUE(map.isLeaving());
    EXPECT_EQ(services.pending, k_mainMenuScreen);
    EXPECT_EQ(services.next, k_loadingScreen);
}

TEST_F(WorldMapRenderTest, ThePresentationPhasesDraw)
{
    {
        // Back from the orchard's first quest with three stars: the award.
        RenderPlayer player(1);
        player.progress({0, 1}, {{0, 5}, {3, 3}});
        player.profile().setFlag(PlayerProfile::k_receivedGift, true);
        player.session.structure().setLastResult({3, 1, 4});
        WorldMapScreen& map = enter(player, k_storyModeScreen);
        frames(map, 1200);
        EXPECT_EQ(map.phase(), WorldMapScreen::k_phaseAward);
        drawWorldMapFrame(graph, readBack, map, "award");
    }
    {
        // Five stars in the harbour's second quest: a map piece and the first
        // gift's line.
        RenderPlayer player(2);
        player.progress({0}, {{1, 5}});
        player.session.structure().setLastResult({1, 0, 6});
        WorldMapScreen& map = enter(player, k_storyModeScreen);
        ASSERT_TRUE(runUntil(map, [&] { return speaking(0x1141, map); }));
        frames(map, 400);
        EXPECT_TRUE(map.mapPieceRevealed());
        drawWorldMapFrame(graph, readBack, map, "piece");
    }
    {
        // Back from the harbour's first quest: the guides' story break.
        RenderPlayer player(3);
        player.progress({0}, {{0, 5}});
        player.profile().setFlag(PlayerProfile::k_receivedGift, true);
        player.session.structure().setLastResult({0, 0, 6});
        WorldMapScreen& map = enter(player, k_storyModeScreen);
        ASSERT_TRUE(runUntil(map, [&] {
            return map.phase() == WorldMapScreen::k_phaseStoryBreak && services.voiceLeft >= 0;
        }));
        frames(map, 400);
        drawWorldMapFrame(graph, readBack, map, "story");
        // The second line is the other guide's.
        ASSERT_TRUE(runUntil(map, [&] { return speaking(0x1126, map); }));
        frames(map, 400);
        drawWorldMapFrame(graph, readBack, map, "story2");
    }
    {
        // The orchard has just opened: its lock goes, then its quests are
        // presented one by one.
        RenderPlayer player(4);
        player.progress({0, 1}, {{0, 5}, {1, 4}, {2, 3}});
        player.profile().setFlag(PlayerProfile::k_receivedGift, true);
        player.profile().newWorlds() = {1};
        player.profile().newQuests() = {3, 4, 5};
        WorldMapScreen& map = enter(player, k_profileMenuScreen);
        ASSERT_TRUE(runUntil(map, [&] { return map.phase() == WorldMapScreen::k_phaseNewWorld; }));
        frames(map, 900);
        drawWorldMapFrame(graph, readBack, map, "newworld");
        ASSERT_TRUE(runUntil(map, [&] { return map.phase() == WorldMapScreen::k_phaseQuestReminders; }));
        ASSERT_TRUE(runUntil(map, [&] { return services.voiceLeft >= 0; }));
        frames(map, 400);
        drawWorldMapFrame(graph, readBack, map, "reminder");
    }
    {
        // A long trip waits in the market town.
        RenderPlayer player(5, 8);
        player.progress({0, 1, 2}, {{0, 5}, {3, 5}, {6, 4}});
        player.profile().setFlag(PlayerProfile::k_receivedGift, true);
        player.profile().newQuests() = {8};
        WorldMapScreen& map = enter(player, k_profileMenuScreen);
        ASSERT_TRUE(runUntil(map, [&] { return map.isLongTrip(); }));
        frames(map, 1500);
        drawWorldMapFrame(graph, readBack, map, "trip");
        frames(map, 5000);
        drawWorldMapFrame(graph, readBack, map, "trip2");
        // Once the far place shows, the trip's world still says where to
        // press: its name, its tag and its quest's icon stand on the far
        // place's picture, not under it.
        ASSERT_EQ(map.m_tripArrival->widgetColour() >> 24, 255u) << "the far place shows";
        const WorldMapNode& trip = *map.worldNodes()[2];
        const std::pair<const char*, FWidget*> marks[] = {{"name", trip.m_nameLabel.get()},
                                                          {"tag", trip.m_tag.get()},
                                                          {"quest icon", trip.m_questIcon.get()}};
        for (const auto& [what, widget] : marks) {
            ASSERT_NE(widget, nullptr) << what;
            if (!widget->isVisible()) continue;
            EXPECT_TRUE(drawnAbove(*widget, *map.m_tripArrival))
                << "the " << what << " is under the far place";
        }
        EXPECT_TRUE(trip.m_tag->isVisible());
    }
}

TEST_F(WorldMapRenderTest, TheEndingsDraw)
{
    {
        // The last story quest finished: the game is complete.
        RenderPlayer player(0);
        player.progress({0, 1, 2, 3}, {{0, 5}, {11, 3}});
        player.profile().setFlag(PlayerProfile::k_receivedGift, true);
        player.session.structure().setLastResult({11, 3, 4});
        WorldMapScreen& map = enter(player, k_storyModeScreen);
        ASSERT_TRUE(runUntil(map, [&] { return map.phase() == WorldMapScreen::k_phaseGameComplete; }));
        frames(map, 2000);
        EXPECT_TRUE(map.endingPanel()->isVisible());
        drawWorldMapFrame(graph, readBack, map, "complete");
        ASSERT_TRUE(runUntil(map, [&] { return map.isLeaving(); }));
        EXPECT_EQ(services.pending, 13);
    }
    {
        // Every star of the twelve worlds: the perfect ending, then the map.
        RenderPlayer player(1);
        player.finishEverything();
        WorldMapScreen& map = enter(player, k_profileMenuScreen);
        ASSERT_TRUE(runUntil(map, [&] { return map.phase() == WorldMapScreen::k_phaseGameComplete; }));
        frames(map, 2000);
        EXPECT_TRUE(map.isPerfectEnding());
        drawWorldMapFrame(graph, readBack, map, "ending");
        ASSERT_TRUE(runUntil(map, [&] { return map.mode() == WorldMapScreen::k_modeBrowse; }));
        frames(map, 2000);
        drawWorldMapFrame(graph, readBack, map, "allworlds");
    }
}

// Every world as a player sees it once all are open and every piece is
// earned: its picture, its quest tag, its map pieces and its name each stand
// clear of the others, in the map's own places (the tuning tables of the kit
// and the layout of the screen file).
TEST_F(WorldMapRenderTest, EachWorldsPictureTagPiecesAndNameStandApart)
{
    RenderPlayer player(1);
    player.finishEverything();
    WorldMapScreen& map = enter(player, k_profileMenuScreen);
    ASSERT_TRUE(runUntil(map, [&] { return map.mode() == WorldMapScreen::k_modeBrowse; }));
    ASSERT_EQ(map.worldNodes().size(), 12u);

    const auto overlap = [](const FRectI& a, const FRectI& b) {
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    };
    const auto text = [](const FRectI& r) {
        return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ")-(" + std::to_string(r.right) +
               ", " + std::to_string(r.bottom) + ")";
    };
    for (const FRefT<WorldMapNode>& node : map.worldNodes()) {
        SCOPED_TRACE("world " + std::to_string(node->m_index));
        ASSERT_NE(node->m_anchorSprite, nullptr);
        ASSERT_FALSE(node->m_tag.isNull());
        ASSERT_FALSE(node->m_nameLabel.isNull());
        std::vector<std::pair<std::string, FRectI>> parts = {{"picture", node->m_anchorSprite->rect()},
                                                             {"tag", node->m_tag->rect()},
                                                             {"name", node->m_nameLabel->rect()}};
        for (std::size_t i = 0; i < node->m_mapPieces.size(); ++i)
            parts.emplace_back("piece " + std::to_string(i), node->m_mapPieces[i]->rect());
        for (std::size_t i = 0; i < parts.size(); ++i)
            for (std::size_t j = i + 1; j < parts.size(); ++j)
                EXPECT_FALSE(overlap(parts[i].second, parts[j].second))
                    << parts[i].first << " " << text(parts[i].second) << " overlaps " << parts[j].first << " "
                    << text(parts[j].second);
    }
}

} // namespace

// The window point whose press lands in world `index`'s box, or (-1, -1).
FPointI pressPointOfWorld(WorldMapScreen& map, std::size_t index)
{
    return windowPointIn(map, map.worldNodes()[index]->m_box);
}

// A press and release on world `index`, as the pointer gives them.
void pressWorld(WorldMapScreen& map, std::size_t index)
{
    const FPointI at = pressPointOfWorld(map, index);
    ASSERT_GE(at.x, 0) << "world " << index << " is not on the screen";
    map.onPointerMove(0, at);
    map.onPointerDown(0, 8, at);
    map.update(20);
    map.onPointerUp(0, 8, at);
}

TEST_F(WorldMapRenderTest, BackFromTheFirstQuestAPressOnTheFirstWorldOpensItsQuestsOnceTheMapStandsStill)
{
    // Back from the harbour's first quest, as a new player comes: the
    // phases run until the player may browse.
    RenderPlayer player(0);
    player.progress({0}, {{0, 5}});
    player.profile().setFlag(PlayerProfile::k_receivedGift, true);
    player.session.structure().setLastResult({0, 0, 6});
    WorldMapScreen& map = enter(player, k_storyModeScreen);
    ASSERT_TRUE(runUntil(map, [&] { return map.mode() == WorldMapScreen::k_modeBrowse; }));
    const auto questsOpen = [&map] {
        return map.mode() == WorldMapScreen::k_modeQuestChooser ||
               map.mode() == WorldMapScreen::k_modeQuestScroll;
    };

    // The map still glides to the harbour when browsing begins; a press
    // meanwhile is dropped (it would otherwise start a drag mid-glide).
    ASSERT_TRUE(map.isGliding());
    ASSERT_NO_FATAL_FAILURE(pressWorld(map, 0));
    frames(map, 400);
    EXPECT_FALSE(questsOpen()) << "mode " << map.mode();

    // Once the map stands still, the same press opens the harbour's quest
    // chooser (or the scroll of the quest it reminds of).
    ASSERT_TRUE(runUntil(
        map, [&] { return !map.isGliding(); }, 5000));
    ASSERT_NO_FATAL_FAILURE(pressWorld(map, 0));
    ASSERT_TRUE(runUntil(map, questsOpen, 5000)) << "mode " << map.mode();
}

// The map dragged (and let go to coast) far past each of its edges stops
// with the window on its picture: nothing of the frame's outermost rows and
// columns is left undrawn (the clear colour, pure black), and the map runs
// on to the window's very edge, with no dark strip along it, before any
// drag as after one.
TEST_F(WorldMapRenderTest, DraggedPastEachEdgeTheMapStillFillsTheWindow)
{
    RenderPlayer player(0);
    player.finishEverything();
    WorldMapScreen& map = enter(player, k_profileMenuScreen);
    ASSERT_TRUE(
        runUntil(map, [&] { return map.mode() == WorldMapScreen::k_modeBrowse && !map.isGliding(); }));
    // The lines (rows or columns, by `edge`) of the frame's outer 16 pixels
    // that are darker than half the lines 24 to 64 pixels in: a strip along
    // the edge that is not the map.
    const auto darkLinesAlong = [this](const char* edge) {
        const std::vector<uint8_t>& px = readBack.pixels;
        const bool rows = edge[0] == 't' || edge[0] == 'b';
        const bool far = edge[0] == 'b' || edge[0] == 'r';
        const int32_t size = rows ? 600 : 800, length = rows ? 800 : 600;
        const auto lineLight = [&](int32_t depth) {
            const int32_t line = far ? size - 1 - depth : depth;
            double sum = 0;
            for (int32_t along = 0; along < length; ++along) {
                const int32_t x = rows ? along : line, y = rows ? line : along;
                const std::size_t i = (static_cast<std::size_t>(y) * 800 + static_cast<std::size_t>(x)) * 4;
                sum += contrast::luminance(px[i], px[i + 1], px[i + 2]);
            }
            return sum / length;
        };
        double inside = 0;
        for (int32_t depth = 24; depth < 64; ++depth)
            inside += lineLight(depth) / 40;
        int32_t dark = 0;
        for (int32_t depth = 0; depth < 16; ++depth)
            dark += lineLight(depth) < inside / 2 ? 1 : 0;
        return dark;
    };
    drawWorldMapFrame(graph, readBack, map, "handed-over");
    for (const char* edge : {"left", "right", "top", "bottom"})
        EXPECT_EQ(darkLinesAlong(edge), 0) << "handed over, along the " << edge << " edge at offset "
                                           << map.mapOffset().x << ", " << map.mapOffset().y;
    const auto undrawnOnTheBorder = [this] {
        const std::vector<uint8_t>& px = readBack.pixels;
        const auto undrawn = [&px](int32_t x, int32_t y) {
            const std::size_t i = (static_cast<std::size_t>(y) * 800 + static_cast<std::size_t>(x)) * 4;
            return px[i] == 0 && px[i + 1] == 0 && px[i + 2] == 0;
        };
        int32_t count = 0;
        for (int32_t x = 0; x < 800; ++x)
            count += (undrawn(x, 0) ? 1 : 0) + (undrawn(x, 599) ? 1 : 0);
        for (int32_t y = 0; y < 600; ++y)
            count += (undrawn(0, y) ? 1 : 0) + (undrawn(799, y) ? 1 : 0);
        return count;
    };
    const struct
    {
        const char* edge;
        FPointI move;
    } cases[] = {{"left", {120, 0}}, {"right", {-120, 0}}, {"top", {0, 120}}, {"bottom", {0, -120}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edge);
        FPointI at{400, 300};
        map.onPointerMove(0, at);
        map.onPointerDown(0, 8, at);
        for (int32_t step = 0; step < 25; ++step) {
            at = {at.x + c.move.x, at.y + c.move.y};
            map.onPointerMove(0, at);
            frame(map, 20);
        }
        map.onPointerUp(0, 8, at);
        ASSERT_TRUE(runUntil(
            map, [&] { return map.dragState() == WorldMapScreen::k_dragIdle; }, 5000));
        frames(map, 200);
        drawWorldMapFrame(graph, readBack, map, std::string("edge-") + c.edge);
        EXPECT_EQ(undrawnOnTheBorder(), 0) << "offset " << map.mapOffset().x << ", " << map.mapOffset().y;
        EXPECT_EQ(darkLinesAlong(c.edge), 0) << "offset " << map.mapOffset().x << ", " << map.mapOffset().y;
    }
}

// Wherever the map stands, it shows a map: centred on any world, as the
// glides put it, and pushed to each corner of its scroll limits, no more
// than a quarter of the window is the paper's one flat colour.
TEST_F(WorldMapRenderTest, CentredOnAnyWorldOrAtItsLimitsTheMapShowsLandNotBarePaper)
{
    RenderPlayer player(0);
    player.finishEverything();
    WorldMapScreen& map = enter(player, k_profileMenuScreen);
    ASSERT_TRUE(
        runUntil(map, [&] { return map.mode() == WorldMapScreen::k_modeBrowse && !map.isGliding(); }));
    // The share of the frame's pixels that have its most common colour.
    const auto flatShare = [this] {
        std::map<uint32_t, int32_t> counts;
        const std::vector<uint8_t>& px = readBack.pixels;
        for (std::size_t i = 0; i + 3 < px.size(); i += 4)
            ++counts[uint32_t(px[i]) << 16 | uint32_t(px[i + 1]) << 8 | px[i + 2]];
        int32_t most = 0;
        for (const auto& [colour, count] : counts)
            most = std::max(most, count);
        return static_cast<double>(most) / (800.0 * 600.0);
    };
    for (int32_t world = 0; world < 12; ++world) {
        map.centerAroundLevel(world);
        ASSERT_TRUE(runUntil(
            map, [&] { return !map.isGliding(); }, 10000));
        drawWorldMapFrame(graph, readBack, map, "centred-" + std::to_string(world));
        EXPECT_LT(flatShare(), 0.25) << "centred on world " << world << " at offset " << map.mapOffset().x
                                     << ", " << map.mapOffset().y;
    }
    const FPointI corners[] = {{-100000, -100000}, {100000, -100000}, {-100000, 100000}, {100000, 100000}};
    for (std::size_t k = 0; k < std::size(corners); ++k) {
        map.setMapOffset(corners[k].x, corners[k].y);
        frames(map, 100);
        drawWorldMapFrame(graph, readBack, map, "limit-" + std::to_string(k));
        EXPECT_LT(flatShare(), 0.25) << "at the limit offset " << map.mapOffset().x << ", "
                                     << map.mapOffset().y;
    }
}
