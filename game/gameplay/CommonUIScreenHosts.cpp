// What the game widgets ask of the screen that owns them: the session's
// cues and voice lines, the pending sprite and the panel entries, the
// players' sprites, the bling and hint pictures, the fade-swap's sounds and
// the HUD entries' media from the bound layouts.
#include "game/gameplay/CommonUIScreen.h"

#include "asset/FScreenRegistry.h"
#include "game/app/ZibboUserInterface.h"
#include "game/core/GameSession.h"
#include "game/core/SearchableObject.h"
#include "game/core/SessionOperations.h"
#include "game/gameplay/FoundItemPop.h"
#include "game/widgets/FlashSprite.h"
#include "game/widgets/HudEntryPanel.h"
#include "game/widgets/HudPanelEntry.h"
#include "game/widgets/SearchableSprite.h"
#include "game/widgets/VideoSprite.h"
#include "image/FImage.h"
#include "ui/FFont.h"
#include "ui/FLayoutBinding.h"
#include "video/FVideo.h"

#include <iterator>

void CommonUIScreen::onSearchListReady()
{
    if (m_session.get() == nullptr) return;
    cancelSessionPowerUp(*m_session, 0);
}

void CommonUIScreen::playStoryCue()
{
    playScreenSound(m_cueSound);
}

QueuedVideoHost::PendingSprite CommonUIScreen::getPendingSprite()
{
    QueuedVideoHost::PendingSprite pending;
    // The hint goes to the entry the player pressed (or the one the strip's
    // refresh put in play), not to whatever an earlier hint left on the map.
    const SearchableSprite* sprite = getHintTarget();
    if (sprite == nullptr) return pending;
    pending.exists = true;
    pending.hasItem = sprite->item() != nullptr;
    pending.found = sprite->isFound();
    pending.panelEntry = findPanelEntryOf(getPlayerPanel(0), sprite->item());
    return pending;
}

FRef CommonUIScreen::panelEntryAt(int32_t player, int32_t index)
{
    HudEntryPanel* panel = getPlayerPanel(player);
    return panel != nullptr ? FRef(panel->entryAt(index)) : FRef();
}

bool CommonUIScreen::storyHudHandleEntryEvent(const FRef& entry)
{
    auto* panelEntry = dynamic_cast<HudPanelEntry*>(static_cast<FWidget*>(entry.get()));
    return panelEntry != nullptr && ::storyHudHandleEntryEvent(*panelEntry);
}

void CommonUIScreen::playVoiceLine(const FRef& sound)
{
    if (ZibboUserInterface* module = gameModule()) module->playDialogue(sound);
}

VideoSprite* CommonUIScreen::clickMarker(int32_t player) const
{
    return m_clickMarkers.at(static_cast<std::size_t>(player)).get();
}

VideoSprite* CommonUIScreen::foundEffect(int32_t player) const
{
    return m_foundEffects.at(static_cast<std::size_t>(player)).get();
}

FlashSprite* CommonUIScreen::foundFlash(int32_t player) const
{
    return m_foundFlashes.at(static_cast<std::size_t>(player)).get();
}

FPointI CommonUIScreen::pointerPoint(int32_t pointer) const
{
    return m_pointerPoints.at(static_cast<std::size_t>(pointer));
}

void CommonUIScreen::setFlyTarget(int32_t player, FPointI point)
{
    if (player >= 0 && player < k_playerCount) m_flyTargets[static_cast<std::size_t>(player)] = point;
}

FRefT<FImage> CommonUIScreen::getBlingImage()
{
    return FRefT<FImage>(FRef(m_searchableImage));
}

FRefT<FImage> CommonUIScreen::getHintImage()
{
    return FRefT<FImage>(FRef(m_hintBlingImage));
}

FRef CommonUIScreen::swapSound(int32_t picture)
{
    if (picture == 0) return m_swapOutSound;
    if (picture == 1) return m_swapInSound;
    return {};
}

void CommonUIScreen::playSound(const FRef& sound, int32_t volume)
{
    if (ZibboUserInterface* module = gameModule()) module->playSound(sound, volume);
}

FRefT<FImage> CommonUIScreen::hudImage(int32_t assetId)
{
    return FRefT<FImage>(hudSound(assetId));
}

FRefT<FString> CommonUIScreen::hudText(int32_t textId)
{
    return FRefT<FString>(FLayoutBinding::registry().findInThird(textId));
}

FRefT<FFont> CommonUIScreen::hudFont(int32_t assetId)
{
    return FRefT<FFont>(hudSound(assetId));
}

FRef CommonUIScreen::hudSound(int32_t assetId)
{
    // The entries read assets of this layout and of the shared parts bound
    // with it; the registry holds every bound folder's assets by id.
    return FLayoutBinding::registry().findInSecond(assetId);
}

FRefT<FVideo> CommonUIScreen::hudClip(int32_t assetId)
{
    return FRefT<FVideo>(hudSound(assetId));
}

int32_t CommonUIScreen::foundLineCount()
{
    return static_cast<int32_t>(m_starmantleFoundVoices.size());
}

FRef CommonUIScreen::foundLine(int32_t index)
{
    if (index < 0 || index >= foundLineCount()) return {};
    auto line = m_starmantleFoundVoices.entries().begin();
    std::advance(line, index);
    return line->second;
}

bool CommonUIScreen::isAlternateMode() const
{
    return m_session.get() != nullptr && m_session->mode() != 0;
}

FoundItemPop* CommonUIScreen::foundItemPop(int32_t player) const
{
    return m_foundItemPops.at(static_cast<std::size_t>(player)).get();
}

SearchableSprite* CommonUIScreen::lastFoundSprite(int32_t player) const
{
    return m_lastFoundSprites.at(static_cast<std::size_t>(player)).get();
}
