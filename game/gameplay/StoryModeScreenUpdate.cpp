// The frame: the story's timers and requests, the map, the session, the
// strip and the bar, the sprites and particles, the overlay clip's sound,
// the interrupt dial, the worried pose and the map's flip.
#include "game/gameplay/StoryModeScreen.h"

#include "game/app/ZibboUserInterface.h"
#include "game/core/GameSession.h"
#include "game/core/LevelTimer.h"
#include "game/core/Quest.h"
#include "game/core/TaskType.h"
#include "game/gameplay/HudPanel.h"
#include "game/gameplay/InterruptDial.h"
#include "game/gameplay/StoryModeScreenHelpers.h"
#include "game/gameplay/StoryPanel.h"
#include "game/gameplay/StoryScript.h"
#include "game/gameplay/StoryTeller.h"
#include "game/widgets/AwardsViewport.h"
#include "game/widgets/CharacterVideoSprite.h"
#include "game/widgets/EffectSprite.h"
#include "game/widgets/FactoryContainerWidget.h"
#include "game/widgets/FadeSwapWidget.h"
#include "game/widgets/FlashSprite.h"
#include "game/widgets/HudPanelEntry.h"
#include "game/widgets/MapView.h"
#include "game/widgets/ParticleGroup.h"
#include "game/widgets/ParticlePool.h"
#include "game/widgets/ParticleRecord.h"
#include "game/widgets/QueuedVideoSprite.h"
#include "game/widgets/SearchableSprite.h"
#include "game/widgets/VideoSprite.h"
#include "ui/FImageWidget.h"
#include "ui/FLabel.h"
#include "video/FVideo.h"

namespace {

using StoryModeScreenHelpers::storyWidget;

// The frames from which an overlay clip's sound joins it.
constexpr int32_t k_storyInterruptClipFrame = 20;
constexpr int32_t k_storySuccessClipFrame = 10;
constexpr int32_t k_storyFailureClipFrame = 11;

} // namespace

void StoryModeScreen::update(int32_t elapsedMs)
{
    CommonUIScreen::update(elapsedMs);
    ZibboUserInterface* module = ZibboUserInterface::getInstance();
    if (module != nullptr && module->isGamePaused()) return;
    FWidget* awards = m_awardsViewport.get();
    if (awards == nullptr || !awards->isVisible()) {
        if (auto* cursor = storyWidget<QueuedVideoSprite>(m_cursorSprite)) cursor->update(elapsedMs);
        if (CharacterVideoSprite* character = characterSprite()) character->update(elapsedMs);
        if (m_script != nullptr) m_script->update(elapsedMs);
        for (FTimerTween* timer : {&m_closeTimer, &m_photoTimer, &m_reactionTimer, &m_shownTimer})
            timer->update(elapsedMs);
        const bool recordRunning = m_script != nullptr && m_script->isRecordRunning();
        if (m_taskStepRequest) {
            m_taskStepRequest = false;
            if (recordRunning)
                m_closeRequest = true;
            else if (currentTaskType() >= k_firstLateTaskType)
                endTask();
        }
        if (recordRunning && m_closeRequest) {
            m_closeRequest = false;
            if (!m_closeTimer.isActive()) {
                StoryAudio::stopVoice();
                if (CharacterVideoSprite* character = characterSprite()) character->playPose(0, true);
                if (m_script->recordHasSpeaker()) {
                    if (VideoSprite* speaker = largeCharacter()) {
                        speaker->setPlaying(false);
                        speaker->seekAndShow(0);
                    }
                }
                m_closeTimer.start(k_closeTimerMs);
            }
        }
        if (m_event19) {
            m_event19 = false;
            raiseStoryEvent(k_eventRequested19);
        }
        // The start wait ends once the map view has run an update after it was set.
        const bool waitedForMap = m_startWait;
        bool mapUpdated = false;
        if (MapView* map = mapView()) {
            map->update(elapsedMs);
            mapUpdated = true;
        }
        if (m_teller != nullptr) m_teller->update(elapsedMs);
        auto* swap = storyWidget<FadeSwapWidget>(m_fadeSwap);
        if (swap != nullptr) swap->updateTweens(elapsedMs);
        if (GameSession* play = session()) play->update(elapsedMs);
        if (HudPanel* panel = hudPanel()) panel->update(elapsedMs);
        if (EffectSprite* badge = hintBadge()) badge->update(elapsedMs);
        if (FactoryContainerWidget* bar = timerBar()) bar->update(elapsedMs);
        if (auto* sprite = storyWidget<SearchableSprite>(m_searchableSprite)) sprite->update(elapsedMs);
        m_reminderTimer.update(elapsedMs);
        updateOverlayClipSound(elapsedMs);
        if (m_interruptRunning) updateInterruptDial(elapsedMs);
        updateWorriedPose();
        for (const FRefT<SearchableSprite>& sprite : m_taskSprites)
            sprite->update(elapsedMs);
        for (const FRef& sprite : *getHintSprites())
            if (auto* hint = sprite.as<SearchableSprite>()) hint->update(elapsedMs);
        if (MapView* second = m_secondMapView.get()) second->update(elapsedMs);
        for (auto [pool, group] : {std::pair{m_timerParticlePool.get(), m_timerParticleGroup.get()},
                                   std::pair{m_tierPool.get(), m_tierGroup.get()}}) {
            if (pool == nullptr || group == nullptr) continue;
            pool->update(elapsedMs, *group);
            group->update(elapsedMs);
            group->applyRecords();
        }
        m_foundFlow.update(elapsedMs);
        m_tasks.update(elapsedMs);
        if (swap != nullptr && swap->isRunning()) swap->bringToFront();
        if (m_flash.get() != nullptr) m_flash->update(elapsedMs);
        if (ParticleRecord* particle = liveTierParticle(); particle != nullptr && isHintCursorOn())
            particle->elapsed = 0;
        updateMapFlip();
        const bool recordShowing = m_script != nullptr && m_script->isRecordRunning();
        if (m_taskStartRequest && !recordShowing && !m_startWait) startTask();
        if (m_startWait && waitedForMap && mapUpdated) {
            m_startWait = false;
            m_reminderTimer.setActive(false);
        }
    } else {
        m_finishTimer.update(elapsedMs);
        m_endFade.update(elapsedMs);
        if (auto* viewport = storyWidget<AwardsViewport>(m_awardsViewport)) viewport->update(elapsedMs);
    }
    if (VideoSprite* speaker = largeCharacter()) speaker->update(elapsedMs);
    if (m_teller != nullptr) m_teller->dialog().update(elapsedMs);
    updateContinuePrompt();
}

bool StoryModeScreen::awaitsPress() const
{
    // A step may be closed by a press from its first second on; a step whose
    // line calls back nothing when it ends (a reminder step, a line that
    // cannot be heard) waits for that press alone. The close timer running
    // means the press came.
    const bool recordRunning = m_script != nullptr && m_script->isRecordRunning();
    const bool stepOpen = recordRunning && m_closeAllowed && !m_closeTimer.isActive();
    // The click cover over a line waits with the line's step.
    const bool cover = m_forcedClickStep && !recordRunning;
    const bool taskLine = currentTaskType() == k_taskVoiceThenSearch && !m_type15Handled;
    return stepOpen || cover || taskLine;
}

bool StoryModeScreen::stripAsksForAFind() const
{
    const HudPanel* strip = hudPanel();
    if (strip == nullptr || !strip->isVisible()) return false;
    for (int32_t k = 0; k < strip->entryCount(); ++k) {
        const FRefT<HudPanelEntry> entry = strip->entryAt(k);
        if (entry->isVisible() && !entry->isCompleted()) return true;
    }
    return false;
}

bool StoryModeScreen::showsContinuePrompt() const
{
    if (!awaitsPress()) return false;
    // The tutorial's card says in words what to press: it is the prompt.
    if (m_teller != nullptr && m_teller->showsPressCard()) return false;
    // The step is up before the play: its speaker over the dimmed play, or
    // its panel.
    if (m_speakerFrame.get() != nullptr && m_speakerFrame->isVisible()) return true;
    if (m_teller != nullptr && m_teller->panel() != nullptr && m_teller->panel()->isShown()) return true;
    // A line of the small character over the open play: while the strip
    // asks for a find, that is what the player is to press, and a press on
    // the play goes on with the line as well (it reaches the play first).
    return !stripAsksForAFind();
}

void StoryModeScreen::updateContinuePrompt()
{
    FLabel* prompt = m_continueLabel.get();
    if (prompt == nullptr) return;
    // Once the awards are up they alone say whether a press is awaited.
    const auto* awards = dynamic_cast<const AwardsViewport*>(m_awardsViewport.get());
    const bool awardsShown = awards != nullptr && awards->isVisible();
    const bool show = m_pauseClosed && (awardsShown ? awards->awaitsPress() : showsContinuePrompt());
    // Over the dimmer, the speaker, the awards and any overlay that came up with the step.
    if (show && !prompt->isVisible()) prompt->bringToFront();
    prompt->setVisible(show);
}

void StoryModeScreen::updateOverlayClipSound(int32_t elapsedMs)
{
    auto* overlay = storyWidget<VideoSprite>(m_overlayVideo);
    if (overlay == nullptr) return;
    overlay->update(elapsedMs);
    const bool atEnd = overlay->currentFrame() >= overlay->endFrame();
    if (!overlay->isPlaying() || atEnd || m_clipSoundPlayed) return;
    const FVideo* clip = overlay->video().get();
    const int32_t frame = overlay->currentFrame();
    FRef sound;
    if (clip == m_drabbFoundClip.get() && frame >= k_storyInterruptClipFrame)
        sound = m_interruptSound;
    else if (clip == m_photoFoundClip.get() && frame >= k_storySuccessClipFrame)
        sound = m_successSound;
    else if (clip == m_failureClip.get() && frame >= k_storyFailureClipFrame)
        sound = m_interruptSound;
    if (sound.get() == nullptr) return;
    if (ZibboUserInterface* module = ZibboUserInterface::getInstance())
        module->playSound(sound, k_overlayClipSoundLevel);
    m_clipSoundPlayed = true;
}

void StoryModeScreen::updateInterruptDial(int32_t elapsedMs)
{
    GameSession* play = session();
    Quest* quest = play != nullptr ? play->currentQuest() : nullptr;
    if (quest == nullptr) return;
    const int32_t length = quest->interruptTimer(play->isNormalDifficulty());
    m_interruptElapsed += elapsedMs;
    const InterruptDial pose = InterruptDial::poseAt(length, m_interruptElapsed);
    if (m_dialSecondFrame.get() != nullptr) m_dialSecondFrame->setVisible(pose.secondHalf);
    if (auto* first = storyWidget<FImageWidget>(m_dialFirstPointer)) {
        first->setVisible(!pose.secondHalf);
        if (!pose.secondHalf) first->setAngle(pose.firstAngle);
    }
    if (auto* second = storyWidget<FImageWidget>(m_dialSecondPointer); second != nullptr && pose.secondHalf)
        second->setAngle(pose.secondAngle);
    if (pose.timedOut) checkInterruptTimeout();
}

void StoryModeScreen::updateWorriedPose()
{
    GameSession* play = session();
    LevelTimer* timer = play != nullptr ? play->getLevelTimer() : nullptr;
    CharacterVideoSprite* character = characterSprite();
    if (timer == nullptr || character == nullptr || timer->total() <= 0) return;
    const bool late =
        static_cast<double>(timer->elapsed()) / static_cast<double>(timer->total()) > k_worriedRatio;
    if (late && !m_worried) {
        character->playPose(4, true);
        m_worried = true;
    } else if (!late && m_worried) {
        character->playPose(0, true);
        m_worried = false;
    }
}

void StoryModeScreen::updateMapFlip()
{
    MapView* map = mapView();
    if (map == nullptr) return;
    if (m_flipState == k_flipTurning) {
        if (map->rotation() < 180.0f) {
            map->setRotation(map->rotation() + k_flipStepDegrees);
        } else {
            m_flipState = k_flipUpsideDown;
            runPendingFlip();
        }
    } else if (m_flipState == k_flipTurningBack) {
        if (map->rotation() > 0.0f) {
            map->setRotation(map->rotation() - k_flipStepDegrees);
        } else {
            m_flipState = k_flipUpright;
            map->setPivot({map->width() / 2, map->height() / 2});
            runPendingFlip();
        }
    }
}

void StoryModeScreen::runPendingFlip()
{
    if (!m_flipPending) return;
    m_flipPending = false;
    m_foundFlow.toggleFlip();
}
