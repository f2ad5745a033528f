// The story screen with a level of the first world, drawn from the demo kit
// through the OpenGL device (offscreen, llvmpipe): the level at its start,
// a story step with the speaker and the story panel, the found pop, the
// interrupt overlay and the level's end. Each frame must be a picture, the
// very picture its records give drawn one by one as recorded (the renderer
// leaves out only what cannot be seen); with
// ZIBBO_GAMEPLAY_PNG_DIR set, they are written there as "level-start.png",
// "level-story.png", "level-found.png", "level-interrupt.png" and
// "level-end.png" for people to look at, the hint badge as
// "level-hint-badge.png" and "level-hint-badge-spent.png"; a quest's interrupt as
// "interrupt-overlay.png", "interrupt-dial.png", "interrupt-dial-late.png"
// and "interrupt-missed.png".
#include "engine/platform/gl/GlRenderSupport.h"
#include "game/gameplay/StoryKitLevelChecks.h"
#include "game/gameplay/StoryKitPlay.h"
#include "game/gameplay/StoryScreenTestSupport.h"
#include "support/DemoKit.h"
#include "support/FramePng.h"

#include "game/core/GameStructure.h"
#include "game/core/HintCounter.h"
#include "game/core/LevelTimer.h"
#include "game/core/PlayerProfile.h"
#include "game/core/ProfileManager.h"
#include "game/core/SearchListGenerator.h"
#include "game/core/SearchableObject.h"
#include "game/core/StoryEvent.h"
#include "game/core/StoryTaskStepper.h"
#include "game/core/TaskType.h"
#include "game/gameplay/FoundItemPop.h"
#include "game/gameplay/HudPanel.h"
#include "game/gameplay/OptionsHostScreen.h"
#include "game/gameplay/PauseHostScreen.h"
#include "game/gameplay/StoryModeScreen.h"
#include "game/gameplay/StoryPanel.h"
#include "game/gameplay/StoryTaskList.h"
#include "game/gameplay/StoryTeller.h"
#include "game/widgets/AwardsViewport.h"
#include "game/widgets/EffectSprite.h"
#include "game/widgets/FactoryContainerWidget.h"
#include "game/widgets/HudPanelEntry.h"
#include "game/widgets/MapTileSprite.h"
#include "game/widgets/MapView.h"
#include "game/widgets/ParticleEmitter.h"
#include "game/widgets/ParticleGroup.h"
#include "game/widgets/ParticleRecord.h"
#include "game/widgets/QueuedVideoSprite.h"
#include "game/widgets/SearchableSprite.h"
#include "game/widgets/VideoSprite.h"
#include "graphics/FDrawContext.h"
#include "image/FJpegLoader.h"
#include "tools/imagewriters/PngWriter.h"
#include "ui/FFontModule.h"
#include "ui/FImageWidget.h"
#include "ui/FLabel.h"
#include "video/FVideo.h"
#include "video/FVideoLoaderModule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace storytest;

namespace {

FRectI absoluteRect(FWidget& widget)
{
    const FPointI at = widget.getAbsolutePosition();
    return {at.x, at.y, at.x + widget.width(), at.y + widget.height()};
}

class RenderStoryScreen : public StoryModeScreen
{
public:
    using StoryModeScreen::onOptionsClicked;
    using StoryModeScreen::raiseStoryEvent;
    using StoryModeScreen::refreshPanel;
    using StoryModeScreen::reportSpriteFound;
};

class StoryLevelRenderTest : public testing::Test, protected StoryScreenLevel<RenderStoryScreen>
{
protected:
    void SetUp() override
    {
        if (const std::string why = demokit::missing(DEMO_KIT); !why.empty()) GTEST_SKIP() << why;
        // The kit's own world, screens and media over the test's files.
        ASSERT_NO_FATAL_FAILURE(demokit::openForDrawing(DEMO_KIT, scratch.path(), graph));
        StoryWorldFiles::leaveTheKitsTables(scratch.path());
    }

    void run(int32_t ms, int32_t step = 20)
    {
        for (int32_t t = 0; t < ms; t += step)
            screen().update(step);
    }

    // Draws the screen, checks that the frame is a picture, the same as its
    // records drawn as recorded, and writes it.
    void drawAndKeep(const char* name)
    {
        const FDrawCommandBuffer* records = nullptr;
        glrender::paintFrame(graph, readBack, [&](FDrawContext& context) {
            screen().draw(context);
            records = context.buffer();
        });
        ASSERT_EQ(readBack.pixels.size(), 800u * 600u * 4u);
        EXPECT_GT(glrender::sampledColours(readBack.pixels), 20u) << name;
        if (const char* out = std::getenv("ZIBBO_GAMEPLAY_PNG_DIR")) {
            framepng::write(readBack.pixels, (std::filesystem::path(out) / name).string());
        }
        ASSERT_NE(records, nullptr);
        const std::vector<uint8_t> asRecorded = glrender::drawnAsRecorded(graph, *records);
        ASSERT_EQ(asRecorded.size(), readBack.pixels.size());
        size_t differing = 0;
        size_t first = 0;
        for (size_t i = 0; i < asRecorded.size(); i += 4) {
            if (std::equal(&asRecorded[i], &asRecorded[i] + 3, &readBack.pixels[i])) continue;
            if (differing++ == 0) first = i / 4;
        }
        EXPECT_EQ(differing, 0u) << name << ": first at " << first % 800 << ", " << first / 800;
    }

    // Finds every item of the level's search, then runs to its award task.
    // The strip's entries are made active as its refresh makes the entries
    // in play, taken from the strip itself.
    void findEverything()
    {
        RenderStoryScreen& s = screen();
        if (HudPanel* panel = s.refreshPanel()) {
            for (int32_t i = 0; i < panel->entryCount(); ++i)
                if (FRefT<HudPanelEntry> entry = panel->entryAt(i); entry.get() != nullptr)
                    entry->setActive(true);
        }
        const std::deque<FRefT<SearchableSprite>> sprites = *s.getTaskSprites();
        for (const FRefT<SearchableSprite>& item : sprites) {
            const FPointI centre = FWidget::getRectCenter(item->rect());
            item->onPointerDown(0, 8, centre);
            item->update(100);
            item->onPointerUp(0, 8, centre);
        }
        for (int32_t frame = 0; frame < 600 && session().getCurrentTaskType() != k_taskAwards; ++frame)
            s.update(16);
    }

    // What a player must see at a level's start: the scene's tiles over the
    // whole scene, every task item with its picture inside it, the scene
    // (not one flat colour) in the play area, the strip with its entries and
    // the timer bar.
    void expectALevelAPlayerCanSee(RenderStoryScreen& s)
    {
        ASSERT_NO_FATAL_FAILURE(expectTheSceneAndItsItems(s, "World01"));
        MapView* map = s.mapView();
        // The play area above the strip shows the scene's many colours.
        std::set<uint32_t> colours;
        for (int32_t y = 0; y < map->height(); y += 8)
            for (int32_t x = 0; x < 800; x += 8) {
                const size_t at = (static_cast<size_t>(y) * 800u + static_cast<size_t>(x)) * 4u;
                colours.insert(uint32_t(readBack.pixels[at]) << 16 | uint32_t(readBack.pixels[at + 1]) << 8 |
                               readBack.pixels[at + 2]);
            }
        EXPECT_GT(colours.size(), 40u);
        HudPanel* strip = s.hudPanel();
        ASSERT_NE(strip, nullptr);
        EXPECT_TRUE(strip->isVisible());
        EXPECT_GT(strip->entryCount(), 0);
        int32_t shown = 0;
        for (int32_t i = 0; i < strip->entryCount(); ++i) {
            if (FRefT<HudPanelEntry> entry = strip->entryAt(i); entry.get() != nullptr && entry->isVisible())
                ++shown;
        }
        EXPECT_GT(shown, 0);
        FactoryContainerWidget* bar = s.timerBar();
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(bar->isVisible());
        EXPECT_GT(bar->width(), 0);
    }

    // What a player must see of a task on the strip: a shown entry whose
    // caption reads `caption` (when one is given) and whose picture is drawn,
    // both with ink inside the entry's frame.
    void expectTheStripShowsTheTask(RenderStoryScreen& s, const char* caption, const char* png)
    {
        SCOPED_TRACE(png);
        HudPanel* strip = s.hudPanel();
        ASSERT_NE(strip, nullptr);
        ASSERT_TRUE(strip->isVisible());
        HudPanelEntry* shown = nullptr;
        for (int32_t i = 0; i < strip->entryCount() && shown == nullptr; ++i)
            if (FRefT<HudPanelEntry> entry = strip->entryAt(i);
                entry.get() != nullptr && entry->isVisible() && !entry->isCompleted())
                shown = entry.get();
        ASSERT_NE(shown, nullptr) << "no entry of the task is shown";
        drawAndKeep(png);
        const FRectI frame = absoluteRect(*shown);
        const auto draw = [&](FDrawContext& context) { s.draw(context); };
        const auto expectInkInside = [&](FWidget* part, const char* what) {
            ASSERT_NE(part, nullptr) << what;
            std::vector<uint8_t> with, without;
            const glrender::Ink ink = glrender::inkOf(graph, readBack, *part, draw, with, without);
            ASSERT_FALSE(ink.empty()) << "the " << what << " draws nothing";
            EXPECT_GT(ink.pixels.size(), 100u) << "the " << what << " is a speck";
            EXPECT_TRUE(ink.left >= frame.left && ink.right <= frame.right && ink.top >= frame.top &&
                        ink.bottom <= frame.bottom)
                << "the " << what << " draws at " << ink.left << "," << ink.top << ".." << ink.right << ","
                << ink.bottom << " outside its entry " << frame.left << "," << frame.top << ".."
                << frame.right << "," << frame.bottom;
        };
        FImageWidget* icon = shown->icon();
        ASSERT_NE(icon, nullptr) << "the entry has no picture";
        EXPECT_NE(icon->getImage().get(), nullptr) << "the entry has no picture";
        expectInkInside(icon, "picture");
        if (caption != nullptr) {
            ASSERT_NE(shown->caption(), nullptr) << "the entry has no caption";
            EXPECT_EQ(shown->caption()->text(), FString(caption));
            expectInkInside(shown->caption(), "caption");
            // The selection marker rings the entry without crossing its words.
            FImageWidget* marker = strip->marker();
            if (marker != nullptr && marker->isVisible()) {
                marker->setWidgetAlpha(255);
                std::vector<uint8_t> with, without;
                marker->setVisible(false);
                const glrender::Ink words =
                    glrender::inkOf(graph, readBack, *shown->caption(), draw, with, without);
                marker->setVisible(true);
                const glrender::Ink ring = glrender::inkOf(graph, readBack, *marker, draw, with, without);
                const std::set<std::size_t> ringed(ring.pixels.begin(), ring.pixels.end());
                const auto crossed = std::count_if(words.pixels.begin(), words.pixels.end(),
                                                   [&](std::size_t at) { return ringed.count(at) != 0; });
                EXPECT_EQ(crossed, 0) << "the marker draws over the caption";
            }
        }
    }

    // Plays the level as a player who reads the strip: each story step is
    // pressed away once it may be closed; once a task of `captions` has run
    // a while with no step over it, the strip must show what it asks for;
    // then the task's listed items are pressed one by one. Stops when every
    // task of `captions` was looked at, or after `limitMs`.
    void playReadingTheStrip(const std::map<int32_t, const char*>& captions, const char* prefix,
                             int32_t limitMs = 120000)
    {
        RenderStoryScreen& s = screen();
        std::set<int32_t> seen;
        int32_t task = -1;
        int32_t taskMs = 0;
        for (int32_t clock = 0; clock < limitMs && seen.size() < captions.size(); clock += 50) {
            s.update(50);
            if (session().getCurrentTaskType() != task) {
                task = session().getCurrentTaskType();
                taskMs = 0;
            }
            taskMs += 50;
            StoryTaskList& script = s.storyTeller()->script();
            if (script.isRecordRunning()) {
                if (s.m_closeAllowed) {
                    s.onPointerDown(0, 8, {300, 200});
                    s.onPointerUp(0, 8, {300, 200});
                }
                continue;
            }
            if (const auto asked = captions.find(task);
                asked != captions.end() && seen.count(task) == 0 && taskMs >= 3000) {
                seen.insert(task);
                const std::string png = std::string(prefix) + "-task-" + std::to_string(task) + ".png";
                expectTheStripShowsTheTask(s, asked->second, png.c_str());
            }
            MapView* map = s.mapView();
            if (map == nullptr || map->isInputBlocked() || taskMs < 3000) continue;
            if (SearchableSprite* pointed = map->pendingSprite()) {
                pressSprite(*pointed);
                continue;
            }
            for (SearchableSprite* sprite : listedSpritesOnTheMap(s))
                if (!sprite->isLocked() && !sprite->isHitTestDisabled()) {
                    pressSprite(*sprite);
                    break;
                }
        }
        for (const auto& [type, caption] : captions)
            EXPECT_EQ(seen.count(type), 1u) << "task " << type << " (" << caption << ") never came";
    }

    FImageLoaderModule jpeg{k_slotJpegLoader, &FJpegLoader::load};
    FVideoLoaderModule gw{k_slotGwVideoLoader, ".gwvideo"};
    FFontModule fonts;
    glrender::TestGraph graph;
    glrender::ReadBack readBack{application.serviceSlot(k_slotInvalidation), graph};
};

TEST_F(StoryLevelRenderTest, ALevelOfTheFirstWorldDrawsFromItsStartToItsEnd)
{
    start({6, 18});
    RenderStoryScreen& s = screen();
    run(200);
    ASSERT_FALSE(s.getTaskSprites()->empty());
    drawAndKeep("level-start.png");
    expectALevelAPlayerCanSee(s);

    // The first step of the world's story: the speaker with its line.
    s.raiseStoryEvent(k_eventLevelReady);
    run(1500);
    if (StoryPanel* panel = s.storyTeller()->panel()) {
        panel->show();
        run(1000);
    }
    drawAndKeep("level-story.png");
    if (StoryTaskRecord* record = s.storyTeller()->script().runningRecord()) {
        (void)record;
        run(3000);
        s.onPointerUp(0, 8, {300, 200});
        run(1000);
    }
    if (StoryPanel* panel = s.storyTeller()->panel()) panel->hide();
    run(1000);

    // A find: the pop over the map.
    SearchableSprite& sprite = *s.getTaskSprites()->front();
    s.reportSpriteFound(0, sprite);
    run(200, 10);
    drawAndKeep("level-found.png");
    run(2000);

    // The interrupt's overlay clip.
    StoryTaskStepper stepper{&s, nullptr, 1};
    s.showAnimatedOverlay(stepper);
    run(1000, 83);
    drawAndKeep("level-interrupt.png");
    run(4000);
    // The interrupt over (its own flow hides these when its steps end).
    for (FWidget* shown : std::initializer_list<FWidget*>{s.m_overlayContainer.get(), s.m_overlayVideo.get(),
                                                          s.m_overlayExtra1.get(), s.m_overlayExtra2.get()})
        if (shown != nullptr) shown->setVisible(false);

    // Every item found, the awards of the quest's last task, then the end.
    findEverything();
    ASSERT_EQ(session().getCurrentTaskType(), k_taskAwards);
    run(200);
    s.endTask();
    run(600);
    EXPECT_TRUE(s.m_endImage->isVisible());
    drawAndKeep("level-end.png");
}

// Time given back grows the timer bar back step by step toward its new
// length, the preview marking where it will end: at every step the fill,
// its end cap and the preview stay inside the frame's border, the fill is
// one piece (the second segment takes fill only once the first is full) and
// the cap rides on its end. From half time, near full, near empty, and
// across the two segments.
TEST_F(StoryLevelRenderTest, TheTimerBarGrowsBackInsideItsFrame)
{
    start({6, 18});
    RenderStoryScreen& s = screen();
    run(200);
    FactoryContainerWidget* bar = s.timerBar();
    LevelTimer* timer = session().getLevelTimer();
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(timer, nullptr);
    FImageWidget* first = s.m_timerFirstSegment.get();
    FImageWidget* second = s.m_timerSecondSegment.get();
    FImageWidget* cap = s.m_timerEndCap.get();
    FImageWidget* preview = s.m_timerRefillPreview.get();
    ASSERT_TRUE(first != nullptr && second != nullptr && cap != nullptr && preview != nullptr);
    // The frame picture's border.
    constexpr int32_t k_border = 5;
    const FPointI frameAt = s.m_timerFrame->getAbsolutePosition();
    const int32_t inside = frameAt.x + k_border;
    const int32_t outside = frameAt.x + s.m_timerFrame->width() - k_border;
    const int32_t fullFirst = s.m_timerSegmentReference->width();
    auto expectInside = [&](FWidget& widget, const char* name) {
        const int32_t left = widget.getAbsolutePosition().x;
        EXPECT_GE(left, inside) << name;
        EXPECT_LE(left + widget.width(), outside) << name;
    };
    timer->setTotal(100000);
    const struct
    {
        int32_t before, after; // elapsed ms
        const char* png;
    } cases[] = {{50000, 40000, nullptr},
                 {8000, 300, "timer-refill-near-full.png"},
                 {97000, 90000, "timer-refill-near-empty.png"},
                 {70000, 20000, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.before) + " -> " + std::to_string(c.after));
        // The bar at rest at the time before (reached by time given back
        // from the case before, when it lies earlier).
        timer->setElapsed(c.before);
        bar->update(16);
        for (int32_t step = 0; step < 400 && bar->isRefilling(); ++step)
            bar->update(50);
        ASSERT_FALSE(bar->isRefilling());
        timer->setElapsed(c.after);
        bar->update(0);
        ASSERT_TRUE(bar->isRefilling());
        ASSERT_TRUE(preview->isVisible());
        const int32_t target = bar->targetWidth();
        const int32_t from = bar->shownFill();
        bool drawn = c.png == nullptr;
        for (int32_t step = 0; step < 400 && bar->isRefilling(); ++step) {
            for (FWidget* part : {static_cast<FWidget*>(first), static_cast<FWidget*>(second)})
                if (part->width() > 0)
                    expectInside(*part, part == first ? "first segment" : "second segment");
            if (cap->isVisible()) expectInside(*cap, "end cap");
            if (preview->isVisible()) expectInside(*preview, "preview");
            if (second->width() > 0) {
                EXPECT_EQ(first->width(), fullFirst) << "the fill in two pieces";
            }
            // The cap rides on the fill's end.
            const FImageWidget& end = second->width() > 0 ? *second : *first;
            EXPECT_EQ(cap->rect().left, end.rect().right - 1);
            EXPECT_LE(bar->shownFill(), target);
            // Halfway back: the picture to look at.
            if (!drawn && 2 * bar->shownFill() >= from + target) {
                drawAndKeep(c.png);
                drawn = true;
            }
            bar->update(50);
        }
        EXPECT_FALSE(bar->isRefilling());
        EXPECT_EQ(bar->shownFill(), target);
        EXPECT_FALSE(preview->isVisible());
        expectInside(*cap, "end cap at rest");
    }
}

// A new player's first level (the tutorial) asks for Starmantle, then for
// Zibbo: each task's entry on the strip shows the one it asks for, by its
// picture and its caption.
TEST_F(StoryLevelRenderTest, TheFirstLevelsSingleItemTasksShowWhatTheyAskForOnTheStrip)
{
    ASSERT_TRUE(loadQuest({k_taskAwards}));
    ASSERT_NO_FATAL_FAILURE(makeNewProfile("Ann"));
    session().selectQuest(GameStructure::k_specialQuestType);
    session().setSpecialQuest(true);
    module.showScreen(k_storyModeScreen);
    module.take();
    screen().setPenaltyAutoEnd(3);
    playReadingTheStrip({{k_taskFindStarmantle, "Find Starmantle"}, {k_taskFindZibbo, "Find Zibbo"}},
                        "tutorial");
}

// The world's story quest asks, after its opening words, for Zibbo and,
// after the picture search, for the scroll.
TEST_F(StoryLevelRenderTest, TheStoryQuestsSingleItemTasksShowWhatTheyAskForOnTheStrip)
{
    start({k_taskVoiceThenSearch, k_taskFindZibbo, k_taskPictureSearch, k_taskFindScroll, k_taskAwards}, 0);
    playReadingTheStrip({{k_taskFindZibbo, "Find Zibbo"}, {k_taskFindScroll, "Find the scroll"}},
                        "story-quest");
}

// A photograph hunt's strip draws each entry's frame over its photograph:
// the photograph shows through the frame's window.
TEST_F(StoryLevelRenderTest, APhotographHuntsStripShowsEachPhotographThroughItsFrame)
{
    // The second world hides photographs (the first, creatures).
    ASSERT_TRUE(loadQuest({k_taskFindPhotographs, k_taskAwards}));
    GameDataText::QuestText quest;
    quest.tasks = {k_taskFindPhotographs, k_taskAwards};
    GameSession& game = session();
    game.loadGameStructure(xmlStream(GameDataText::gameData({{}, {GameDataText::quest(quest)}})));
    game.setMode(0);
    game.setCurrentWorld(1, &game.structure().worlds()[1]);
    game.selectQuest(1);
    module.showScreen(k_storyModeScreen);
    module.take();
    playReadingTheStrip({{k_taskFindPhotographs, nullptr}}, "photographs");
}

// A find pops its picture whole in the middle of the map, above the strip:
// the picture is the item itself with its glow, not the scene it lies in.
TEST_F(StoryLevelRenderTest, AFoundItemPopsInTheMiddleOfTheMapAboveTheStrip)
{
    start({k_taskPictureSearch, k_taskAwards});
    RenderStoryScreen& s = screen();
    run(200);
    HudPanel* strip = s.hudPanel();
    ASSERT_NE(strip, nullptr);
    FoundItemPop* pop = s.foundItemPop(0);
    ASSERT_NE(pop, nullptr);
    const std::deque<FRefT<SearchableSprite>> sprites = *s.getTaskSprites();
    ASSERT_GE(sprites.size(), 3u);
    const FRectI map = absoluteRect(*s.mapView());
    const auto draw = [&](FDrawContext& context) { s.draw(context); };
    for (std::size_t i = 0; i < 3; ++i) {
        SearchableSprite& sprite = *sprites[i];
        SCOPED_TRACE(sprite.item()->fileName().c_str());
        s.reportSpriteFound(0, sprite);
        for (int32_t t = 0; t < 1000 && pop->step() < 4; t += 10)
            s.update(10);
        ASSERT_TRUE(pop->isRunning());
        ASSERT_GE(pop->step(), 4);
        FImageWidget* picture = pop->itemImage();
        ASSERT_NE(picture, nullptr);
        EXPECT_LE(picture->width(), map.right - map.left) << "the picture is wider than the map";
        std::vector<uint8_t> with, without;
        const glrender::Ink ink = glrender::inkOf(graph, readBack, *picture, draw, with, without);
        ASSERT_FALSE(ink.empty()) << "the pop draws no picture";
        EXPECT_LE(ink.bottom, absoluteRect(*strip).top) << "the picture draws over the strip";
        EXPECT_NEAR(ink.centreX(), (map.left + map.right) / 2.0, 60.0);
        EXPECT_NEAR(ink.centreY(), (map.top + map.bottom) / 2.0, 60.0);
        if (i == 0) drawAndKeep("level-found-pop.png");
        for (int32_t t = 0; t < 3000 && pop->isRunning(); t += 20)
            s.update(20);
    }
}

// The found marker takes its clip's size at the set-up: shown at a find, it
// draws the clip's picture (at 0 x 0 it would draw nothing).
TEST_F(StoryLevelRenderTest, TheFoundMarkerTakesItsClipsSizeAndDrawsItsPicture)
{
    start({k_taskPictureSearch, k_taskAwards});
    RenderStoryScreen& s = screen();
    const auto* clip = s.m_foundMarkerClip.as<FVideo>();
    ASSERT_NE(clip, nullptr);
    ASSERT_GT(clip->width(), 0);
    VideoSprite& marker = *s.m_foundMarkers[0];
    EXPECT_EQ(marker.width(), clip->width());
    EXPECT_EQ(marker.height(), clip->height());
    std::vector<uint8_t> with, without;
    const glrender::Ink ink = glrender::inkOf(
        graph, readBack, marker, [&](FDrawContext& context) { s.draw(context); }, with, without);
    EXPECT_FALSE(ink.empty()) << "the marker draws nothing";
}

// A group of copies shows the item's picture with the count in a corner;
// pressed, the entry is where the next hint goes, and that hint points at
// one of its copies on the map.
TEST_F(StoryLevelRenderTest, AnEntryOfCopiesShowsItsPictureAndCountAndItsHintPointsAtACopy)
{
    start({k_taskPictureSearch, k_taskAwards});
    RenderStoryScreen& s = screen();
    run(200);
    HudPanel* strip = s.hudPanel();
    ASSERT_NE(strip, nullptr);
    HudPanelEntry* copies = nullptr;
    for (int32_t i = 0; i < strip->entryCount() && copies == nullptr; ++i)
        if (FRefT<HudPanelEntry> entry = strip->entryAt(i);
            entry.get() != nullptr && entry->items().size() > 1)
            copies = entry.get();
    ASSERT_NE(copies, nullptr) << "the search lists no group of copies";
    // The strip puts a few entries in play at a time: the player finds the
    // items of those shown until the group's entry comes.
    for (int32_t round = 0; round < 20 && !copies->isVisible(); ++round) {
        SearchableSprite* next = nullptr;
        for (SearchableSprite* sprite : listedSpritesOnTheMap(s))
            if (sprite->panelEntry() != nullptr && sprite->panelEntry()->isVisible() &&
                sprite->panelEntry() != copies && !sprite->isHitTestDisabled())
                next = sprite;
        ASSERT_NE(next, nullptr) << "nothing left to find before the group's entry";
        SearchableObject* item = next->item();
        pressSprite(*next);
        for (int32_t t = 0; t < 4000 && item->state() != SearchableObject::k_stateFound; t += 20)
            s.update(20);
        run(1500);
    }
    ASSERT_TRUE(copies->isVisible()) << "the group's entry never came into play";
    strip->snapToEntry(copies);
    run(1000);
    const int32_t count = copies->remaining();
    ASSERT_GE(count, 2);
    ASSERT_LE(count, 6);

    const FRectI frame = absoluteRect(*copies);
    const auto draw = [&](FDrawContext& context) { s.draw(context); };
    const auto expectPictureAndCount = [&](const char* png) {
        SCOPED_TRACE(png);
        drawAndKeep(png);
        std::vector<uint8_t> with, without;
        // The picture shows: hiding it changes much of the entry, nearly as
        // much as with the count taken away (the items' pictures differ in
        // how much of the cell they fill).
        const glrender::Ink picture = glrender::inkOf(graph, readBack, *copies->icon(), draw, with, without);
        const std::size_t area = static_cast<std::size_t>(copies->width() * copies->height());
        FImageWidget* badge = copies->badge();
        ASSERT_NE(badge, nullptr);
        ASSERT_TRUE(badge->isVisible());
        badge->setVisible(false);
        const glrender::Ink alone = glrender::inkOf(graph, readBack, *copies->icon(), draw, with, without);
        badge->setVisible(true);
        EXPECT_GT(alone.pixels.size(), area / 8) << "the picture is a speck";
        EXPECT_GT(picture.pixels.size() * 10, alone.pixels.size() * 8)
            << "the picture is hidden: " << picture.pixels.size() << " of its " << alone.pixels.size()
            << " pixels show";
        // The count: a badge in a corner of the entry, over a small part of it.
        const glrender::Ink number = glrender::inkOf(graph, readBack, *badge, draw, with, without);
        ASSERT_FALSE(number.empty()) << "the count is not drawn";
        EXPECT_LT(number.pixels.size(), area / 3) << "the count covers the picture";
        EXPECT_TRUE(number.left >= frame.left && number.right <= frame.right && number.top >= frame.top &&
                    number.bottom <= frame.bottom);
        const bool atASide = number.left - frame.left <= 8 || frame.right - number.right <= 8;
        const bool atAnEnd = number.top - frame.top <= 8 || frame.bottom - number.bottom <= 8;
        EXPECT_TRUE(atASide && atAnEnd) << "the count stands at " << number.left << "," << number.top << ".."
                                        << number.right << "," << number.bottom << " in " << frame.left << ","
                                        << frame.top << ".." << frame.right << "," << frame.bottom;
    };
    ASSERT_NO_FATAL_FAILURE(expectPictureAndCount("level-copies.png"));

    // Pressed, the entry is the hint's target; the hint the player then asks
    // the character for is spent on it and points at a copy still to find,
    // shown and pressable on the map.
    HintCounter& hints = session().getSearchListGenerator()->hintCounter();
    ASSERT_GT(hints.hints, 0);
    const int32_t before = hints.hints;
    const FPointI middle{(frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2};
    s.onPointerDown(0, 8, middle);
    s.onPointerUp(0, 8, middle);
    run(100);
    EXPECT_TRUE(copies->isSelected());
    FWidget* character = s.getCursorSprite();
    ASSERT_NE(character, nullptr);
    character->onPointerDown(0, 8, FWidget::getRectCenter(character->rect()));
    character->onPointerUp(0, 8, FWidget::getRectCenter(character->rect()));
    EXPECT_EQ(hints.hints, before - 1) << "the hint was not spent";
    SearchableSprite* pointed = s.mapView()->pendingSprite();
    ASSERT_NE(pointed, nullptr) << "the hint points at nothing";
    const auto& own = copies->sprites();
    EXPECT_NE(std::find(own.begin(), own.end(), pointed), own.end()) << "the hint points at another item";
    ASSERT_NE(pointed->item(), nullptr);
    EXPECT_EQ(pointed->item()->state(), SearchableObject::k_stateListed);
    EXPECT_TRUE(pointed->isVisible());
    EXPECT_FALSE(pointed->isHitTestDisabled());
    EXPECT_EQ(pointed->colour() >> 24, 0xFFu);
    run(300);
    // The entry the hint points at is highlighted, and still shows its picture.
    EXPECT_NE(copies->highlight(), nullptr);
    ASSERT_NO_FATAL_FAILURE(expectPictureAndCount("level-copies-hint.png"));

    // The copy found, the entry counts one less and still shows the picture.
    pressSprite(*pointed);
    for (int32_t t = 0; t < 4000 && copies->remaining() == count; t += 20)
        s.update(20);
    ASSERT_EQ(copies->remaining(), count - 1);
    run(1000);
    if (count - 1 >= 2) {
        ASSERT_NO_FATAL_FAILURE(expectPictureAndCount("level-copies-found.png"));
    }
}

TEST_F(StoryLevelRenderTest, AQuestsInterruptShowsItsClipOnItsPanelAndItsDialAboutItsCentre)
{
    start({6}, 1, true, 1);
    RenderStoryScreen& s = screen();
    HudPanel* strip = s.refreshPanel();
    ASSERT_NE(strip, nullptr);
    strip->setUp();
    s.levelItems().createSearchableSprites();
    std::deque<SearchableObject*> items;
    session().getSearchListState(items);
    ASSERT_GT(items.size(), 3u);
    run(200);

    // Two finds open the interrupt: its clip plays on the overlay's panel.
    items[0]->markFound(0);
    items[1]->markFound(0);
    ASSERT_EQ(s.m_listener->step, 1);
    run(600, 83);
    drawAndKeep("interrupt-overlay.png");
    const FRectI clip = s.m_overlayVideo->rect();
    const FRectI face = s.m_overlayImage->rect();
    EXPECT_TRUE(clip.left >= face.left && clip.top >= face.top && clip.right <= face.right &&
                clip.bottom <= face.bottom)
        << "the clip at " << clip.left << "," << clip.top << " leaves its panel";
    // Each part of the overlay shows its own picture.
    std::vector<FWidget*> parts{s.m_overlayImage.get(), s.m_overlayExtra1.get()};
    parts.insert(parts.end(), s.m_overlayImageGroup->children().begin(),
                 s.m_overlayImageGroup->children().end());
    std::set<const FImage*> pictures;
    for (FWidget* part : parts)
        if (auto* image = dynamic_cast<FImageWidget*>(part);
            image != nullptr && image->getImage().get() != nullptr)
            pictures.insert(image->getImage().get());
    EXPECT_EQ(parts.size(), 5u);
    EXPECT_EQ(pictures.size(), parts.size());

    // The bonus item with its dial; both hands turn about the dial's centre.
    s.onTaskStepDone();
    ASSERT_EQ(s.m_listener->step, 3);
    s.spawnInterruptItem();
    ASSERT_TRUE(s.isInterruptRunning());
    const FImageWidget& dial = *s.m_dialFirstFrame;
    const FPointI centre{dial.rect().left + dial.width() / 2, dial.rect().top + dial.height() / 2};
    for (FWidget* hand :
         std::initializer_list<FWidget*>{s.m_dialFirstPointer.get(), s.m_dialSecondPointer.get()}) {
        auto* image = dynamic_cast<FImageWidget*>(hand);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->rect().left + image->pivot().x, centre.x);
        EXPECT_EQ(image->rect().top + image->pivot().y, centre.y);
    }
    run(12000, 100);
    drawAndKeep("interrupt-dial.png");
    run(30000, 250);
    EXPECT_TRUE(s.m_dialSecondFrame->isVisible());
    drawAndKeep("interrupt-dial-late.png");

    // Missed: the strip shows its entries again and the failure clip plays.
    for (int32_t t = 0; t < 20000 && s.isInterruptRunning(); t += 250)
        s.update(250);
    ASSERT_FALSE(s.isInterruptRunning());
    EXPECT_FALSE(s.isInterruptSuccess());
    run(600, 83);
    EXPECT_TRUE(s.m_overlayVideo->isVisible() && s.m_overlayContainer->isVisible());
    drawAndKeep("interrupt-missed.png");
    EXPECT_GT(strip->entryCount(), 1);
}

// The pixels two frames differ in: their bounding box (empty when none do)
// and their count.
struct FrameDifference
{
    FRectI box{800, 600, 0, 0};
    int32_t count = 0;
};

FrameDifference differenceOf(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    FrameDifference d;
    for (int32_t y = 0; y < 600; ++y)
        for (int32_t x = 0; x < 800; ++x) {
            const size_t i = (static_cast<size_t>(y) * 800u + static_cast<size_t>(x)) * 4u;
            if (a[i] == b[i] && a[i + 1] == b[i + 1] && a[i + 2] == b[i + 2]) continue;
            ++d.count;
            d.box = {std::min(d.box.left, x), std::min(d.box.top, y), std::max(d.box.right, x + 1),
                     std::max(d.box.bottom, y + 1)};
        }
    return d;
}

bool overlaps(const FRectI& a, const FRectI& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The hint badge beside the strip shows how many hints the player has left:
// its picture and its digit are drawn, the digit follows the count (a change
// bursts sparkles over it), and neither covers an entry of the strip.
TEST_F(StoryLevelRenderTest, TheHintBadgeShowsTheHintsLeftBesideTheStrip)
{
    start({6, 18});
    RenderStoryScreen& s = screen();
    run(200);
    EffectSprite* badge = s.hintBadge();
    ASSERT_NE(badge, nullptr);
    HintCounter& counter = session().getSearchListGenerator()->hintCounter();
    ASSERT_GT(counter.hints, 0) << "the level starts with hints";
    EXPECT_TRUE(badge->isVisible());
    EXPECT_EQ(badge->shownValue(), counter.hints);
    EXPECT_EQ(badge->digitLabel().text(), FString(std::to_string(std::min(counter.hints, 9)).c_str()));
    drawAndKeep("level-hint-badge.png");

    // A hint spent: the digit follows, with a burst of sparkles.
    counter.hints -= 1;
    run(40);
    EXPECT_EQ(badge->shownValue(), counter.hints);
    EXPECT_NE(badge->burstEmitter(), nullptr);
    run(300);
    drawAndKeep("level-hint-badge-spent.png");

    // Frozen frames, so that only what the test changes differs.
    run(3000);
    session().getLevelTimer()->stopped = true;
    const auto frame = [&] {
        glrender::paintFrame(graph, readBack, [&](FDrawContext& context) { s.draw(context); });
        return readBack.pixels;
    };
    const std::vector<uint8_t> shown = frame();
    EXPECT_EQ(frame(), shown) << "the level stands still between two frames";
    badge->setVisible(false);
    const FrameDifference picture = differenceOf(shown, frame());
    badge->setVisible(true);
    EXPECT_GT(picture.count, 200) << "the badge's picture and digit are drawn";
    // Another count changes only the digit.
    counter.hints = counter.hints == 7 ? 3 : 7;
    badge->update(0);
    EXPECT_EQ(badge->digitLabel().text(), FString(std::to_string(counter.hints).c_str()));
    const FrameDifference digit = differenceOf(shown, frame());
    EXPECT_GT(digit.count, 20) << "the digit is drawn";
    EXPECT_TRUE(overlaps(digit.box, picture.box)) << "over the badge";

    HudPanel* strip = s.hudPanel();
    ASSERT_NE(strip, nullptr);
    ASSERT_GT(strip->entryCount(), 0);
    const FRectI badgeRect = absoluteRect(*badge);
    for (int32_t i = 0; i < strip->entryCount(); ++i) {
        FRefT<HudPanelEntry> entry = strip->entryAt(i);
        if (entry.get() == nullptr || !entry->isVisible()) continue;
        const FRectI at = absoluteRect(*entry);
        EXPECT_FALSE(overlaps(badgeRect, at)) << "entry " << i;
        EXPECT_FALSE(overlaps(digit.box, at)) << "entry " << i;
        EXPECT_FALSE(overlaps(picture.box, at)) << "entry " << i;
    }
}

TEST_F(StoryLevelRenderTest, ThePauseAndOptionsOverlaysDrawOverALevel)
{
    start({6, 18});
    RenderStoryScreen& s = screen();
    run(200);
    // The game module shows the container when the pause is asked for.
    s.m_pauseContainer->setVisible(true);
    s.update(0);
    run(PauseHostScreen::k_slideMs + PauseHostScreen::k_coverFadeMs + 600);
    EXPECT_TRUE(s.m_pauseOpen);
    drawAndKeep("level-pause.png");
    {
        // The title stands still and reads as any text does: 4.5:1 or more
        // from what lies right around its letters, at every moment the
        // overlay stands open (its stars drift by meanwhile).
        ASSERT_NE(s.m_titleLabel.get(), nullptr);
        FLabel& title = *s.m_titleLabel;
        const auto draw = [&](FDrawContext& context) { s.draw(context); };
        std::vector<uint8_t> with, without;
        const glrender::Ink words = glrender::inkOf(graph, readBack, title, draw, with, without);
        const glrender::Lettering lettering = glrender::letteringOver(with, without, words);
        ASSERT_GT(lettering.letters.size(), 50u) << "the title shows";
        for (int32_t moment = 0; moment < 4; ++moment) {
            run(250);
            EXPECT_GE(glrender::letteringContrast(glrender::paintFrame(graph, readBack, draw), lettering),
                      4.5)
                << "\"" << title.text().toUtf8() << "\" " << moment * 250 + 250 << " ms on";
        }
    }
    s.onOptionsClicked();
    run(PauseHostScreen::k_slideMs + OptionsHostScreen::k_slideMs + OptionsHostScreen::k_coverFadeMs + 1200);
    EXPECT_TRUE(static_cast<FWidget*>(s.m_optionsPanel.get())->isVisible());
    drawAndKeep("level-options.png");
    // The version's black text stands on a light ground.
    FLabel* version = s.m_versionLabel.get();
    ASSERT_NE(version, nullptr);
    const FPointI at = version->getAbsolutePosition();
    int32_t light = 0;
    int32_t all = 0;
    for (int32_t y = std::max(at.y, 0); y < std::min(at.y + version->height(), 600); ++y)
        for (int32_t x = std::max(at.x, 0); x < std::min(at.x + version->width(), 800); ++x) {
            const size_t i = (static_cast<size_t>(y) * 800u + static_cast<size_t>(x)) * 4u;
            const int luminance =
                (readBack.pixels[i] * 3 + readBack.pixels[i + 1] * 6 + readBack.pixels[i + 2]) / 10;
            ++all;
            if (luminance > 170) ++light;
        }
    EXPECT_GT(light * 2, all) << light << " of " << all << " pixels under the version label are light";
}

// The card the first level keeps up until the strip is pressed says what to
// do, a second picture blinking in and out over it. The card itself never
// fades, so its words read as any text does in every frame: 4.5:1 or more
// from the card around them, all through two whole blinks.
TEST_F(StoryLevelRenderTest, TheStripCardOfTheFirstLevelReadsAllThroughItsBlink)
{
    start({6, 18});
    RenderStoryScreen& s = screen();
    run(200);
    s.storyTeller()->showStoryArt(1, true);
    run(StoryTeller::k_artFadeMs + 100);
    FImageWidget& card = *s.m_storyArtImage;
    FImageWidget& overlay = *s.m_storyArtOverlay;
    ASSERT_TRUE(card.isVisible());
    ASSERT_TRUE(overlay.isVisible());
    const auto draw = [&](FDrawContext& context) { s.draw(context); };
    // The words: the light picture's ink, told apart from its face with the
    // dark one out of the way.
    overlay.setVisible(false);
    std::vector<uint8_t> with, without;
    const glrender::Ink picture = glrender::inkOf(graph, readBack, card, draw, with, without);
    overlay.setVisible(true);
    const glrender::Lettering lettering = glrender::letteringOnFace(with, picture, card.height() / 10);
    ASSERT_GT(lettering.letters.size(), 100u) << "the card carries its words";
    double worst = 0, best = 0;
    const double share = glrender::shareReadable(
        lettering, 4.5, 4 * StoryTeller::k_artBlinkMs / 50, 50, [&](int32_t ms) { run(ms, ms); },
        [&] { return glrender::paintFrame(graph, readBack, draw); }, worst, best);
    EXPECT_EQ(share, 1.0) << "4.5:1 or more in " << share * 100 << " % of the frames; from " << worst
                          << ":1 to " << best << ":1";
    drawAndKeep("level-strip-card.png");
}

// The ceremony of a level won with three stars, and the failure of one that
// kept none.
TEST_F(StoryLevelRenderTest, TheAwardsDrawTheirStarsOrTheirFailure)
{
    start({6, 18});
    RenderStoryScreen& s = screen();
    LevelTimer* timer = session().getLevelTimer();
    ASSERT_NE(timer, nullptr);
    for (int i = 0; i < 3; ++i)
        timer->addStar(0.95);
    run(200);
    findEverything();
    ASSERT_EQ(session().getCurrentTaskType(), k_taskAwards);
    run(4000);
    auto* awards = dynamic_cast<AwardsViewport*>(s.m_awardsViewport.get());
    ASSERT_NE(awards, nullptr);
    EXPECT_TRUE(awards->isActive());
    EXPECT_FALSE(awards->isFailure());
    EXPECT_GE(timer->countStarsLeft(), 3);
    EXPECT_EQ(awards->awardClips().size(), static_cast<std::size_t>(timer->countStarsLeft()));
    // The title stands in the middle below the stars.
    const FRectI title = s.m_awardsTitle->rect();
    EXPECT_LE(std::abs(title.left + title.right - s.width()), 2);
    // Once the ceremony has played it waits for a press, and says so over
    // the awards; the press ends it and the prompt goes.
    for (int32_t t = 0; t < 20000 && awards->step() != AwardsViewport::k_waiting; t += 20)
        s.update(20);
    ASSERT_EQ(awards->step(), AwardsViewport::k_waiting);
    s.update(20);
    FLabel* prompt = s.m_continueLabel.get();
    ASSERT_NE(prompt, nullptr);
    EXPECT_TRUE(prompt->isVisible());
    drawAndKeep("level-awards.png");
    std::vector<uint8_t> with, without;
    const glrender::Ink ink = glrender::inkOf(
        graph, readBack, *prompt, [&](FDrawContext& context) { s.draw(context); }, with, without);
    EXPECT_GT(ink.pixels.size(), 100u) << "the continue prompt is not seen over the awards";
    // A press on the prompt itself, where a player who reads it presses.
    const FPointI at = FWidget::getRectCenter(prompt->rect());
    s.onPointerDown(0, 8, at);
    s.onPointerUp(0, 8, at);
    s.update(20);
    EXPECT_NE(awards->step(), AwardsViewport::k_waiting) << "a press on the prompt did not end the awards";
    EXPECT_FALSE(prompt->isVisible());
}

TEST_F(StoryLevelRenderTest, TheAwardsFailureDrawsItsButton)
{
    start({18});
    RenderStoryScreen& s = screen();
    run(1500);
    auto* awards = dynamic_cast<AwardsViewport*>(s.m_awardsViewport.get());
    ASSERT_NE(awards, nullptr);
    EXPECT_TRUE(awards->isFailure());
    const FRectI title = s.m_awardsTitle->rect();
    EXPECT_LE(std::abs(title.left + title.right - s.width()), 2);
    // Its lines stand centred under the picture, each inside the title's
    // width; the Next button below them, clear of the timer and the strip.
    FLabel& words = *s.m_awardsTitle;
    ASSERT_TRUE(words.wordWrap());
    for (std::size_t i = 0; i < words.lineCount(); ++i)
        EXPECT_LE(words.font()->measureString(words.getLine(static_cast<int32_t>(i))).x, words.width());
    words.setAlpha(255);
    std::vector<uint8_t> with, without;
    const auto draw = [&](FDrawContext& context) { screen().draw(context); };
    const glrender::Ink text = glrender::inkOf(graph, readBack, words, draw, with, without);
    ASSERT_FALSE(text.empty());
    EXPECT_NEAR(text.centreX(), s.width() / 2.0, 3.0) << "lines " << text.left << ".." << text.right;
    FButton& next = *s.m_awardsFailureButton;
    ASSERT_TRUE(next.isVisible());
    const FRectI button = next.rect();
    EXPECT_NEAR((button.left + button.right) / 2.0, s.width() / 2.0, 1.0);
    EXPECT_GE(button.top, text.bottom) << "the button stands below the words";
    EXPECT_LE(button.bottom, s.m_timerFrame->rect().top) << "and above the timer";
    ASSERT_NE(s.hudPanel(), nullptr);
    EXPECT_LE(button.bottom, s.hudPanel()->rect().top) << "and off the strip";
    drawAndKeep("level-awards-failure.png");
}

// A hint spent bursts the badge's sparkle over its digit: the layout's tier
// sparkle (asset 3625), drawn where the digit is. Without that picture the
// burst would draw nothing.
TEST_F(StoryLevelRenderTest, ASpentHintBurstsTheTierSparkleOverTheBadgesDigit)
{
    start({6, 18});
    RenderStoryScreen& s = screen();
    run(200);
    EffectSprite* badge = s.hintBadge();
    ASSERT_NE(badge, nullptr);
    const FRefT<FImage> sparkle = s.getBadgeSparkleImage();
    ASSERT_NE(sparkle.get(), nullptr);
    EXPECT_EQ(sparkle.get(), s.m_tierSparkle.get());
    EXPECT_EQ(sparkle->id(), 3625);

    HintCounter& counter = session().getSearchListGenerator()->hintCounter();
    ASSERT_GT(counter.hints, 0);
    counter.hints -= 1;
    run(100);
    ParticleEmitter* burst = badge->burstEmitter();
    ASSERT_NE(burst, nullptr);
    ASSERT_NE(burst->particle(), nullptr);
    EXPECT_EQ(burst->particle()->image.get(), sparkle.get());

    // The same frame with and without the burst's layer.
    session().getLevelTimer()->stopped = true;
    const auto frame = [&] {
        glrender::paintFrame(graph, readBack, [&](FDrawContext& context) { s.draw(context); });
        return readBack.pixels;
    };
    const std::vector<uint8_t> withSparkles = frame();
    FContainer* layer = badge->particleGroup()->layer();
    layer->setVisible(false);
    const FrameDifference sparkles = differenceOf(withSparkles, frame());
    layer->setVisible(true);
    EXPECT_GT(sparkles.count, 20) << "the sparkles are drawn";
    FRectI nearDigit = absoluteRect(badge->digitLabel());
    nearDigit = {nearDigit.left - 60, nearDigit.top - 60, nearDigit.right + 60, nearDigit.bottom + 60};
    EXPECT_TRUE(overlaps(sparkles.box, nearDigit)) << "over the digit";
}

} // namespace
