// Leaving the level: the replay through the loading screen, the end
// picture's fade, the finish timer that records the result and goes to the
// world map, and the awards' failure button.
#include "game/gameplay/StoryModeScreen.h"

#include "game/app/ZibboUserInterface.h"
#include "game/core/GameSession.h"
#include "game/core/LevelTimer.h"
#include "game/core/Quest.h"
#include "game/core/ScreenKind.h"
#include "game/gameplay/StoryModeScreenHelpers.h"
#include "game/widgets/AwardsViewport.h"
#include "ui/FImageWidget.h"

namespace {

using StoryModeScreenHelpers::storyWidget;

} // namespace

void StoryModeScreen::leaveLevel()
{
    ZibboUserInterface* module = ZibboUserInterface::getInstance();
    if (module == nullptr) return;
    module->stopAllSounds();
    module->setPendingScreen(k_storyModeScreen);
    module->setScreen(k_loadingScreen, false);
}

void StoryModeScreen::startFinishTimer()
{
    m_finishTimer.start(k_finishTimerMs);
}

void StoryModeScreen::finishQuest()
{
    GameSession* play = session();
    // The level timer exists in normal play only: without it no star is held.
    LevelTimer* timer = play != nullptr ? play->getLevelTimer() : nullptr;
    const int32_t stars = timer != nullptr ? timer->countStarsLeft() : 0;
    if (play != nullptr && stars >= k_resultStarCount && play->currentQuest() != nullptr) {
        play->checkSearchProgress();
        play->structure().recordQuestResult(play->currentQuest()->questId(), stars);
    }
    if (play != nullptr) play->setTaskEndRequested(false);
    ZibboUserInterface* module = ZibboUserInterface::getInstance();
    if (module == nullptr) return;
    module->setPendingScreen(k_worldMapScreen);
    module->setScreen(k_loadingScreen, true);
}

void StoryModeScreen::showEndImage()
{
    if (FImageWidget* image = m_endImage.get()) {
        image->setVisible(true);
        image->bringToFront();
        m_endFade.target = image;
        m_endFade.start(255, k_endFadeMs);
    }
}

void StoryModeScreen::onAwardsFailureButton(FLayoutButton&)
{
    const auto* viewport = storyWidget<AwardsViewport>(m_awardsViewport);
    if (viewport == nullptr || !viewport->isActive() || !viewport->isFailure()) return;
    if (FButton* button = m_awardsFailureButton.get()) button->setVisible(false);
    endTask();
}
