// The first world's tutorial level of the demo kit, played headless on the
// story screen by a new profile, with a fake clock only: every story step is
// heard out and pressed away as a player would, every item the search lists
// is pressed where it lies in the live widget tree, and the level runs to its
// awards and the request of the next screen. The profile remembers the
// tutorial.
#include "engine/platform/gl/GlRenderSupport.h"
#include "game/gameplay/StoryKitPlay.h"
#include "game/gameplay/StoryScreenTestSupport.h"
#include "support/DemoKit.h"

#include "game/core/GameSaveData.h"
#include "game/core/GameStructure.h"
#include "game/core/PlayerProfile.h"
#include "game/core/ProfileManager.h"
#include "game/core/SearchableObject.h"
#include "game/core/TaskType.h"
#include "game/gameplay/HudPanel.h"
#include "game/gameplay/StoryModeScreen.h"
#include "game/gameplay/StoryTaskList.h"
#include "game/gameplay/StoryTasks.h"
#include "game/gameplay/StoryTeller.h"
#include "game/widgets/FadeSwapWidget.h"
#include "game/widgets/HudPanelEntry.h"
#include "game/widgets/MapView.h"
#include "game/widgets/QueuedVideoSprite.h"
#include "game/widgets/SearchableSprite.h"
#include "graphics/FDrawContext.h"
#include "image/FJpegLoader.h"
#include "support/FramePng.h"
#include "ui/FFontModule.h"
#include "ui/FImageWidget.h"
#include "ui/FadeTween.h"
#include "video/FVideoLoaderModule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace storytest;

namespace {

class TutorialKitTest : public testing::Test, protected StoryScreenLevel<StoryModeScreen>
{
protected:
    static constexpr int32_t k_frameMs = 50;

    // One story step as the player met it.
    struct Step
    {
        int32_t key = -1;
        int32_t trigger = -1;
        int32_t startedAtMs = -1;
        int32_t closedAtMs = -1;
        std::string closedBy;
        // The profile's tutorial-seen flag right after the close.
        bool seenAtClose = false;
    };

    void SetUp() override
    {
        if (const std::string why = demokit::missing(DEMO_KIT); !why.empty()) GTEST_SKIP() << why;
        ASSERT_NO_FATAL_FAILURE(demokit::openForDrawing(DEMO_KIT, scratch.path(), graph));
        StoryWorldFiles::leaveTheKitsTables(scratch.path());
    }

    // A new profile starts the first world: the prologue selects the
    // tutorial quest and sets the play session's tutorial flag.
    void startTheTutorial()
    {
        ASSERT_TRUE(loadQuest({k_taskAwards}));
        ASSERT_NO_FATAL_FAILURE(makeNewProfile("Ann"));
        ASSERT_NE(profile(), nullptr);
        session().selectQuest(GameStructure::k_specialQuestType);
        session().setSpecialQuest(true);
        module.showScreen(k_storyModeScreen);
        module.take();
        // The game's parameters end a penalty after its birds (DizzyBirdMax
        // = 3); the test module reads no parameters.
        screen().setPenaltyAutoEnd(3);
    }

    PlayerProfile* profile() { return module.profileManager()->getCurrentProfile(); }
    StoryTaskList& script() { return screen().storyTeller()->script(); }

    std::vector<SearchableSprite*> itemsOnTheMap() { return listedSpritesOnTheMap(screen()); }

    void frame()
    {
        const int32_t task = session().getCurrentTaskType();
        screen().update(k_frameMs);
        m_clockMs += k_frameMs;
        m_taskEnded = session().getCurrentTaskType() != task;
        if (m_taskEnded) tasks.push_back(session().getCurrentTaskType());
        for (SearchableObject* item : m_pressed)
            if (item->state() == SearchableObject::k_stateFound && m_found.insert(item).second) ++finds;
    }

    // Notes the steps that started or closed in the frame, and what closed
    // them: the player's press on the field, or the end of the task the
    // step spoke of (a find that ends it).
    void noteSteps()
    {
        for (const StoryTaskRecord& record : script().records()) {
            if (record.m_state == StoryTaskRecord::k_waiting) continue;
            Step* step = nullptr;
            for (Step& seen : steps)
                if (seen.key == record.m_orderKey) step = &seen;
            if (step == nullptr) {
                steps.push_back({record.m_orderKey, record.m_trigger, m_clockMs, -1, {}});
                step = &steps.back();
            }
            if (record.m_state == StoryTaskRecord::k_done && step->closedAtMs < 0) {
                step->closedAtMs = m_clockMs;
                step->closedBy = m_pressedStep == record.m_orderKey ? "press"
                                 : m_taskEnded                      ? "task end"
                                                                    : "?";
                step->seenAtClose = profile()->flag(PlayerProfile::k_seenNomblersTutorial);
            }
        }
    }

    bool closed(int32_t key) const
    {
        for (const Step& step : steps)
            if (step.key == key) return step.closedAtMs >= 0;
        return false;
    }

    void pressItem(SearchableSprite& sprite)
    {
        m_pressed.insert(sprite.item());
        pressSprite(sprite);
    }

    // Where a press on the window reaches `sprite` inside the map's view
    // (the middle one of such points, row by row); none when it does not
    // show there.
    std::optional<FPointI> pointOn(SearchableSprite& sprite)
    {
        MapView* map = screen().mapView();
        FContainer* parent = sprite.parent();
        if (map == nullptr || parent == nullptr || !sprite.isVisible() || sprite.isHitTestDisabled())
            return std::nullopt;
        const FPointI at = map->getAbsolutePosition();
        std::vector<FPointI> hits;
        for (int32_t y = at.y + 2; y < at.y + map->height(); y += 4)
            for (int32_t x = at.x + 2; x < at.x + map->width(); x += 4)
                if (sprite.containsPoint(parent->toChildSpace({x, y}, nullptr))) hits.push_back({x, y});
        if (hits.empty()) return std::nullopt;
        return hits[hits.size() / 2];
    }

    // A player's click on the window at `point`, through the screen.
    void clickAt(const FPointI& point)
    {
        screen().onPointerDown(0, 8, point);
        frame();
        screen().onPointerUp(0, 8, point);
    }

    // The strip's first entry in play that asks for a find; none when the
    // strip asks for nothing.
    HudPanelEntry* entryAskingForAFind()
    {
        HudPanel* strip = screen().hudPanel();
        if (strip == nullptr || !strip->isVisible()) return nullptr;
        for (int32_t k = 0; k < strip->entryCount(); ++k) {
            HudPanelEntry* entry = strip->entryAt(k).get();
            if (entry->isVisible() && !entry->isCompleted() && entry->findFindableSprite() != nullptr)
                return entry;
        }
        return nullptr;
    }

    // A player who is asked for a find while a step speaks without a word
    // on screen goes on with the search: a press on the strip where the
    // tutorial's card says so, or on the item where it shows, else on its
    // entry, which brings the view to it. Whether anything was pressed.
    bool goOnWithTheSearch()
    {
        StoryModeScreen& s = screen();
        HudPanelEntry* entry = entryAskingForAFind();
        if (entry == nullptr) return false;
        SearchableSprite* sprite = entry->findFindableSprite();
        const bool card = s.storyTeller()->showsPressCard();
        const std::optional<FPointI> onItem = card ? std::nullopt : pointOn(*sprite);
        if (onItem) {
            m_pressed.insert(sprite->item());
            clickAt(*onItem);
        } else {
            const FPointI at = entry->getAbsolutePosition();
            clickAt({at.x + entry->width() / 2, at.y + entry->height() / 2});
        }
        return true;
    }

    // Plays the level as a player who does what the guide says: a step that
    // may be closed is pressed away on the field; nothing is pressed while
    // the Starmantle's swap plays; once the guide has shown
    // the hint, the player asks the character for one and presses the item
    // it points at; once the wild-click penalty is on, the player clicks
    // beside the items a few times; otherwise the next listed item whose
    // press the map takes is pressed at its middle.
    //
    // With `onlyWhenTold` the player presses a step away only once the
    // screen says a press goes on (the continue prompt shows), and
    // `beforeStepPress` runs first. Either way the longest stretch in which
    // the level went nowhere, nothing was pressed and no prompt showed is
    // kept in `longestSilentWaitMs` (what ran then in `silentWaitAt`).
    void play(int32_t limitMs, bool onlyWhenTold = false)
    {
        int32_t lastMoveMs = 0;
        std::string lastState;
        while (m_clockMs < limitMs && session().getCurrentTaskType() != k_taskAwards) {
            frame();
            noteSteps();
            StoryModeScreen& s = screen();
            const bool running = script().isRecordRunning();
            const bool told = s.m_continueLabel.get() != nullptr && s.m_continueLabel->isVisible();
            const std::string state = std::to_string(session().getCurrentTaskType()) + " step " +
                                      (running ? std::to_string(script().runningRecord()->m_orderKey) : "-") +
                                      " finds " + std::to_string(finds) + " of " +
                                      std::to_string(m_pressed.size());
            if (state != lastState || told) {
                lastState = state;
                lastMoveMs = m_clockMs;
            } else if (m_clockMs - lastMoveMs > longestSilentWaitMs) {
                longestSilentWaitMs = m_clockMs - lastMoveMs;
                silentWaitAt = state;
            }
            // One prompt at a time: the continue prompt shows with the step
            // it goes on with up, or with nothing else asking for a press.
            if (told) {
                const bool speakerUp = s.m_speakerFrame->isVisible();
                EXPECT_FALSE(s.storyTeller()->showsPressCard()) << "with the tutorial's card at " << state;
                EXPECT_TRUE(speakerUp || entryAskingForAFind() == nullptr)
                    << "with the strip's request at " << state;
            }
            // A player told to press reads the prompt first.
            m_toldForMs = told ? m_toldForMs + k_frameMs : 0;
            if (running && onlyWhenTold && !told && s.m_closeAllowed && !s.m_speakerFrame->isVisible()) {
                const int32_t key = script().runningRecord()->m_orderKey;
                if (searchedSteps.count(key) == 0 && beforeSearchPress) beforeSearchPress();
                if (goOnWithTheSearch()) {
                    searchedSteps.insert(key);
                    lastMoveMs = m_clockMs;
                    continue;
                }
            }
            if (running && (onlyWhenTold ? m_toldForMs > k_readingMs : s.m_closeAllowed)) {
                if (onlyWhenTold && beforeStepPress) beforeStepPress();
                m_pressedStep = script().runningRecord()->m_orderKey;
                s.onPointerDown(0, 8, k_field);
                s.onPointerUp(0, 8, k_field);
                lastMoveMs = m_clockMs;
                continue;
            }
            MapView* map = s.mapView();
            if (running || map == nullptr || map->isInputBlocked()) continue;
            // The player watches the Starmantle's swap and waits for the
            // guide's word on it.
            const auto* swap = dynamic_cast<FadeSwapWidget*>(s.m_fadeSwap.get());
            if ((swap != nullptr && swap->isRunning()) || s.storyTasks().isSwapFollowUpRunning()) continue;
            if (!m_hintAsked && closed(k_hintStep)) {
                m_hintAsked = true;
                FWidget* character = s.getCursorSprite();
                if (character != nullptr) {
                    character->onPointerDown(0, 8, FWidget::getRectCenter(character->rect()));
                    character->onPointerUp(0, 8, FWidget::getRectCenter(character->rect()));
                }
                continue;
            }
            if (!m_clickedWildly && closed(k_wildClickStep)) {
                m_clickedWildly = true;
                // Four quick clicks beside the items, as the map reports them.
                for (int32_t i = 0; i < 4; ++i)
                    session().registerWrongHit(0);
                continue;
            }
            if (SearchableSprite* pointed = map->pendingSprite()) {
                pressItem(*pointed);
                continue;
            }
            const std::vector<SearchableSprite*> left = itemsOnTheMap();
            if (left.empty()) continue;
            SearchableSprite& sprite = *left.front();
            if (sprite.isLocked() || sprite.isHitTestDisabled() || m_pressed.count(sprite.item()) > 0)
                continue;
            pressItem(sprite);
        }
    }

    static constexpr FPointI k_field{300, 200};

    // Draws the screen; with ZIBBO_GAMEPLAY_PNG_DIR set the frame is kept
    // there under `name` for people to look at.
    void draw(const char* name)
    {
        glrender::paintFrame(graph, readBack, [&](FDrawContext& context) { screen().draw(context); });
        ASSERT_EQ(readBack.pixels.size(), 800u * 600u * 4u);
        if (const char* out = std::getenv("ZIBBO_GAMEPLAY_PNG_DIR"))
            framepng::write(readBack.pixels, (std::filesystem::path(out) / name).string());
    }

    FImageLoaderModule jpeg{k_slotJpegLoader, &FJpegLoader::load};
    FVideoLoaderModule gw{k_slotGwVideoLoader, ".gwvideo"};
    FFontModule fonts;
    glrender::TestGraph graph;
    glrender::ReadBack readBack{application.serviceSlot(k_slotInvalidation), graph};

    // The step after which the guide has shown the hint; the step after
    // which the player clicks wildly (the penalty is on since step 6).
    static constexpr int32_t k_hintStep = 10;
    static constexpr int32_t k_wildClickStep = 11;

    static constexpr int32_t k_readingMs = 500;
    int32_t m_toldForMs = 0;
    std::function<void()> beforeStepPress;
    // Runs before the first press on the search during a step.
    std::function<void()> beforeSearchPress;
    int32_t longestSilentWaitMs = 0;
    std::string silentWaitAt;
    std::vector<Step> steps;
    // The steps during which the player pressed on the search.
    std::set<int32_t> searchedSteps;
    std::vector<int32_t> tasks;
    int32_t finds = 0;
    int32_t m_clockMs = 0;
    int32_t m_pressedStep = -1;
    bool m_taskEnded = false;
    bool m_hintAsked = false;
    bool m_clickedWildly = false;
    std::set<SearchableObject*> m_pressed;
    std::set<SearchableObject*> m_found;
};

TEST_F(TutorialKitTest, ANewProfilePlaysTheTutorialLevelToItsEnd)
{
    ASSERT_NO_FATAL_FAILURE(startTheTutorial());
    ASSERT_FALSE(profile()->flag(PlayerProfile::k_seenNomblersTutorial));
    play(120000);
    ASSERT_EQ(session().getCurrentTaskType(), k_taskAwards)
        << "the level stalled at " << m_clockMs << " ms after " << steps.size() << " steps";

    // Every step of the tutorial came, one at a time, in the order of its
    // keys; the step about the penalty comes when the player's penalty ends.
    // Each is heard out and pressed away (the player waits for the guide's
    // word, so no find ends a step's task under it).
    const int32_t expected[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 12, 13};
    std::string trace;
    for (const Step& step : steps)
        trace += " " + std::to_string(step.key) + " (" + std::to_string(step.startedAtMs) + "-" +
                 std::to_string(step.closedAtMs) + " " + step.closedBy + ")";
    ASSERT_EQ(steps.size(), std::size(expected)) << trace;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i].key, expected[i]) << i;
        EXPECT_EQ(steps[i].closedBy, "press") << "step " << steps[i].key;
        EXPECT_GE(steps[i].closedAtMs, steps[i].startedAtMs) << "step " << steps[i].key;
        if (i > 0) {
            EXPECT_GE(steps[i].startedAtMs, steps[i - 1].closedAtMs) << "two steps at once";
        }
        // The tutorial counts as seen from its last step on, not before.
        EXPECT_EQ(steps[i].seenAtClose, steps[i].key == 13 || (i > 0 && steps[i - 1].seenAtClose))
            << "step " << steps[i].key;
    }
    // The quest lines of a Drabb hunt never came: the level has none.
    for (const StoryTaskRecord& record : script().records())
        if (record.m_orderKey > 14) {
            EXPECT_EQ(record.m_state, StoryTaskRecord::k_waiting);
        }
    EXPECT_EQ(tasks, (std::vector<int32_t>{k_taskFindStarmantle, k_taskFindZibbo, k_taskPictureSearch,
                                           k_taskFindScroll, k_taskAwards}));
    EXPECT_EQ(finds, static_cast<int32_t>(m_pressed.size()));
    EXPECT_TRUE(profile()->flag(PlayerProfile::k_seenNomblersTutorial));
    EXPECT_TRUE(profile()->isChanged());
    std::cout << steps.size() << " steps, " << finds << " finds, the awards after " << m_clockMs << " ms\n";

    // The awards end the level; the loading screen leads to the world map.
    StoryModeScreen& s = screen();
    for (int32_t i = 0; i < 3 && !s.m_awardsViewport->isVisible(); ++i)
        frame();
    ASSERT_TRUE(s.m_awardsViewport->isVisible());
    module.screens.clear();
    s.endTask();
    for (int32_t i = 0; i < 80 && module.screens.empty(); ++i)
        frame();
    EXPECT_EQ(module.screens, (std::vector<int32_t>{k_loadingScreen}));
    EXPECT_EQ(module.pendingScreen(), k_worldMapScreen);
}

bool shownOnScreen(const FWidget* widget)
{
    for (; widget != nullptr; widget = widget->parent())
        if (!widget->isVisible()) return false;
    return true;
}

// A player who presses a step away only when the screen asks for it gets
// through the whole level, never left waiting without a word: with the
// kit's quiet lines every step waits for a press. A step with its speaker
// up, or one that speaks while nothing else asks for a press, says so with
// the continue prompt, drawn over whatever the step shows; a step of the
// small character over the open play, while the strip asks for a find (or
// the tutorial's card says what to press), shows no second prompt, and the
// player's press on the search goes on with it. A step with the speaker
// shows its portrait and talking video, drawn, not only its frame.
TEST_F(TutorialKitTest, EveryStepThatWaitsForAPressSaysSoAndShowsItsSpeaker)
{
    ASSERT_NO_FATAL_FAILURE(startTheTutorial());
    StoryModeScreen& s = screen();
    ASSERT_NE(s.m_continueLabel.get(), nullptr);
    std::set<int32_t> prompted;
    int32_t speakerSteps = 0;
    beforeStepPress = [&]() {
        const StoryTaskRecord& record = *script().runningRecord();
        const int32_t key = record.m_orderKey;
        if (!prompted.insert(key).second) return;
        const std::string png = "tutorial-step-" + std::to_string(key) + ".png";
        ASSERT_NO_FATAL_FAILURE(draw(png.c_str()));
        // Whatever a widget adds to the frame: the pixels that change when
        // it is drawn again without it.
        auto drawnBy = [&](FWidget& widget) {
            std::vector<uint8_t> with, without;
            return glrender::inkOf(
                       graph, readBack, widget, [&](FDrawContext& context) { s.draw(context); }, with,
                       without)
                .pixels.size();
        };
        FLabel& prompt = *s.m_continueLabel;
        EXPECT_TRUE(shownOnScreen(&prompt)) << "step " << key;
        EXPECT_GT(fadedAlpha(prompt), 200) << "step " << key;
        EXPECT_GT(drawnBy(prompt), 100u) << "step " << key << ": the prompt is not seen";
        if (!record.m_speaker) return;
        ++speakerSteps;
        // The swap to the speaker has ended by the time the player reads
        // the prompt: portrait and talking video up in full.
        FWidget* portrait = s.m_portrait.get();
        FWidget* talking = s.m_largeCharacter.get();
        ASSERT_TRUE(portrait != nullptr && talking != nullptr);
        for (FWidget* part : {portrait, talking}) {
            EXPECT_TRUE(shownOnScreen(part)) << "step " << key;
            EXPECT_EQ(fadedAlpha(*part), 255) << "step " << key;
        }
        // Both drawn in the frame (the talking video plays over the
        // portrait, which shows where the video leaves it free).
        EXPECT_GT(drawnBy(*talking), 2000u) << "step " << key << ": no talking video in the speaker's frame";
        talking->setVisible(false);
        EXPECT_GT(drawnBy(*portrait), 2000u) << "step " << key << ": no portrait in the speaker's frame";
        talking->setVisible(true);
    };
    beforeSearchPress = [&]() {
        const std::string png =
            "tutorial-step-" + std::to_string(script().runningRecord()->m_orderKey) + ".png";
        ASSERT_NO_FATAL_FAILURE(draw(png.c_str()));
    };
    play(180000, true);
    ASSERT_EQ(session().getCurrentTaskType(), k_taskAwards)
        << "the level stalled at " << m_clockMs << " ms after " << steps.size() << " steps";
    EXPECT_LE(longestSilentWaitMs, 10000) << "waited with no prompt at task " << silentWaitAt;
    // Every step of the tutorial waited for its press: the ones that spoke
    // over the open play while the strip asked for a find closed with the
    // player's press on the search; every other said so.
    std::string trace;
    for (const Step& step : steps) {
        const bool told = prompted.count(step.key) > 0;
        const bool searched = searchedSteps.count(step.key) > 0;
        trace += " " + std::to_string(step.key) + (told ? " told" : "") + (searched ? " searched" : "");
        EXPECT_TRUE(told != searched) << "step " << step.key;
    }
    EXPECT_EQ(steps.size(), 15u) << trace;
    std::cout << "steps:" << trace << "\n";
    // No press on an item went to a step instead: every item pressed, also
    // while a step spoke, was found.
    EXPECT_EQ(finds, static_cast<int32_t>(m_pressed.size()));
    EXPECT_GE(speakerSteps, 10);
    // Once the level plays on, the prompt is gone.
    EXPECT_FALSE(s.m_continueLabel->isVisible());
}

// The Starmantle's swap over the map: Zibbo's picture grows in, holds and
// fades, then the Starmantle's does; each is drawn where the player looks,
// and nothing of the swap stays up after it.
TEST_F(TutorialKitTest, TheStarmantleSwapShowsZibboThenTheStarmantle)
{
    ASSERT_NO_FATAL_FAILURE(startTheTutorial());
    StoryModeScreen& s = screen();
    auto* swap = dynamic_cast<FadeSwapWidget*>(s.m_fadeSwap.get());
    ASSERT_NE(swap, nullptr);
    ASSERT_NE(swap->imageA(), nullptr);
    ASSERT_NE(swap->imageB(), nullptr);
    EXPECT_FALSE(swap->isVisible());
    auto runTo = [&](int32_t swapStep) {
        for (int32_t t = 0; t < 20000 && swap->step() != swapStep; t += k_frameMs) {
            frame();
            if (script().isRecordRunning() && s.m_closeAllowed) {
                s.onPointerDown(0, 8, k_field);
                s.onPointerUp(0, 8, k_field);
            }
        }
        return swap->step() == swapStep;
    };
    // Each picture while it holds: shown in full, about the map's middle.
    const struct
    {
        int32_t step;
        FImageWidget* picture;
        FImageWidget* other;
        const char* png;
    } holds[] = {{2, swap->imageA(), swap->imageB(), "tutorial-swap-zibbo.png"},
                 {5, swap->imageB(), swap->imageA(), "tutorial-swap-starmantle.png"}};
    for (const auto& hold : holds) {
        ASSERT_TRUE(runTo(hold.step)) << "the swap never reached step " << hold.step;
        EXPECT_TRUE(swap->isVisible());
        ASSERT_NE(hold.picture->getImage().get(), nullptr) << hold.png;
        EXPECT_TRUE(hold.picture->parent()->isVisible());
        EXPECT_EQ(fadedAlpha(*hold.picture), 255) << hold.png;
        EXPECT_EQ(fadedAlpha(*hold.other), 0) << hold.png;
        const FPointI middle = FWidget::getRectCenter(hold.picture->rect());
        EXPECT_NEAR(middle.x, s.mapView()->width() / 2, 20);
        ASSERT_NO_FATAL_FAILURE(draw(hold.png));
        // The picture's middle shows the picture, not the scene behind it.
        const FPointI at = hold.picture->getAbsolutePosition();
        std::set<uint32_t> colours;
        for (int32_t y = at.y; y < at.y + hold.picture->height(); y += 6)
            for (int32_t x = at.x; x < at.x + hold.picture->width(); x += 6) {
                const size_t i = (static_cast<size_t>(y) * 800u + static_cast<size_t>(x)) * 4u;
                colours.insert(uint32_t(readBack.pixels[i]) << 16 | uint32_t(readBack.pixels[i + 1]) << 8 |
                               readBack.pixels[i + 2]);
            }
        EXPECT_GT(colours.size(), 20u) << hold.png;
    }
    ASSERT_TRUE(runTo(7));
    EXPECT_FALSE(swap->isVisible());
}

} // namespace
