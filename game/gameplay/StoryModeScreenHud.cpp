// The HUD strip's side: the power-up message over it, the hint target and
// the entry refreshes, the sweep, the input lock and the return to rest,
// and the map's overlay sprites.
#include "game/gameplay/StoryModeScreen.h"

#include "game/core/TaskType.h"
#include "game/gameplay/HudPanel.h"
#include "game/gameplay/StoryTeller.h"
#include "game/widgets/MapView.h"
#include "game/widgets/SearchableSprite.h"
#include "ui/FLabel.h"

void StoryModeScreen::hidePowerUpMessage(int32_t player)
{
    // The listener record exists in normal play only; without it the
    // level's interrupt never ran, as with state 0.
    if (m_listener == nullptr || m_listener->step == 0) {
        CommonUIScreen::hidePowerUpMessage(player);
        return;
    }
    if (player < 0 || player >= k_playerCount) return;
    if (FWidget* icon = m_messageIcon.get()) icon->setVisible(false);
    if (FLabel* label = m_messageLabels[static_cast<std::size_t>(player)].get()) label->setVisible(false);
    if (HudPanel* panel = hudPanel()) panel->releaseHold();
    // The strip kept its layout under the message: its entries go back under
    // the rule with none selected.
    refreshEntriesNoSelection(0);
}

void StoryModeScreen::refreshOverlaySprites()
{
    const int32_t task = currentTaskType();
    if (MapView* map = mapView(); map != nullptr && (task < k_firstLateTaskType || task == k_taskAwards))
        map->createOverlaySprites();
}

void StoryModeScreen::startPanelSweep()
{
    if (HudPanel* panel = hudPanel()) panel->startSweep();
}

HudPanel* StoryModeScreen::refreshPanel()
{
    return hudPanel();
}

bool StoryModeScreen::holdsSprite(const SearchableSprite* sprite)
{
    if (sprite == nullptr) return false;
    if (m_searchableSprite.get() == sprite) return true;
    for (const FRefT<SearchableSprite>& held : m_taskSprites)
        if (held.get() == sprite) return true;
    for (const FRef& held : *getHintSprites())
        if (held.as<SearchableSprite>() == sprite) return true;
    return false;
}

void StoryModeScreen::placeHintOnSprite(SearchableSprite& sprite)
{
    FRefT<MapView> map = getMapView(0);
    if (map.get() != nullptr) map->placeHintOnSprite(&sprite);
}

void StoryModeScreen::setHintTarget(SearchableSprite* sprite, int32_t)
{
    if (m_panelFlight && sprite != nullptr && m_teller != nullptr) m_teller->dropTutorialArtForHint();
    m_entryRefresh.setHintTarget(sprite);
}

void StoryModeScreen::refreshEntriesWithHint(int32_t)
{
    m_entryRefresh.refresh(HudEntryRefresh::k_withHint);
}

void StoryModeScreen::refreshEntriesNoSelection(int32_t)
{
    m_entryRefresh.refresh(HudEntryRefresh::k_noSelection);
}

void StoryModeScreen::refreshEntriesOnSelection(int32_t)
{
    m_entryRefresh.refresh(HudEntryRefresh::k_onSelection);
}

void StoryModeScreen::setPanelInputLock(bool locked)
{
    if (auto* panel = dynamic_cast<HudPanel*>(m_hudPanel.get())) panel->setInputLocked(locked);
}

void StoryModeScreen::returnPanelToRest()
{
    if (auto* panel = dynamic_cast<HudPanel*>(m_hudPanel.get())) panel->returnToRestPosition();
}

void StoryModeScreen::returnToRestPosition(int32_t)
{
    returnPanelToRest();
}
