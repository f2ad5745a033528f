// The story mode screen over folder 29: what it binds and gives back, the
// level set-up (run at the first activation, not at construction), the
// frame's story steps, the release routing, pause, restart and the end of a
// quest.
#include "game/gameplay/StoryScreenTestSupport.h"

#include "asset/FAsset.h"
#include "asset/FRawDataModule.h"
#include "core/FKeyCode.h"
#include "game/core/ControllerManager.h"
#include "game/core/GameSaveData.h"
#include "game/core/GameSession.h"
#include "game/core/LevelTimer.h"
#include "game/core/PlayerProfile.h"
#include "game/core/ProfileManager.h"
#include "game/core/SaveManager.h"
#include "game/core/ScreenKind.h"
#include "game/core/SearchListGenerator.h"
#include "game/core/StoryEvent.h"
#include "game/core/TaskType.h"
#include "game/gameplay/FoundItemPop.h"
#include "game/gameplay/HudPanel.h"
#include "game/gameplay/StoryModeScreen.h"
#include "game/gameplay/StoryScript.h"
#include "game/gameplay/StoryTaskRecord.h"
#include "game/gameplay/StoryTeller.h"
#include "game/widgets/AwardsViewport.h"
#include "game/widgets/CharacterVideoSprite.h"
#include "game/widgets/EffectSprite.h"
#include "game/widgets/FactoryContainerWidget.h"
#include "game/widgets/HudPanelEntry.h"
#include "game/widgets/MapTileSprite.h"
#include "game/widgets/MapView.h"
#include "game/widgets/ParticleEmitter.h"
#include "game/widgets/ParticlePool.h"
#include "game/widgets/ParticleRecord.h"
#include "game/widgets/SearchableSprite.h"
#include "game/widgets/VideoSprite.h"
#include "game/worlds/WorldScene.h"
#include "image/FImageLoaderModule.h"
#include "image/FPngLoader.h"
#include "tools/contentwriters/ScreenFileWriter.h"
#include "tools/imagewriters/PngWriter.h"
#include "ui/FContainer.h"
#include "ui/FWidgetFactory.h"
#include "ui/FWidgetTypes.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace gameplaytest;

namespace {

class TestStoryScreen : public StoryModeScreen
{
public:
    void startTask() override
    {
        StoryModeScreen::startTask();
        calls.push_back("startTask");
    }
    void dismissClickCover() override { calls.push_back("dismiss"); }
    void onVoiceDone() override { calls.push_back("voiceDone"); }
    void checkInterruptTimeout() override { calls.push_back("timeout"); }
    void endTask() override { calls.push_back("endTask"); }
    // The level is set up at the first activation: the found marker's clip
    // as it was before and as the set-up leaves it.
    void onActivate() override
    {
        auto* clip = m_foundMarkerClip.as<FAsset>();
        if (clip != nullptr && markerClipAtSetUp < 0) {
            markerClipBeforeSetUp = clip->state();
            if (unloadMarkerClipWhenUnused)
                clip->setEntryFlags(clip->entryFlags() | FAsset::k_flagUnloadWhenUnused);
        }
        StoryModeScreen::onActivate();
        if (clip != nullptr && markerClipAtSetUp < 0) markerClipAtSetUp = clip->state();
    }

    // The next screen's found marker clip is marked, as a kit may mark it, to
    // be unloaded once nothing shows it.
    static inline bool unloadMarkerClipWhenUnused = false;
    std::vector<std::string> calls;
    int32_t markerClipBeforeSetUp = -1;
    int32_t markerClipAtSetUp = -1;
};

class StoryModeScreenTest : public testing::Test, protected storytest::StoryScreenLevel<TestStoryScreen>
{
};

TEST_F(StoryModeScreenTest, BindsFolderTwentyNineWithItsNameMapsAndGivesEveryUseBack)
{
    start({0}, 1, false);
    TestStoryScreen& s = screen();
    EXPECT_EQ(screens.useCount(29), 1);
    // The story's lines and the seven lines of the awards of quest type 1.
    EXPECT_EQ(s.m_voiceSamples.size(), 146u + std::size(AwardsViewport::k_namedVoices));
    EXPECT_EQ(s.m_dialogTexts.size(), 189u);
    const FRef* line = s.m_voiceSamples.find("KTQ_12_86a_sm");
    ASSERT_NE(line, nullptr);
    EXPECT_NE(line->get(), nullptr);
    EXPECT_NE(s.m_pauseButton.get(), nullptr);
    EXPECT_FALSE(s.m_restartButton->isVisible());
    EXPECT_FALSE(s.m_awardsViewport->isVisible());
    ASSERT_NE(s.mapView(), nullptr);

    const int32_t folders[] = {5, 6, 29, 32, 36};
    std::vector<int32_t> before;
    for (int32_t folder : folders)
        before.push_back(screens.useCount(folder));
    {
        FRefT<TestStoryScreen> second(makeRef(engineNew<TestStoryScreen>(k_memObject)));
        for (std::size_t i = 0; i < std::size(folders); ++i)
            EXPECT_EQ(screens.useCount(folders[i]), before[i] + 1) << folders[i];
    }
    for (std::size_t i = 0; i < std::size(folders); ++i)
        EXPECT_EQ(screens.useCount(folders[i]), before[i]) << folders[i];
}

TEST_F(StoryModeScreenTest, TheLevelIsSetUpAtTheFirstActivationNotAtConstruction)
{
    start({0});
    TestStoryScreen& s = screen();
    EXPECT_TRUE(s.isLevelSetUp());
    const SearchListGenerator* generator = session().getSearchListGenerator().get();
    ASSERT_NE(generator, nullptr);
    // The strip and the timer bar were set up for the level, with this
    // screen as their host.
    HudPanel* panel = s.hudPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->host(), static_cast<HudPanelHost*>(&s));
    EXPECT_NE(panel->cover(), nullptr);
    EXPECT_EQ(panel->restPosition(), (FPointI{panel->rect().left, panel->rect().top}));
    FactoryContainerWidget* bar = s.timerBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->barWidth(), s.m_timerFirstSegment->width() + s.m_timerSecondSegment->width());
    EXPECT_GT(bar->barWidth(), 0);
    // Activation makes the screen the controllers' and enables pointers 0, 1
    // and 3 (4 is outside the manager's row and must not be written).
    const ControllerManager& controllers = module.controllerManager();
    EXPECT_EQ(controllers.currentScreen(), static_cast<FScreen*>(&s));
    for (int32_t pointer : {0, 1, 3})
        EXPECT_EQ(controllers.cursorFlag(pointer), 1) << pointer;

    // A second screen built (as the loader's worker builds it) leaves the
    // session and the sounds alone until it becomes current.
    FRefT<TestStoryScreen> next(makeRef(engineNew<TestStoryScreen>(k_memObject)));
    EXPECT_FALSE(next->isLevelSetUp());
    EXPECT_EQ(session().getSearchListGenerator().get(), generator);
    EXPECT_TRUE(module.take().empty());
    next->onActivate();
    EXPECT_TRUE(next->isLevelSetUp());
    EXPECT_NE(session().getSearchListGenerator().get(), generator);
}

TEST_F(StoryModeScreenTest, SetUpPlacesTilesPiecesCharacterAndItems)
{
    start({0});
    TestStoryScreen& s = screen();
    MapView& map = *s.mapView();
    // 12 x 8 tiles of 200 cover the 2400 x 1600 scene.
    ASSERT_EQ(map.tiles().size(), 96u);
    FRectI covered{0, 0, 0, 0};
    for (const auto& tile : map.tiles()) {
        covered.right = std::max(covered.right, tile->rect().right);
        covered.bottom = std::max(covered.bottom, tile->rect().bottom);
    }
    EXPECT_EQ(covered.right, 2400);
    EXPECT_EQ(covered.bottom, 1600);
    // The three penalty pieces: 75, 195 and 315 degrees, the middle one in
    // its own draw mode.
    ASSERT_EQ(s.m_penaltyPieces[0].size(), 3u);
    const float angles[] = {75.0f, 195.0f, 315.0f};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(s.m_penaltyPieces[0][i]->angle(), angles[i]);
        EXPECT_EQ(s.m_penaltyPieces[0][i]->blendMode(), i == 1 ? 2 : 0);
        EXPECT_FALSE(s.m_penaltyPieces[0][i]->isVisible());
    }
    // The found marker's clip is decoded by the set-up, ready for the first
    // find: read into memory only, the first find would wait for it.
    EXPECT_EQ(s.markerClipAtSetUp, FAsset::k_loaded);
    // The speaker's video centred on (400, 181) of the 800 x 600 screen,
    // then lowered by 5 % of its height.
    FWidget& speaker = *s.m_largeCharacter;
    const FPointI centre = speaker.getWidgetCenter();
    EXPECT_EQ(centre.x, 400);
    EXPECT_EQ(centre.y, 181 + static_cast<int32_t>(speaker.height() * 0.05));
    // The hint sprite of the level's hint list; the task's sprites come
    // with the story tasks.
    EXPECT_EQ(s.getHintSprites()->size(), 1u);
    EXPECT_TRUE(s.m_levelReady);
    EXPECT_EQ(s.getPanelEntryCount(1), s.getPanelEntryCount(0));
    EXPECT_EQ(s.getMapView(1).get(), s.getMapView(0).get());
    // Placing the task's items: one sprite per listed item on the map.
    const std::deque<SearchableObject*> listed = placeTaskItems();
    EXPECT_EQ(s.getTaskSprites()->size(), listed.size());
    for (const auto& sprite : *s.getTaskSprites())
        EXPECT_EQ(sprite->parent(), map.content());
}

// The set-up decodes the found marker's clip itself, so that the first find
// shows the marker at once. The marker takes the clip while it is still
// shown, which loads it as well; but when the kit marks the clip to be
// unloaded once unused, hiding the marker unloads it again, and only the
// set-up's own load leaves it decoded. Nothing loaded it before the set-up.
TEST_F(StoryModeScreenTest, TheSetUpDecodesTheFoundMarkersClipAlsoWhenItIsUnloadedOnceUnused)
{
    TestStoryScreen::unloadMarkerClipWhenUnused = true;
    start({0});
    TestStoryScreen::unloadMarkerClipWhenUnused = false;
    TestStoryScreen& s = screen();
    const auto* clip = s.m_foundMarkerClip.as<FAsset>();
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE((clip->entryFlags() & FAsset::k_flagUnloadWhenUnused) != 0);
    EXPECT_NE(s.markerClipBeforeSetUp, FAsset::k_loaded);
    EXPECT_EQ(s.markerClipAtSetUp, FAsset::k_loaded);
    // Hidden, so nothing uses it; an eighth of the map's height above where
    // it was made.
    const VideoSprite& marker = *s.m_foundMarkers[0];
    EXPECT_FALSE(marker.isVisible());
    EXPECT_EQ(clip->users(), 0);
    EXPECT_EQ(marker.rect().top, -(s.mapView()->height() / 8));
}

TEST_F(StoryModeScreenTest, DuringAVoiceTaskOnlyTheFirstReleaseOutsideThePanelsEndsIt)
{
    start({15});
    TestStoryScreen& s = screen();
    const FPointI onMap{300, 200};
    s.calls.clear();
    s.onPointerUp(0, StoryModeScreen::k_ignoredButtonA, onMap);
    s.onPointerUp(0, StoryModeScreen::k_ignoredButtonB, onMap);
    EXPECT_TRUE(s.calls.empty());
    s.onPointerUp(0, 8, onMap);
    EXPECT_EQ(s.calls, (std::vector<std::string>{"dismiss", "endTask"}));
    s.onPointerUp(0, 8, onMap);
    EXPECT_EQ(s.calls, (std::vector<std::string>{"dismiss", "endTask", "dismiss"}));
    // Code 18 skips the checks of the strip and the pause button.
    s.m_type15Handled = false;
    s.onPointerUp(0, StoryModeScreen::k_panelSkipButton, onMap);
    EXPECT_EQ(s.calls.back(), "dismiss");
    EXPECT_FALSE(s.m_type15Handled);
    // With the pause overlay open no story step runs.
    s.calls.clear();
    s.m_pauseClosed = false;
    s.onPointerUp(0, 8, onMap);
    EXPECT_TRUE(s.calls.empty());
}

TEST_F(StoryModeScreenTest, TheFrameTurnsTheDialAndTheMapAndWritesOnlyALiveParticle)
{
    start({0});
    TestStoryScreen& s = screen();
    // The first quest of the test data times its interrupt at 60000 ms.
    s.setInterruptRunning(true);
    s.update(30000);
    EXPECT_FALSE(s.m_dialSecondFrame->isVisible());
    EXPECT_TRUE(s.m_dialFirstPointer->isVisible());
    s.update(30000);
    // The level's first task starts on the first frame.
    EXPECT_EQ(s.calls, (std::vector<std::string>{"startTask", "timeout"}));
    EXPECT_TRUE(s.m_dialSecondFrame->isVisible());
    s.setInterruptRunning(false);

    // A turn over takes 20 frames of 9 degrees.
    s.m_flipState = StoryModeScreen::k_flipTurning;
    for (int i = 0; i < 21; ++i)
        s.update(16);
    EXPECT_EQ(s.m_flipState, StoryModeScreen::k_flipUpsideDown);
    EXPECT_FLOAT_EQ(s.mapView()->rotation(), 180.0f);

    // The tier particle once retired is never written again.
    ParticleRecord* particle = s.m_tierPool->take();
    ASSERT_NE(particle, nullptr);
    s.setTierParticle(particle);
    s.onPointerMove(0, {10, 20});
    EXPECT_EQ(particle->x, 10 << 16);
    s.m_tierPool->release(*s.m_tierGroup, particle);
    particle->emitting = false;
    s.m_tierPool->update(16, *s.m_tierGroup);
    ASSERT_FALSE(particle->active);
    const int32_t x = particle->x;
    s.onPointerMove(0, {30, 40});
    s.m_hintCursor = true;
    particle->elapsed = 77;
    s.update(16);
    EXPECT_EQ(particle->x, x);
    EXPECT_EQ(particle->elapsed, 77);
    EXPECT_EQ(s.liveTierParticle(), nullptr);
    // Moves of pointers 2 and 3 never reach the common screen.
    const FPointI before = s.pointerPoint(0);
    s.onPointerMove(2, {5, 5});
    EXPECT_EQ(s.pointerPoint(0), before);
}

// The character looks worried only while more than 85 % of the level's time
// has gone: exactly 85 % is not yet late, and time given back calms it.
TEST_F(StoryModeScreenTest, TheCharacterIsWorriedOnlyPastEightyFivePercentOfTheTime)
{
    start({0});
    TestStoryScreen& s = screen();
    LevelTimer* timer = session().getLevelTimer();
    ASSERT_NE(timer, nullptr);
    auto* character = dynamic_cast<CharacterVideoSprite*>(s.m_characterSprite.get());
    ASSERT_NE(character, nullptr);
    timer->stopped = true;
    timer->setTotal(100000);
    timer->setElapsed(0);
    // The first frame starts the level's task.
    s.update(16);
    struct Step
    {
        int32_t elapsed;
        bool worried;
        int32_t pose;
    };
    const Step steps[] = {{84000, false, -1}, {85000, false, -1}, {85001, true, 4},
                          {99000, true, 4},   {85000, false, 0},  {90000, true, 4}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.elapsed);
        timer->setElapsed(step.elapsed);
        const int32_t before = character->poseKind();
        s.update(16);
        EXPECT_EQ(s.m_worried, step.worried);
        EXPECT_EQ(character->poseKind(), step.pose == -1 ? before : step.pose);
    }
}

// A turn of the map takes 20 frames of 9 degrees each, over and back; it
// reaches its state only in the frame after its last step.
TEST_F(StoryModeScreenTest, TheMapTurnsNineDegreesAFrameOverAndBack)
{
    start({0});
    TestStoryScreen& s = screen();
    MapView& map = *s.mapView();
    s.toggleFlip(0);
    ASSERT_EQ(s.m_flipState, StoryModeScreen::k_flipTurning);
    for (int frame = 1; frame <= 20; ++frame) {
        s.update(16);
        ASSERT_FLOAT_EQ(map.rotation(), 9.0f * static_cast<float>(frame)) << frame;
        ASSERT_EQ(s.m_flipState, StoryModeScreen::k_flipTurning) << frame;
    }
    s.update(16);
    EXPECT_EQ(s.m_flipState, StoryModeScreen::k_flipUpsideDown);
    EXPECT_FLOAT_EQ(map.rotation(), 180.0f);
    s.toggleFlip(0);
    ASSERT_EQ(s.m_flipState, StoryModeScreen::k_flipTurningBack);
    for (int frame = 1; frame <= 20; ++frame) {
        s.update(16);
        ASSERT_FLOAT_EQ(map.rotation(), 180.0f - 9.0f * static_cast<float>(frame)) << frame;
    }
    s.update(16);
    EXPECT_EQ(s.m_flipState, StoryModeScreen::k_flipUpright);
}

// A flip asked for while the map still turns (a Flip that ends, or one that
// starts, before the turn is over) runs once the turn is over: the map never
// stays upside down without a Flip, nor upright under one.
TEST_F(StoryModeScreenTest, AFlipAskedWhileTheMapTurnsRunsWhenTheTurnIsOver)
{
    struct Case
    {
        const char* name;
        // Flips asked for while turning over (the first flip started it).
        int midTurn;
        StoryModeScreen::FlipState end;
    };
    const Case cases[] = {
        {"a Flip that ends mid-turn brings the map back", 1, StoryModeScreen::k_flipUpright},
        {"two asks cancel each other", 2, StoryModeScreen::k_flipUpsideDown},
        {"three asks bring it back", 3, StoryModeScreen::k_flipUpright},
    };
    start({0});
    TestStoryScreen& s = screen();
    const auto settle = [&] {
        for (int frame = 0; frame < 100; ++frame)
            s.update(16);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(s.m_flipState, StoryModeScreen::k_flipUpright);
        s.toggleFlip(0);
        for (int frame = 0; frame < 5; ++frame)
            s.update(16);
        for (int ask = 0; ask < c.midTurn; ++ask)
            s.toggleFlip(0);
        settle();
        EXPECT_EQ(s.m_flipState, c.end);
        EXPECT_FLOAT_EQ(s.mapView()->rotation(), c.end == StoryModeScreen::k_flipUpright ? 0.0f : 180.0f);
        if (s.m_flipState == StoryModeScreen::k_flipUpsideDown) {
            s.toggleFlip(0);
            settle();
        }
    }
    // The same while the map turns back: a new Flip turns it over again.
    s.toggleFlip(0);
    settle();
    s.toggleFlip(0);
    for (int frame = 0; frame < 5; ++frame)
        s.update(16);
    ASSERT_EQ(s.m_flipState, StoryModeScreen::k_flipTurningBack);
    s.toggleFlip(0);
    settle();
    EXPECT_EQ(s.m_flipState, StoryModeScreen::k_flipUpsideDown);
    EXPECT_FLOAT_EQ(s.mapView()->rotation(), 180.0f);
}

// The layout's view marker, its frame, and the overlay image with its group
// are answered bare through the common screen's interface.
TEST_F(StoryModeScreenTest, TheOverlayAndViewMarkerAccessorsAnswerTheLayoutsWidgets)
{
    start({0}, 1, false);
    TestStoryScreen& s = screen();
    const CommonUIScreen& common = s;
    for (int32_t player : {0, 1}) {
        EXPECT_EQ(common.getViewMarker(player), s.m_viewMarker.get());
        EXPECT_EQ(common.getViewMarkerFrame(player), s.m_viewMarkerFrame.get());
        EXPECT_EQ(common.getOverlayImage(player), s.m_overlayImage.get());
        EXPECT_EQ(common.getOverlayImageGroup(player), s.m_overlayImageGroup.get());
    }
    EXPECT_NE(common.getViewMarker(0), nullptr);
    EXPECT_NE(common.getOverlayImageGroup(0), nullptr);
    EXPECT_EQ(static_cast<CommonUIScreen&>(s).getHintSprites(), s.getHintSprites());
}

// Every release that reaches the story's checks ends the hint cursor's tier
// sparkle, and ends the task when the session asks for it (a level's end
// forgets that request).
TEST_F(StoryModeScreenTest, AReleaseEndsTheTierSparkleAndTheTaskTheSessionAsksToEnd)
{
    start({0});
    makeNewProfile("Tess");
    TestStoryScreen& s = screen();
    s.update(16);
    const FPointI onMap{300, 200};
    s.playTierEffect(3);
    ParticleRecord* particle = s.liveTierParticle();
    ASSERT_NE(particle, nullptr);
    s.calls.clear();
    s.onPointerUp(0, 8, onMap);
    EXPECT_EQ(s.liveTierParticle(), nullptr);
    EXPECT_FALSE(particle->emitting);
    EXPECT_TRUE(s.calls.empty());

    session().setTaskEndRequested(true);
    s.onPointerUp(0, 8, onMap);
    EXPECT_EQ(s.calls, (std::vector<std::string>{"endTask"}));
    // Not with the pause overlay open, nor for the skip button.
    s.calls.clear();
    s.onPointerUp(0, StoryModeScreen::k_panelSkipButton, onMap);
    s.m_pauseClosed = false;
    s.onPointerUp(0, 8, onMap);
    s.m_pauseClosed = true;
    EXPECT_TRUE(s.calls.empty());
    s.startFinishTimer();
    s.m_awardsViewport->setVisible(true);
    s.update(60);
    EXPECT_FALSE(session().isTaskEndRequested());
}

// A difference found is shown across both views of the differences: its pop,
// as large as the map area, stands from the area's middle.
TEST_F(StoryModeScreenTest, AFoundDifferencePopsFromTheMiddleOfTheMapArea)
{
    start({k_taskSpotDifferences}, 2);
    TestStoryScreen& s = screen();
    s.update(16);
    ASSERT_EQ(session().getCurrentTaskType(), k_taskSpotDifferences);
    ASSERT_FALSE(s.getTaskSprites()->empty());
    const FRectI area = s.m_mapArea->rect();
    ASSERT_GT(area.right - area.left, 0);
    static_cast<MapViewHost&>(s).reportSpriteFound(0, *s.getTaskSprites()->front());
    const FoundItemPop* pop = s.foundItemPop(0);
    ASSERT_NE(pop, nullptr);
    ASSERT_TRUE(pop->isRunning());
    EXPECT_EQ(pop->rect().left, area.left + (area.right - area.left) / 2);
    EXPECT_EQ(pop->rect().top, area.top);
    EXPECT_EQ(pop->width(), area.right - area.left);
    EXPECT_EQ(pop->height(), area.bottom - area.top);
}

// The tutorial's picture goes at the first hint target of the picture search
// only: a hint target in another task leaves it up.
TEST_F(StoryModeScreenTest, AHintTargetOutsideThePictureSearchLeavesTheTutorialsPicture)
{
    start({k_taskFindZibbo});
    TestStoryScreen& s = screen();
    placeTaskItems();
    ASSERT_FALSE(s.getTaskSprites()->empty());
    s.storyTeller()->showStoryArt(1, true);
    s.setHintTarget(s.getTaskSprites()->front().get(), 0);
    EXPECT_TRUE(s.m_storyArtImage->isVisible());
}

TEST_F(StoryModeScreenTest, FinishingAQuestRecordsOnlyThreeStarsOrMoreAndLeavesForTheWorldMap)
{
    start({0});
    module.beginNewProfile();
    module.saveData().newProfile()->name = FString("Tess");
    module.saveData().setEditProfileSlot(0);
    ASSERT_TRUE(module.commitNewProfile());
    TestStoryScreen& s = screen();
    LevelTimer* timer = session().getLevelTimer();
    ASSERT_NE(timer, nullptr);
    for (int stars : {2, 3}) {
        for (const auto& star : timer->stars())
            star->setState(StarMarker::k_passed);
        for (int i = 0; i < stars; ++i)
            timer->addStar(0.9);
        ASSERT_EQ(timer->countStarsLeft(), stars);
        session().structure().resetLastResult();
        module.screens.clear();
        s.startFinishTimer();
        s.m_awardsViewport->setVisible(true);
        s.update(60);
        EXPECT_FALSE(s.m_finishTimer.isActive());
        EXPECT_EQ(session().structure().lastResult().questId, stars >= 3 ? 0 : -1) << stars;
        EXPECT_EQ(module.pendingScreen(), k_worldMapScreen) << stars;
        EXPECT_EQ(module.screens, (std::vector<int32_t>{k_loadingScreen})) << stars;
        module.setPendingScreen(k_noScreen);
    }
}

TEST_F(StoryModeScreenTest, TheFirstWorldsTutorialStepsComeOnlyWithTheTutorialFlag)
{
    // A level of the first world played without the tutorial: only the
    // world's own steps are built, and none greets the player at the start.
    start({0});
    ASSERT_NE(screen().storyTeller(), nullptr);
    const auto& records = screen().storyTeller()->script().records();
    EXPECT_FALSE(records.empty());
    for (const StoryTaskRecord& record : records)
        EXPECT_NE(record.m_trigger, k_eventLevelReady) << record.m_orderKey;
}

TEST_F(StoryModeScreenTest, RestartAndEscapeLeaveOrPauseTheLevel)
{
    start({0}, 6);
    session().setSpecialQuest(true);
    TestStoryScreen& s = screen();
    s.onKeyDown(FKeyCode::k_escape);
    EXPECT_TRUE(module.isPauseRequested());
    FLayoutButton* restart = dynamic_cast<FLayoutButton*>(s.m_restartButton.get());
    ASSERT_NE(restart, nullptr);
    s.onRestartButton(*restart);
    // The tutorial quest restarts as quest 0 without its tutorial, through
    // the loading screen.
    EXPECT_EQ(session().currentQuestType(), 0);
    EXPECT_FALSE(session().isSpecialQuest());
    EXPECT_EQ(module.pendingScreen(), k_storyModeScreen);
    ASSERT_FALSE(module.screens.empty());
    EXPECT_EQ(module.screens.back(), k_loadingScreen);
    const Lines calls = module.take();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "stop all"), calls.end());
}

} // namespace

TEST_F(StoryModeScreenTest, TheStripListsTheTasksItemsAndAFindReachesItsEntry)
{
    start({0});
    TestStoryScreen& s = screen();
    HudPanel* panel = s.hudPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(s.getPlayerPanel(0), static_cast<HudEntryPanel*>(panel));
    // The first frame starts the task, which places its items.
    s.update(16);
    std::deque<SearchableObject*> listed;
    session().getSearchListState(listed);
    ASSERT_FALSE(listed.empty());
    // Every listed item has its entry on the strip, hosted by this screen.
    ASSERT_EQ(s.getPanelEntryCount(0), panel->entryCount());
    ASSERT_GT(panel->entryCount(), 0);
    for (SearchableObject* item : listed) {
        HudPanelEntry* entry = panel->findEntryByKey(item);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->screen(), static_cast<HudEntryHost*>(&s));
        EXPECT_EQ(entry->parent(), static_cast<FContainer*>(panel));
    }

    // A find on the map reaches the item's entry in the next frame: its count
    // drops with each of its items found and, the last one found, it
    // completes and leaves the strip.
    SearchableSprite& first = *s.getTaskSprites()->front();
    ASSERT_NE(first.item(), nullptr);
    HudPanelEntry* found = panel->findEntryByKey(first.item());
    FRefT<HudPanelEntry> entry;
    for (int32_t i = 0; i < panel->entryCount(); ++i) {
        if (panel->entryAt(i).get() == found) entry = panel->entryAt(i);
    }
    ASSERT_NE(entry.get(), nullptr);
    s.update(16);
    const int32_t entries = panel->entryCount();
    int32_t remaining = entry->remaining();
    ASSERT_GT(remaining, 0);
    for (const FRefT<SearchableSprite>& sprite : *s.getTaskSprites()) {
        if (sprite->item() == nullptr || panel->findEntryByKey(sprite->item()) != entry.get()) continue;
        EXPECT_FALSE(entry->isCompleted());
        static_cast<MapViewHost&>(s).reportSpriteFound(0, *sprite);
        // The pop commits the find when it ends.
        for (int i = 0; i < 100 && sprite->item()->state() != SearchableObject::k_stateFound; ++i)
            s.update(16);
        EXPECT_EQ(sprite->item()->state(), SearchableObject::k_stateFound);
        s.update(16);
        EXPECT_EQ(entry->remaining(), --remaining);
    }
    EXPECT_EQ(remaining, 0);
    EXPECT_TRUE(entry->isCompleted());
    for (int i = 0; i < 60 && panel->entryCount() == entries; ++i)
        s.update(16);
    EXPECT_EQ(panel->entryCount(), entries - 1);
    EXPECT_EQ(panel->findEntryByKey(first.item()), nullptr);
}

TEST_F(StoryModeScreenTest, TheTimerBarFollowsTheLevelTimerFrameByFrame)
{
    start({0});
    TestStoryScreen& s = screen();
    FactoryContainerWidget* bar = s.timerBar();
    LevelTimer* timer = session().getLevelTimer();
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(timer, nullptr);
    const int32_t full = bar->barWidth();
    ASSERT_GT(full, 0);
    // The clock stands still, so each frame shows exactly the time set.
    timer->stopped = true;
    timer->setTotal(100000);
    timer->setElapsed(25000);
    s.update(16);
    EXPECT_EQ(bar->shownFill(), static_cast<int32_t>(full - full * 0.25f));
    EXPECT_FALSE(bar->isWarned());
    timer->setElapsed(60000);
    s.update(16);
    EXPECT_EQ(bar->shownFill(), static_cast<int32_t>(full - full * 0.6f));
    EXPECT_TRUE(bar->isWarned());
    // Time given back grows the bar again step by step.
    timer->setElapsed(30000);
    s.update(16);
    EXPECT_TRUE(bar->isRefilling());
    const int32_t target = static_cast<int32_t>(full - full * 0.3f);
    for (int i = 0; i < 200 && bar->isRefilling(); ++i)
        s.update(FactoryContainerWidget::k_refillStepMs);
    EXPECT_FALSE(bar->isRefilling());
    EXPECT_EQ(bar->shownFill(), target);
}

// The hint badge beside the strip shows the hints left in a picture search,
// and each hint spent bursts with the layout's tier sparkle (asset 3625):
// without that picture the burst would draw nothing.
TEST_F(StoryModeScreenTest, TheHintBadgeCountsThePictureSearchsHintsAndBurstsWithTheTierSparkle)
{
    start({k_taskPictureSearch});
    TestStoryScreen& s = screen();
    ASSERT_EQ(session().getCurrentTaskType(), k_taskPictureSearch);
    EffectSprite* badge = s.hintBadge();
    ASSERT_NE(badge, nullptr);
    const FRefT<FImage> sparkle = s.getBadgeSparkleImage();
    ASSERT_NE(sparkle.get(), nullptr);
    EXPECT_EQ(sparkle.get(), s.m_tierSparkle.get());
    EXPECT_EQ(sparkle->id(), 3625);

    HintCounter& counter = session().getSearchListGenerator()->hintCounter();
    counter.hints = 5;
    s.update(16);
    EXPECT_TRUE(badge->isVisible());
    EXPECT_TRUE(badge->digitLabel().isVisible());
    EXPECT_EQ(badge->digitLabel().text(), FString("5"));
    EXPECT_EQ(badge->burstEmitter(), nullptr);

    counter.hints = 4;
    s.update(16);
    EXPECT_EQ(badge->digitLabel().text(), FString("4"));
    ParticleEmitter* burst = badge->burstEmitter();
    ASSERT_NE(burst, nullptr);
    ASSERT_NE(burst->particle(), nullptr);
    EXPECT_EQ(burst->particle()->image.get(), sparkle.get());
}

// The differences are found without hints: the badge stays hidden through
// the level, its digit with it.
TEST_F(StoryModeScreenTest, TheHintBadgeSitsOutTheDifferences)
{
    start({k_taskSpotDifferences}, 2);
    TestStoryScreen& s = screen();
    ASSERT_EQ(session().getCurrentTaskType(), k_taskSpotDifferences);
    EffectSprite* badge = s.hintBadge();
    ASSERT_NE(badge, nullptr);
    for (int frame = 0; frame < 3; ++frame) {
        s.update(16);
        EXPECT_FALSE(badge->isVisible()) << frame;
        EXPECT_FALSE(badge->digitLabel().isVisible()) << frame;
    }
    EXPECT_EQ(session().getSearchListGenerator()->hintCounter().hints, 0);
}
