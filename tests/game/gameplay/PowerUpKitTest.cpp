// Every power-up kind in a level of the demo kit: the kit's own game data
// (the first world's picture hunt, whose quest attaches power-ups to items),
// its world and its folder 6, on the story screen with a fake clock. Each kind
// is fired through the session's records and slot, runs its effect to its end
// (by itself, or by the clicks and moves it asks for) and leaves nothing
// behind. Drawn through the OpenGL device (offscreen, llvmpipe); with
// ZIBBO_GAMEPLAY_PNG_DIR set, each kind's effect is written there as
// "powerup-<kind>.png".
#include "engine/platform/gl/GlRenderSupport.h"
#include "game/gameplay/StoryScreenTestSupport.h"
#include "support/DemoKit.h"
#include "support/FramePng.h"

#include "game/core/ActivePowerUp.h"
#include "game/core/GameSession.h"
#include "game/core/PowerUpKind.h"
#include "game/core/TaskType.h"
#include "game/gameplay/CoverPowerUpView.h"
#include "game/gameplay/HudPanel.h"
#include "game/gameplay/PowerUpView.h"
#include "game/gameplay/StoryModeScreen.h"
#include "game/widgets/HudPanelEntry.h"
#include "game/widgets/MapView.h"
#include "game/widgets/SearchableSprite.h"
#include "graphics/FDrawContext.h"
#include "tools/imagewriters/PngWriter.h"
#include "ui/FContainer.h"
#include "ui/FImageWidget.h"
#include "ui/FLabel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

using namespace storytest;

namespace {

class KitPowerUpScreen : public StoryModeScreen
{
public:
    using StoryModeScreen::m_flipState;
};

class KitPowerUpTest : public testing::Test, protected StoryScreenLevel<KitPowerUpScreen>
{
protected:
    static constexpr int32_t k_frameMs = 10;
    // The first world's picture hunt (quest type 1).
    static constexpr int k_pictureHunt = 1;

    void SetUp() override
    {
        if (const std::string why = demokit::missing(DEMO_KIT); !why.empty()) GTEST_SKIP() << why;
        ASSERT_NO_FATAL_FAILURE(demokit::openForDrawing(DEMO_KIT, scratch.path(), graph));
        // The kit's own game data, as the splash screen loads it.
        std::ifstream in(scratch.path() / assetFileName(12, 6650, ".xml"), std::ios::binary);
        ASSERT_TRUE(in.good());
        std::ostringstream data;
        data << in.rdbuf();
        module.run();
        module.getSaveManager()->attachDefaultFileSystem();
        module.initSaveData();
        ASSERT_NE(module.getGameSession().get(), nullptr);
        GameSession& play = session();
        play.loadGameStructure(xmlStream(data.str()));
        play.setMode(0);
        play.setCurrentWorld(0, &play.structure().worlds()[0]);
        play.selectQuest(k_pictureHunt);
        module.showScreen(k_storyModeScreen);
        module.take();
        run(500);
        ASSERT_EQ(play.getCurrentTaskType(), k_taskPictureSearch);
        ASSERT_FALSE(screen().getTaskSprites()->empty());
    }

    void run(int32_t ms)
    {
        for (int32_t t = 0; t < ms; t += k_frameMs)
            screen().update(k_frameMs);
    }
    int32_t viewsOf(int32_t uniqueId)
    {
        const std::deque<PowerUpView*>& views = screen().powerUpViews();
        return static_cast<int32_t>(std::count_if(
            views.begin(), views.end(), [&](const PowerUpView* v) { return v->uniqueId() == uniqueId; }));
    }
    // A press and release on the map, away from the strip.
    void clickMap(FPointI at)
    {
        screen().onPointerDown(0, 8, at);
        screen().update(k_frameMs);
        screen().onPointerUp(0, 8, at);
    }
    // Finds a listed item of the task other than `except` by pressing it, as
    // a player does; false when none is left.
    bool findAnItem(const SearchableObject* except = nullptr)
    {
        const std::deque<FRefT<SearchableSprite>> sprites = *screen().getTaskSprites();
        for (const FRefT<SearchableSprite>& sprite : sprites) {
            SearchableObject* item = sprite->item();
            if (item == nullptr || item == except || item->state() != SearchableObject::k_stateListed)
                continue;
            findSprite(*sprite);
            return true;
        }
        return false;
    }
    void findSprite(SearchableSprite& sprite)
    {
        const FPointI centre = FWidget::getRectCenter(sprite.rect());
        sprite.onPointerDown(0, 8, centre);
        sprite.update(100);
        sprite.onPointerUp(0, 8, centre);
    }
    SearchableSprite* spriteOf(const SearchableObject* item)
    {
        for (const FRefT<SearchableSprite>& sprite : *screen().getTaskSprites())
            if (sprite->item() == item) return sprite.get();
        return nullptr;
    }

    // Draws the screen, checks that the frame is a picture and writes it.
    void drawAndKeep(const std::string& name)
    {
        glrender::paintFrame(graph, readBack, [&](FDrawContext& context) { screen().draw(context); });
        ASSERT_EQ(readBack.pixels.size(), 800u * 600u * 4u);
        EXPECT_GT(glrender::sampledColours(readBack.pixels), 20u) << name;
        if (const char* out = std::getenv("ZIBBO_GAMEPLAY_PNG_DIR")) {
            framepng::write(readBack.pixels, (std::filesystem::path(out) / name).string());
        }
    }

    // Where a widget comes in the frame's drawing: the visible widgets of the
    // screen in the order they are drawn (a parent before its children); -1
    // when it is not drawn.
    int32_t drawPosition(const FWidget* wanted)
    {
        std::vector<const FWidget*> order;
        std::function<void(FWidget&)> walk = [&](FWidget& widget) {
            if (!widget.isVisible()) return;
            order.push_back(&widget);
            if (auto* container = dynamic_cast<FContainer*>(&widget))
                for (FWidget* child : container->children())
                    walk(*child);
        };
        walk(screen());
        const auto found = std::find(order.begin(), order.end(), wanted);
        return found == order.end() ? -1 : static_cast<int32_t>(found - order.begin());
    }

    // Nothing of an effect is left: the map takes input, stands still and
    // upright.
    void expectTheMapFree()
    {
        KitPowerUpScreen& s = screen();
        EXPECT_FALSE(s.quakeTimer().isActive()) << "the quake is off";
        EXPECT_EQ(s.m_flipState, KitPowerUpScreen::k_flipUpright);
        ASSERT_NE(s.mapView(), nullptr);
        EXPECT_FALSE(s.mapView()->isInputBlocked()) << "the map is unlocked";
        EXPECT_FALSE(s.isStunned(0));
    }

    demokit::Loaders loaders;
    glrender::TestGraph graph;
    glrender::ReadBack readBack{application.serviceSlot(k_slotInvalidation), graph};
};

// The quest attaches its power-ups to items of the hunt, each with its badge;
// finding such an item fires its power-up, which
// launches from the item's entry and ends by itself.
TEST_F(KitPowerUpTest, FindingAnItemFiresItsPowerUpWhichEndsByItself)
{
    KitPowerUpScreen& s = screen();
    std::vector<ActivePowerUp*> records;
    session().copyActivePowerUps(records);
    ASSERT_FALSE(records.empty()) << "the kit's hunt attaches power-ups to items";
    for (ActivePowerUp* record : records) {
        ASSERT_NE(record->linkedItem(), nullptr);
        EXPECT_EQ(record->state(), ActivePowerUp::k_stateCreated);
        EXPECT_EQ(viewsOf(record->uniqueId()), 1) << "a badge for each";
    }
    // One that ends by itself (a Throw waits for the next find).
    const auto pick = std::find_if(records.begin(), records.end(),
                                   [](const ActivePowerUp* r) { return r->kind() != k_powerUpThrow; });
    ASSERT_NE(pick, records.end());
    ActivePowerUp* record = *pick;
    const int32_t id = record->uniqueId();
    SearchableSprite* sprite = spriteOf(record->linkedItem());
    ASSERT_NE(sprite, nullptr);
    findSprite(*sprite);
    // The find commits once its pop has played; the power-up fires then.
    for (int32_t wait = 0; wait < 3000 && session().powerUpSlot(0) != record; wait += k_frameMs)
        s.update(k_frameMs);
    ASSERT_EQ(session().powerUpSlot(0), record) << "finding the item fires it";
    EXPECT_EQ(record->state(), ActivePowerUp::k_stateUsed);
    int32_t ms = 0;
    while (session().powerUpSlot(0) == record && ms < 30000) {
        s.update(k_frameMs);
        ms += k_frameMs;
    }
    EXPECT_LT(ms, 30000) << "the effect ends by itself";
    s.update(k_frameMs);
    EXPECT_EQ(viewsOf(id), 0) << "its view is deleted";
    expectTheMapFree();
}

struct KindCase
{
    int32_t kind;
    const char* name;
    // What the player does at each frame of the effect (ms since the fire).
    std::function<void(int32_t)> play;
};

// Each kind fired through the session's slot in the kit's level runs to its
// end: by itself, by five clicks (Cover), by wiping (Splat), by the next find
// (Throw). Its view goes, the map is free and still.
TEST_F(KitPowerUpTest, EveryKindRunsToItsEndInALevelOfTheKit)
{
    KitPowerUpScreen& s = screen();
    // The game's parameters end a stun after its birds (DizzyBirdMax = 3);
    // the test module reads no parameters.
    s.setPenaltyAutoEnd(3);
    const FRectI map = s.mapView()->rect();
    const FPointI centre = FWidget::getRectCenter(map);
    int32_t wipes = 0;
    int32_t currentId = -1;
    const KindCase cases[] = {
        {k_powerUpComboBoost, "comboboost", nullptr},
        {k_powerUpStun, "stun", nullptr},
        {k_powerUpFlip, "flip", nullptr},
        {k_powerUpCover, "cover",
         [&](int32_t ms) {
             // Past the fade-in, with the first crack: the picture hides the
             // whole map.
             if (ms == 4700) {
                 auto* cover = dynamic_cast<CoverPowerUpView*>(s.getPowerUpViewByUniqueId(currentId));
                 ASSERT_NE(cover, nullptr);
                 FImageWidget& picture = *cover->overlayImage();
                 const FPointI at = picture.getAbsolutePosition();
                 const FPointI mapAt = s.mapView()->getAbsolutePosition();
                 EXPECT_TRUE(picture.isVisible());
                 EXPECT_LE(at.x, mapAt.x);
                 EXPECT_LE(at.y, mapAt.y);
                 EXPECT_GE(at.x + picture.width(), mapAt.x + (map.right - map.left));
                 EXPECT_GE(at.y + picture.height(), mapAt.y + (map.bottom - map.top));
                 // The message icon shown with the cover's message sits on the
                 // map: the picture hides it.
                 const auto* icon = s.getMessageIcon(0).as<FWidget>();
                 ASSERT_NE(icon, nullptr);
                 EXPECT_TRUE(icon->isVisible());
                 EXPECT_LT(drawPosition(icon), drawPosition(&picture)) << "the cover hides the message icon";
                 // The message reads over the strip: drawn after its entries,
                 // on a plate that covers the item pictures along its line.
                 const FLabel* message = s.m_messageLabels[0].get();
                 ASSERT_NE(message, nullptr);
                 EXPECT_TRUE(message->isVisible());
                 for (const FWidget* entry : s.hudPanel()->children()) {
                     if (dynamic_cast<const HudPanelEntry*>(entry) != nullptr && entry->isVisible()) {
                         EXPECT_GT(drawPosition(message), drawPosition(entry))
                             << "the message is above the strip";
                     }
                 }
                 const auto* plate = message->decoration().as<FWidget>();
                 ASSERT_NE(plate, nullptr) << "a plate behind the message";
                 const int32_t textMiddle = message->rect().top + message->origin().y;
                 EXPECT_LE(plate->rect().left, message->rect().left);
                 EXPECT_GE(plate->rect().right, message->rect().right);
                 EXPECT_LE(plate->rect().top, textMiddle - message->lineHeight() / 2);
                 EXPECT_GE(plate->rect().bottom, textMiddle + message->lineHeight() / 2);
                 drawAndKeep("powerup-cover-cracked.png");
             }
             if (ms > 3000 && ms % 500 == 0) clickMap(centre);
         }},
        {k_powerUpQuake, "quake", nullptr},
        {k_powerUpShower, "shower", nullptr},
        {k_powerUpSplat, "splat",
         [&](int32_t ms) {
             if (ms < 2500) return;
             for (int32_t k = 0; k < 20; ++k, ++wipes)
                 s.onPointerMove(0, {centre.x + wipes % 2, centre.y});
         }},
        {k_powerUpThrow, "throw",
         [&](int32_t ms) {
             if (ms == 4000) {
                 EXPECT_TRUE(findAnItem());
             }
         }},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        ActivePowerUp* record = session().addActivePowerUp(c.kind);
        ASSERT_NE(record, nullptr);
        const int32_t id = record->uniqueId();
        currentId = id;
        s.addIndividualPowerUpView(*record);
        ASSERT_EQ(viewsOf(id), 1);
        record->setState(ActivePowerUp::k_stateUsed);
        session().setPowerUpSlot(record, false);
        int32_t ms = 0;
        bool drawn = false;
        while (session().powerUpSlot(0) == record && ms < 30000) {
            s.update(k_frameMs);
            ms += k_frameMs;
            if (c.play) c.play(ms);
            if (ms == 1000) drawAndKeep(std::string("powerup-") + c.name + "-launch.png");
            if (!drawn && ms == 2600) {
                drawn = true;
                drawAndKeep(std::string("powerup-") + c.name + ".png");
            }
        }
        EXPECT_LT(ms, 30000) << "the effect ends";
        // A turned map turns back over a few frames.
        for (int32_t turn = 0; turn < 200 && s.m_flipState != KitPowerUpScreen::k_flipUpright; ++turn)
            s.update(k_frameMs);
        EXPECT_GT(ms, PowerUpView::k_launchDelayMs + PowerUpView::k_launchFlightMs) << "after its launch";
        s.update(k_frameMs);
        EXPECT_EQ(viewsOf(id), 0) << "its view is deleted";
        expectTheMapFree();
        std::cerr << c.name << " ended after " << ms << " ms\n";
    }
}

} // namespace
