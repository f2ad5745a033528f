/*
 * Starts and ends the story screen's current task, keyed by its task type. onSearchListReady runs
 * once the level is ready: it sets the screen's start request, starts music and plays the swap for
 * the second Zibbo form. startTask then clears that request and builds the task's searchable
 * sprites from the world scene's tables, runs or pauses the level timer, raises story events and
 * shows dialogue, overlays or the awards ceremony. endTask undoes that work for the same type. All
 * state lives on the screen reached through m_screen, except the swap follow-up timer and the
 * stored dialogue sample, and that timer only advances while update is called.
 */
#include "game/gameplay/StoryTasks.h"

#include "core/FLogStream.h"
#include "core/FMemory.h"
#include "game/app/ZibboUserInterface.h"
#include "game/core/GameSession.h"
#include "game/core/LevelTimer.h"
#include "game/core/Quest.h"
#include "game/core/SearchableObject.h"
#include "game/core/StoryEvent.h"
#include "game/core/TaskData.h"
#include "game/core/TaskData_StoryLines.h"
#include "game/core/TaskType.h"
#include "game/gameplay/HudPanel.h"
#include "game/gameplay/StoryAudio.h"
#include "game/gameplay/StoryModeScreen.h"
#include "game/gameplay/StoryScript.h"
#include "game/widgets/AwardsViewport.h"
#include "game/widgets/CharacterVideoSprite.h"
#include "game/widgets/FadeSwapWidget.h"
#include "game/widgets/MapView.h"
#include "game/widgets/SearchableSprite.h"
#include "game/widgets/VideoSprite.h"
#include "game/widgets/WidgetGeometry.h"
#include "game/worlds/NamedRefMap.h"
#include "game/worlds/WorldScene.h"
#include "ui/FImageWidget.h"
#include "ui/FLabel.h"
#include "video/FVideo.h"

#include <string>

StoryTasks::StoryTasks(StoryModeScreen& screen) : m_screen(screen)
{
    // Wires the follow-up timer to onSwapFollowUp, so that once onSwapFinished starts it, the
    // follow-up story event is raised k_swapFollowUpMs later.
    auto* followUp = makeMemberDelegate(this, &StoryTasks::onSwapFollowUp);
    m_swapFollowUp.setCompletion(followUp);
    engineFree(followUp);
}

StoryTasks::~StoryTasks()
{
    // The timer and the screen's swap widget are both unhooked here, so neither can call back into
    // this object after it is gone; the widget's finish callback is the one startTask sets for the
    // tutorial Starmantle task.
    m_swapFollowUp.setCompletion(nullptr);
    if (auto* swap = dynamic_cast<FadeSwapWidget*>(m_screen.m_fadeSwap.get())) swap->setOnFinished(nullptr);
}

const NamedAssetMap* StoryTasks::itemTableFor(int32_t type, const WorldScene& scene)
{
    // Both Zibbo types share one table, and the three creature types share another. Types that
    // have no items to find, such as dialogue, awards or overlay tasks, get nullptr.
    switch (type) {
    case k_taskFindZibbo:
    case k_taskFindZibboSecondForm:
        return scene.getSpecialZibbo();
    case k_taskFindStarmantle:
        return scene.getSpecialStarmantle();
    case k_taskFindVessa:
        return scene.getSpecialVessa();
    case k_taskFindTuff:
        return scene.getSpecialTuff();
    case k_taskFindDrabb:
        return scene.getSpecialDrabb();
    case k_taskPictureSearch:
        return scene.getPictures();
    case k_taskFindScroll:
        return scene.getSpecialScroll();
    case k_taskFindPhotographs:
        return scene.getPhotographs();
    case k_taskFindCreatures:
    case k_taskFindCreaturesSecond:
    case k_taskFindCreaturesThird:
        return scene.getCreatures();
    case k_taskFindWatchers:
        return scene.getWatchers();
    case k_taskFindTravelers:
        return scene.getTravelers();
    default:
        return nullptr;
    }
}

int32_t StoryTasks::starsLeft() const
{
    GameSession* play = m_screen.session();
    LevelTimer* timer = play != nullptr ? play->getLevelTimer() : nullptr;
    // Gives 0 when there is no session or no level timer, so the awards ceremony and the star
    // check in startDialogLine then see no stars left.
    return timer != nullptr ? timer->countStarsLeft() : 0;
}

void StoryTasks::setTimerRunning(bool running)
{
    GameSession* play = m_screen.session();
    // Writes only the timer's started flag; pausing goes through the separate stopped flag in
    // setLevelTimerPaused. Without a session or timer, both do nothing.
    if (LevelTimer* timer = play != nullptr ? play->getLevelTimer() : nullptr) timer->started = running;
}

void StoryTasks::setLevelTimerPaused(bool paused)
{
    GameSession* play = m_screen.session();
    if (LevelTimer* timer = play != nullptr ? play->getLevelTimer() : nullptr) timer->stopped = paused;
}

void StoryTasks::buildTaskItems(const NamedAssetMap* table)
{
    // A null table from an unmapped type is still installed before the sprites are created.
    m_screen.m_levelItems.setTaskTable(table);
    m_screen.m_levelItems.createSearchableSprites();
}

void StoryTasks::blockFirstTaskItem()
{
    // Only the first sprite is locked. It is used for the first world's tutorial Zibbo task and
    // for the Drabb task when its story step has started.
    if (!m_screen.m_taskSprites.empty()) m_screen.m_taskSprites.front()->setLocked(true);
}

void StoryTasks::releaseTaskItems()
{
    // The strip's entries of the task may still be sliding out when its
    // sprites go; they must not point at them afterwards.
    HudPanel* panel = m_screen.hudPanel();
    for (const FRefT<SearchableSprite>& sprite : m_screen.m_taskSprites) {
        if (panel != nullptr) panel->forgetSprite(sprite.get());
        sprite->setVisible(false);
        // A sprite with no parent is only hidden; one that has a parent is also detached, and its
        // back link is cleared on both sides.
        if (FContainer* parent = sprite->parent()) {
            parent->removeChild(sprite.get());
            sprite->setParentLink(nullptr);
        }
    }
    // Drops the screen's references only after every sprite has been hidden and detached.
    m_screen.m_taskSprites.clear();
}

void StoryTasks::onSearchListReady()
{
    // Does nothing until the level reports ready, so the start request cannot be raised early.
    if (!m_screen.m_levelReady) return;
    m_screen.playShakeEffect(0);
    m_screen.CommonUIScreen::onSearchListReady();
    // startTask clears this flag again as its first step.
    m_screen.m_taskStartRequest = true;
    const int32_t type = m_screen.currentTaskType();
    // Music starts only for types from k_taskFindZibbo through k_taskVoiceThenSearch, and never
    // over music that is already playing.
    if (type >= k_taskFindZibbo && type <= k_taskVoiceThenSearch && !StoryAudio::isMusicPlaying())
        startMusic();
    if (type == k_taskFindZibboSecondForm) {
        // The speaker frame is hidden before the second-form swap starts, so the swap animation is
        // not covered by it.
        if (m_screen.m_speakerFrame.get() != nullptr && m_screen.m_speakerFrame->isVisible())
            m_screen.hideSpeaker();
        startSwapAnimation();
    }
    if (CharacterVideoSprite* character = m_screen.characterSprite()) character->playPose(0, true);
    if (MapView* map = m_screen.mapView()) map->clearPendingSprite();
    m_screen.setHintCursor(false);
}

void StoryTasks::startMusic()
{
    const auto* scene = m_screen.worldScene().as<WorldScene>();
    const FRef ambience = scene != nullptr ? scene->getAmbientSound() : FRef();
    // The differences quest plays only its music, with no ambience. Without a scene, the ambience
    // is an empty reference and the default branch skips the scene's music.
    switch (m_screen.questType()) {
    case k_questSecondSet:
        StoryAudio::playMusic(m_screen.m_questOneMusic, true);
        StoryAudio::playAmbientSound(ambience);
        break;
    case k_questDifferences:
        StoryAudio::playMusic(m_screen.m_questTwoMusic, true);
        break;
    case k_questInterrupt:
        StoryAudio::playMusic(m_screen.m_interruptMusic, true);
        StoryAudio::playAmbientSound(ambience);
        break;
    default:
        if (scene != nullptr) StoryAudio::playMusic(scene->getMusic(), true);
        StoryAudio::playAmbientSound(ambience);
        break;
    }
}

void StoryTasks::startSwapAnimation()
{
    auto* swap = dynamic_cast<FadeSwapWidget*>(m_screen.m_fadeSwap.get());
    if (swap != nullptr) {
        swap->start();
        swap->bringToFront();
    }
    m_screen.startSwapSparkles();
    // Input to the map is unblocked as soon as the swap begins.
    if (MapView* map = m_screen.mapView()) map->setInputBlocked(false);
}

void StoryTasks::onSwapFinished(FadeSwapWidget&)
{
    // Completes the chain begun by startSwapAnimation: swap finished, then follow-up delay, then
    // onSwapFollowUp.
    m_swapFollowUp.start(k_swapFollowUpMs);
}

void StoryTasks::onSwapFollowUp()
{
    m_screen.raiseStoryEvent(k_eventSwapFollowUp);
}

void StoryTasks::onOverlayFinished(VideoSprite&)
{
    // When the overlay clip finishes, the screen's current step ends.
    m_screen.onTaskStepDone();
}

void StoryTasks::update(int32_t elapsedMs)
{
    // This must be ticked every frame, or the swap follow-up event never fires.
    m_swapFollowUp.update(elapsedMs);
}

void StoryTasks::startTask()
{
    m_screen.m_taskStartRequest = false;
    const int32_t type = m_screen.currentTaskType();
    GameSession* play = m_screen.session();
    const auto* scene = m_screen.worldScene().as<WorldScene>();
    const int32_t quest = m_screen.questType();
    // Without a world scene, every lookup gives nullptr, so buildTaskItems receives a null table.
    auto tableOf = [&](int32_t task) { return scene != nullptr ? itemTableFor(task, *scene) : nullptr; };
    switch (type) {
    case k_taskFindZibbo:
        buildTaskItems(tableOf(type));
        // Only the tutorial quest in world 0 locks its first Zibbo item; the tutorial event is
        // raised for the tutorial quest in any world.
        if (quest == k_questTutorial && play != nullptr && play->currentWorldIndex() == 0)
            blockFirstTaskItem();
        setTimerRunning(true);
        if (quest == k_questTutorial) m_screen.raiseStoryEvent(k_eventTutorialZibboTaskStarted);
        break;
    case k_taskFindVessa:
    case k_taskFindTuff:
    case k_taskFindZibboSecondForm:
    case k_taskFindCreatures:
    case k_taskFindCreaturesSecond:
    case k_taskFindWatchers:
    case k_taskFindTravelers:
    case k_taskFindCreaturesThird:
        buildTaskItems(tableOf(type));
        setTimerRunning(true);
        break;
    case k_taskFindStarmantle:
        buildTaskItems(tableOf(type));
        setTimerRunning(true);
        // In the tutorial, the Starmantle task also plays the swap. Its finish hook then leads to
        // the follow-up event, and endTask completes any story step that is still running.
        if (quest == k_questTutorial) {
            startSwapAnimation();
            if (auto* swap = dynamic_cast<FadeSwapWidget*>(m_screen.m_fadeSwap.get())) {
                auto* finished = makeMemberDelegate(this, &StoryTasks::onSwapFinished);
                swap->setOnFinished(finished);
                engineFree(finished);
            }
        }
        break;
    case k_taskFindDrabb: {
        // The story event is raised before the items are built. When no story step starts, the
        // speaker and the dimming are cleared, and the first item stays unlocked.
        const bool started = m_screen.raiseStoryEvent(k_eventDrabbTaskStarted);
        if (!started) {
            m_screen.hideSpeaker();
            m_screen.setDimmed(false, -1);
        }
        buildTaskItems(tableOf(type));
        if (started) blockFirstTaskItem();
        setTimerRunning(true);
        break;
    }
    case k_taskPictureSearch:
        buildTaskItems(tableOf(type));
        m_screen.rebuildPowerUpViews();
        m_screen.raiseStoryEvent(k_eventPictureSearchStarted);
        setTimerRunning(true);
        // This plays the scene's music with the second argument false, unlike the true that
        // startMusic passes.
        if (quest == k_questTutorial && scene != nullptr) StoryAudio::playMusic(scene->getMusic(), false);
        break;
    case k_taskFindScroll: {
        // Unlike Drabb, the event here is raised without checking whether a step started.
        m_screen.raiseStoryEvent(k_eventScrollTaskStarted);
        buildTaskItems(tableOf(type));
        setTimerRunning(true);
        // A scroll task without items has no last item to sparkle over.
        MapView* map = m_screen.mapView();
        if (map != nullptr && !m_screen.m_taskSprites.empty())
            map->spawnSpriteEmitter(m_screen.m_taskSprites.back().get(),
                                    m_screen.m_longHint ? k_longHintEmitterMs : k_hintEmitterMs);
        break;
    }
    case k_taskFindPhotographs: {
        const bool started = m_screen.raiseStoryEvent(k_eventPhotographTaskStarted);
        if (!started) {
            m_screen.hideSpeaker();
            m_screen.setDimmed(false, -1);
        }
        buildTaskItems(tableOf(type));
        m_screen.rebuildPowerUpViews();
        setTimerRunning(true);
        break;
    }
    case k_taskSpotDifferences:
        // Reuses the table already installed on the screen rather than looking one up by type.
        buildTaskItems(m_screen.m_levelItems.taskTable());
        setTimerRunning(true);
        for (FWidget* overlay :
             {static_cast<FWidget*>(m_screen.getOverlayImageGroup(0)), m_screen.getOverlayImage(0)})
            if (overlay != nullptr) overlay->setVisible(false);
        if (MapView* second = m_screen.m_secondMapView.get();
            second != nullptr && m_screen.mapView() != nullptr)
            second->placeBelow(*m_screen.mapView());
        m_screen.setPanelInputLock(true);
        // Appends the twelve difference markers, in order, to the screen's step images.
        for (const FRef* image :
             {&m_screen.m_differenceMarker01, &m_screen.m_differenceMarker02, &m_screen.m_differenceMarker03,
              &m_screen.m_differenceMarker04, &m_screen.m_differenceMarker05, &m_screen.m_differenceMarker06,
              &m_screen.m_differenceMarker07, &m_screen.m_differenceMarker08, &m_screen.m_differenceMarker09,
              &m_screen.m_differenceMarker10, &m_screen.m_differenceMarker11, &m_screen.m_differenceMarker12})
            m_screen.m_stepImages.push_back(*image);
        m_screen.setDimmed(true, -1);
        // Speaks the sample that startDialogLine stored for the differences quest; if none was
        // stored, m_dialogSample holds whatever it held before. The level timer is then paused,
        // not stopped.
        m_screen.speakWithSpeaker(m_dialogSample);
        setLevelTimerPaused(true);
        break;
    case k_taskVoiceThenSearch:
        // The timer is held while the voice plays; endTask clears the forced-click flag and stops
        // the voice.
        m_screen.m_forcedClickStep = true;
        setTimerRunning(false);
        m_screen.m_type15Handled = false;
        startDialogLine();
        break;
    case k_taskDimmedPause:
        if (m_screen.m_dimmerHost.get() != nullptr) m_screen.m_dimmerHost->bringToFront();
        m_screen.setDimmed(true, -1);
        // Dims and then asks the screen to end the task at once; endTask's case for this type
        // calls onGameReady.
        m_screen.endTask();
        break;
    case k_taskDialogLine:
    case k_taskDialogLineSecond:
        startDialogLine();
        break;
    case k_taskAwards: {
        if (FLabel* label = m_screen.m_taskLabel.get()) label->setColor(k_awardsLabelColour);
        if (ZibboUserInterface* module = ZibboUserInterface::getInstance()) module->stopAllSounds();
        // A layout without the ceremony's widgets cannot present it; the
        // level then ends without its ceremony rather than stopping here.
        auto* awards = dynamic_cast<AwardsViewport*>(m_screen.m_awardsViewport.get());
        // The ceremony is presented only when the viewport has the right type and the awards have
        // their widgets. Its star count comes from starsLeft.
        const bool presented = awards != nullptr && m_screen.awards().hasWidgets();
        if (presented) {
            awards->initialize(starsLeft());
            m_screen.awards().centreTitle(m_screen.width());
            awards->setVisible(true);
            awards->bringToFront();
        }
        // The step request is cleared whether or not the ceremony is shown.
        m_screen.m_taskStepRequest = false;
        if (MapView* map = m_screen.mapView()) {
            map->stopSpriteEmitter();
            map->cancelDrag();
        }
        if (!presented) {
            ZIBBO_LOG(k_logWarn, false) << "The story layout lacks the awards ceremony's widgets";
            m_screen.endTask();
        }
        break;
    }
    case k_taskOverlayAnimation: {
        if (FContainer* overlay = m_screen.m_overlayContainer.get()) {
            overlay->setVisible(true);
            overlay->bringToFront();
        }
        auto* sprite = dynamic_cast<VideoSprite*>(m_screen.m_overlayVideo.get());
        if (sprite == nullptr) break;
        // Loops -1 and the finish callback make onOverlayFinished end the step. With no
        // VideoSprite the case returns early, and the overlay container stays shown.
        sprite->setVideo(FRefT<FVideo>(m_screen.m_zibboFoundClip), false);
        // The clip plays over the overlay's panel, its sibling.
        sprite->bringToFront();
        sprite->setLoops(-1);
        const FPointI size = m_screen.getMapViewSize();
        sprite->setWidgetSize(size.x, size.y);
        sprite->setFrameRate(k_overlayFps);
        sprite->setFrameTime(k_overlayFrameMs);
        auto* done = makeMemberDelegate(this, &StoryTasks::onOverlayFinished);
        sprite->setFinishCallback(done);
        engineFree(done);
        sprite->setVisible(true);
        sprite->play(false);
        break;
    }
    default:
        // 19 has nothing to do; a type outside the vocabulary starts nothing.
        break;
    }
    // Strip entries are refreshed only for types below k_firstLateTaskType that built at least one
    // sprite.
    if (type >= k_taskFindZibbo && type < k_firstLateTaskType && !m_screen.m_taskSprites.empty())
        m_screen.refreshEntriesWithHint(0);
}

void StoryTasks::startDialogLine()
{
    GameSession* play = m_screen.session();
    Quest* quest = play != nullptr ? play->currentQuest() : nullptr;
    // Without a session or quest, no line plays and no step request is set.
    if (play == nullptr || quest == nullptr) return;
    const bool late = quest->onlyLateTasksLeft();
    // Once only late tasks remain and fewer than k_lineStars stars are left, the line is skipped
    // and search progress is checked instead.
    if (late && starsLeft() < k_lineStars) {
        play->checkSearchProgress();
        return;
    }
    TaskData* task = quest->getCurrentTask();
    const auto* lines = dynamic_cast<const TaskData_StoryLines*>(task);
    const std::string name = lines != nullptr ? lines->pickRandomSample() : std::string();
    const FRef* found = name.empty() ? nullptr : m_screen.m_voiceSamples.find(name);
    const FRef sample = found != nullptr ? *found : FRef();
    // The story track starts only when the picked sample exists and its name is k_storyTrackLine.
    if (sample.get() != nullptr && name == k_storyTrackLine)
        StoryAudio::playMusic(m_screen.m_storyTrack, false);
    const int32_t questType = m_screen.questType();
    const int32_t world = play->currentWorldIndex();
    if (questType == k_questDifferences) {
        play->checkSearchProgress();
        // For the differences quest the sample is only stored here; the spot-differences task
        // speaks it later.
        m_dialogSample = sample;
        return;
    }
    // The second-set quest in world 1 and the interrupt quest in world 0 skip the line entirely.
    if ((world == 1 && questType == k_questSecondSet) || (world == 0 && questType == k_questInterrupt)) {
        play->checkSearchProgress();
        return;
    }
    const bool dimmerHidden = m_screen.m_dimmer.get() == nullptr || !m_screen.m_dimmer->isVisible();
    const bool large = task != nullptr && task->usesLargeCharacter();
    // A line that cannot be heard never calls back: the task would wait for
    // ever, so it ends as if the line had been heard.
    if (sample.get() == nullptr) {
        m_screen.m_taskStepRequest = true;
        return;
    }
    // A visible dimmer or a large-character task sends the line through speakWithSpeaker.
    // Otherwise the small character plays it, and a voice that fails to start ends the step just
    // as a missing sample does.
    if (dimmerHidden && !large) {
        if (CharacterVideoSprite* character = m_screen.characterSprite()) character->playPose(1, true);
        if (!StoryAudio::playVoice(sample)) {
            m_screen.m_taskStepRequest = true;
            return;
        }
        // onVoiceDone runs when the voice finishes.
        auto* done = makeMemberDelegate(&m_screen, &StoryModeScreen::onVoiceDone);
        m_screen.storyAudio().setVoiceFinishedCallback(done);
        engineFree(done);
        return;
    }
    if (questType == k_questSecondSet) {
        if (VideoSprite* speaker = m_screen.largeCharacter()) {
            speaker->setVideo(FRefT<FVideo>(m_screen.m_speakerAClip2), false);
            speaker->setLoops(-1);
        }
    }
    m_screen.speakWithSpeaker(sample);
}

void StoryTasks::endTask()
{
    // The shake effect is reset before any per-type teardown.
    m_screen.playShakeEffect(0);
    GameSession* play = m_screen.session();
    const int32_t type = m_screen.currentTaskType();
    switch (type) {
    case k_taskFindZibbo:
    case k_taskFindStarmantle:
    case k_taskFindVessa:
    case k_taskFindTuff:
    case k_taskFindDrabb:
    case k_taskFindZibboSecondForm:
    case k_taskPictureSearch:
    case k_taskFindScroll:
    case k_taskFindPhotographs:
    case k_taskFindCreatures:
    case k_taskFindCreaturesSecond:
    case k_taskFindWatchers:
    case k_taskFindTravelers:
    case k_taskFindCreaturesThird:
        // The Drabb end event is raised before the items are released.
        if (type == k_taskFindDrabb) m_screen.raiseStoryEvent(k_eventDrabbTaskEnded);
        if (type == k_taskFindScroll) {
            if (MapView* map = m_screen.mapView()) map->stopSpriteEmitter();
        }
        releaseTaskItems();
        setTimerRunning(false);
        m_screen.returnPanelToRest();
        break;
    case k_taskSpotDifferences:
        if (play != nullptr) play->checkSearchProgress();
        break;
    case k_taskVoiceThenSearch:
    case k_taskDialogLine:
    case k_taskDialogLineSecond:
        if (type == k_taskVoiceThenSearch) {
            m_screen.m_forcedClickStep = false;
            StoryAudio::stopVoice();
        }
        if (play != nullptr) play->checkSearchProgress();
        // The type is read again after checkSearchProgress; when it then reads
        // k_taskVoiceThenSearch, the speaker, the dimming and the click cover are left as they
        // are.
        if (m_screen.currentTaskType() == k_taskVoiceThenSearch) break;
        m_screen.hideSpeaker();
        m_screen.setDimmed(false, -1);
        StoryAudio::stopVoice();
        if (FImageWidget* cover = m_screen.m_clickCover.get()) {
            cover->setVisible(false);
            // The click cover is both hidden and moved behind its siblings.
            sendToBack(*cover);
        }
        m_screen.setFocus(nullptr);
        break;
    case k_taskDimmedPause:
        m_screen.onGameReady();
        break;
    case k_taskAwards:
        if (play != nullptr) play->cancelAllPowerUps();
        if (ZibboUserInterface* module = ZibboUserInterface::getInstance())
            module->resumeAudioAndCursor(true);
        m_screen.showEndImage();
        break;
    case k_taskOverlayAnimation:
        if (FContainer* overlay = m_screen.m_overlayContainer.get()) {
            overlay->setVisible(false);
            sendToBack(*overlay);
        }
        if (play != nullptr) play->checkSearchProgress();
        break;
    default:
        break;
    }
    // The reminder voice is cancelled for every type, including those with no case of their own.
    m_screen.cancelReminderVoice();
    // A Starmantle story step still running when the task ends is completed, so it does not block
    // the next story event.
    if (type == k_taskFindStarmantle && m_screen.m_script != nullptr && m_screen.m_script->isRecordRunning())
        m_screen.completeStoryStep();
}

bool StoryTasks::raiseStoryEvent(int32_t code)
{
    StoryScript* script = m_screen.m_script;
    // True only when a script exists and it started a step; only then is the reminder voice
    // cancelled.
    const bool started = script != nullptr && script->triggerEvent(code);
    if (started) m_screen.cancelReminderVoice();
    // The speaker clip is switched whenever the running step has a speaker, even if that step
    // started earlier than this event.
    if (script != nullptr && script->isRecordRunning() && script->recordHasSpeaker()) {
        if (VideoSprite* speaker = m_screen.largeCharacter()) {
            speaker->setVideo(FRefT<FVideo>(m_screen.m_speakerAClip2), false);
            speaker->setLoops(-1);
        }
    }
    return started;
}
