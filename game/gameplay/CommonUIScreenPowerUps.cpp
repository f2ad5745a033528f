// The power-up views of the session's active power-ups, the messages
// beside the HUD panel, and the shake, throw and map quake they play.
#include "game/gameplay/CommonUIScreen.h"

#include "core/FLogStream.h"
#include "core/FMemory.h"
#include "game/core/ActivePowerUp.h"
#include "game/core/GameSession.h"
#include "game/core/PowerUpKind.h"
#include "game/core/SearchableObject.h"
#include "game/gameplay/ComboBoostPowerUpView.h"
#include "game/gameplay/CoverPowerUpView.h"
#include "game/gameplay/FlipPowerUpView.h"
#include "game/gameplay/PowerUpView.h"
#include "game/gameplay/QuakePowerUpView.h"
#include "game/gameplay/ShowerPowerUpView.h"
#include "game/gameplay/SplatPowerUpView.h"
#include "game/gameplay/StunPowerUpView.h"
#include "game/gameplay/ThrowPowerUpView.h"
#include "game/widgets/HudEntryPanel.h"
#include "game/widgets/HudPanelEntry.h"
#include "game/widgets/MapView.h"
#include "ui/FLabel.h"

#include <algorithm>

namespace {

// At 0 the trace logs in this file are off; 1 turns them on.
constexpr int32_t k_commonTraceLevel = 0;

} // namespace

PowerUpView* CommonUIScreen::createPowerUpView(int32_t kind, HudEntryPanel* panel)
{
    // The parent is null when there is no panel or the panel is not a container. Unknown kinds
    // give no view.
    auto* parent = dynamic_cast<FContainer*>(panel);
    switch (kind) {
    case k_powerUpThrow:
        return engineNew<ThrowPowerUpView>(k_memObject, parent);
    case k_powerUpComboBoost:
        return engineNew<ComboBoostPowerUpView>(k_memObject, parent);
    case k_powerUpStun:
        return engineNew<StunPowerUpView>(k_memObject, parent);
    case k_powerUpFlip:
        return engineNew<FlipPowerUpView>(k_memObject, parent);
    case k_powerUpCover:
        return engineNew<CoverPowerUpView>(k_memObject, parent);
    case k_powerUpQuake:
        return engineNew<QuakePowerUpView>(k_memObject, parent);
    case k_powerUpShower:
        return engineNew<ShowerPowerUpView>(k_memObject, parent);
    case k_powerUpSplat:
        return engineNew<SplatPowerUpView>(k_memObject, parent);
    default:
        return nullptr;
    }
}

FRefT<HudPanelEntry> CommonUIScreen::findPanelEntryOf(HudEntryPanel* panel, const SearchableObject* item)
{
    // The handle, not only the entry: a view keeps its entry while it lives.
    const int32_t count = panel != nullptr && item != nullptr ? panel->entryCount() : 0;
    // The first entry whose items contain the item wins. A null panel or item, or no match, gives
    // an empty handle.
    for (int32_t i = 0; i < count; ++i) {
        FRefT<HudPanelEntry> entry = panel->entryAt(i);
        if (entry.get() == nullptr) continue;
        const auto& items = entry->items();
        if (std::find(items.begin(), items.end(), item) != items.end()) return entry;
    }
    return {};
}

void CommonUIScreen::addIndividualPowerUpView(ActivePowerUp& record)
{
    // The record's slot is used as the player index for the panel and the map.
    const int32_t player = record.slot();
    HudEntryPanel* panel = getPlayerPanel(player);
    const int32_t kind = record.kind();
    PowerUpView* view = isPowerUpKind(kind) ? createPowerUpView(kind, panel) : nullptr;
    // Only kinds accepted by isPowerUpKind get a view, and the screen owns it through
    // m_powerUpViews.
    if (view != nullptr) m_powerUpViews.push_back(view);
    const FRefT<HudPanelEntry> entry = findPanelEntryOf(panel, record.linkedItem());
    // A missing entry is only logged, and only when tracing is on; the view is still set up
    // without an entry.
    if (entry.get() == nullptr && k_commonTraceLevel == 1)
        FLogStream("Default", false) << "   +++ PANEL IS NULL in CommonUIScreen::addIndividualPowerUpView";
    if (view == nullptr) return;
    view->setHostScreen(this);
    view->bindMapView(getMapView(player));
    view->setPanelEntry(entry);
    view->alignWithPanel();
    view->setUniqueId(record.uniqueId());
    record.listeners().add(view->stateListener());
    // The listener is added and then notified at once, so the new view gets the record's present
    // state without waiting for its next change.
    record.listeners().notify(record);
    view->setup();
    // The entry links back to the view only when an entry was found.
    if (entry.get() != nullptr) entry->setPowerUpView(view);
}

void CommonUIScreen::rebuildPowerUpViews()
{
    // All views are deleted first, so without a session the screen is left with none.
    clearOwnedItemQueue();
    if (m_session.get() == nullptr) return;
    std::vector<ActivePowerUp*> records;
    m_session->copyActivePowerUps(records);
    for (ActivePowerUp* record : records) {
        if (record != nullptr) addIndividualPowerUpView(*record);
    }
}

void CommonUIScreen::clearOwnedItemQueue()
{
    deletePowerUpViews();
}

void CommonUIScreen::deletePowerUpViews()
{
    // Each view is popped before it is deleted, so the list never holds a deleted pointer.
    while (!m_powerUpViews.empty()) {
        PowerUpView* view = m_powerUpViews.front();
        m_powerUpViews.pop_front();
        engineDelete(view);
    }
}

void CommonUIScreen::removePowerUpView(int32_t uniqueId)
{
    // Only the first view with this id is removed.
    const auto found = std::find_if(m_powerUpViews.begin(), m_powerUpViews.end(),
                                    [&](const PowerUpView* view) { return view->uniqueId() == uniqueId; });
    if (found == m_powerUpViews.end()) return;
    PowerUpView* view = *found;
    m_powerUpViews.erase(found);
    engineDelete(view);
}

PowerUpView* CommonUIScreen::getPowerUpViewByUniqueId(int32_t uniqueId) const
{
    for (PowerUpView* view : m_powerUpViews) {
        if (view->uniqueId() == uniqueId) return view;
    }
    if (k_commonTraceLevel == 1)
        FLogStream("Default", false)
            << " +++ WARNING: COULDN'T RETURN POWERUP VIEW IN CommonUIScreen::getPowerUpViewByUniqueId +++";
    return nullptr;
}

void CommonUIScreen::showPowerUpMessage(int32_t kind, int32_t player)
{
    if (player < 0 || player >= k_playerCount) return;
    holdPanel(player, true);
    m_messageIcons[player] = getMessageIcon(player);
    if (FWidget* icon = m_messageIcons[player].as<FWidget>()) {
        icon->bringToFront();
        icon->setVisible(true);
    }
    FLabel* label = m_messageLabels[player].get();
    if (label == nullptr) return;
    // Only combo boost and cover have a text. Any other kind keeps the label's earlier text but
    // still shows the label.
    const FRef* message = kind == k_powerUpComboBoost ? &m_comboBoostMessage
                          : kind == k_powerUpCover    ? &m_coverMessage
                                                      : nullptr;
    if (message != nullptr && message->as<FString>() != nullptr) label->setText(*message->as<FString>());
    label->setVisible(true);
    label->bringToFront();
}

void CommonUIScreen::hidePowerUpMessage(int32_t player)
{
    if (player < 0 || player >= k_playerCount) return;
    if (FWidget* icon = m_messageIcons[player].as<FWidget>()) icon->setVisible(false);
    if (FLabel* label = m_messageLabels[player].get()) label->setVisible(false);
    // The panel hold is released last, undoing the one taken in showPowerUpMessage.
    holdPanel(player, false);
}

void CommonUIScreen::playShakeEffect(int32_t player)
{
    if (k_commonTraceLevel == 1) FLogStream("Default", false) << "SHAKE!!";
    if (player < 0 || player >= k_playerCount) return;
    ActivePowerUp* record = m_session.get() != nullptr ? m_session->powerUpSlot(player) : nullptr;
    // A player holding a Stun has the penalty ended by cancelling that power-up. Any other stunned
    // player has it ended directly.
    if (record != nullptr && record->kind() == k_powerUpStun) {
        // The Stun's own end ends the penalty.
        m_session->cancelPowerUp(record, player);
        return;
    }
    if (isStunned(player)) endWrongHitPenalty(player);
}

void CommonUIScreen::playThrowEffect(int32_t player)
{
    if (k_commonTraceLevel == 1) FLogStream("Default", false) << "THROW!!";
    if (player < 0 || player >= k_playerCount || m_session.get() == nullptr) return;
    const ActivePowerUp* record = m_session->powerUpSlot(player);
    if (record == nullptr) return;
    // Throw plays on the player's own map. Quake takes a drop step and Splat a splat step on its
    // view. Other kinds do nothing.
    if (record->kind() == k_powerUpThrow) {
        if (FRefT<MapView> map = getMapView(player); map.get() != nullptr) map->startThrowEffect();
        return;
    }
    if (record->kind() != k_powerUpQuake && record->kind() != k_powerUpSplat) return;
    PowerUpView* view = getPowerUpViewByUniqueId(record->uniqueId());
    if (view == nullptr) return;
    if (record->kind() == k_powerUpQuake)
        view->dropStep();
    else
        view->splatStep();
}

void CommonUIScreen::throwAtPlayer(int32_t player)
{
    // The throw effect plays first, and the cover message is added afterwards only for a Cover.
    playThrowEffect(player);
    if (player < 0 || player >= k_playerCount || m_session.get() == nullptr) return;
    const ActivePowerUp* record = m_session->powerUpSlot(player);
    if (record != nullptr && record->kind() == k_powerUpCover) showPowerUpMessage(k_powerUpCover, player);
}

void CommonUIScreen::setMapQuake(int32_t player, bool on)
{
    // The origin is taken from the map content's top-left on both turning on and turning off.
    if (FRefT<MapView> map = getMapView(player); map.get() != nullptr && map->content() != nullptr)
        m_quakeOrigin = {map->content()->rect().left, map->content()->rect().top};
    if (on) {
        // The first step runs at once with whatever step value was held. The reset afterwards
        // makes the timer's next step start from 0.
        stepMapQuake();
        m_quakeStep = 0;
    } else {
        m_quakeTimer.setActive(false);
    }
}

void CommonUIScreen::stepMapQuake()
{
    if (m_session.get() == nullptr) return;
    int32_t holder = -1;
    // The first player holding a Quake is found, and the other player's map shakes: holder 0
    // shakes map 1.
    for (int32_t player = 0; player < k_playerCount && holder < 0; ++player) {
        const ActivePowerUp* record = m_session->powerUpSlot(player);
        if (record != nullptr && record->kind() == k_powerUpQuake) holder = player;
    }
    // With no Quake holder the timer is not restarted, so the quake stops by itself.
    if (holder < 0) return;
    if (FRefT<MapView> map = getMapView(1 - holder); map.get() != nullptr) {
        // Even steps shake the map and odd steps settle it.
        if (m_quakeStep % 2 == 0)
            map->shake(k_quakeShake, k_quakeShake);
        else
            map->unshake();
    }
    int32_t delay = k_quakeStepMs;
    // If k_quakeSteps were 4, steps 0 to 3 would each wait k_quakeStepMs and step 4 would wait
    // k_quakeRestMs before restarting at 0.
    if (m_quakeStep < k_quakeSteps) {
        ++m_quakeStep;
    } else {
        m_quakeStep = 0;
        delay = k_quakeRestMs;
    }
    m_quakeTimer.start(delay);
}
