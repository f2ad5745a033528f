// Pointer and key input, and the pause and restart buttons: a release
// advances the task that waits for a press, closes the story's panel or
// cancels the reminder.
#include "game/gameplay/StoryModeScreen.h"

#include "core/FKeyCode.h"
#include "game/app/ZibboUserInterface.h"
#include "game/core/GameSession.h"
#include "game/core/TaskType.h"
#include "game/gameplay/CoverPowerUpView.h"
#include "game/gameplay/StoryModeScreenHelpers.h"
#include "game/widgets/CharacterVideoSprite.h"
#include "game/widgets/HudEntryPanel.h"
#include "game/widgets/MapView.h"
#include "game/widgets/ParticleRecord.h"

namespace {

using StoryModeScreenHelpers::k_storyTutorialQuest;

bool storyContains(FWidget* widget, const FPointI& point)
{
    return widget != nullptr && widget->containsAbsolutePoint(point);
}

} // namespace

bool StoryModeScreen::inPauseButton(const FPointI& point) const
{
    return storyContains(m_pauseButton.get(), point);
}

bool StoryModeScreen::inHudPanel(const FPointI& point) const
{
    return storyContains(m_hudPanel.get(), point);
}

void StoryModeScreen::onPointerDown(int32_t pointer, int32_t button, const FPointI& point)
{
    if (button == k_ignoredButtonA || button == k_ignoredButtonB) return;
    ZibboUserInterface* module = ZibboUserInterface::getInstance();
    PauseHostScreen::onPointerDown(pointer, button, point);
    if (module != nullptr && module->isGamePaused()) return;
    // A press on the map, above player 0's HUD panel, cracks a Cover that
    // player 0 holds.
    if (HudEntryPanel* panel = getPlayerPanel(0); panel != nullptr && point.y < panel->panelPosition().y)
        CoverPowerUpView::crackInSlot(*this, 0);
}

void StoryModeScreen::onPointerUp(int32_t pointer, int32_t button, const FPointI& point)
{
    const bool dragging = isMapDragging();
    if (button == k_ignoredButtonA || button == k_ignoredButtonB) return;
    ZibboUserInterface* module = ZibboUserInterface::getInstance();
    const bool paused = module != nullptr && module->isGamePaused();
    const int32_t task = currentTaskType();
    if (inPauseButton(point) || task != k_taskVoiceThenSearch || paused)
        PauseHostScreen::onPointerUp(pointer, button, point);
    const bool storyOpen = m_pauseClosed && !m_optionsFromPause;
    if (!dragging && storyOpen) {
        if (task == k_taskVoiceThenSearch || m_forcedClickStep) {
            dismissClickCover();
        } else if (task == k_taskSpotDifferences) {
            // The click stands for the line's end: its own end must not
            // count a second time.
            m_audio.setVoiceFinishedCallback(nullptr);
            onVoiceDone();
        } else if (task == k_taskOverlayAnimation) {
            endTask();
        } else if (task == k_taskDialogLine || task == k_taskDialogLineSecond) {
            // A press ends a dialog line, as its voice's end would.
            m_taskStepRequest = true;
        }
    }
    if (button != k_panelSkipButton && storyOpen) {
        if (!inHudPanel(point) && !inPauseButton(point)) {
            if (m_closeAllowed && !dragging) {
                m_closeRequest = true;
                m_closeAllowed = false;
            }
            if (task == k_taskVoiceThenSearch && !m_type15Handled) {
                m_type15Handled = true;
                StoryAudio::stopVoice();
                if (CharacterVideoSprite* character = characterSprite()) character->playPose(0, true);
                endTask();
            }
        }
        // Every release ends the hint cursor's tier sparkle.
        setPanelPassThrough(false);
        if (m_reminderCancel && inHudPanel(point)) {
            m_reminderCancel = false;
            m_reminderTimer.setActive(false);
        }
        if (GameSession* play = session(); play != nullptr && play->isTaskEndRequested()) endTask();
    }
}

void StoryModeScreen::onPointerMove(int32_t pointer, const FPointI& point)
{
    if (pointer != 0 && pointer != 1) return;
    CommonUIScreen::onPointerMove(pointer, point);
    if (ParticleRecord* particle = liveTierParticle()) {
        const FPointI cursor = pointerPoint(pointer);
        particle->x = cursor.x << 16;
        particle->y = cursor.y << 16;
    }
}

void StoryModeScreen::onKeyDown(uint32_t key)
{
    if (key == FKeyCode::k_enter) PromptScreen::onKeyDown(key);
    if (key == FKeyCode::k_escape) requestPause();
    if (MapView* map = mapView()) map->onKeyDown(key);
}

void StoryModeScreen::onChar(uint32_t key)
{
    if (MapView* map = mapView()) map->onChar(key);
}

void StoryModeScreen::onKeyUp(uint32_t key)
{
    if (MapView* map = mapView()) map->onKeyUp(key);
}

void StoryModeScreen::onPauseButton(FLayoutButton&)
{
    requestPause();
}

void StoryModeScreen::onRestartButton(FLayoutButton&)
{
    GameSession* play = session();
    // The level starts again without its tutorial.
    if (play != nullptr) play->setSpecialQuest(false);
    if (play != nullptr && play->currentQuestType() == k_storyTutorialQuest) play->selectQuest(0);
    leaveLevel();
}

bool StoryModeScreen::isMapDragging() const
{
    // Our map view never drags its scene (it scrolls under program
    // control), so a release never ends a drag.
    return false;
}
