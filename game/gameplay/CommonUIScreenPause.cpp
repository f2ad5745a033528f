// The pause request, the pause backdrop, the options overlay opened from
// the level, and the full-screen dimmer.
#include "game/gameplay/CommonUIScreen.h"

#include "game/app/ZibboUserInterface.h"
#include "game/gameplay/CommonUIScreenHelpers.h"
#include "game/widgets/MapView.h"
#include "ui/FButton.h"
#include "ui/FImageWidget.h"

namespace {

using CommonUIScreenHelpers::commonShowSystemCursor;

} // namespace

void CommonUIScreen::requestPause()
{
    // Requests are refused outside a running level, while pause is blocked, while the panel is
    // open, during an opening or closing slide, and once options were requested.
    if (!isLevelRunning() || isPauseBlocked() || m_panelOpen || m_openingSlide || m_closingSlide ||
        m_optionsRequested)
        return;
    FContainer* container = m_pauseContainer.get();
    if (container == nullptr) return;
    // The opening sound plays only when the container was hidden, so a repeated request while
    // paused is silent.
    if (!container->isVisible()) playScreenSound(m_menuOpenSound);
    // The pause opens on its container alone; showPauseBackdrop brings the backdrop back.
    if (m_pauseBackdrop.get() != nullptr) m_pauseBackdrop->setVisible(false);
    if (m_optionsPanel.get() != nullptr) m_optionsPanel->setVisible(false);
    container->setVisible(true);
    container->bringToFront();
    // Any player whose penalty cursor plays gets the system pointer back while paused.
    for (int32_t player = 0; player < k_playerCount; ++player) {
        if (plays(m_penaltyCursors[player].get())) commonShowSystemCursor(true);
    }
    if (ZibboUserInterface* module = gameModule()) module->setPauseRequested(true);
}

void CommonUIScreen::showPauseBackdrop()
{
    if (m_pauseBackdrop.get() == nullptr) return;
    m_pauseBackdrop->bringToFront();
    m_pauseBackdrop->setVisible(true);
}

void CommonUIScreen::onResume()
{
    // On resume the system pointer is hidden again if any penalty flag is still set. This reads
    // the flags, not the cursors' playback.
    for (bool stunned : m_penaltyFlags) {
        if (stunned) commonShowSystemCursor(false);
    }
}

void CommonUIScreen::openOptionsOverlay()
{
    openMenuPanel();
    // The options overlay takes the pause container's place.
    if (m_pauseContainer.get() != nullptr) m_pauseContainer->setVisible(false);
    for (FButton* button : {m_okButton.get(), m_cancelButton.get()}) {
        if (button == nullptr) continue;
        button->setVisible(true);
        button->bringToFront();
    }
}

void CommonUIScreen::setDimmed(bool on, int32_t player)
{
    // Turning the dimmer off fades it to alpha 0, and onDimmerFadeFinished then hides it. Only
    // players 0 and 1 have their map drag cancelled.
    int32_t target = 0;
    if (on) {
        if (player == 0 || player == 1) {
            if (FRefT<MapView> map = getMapView(player); map.get() != nullptr) map->cancelDrag();
        }
        if (FWidget* dimmer = m_dimmer.get()) {
            dimmer->setVisible(true);
            // The height is reset to the screen height every time the dimmer turns on.
            dimmer->setWidgetHeight(screenHeight());
        }
        target = k_dimAlpha;
    }
    m_dimmerFade.target = m_dimmer.get();
    if (m_dimmerFade.target != nullptr) m_dimmerFade.start(target, k_dimFadeMs);
}

void CommonUIScreen::onDimmerFadeFinished()
{
    if (FWidget* dimmer = m_dimmer.get(); dimmer != nullptr && fadedAlpha(*dimmer) == 0)
        dimmer->setVisible(false);
}
